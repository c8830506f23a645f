// Slime descriptions shared by the slime file tests and the codec benchmark,
// and a way to run the Mono peer program.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/MainData.h"

// POSIX leaves this declaration to the program. It stays outside the namespace so that it names
// the C library's variable, which Run passes on to give the child our environment.
extern char** environ;

namespace nrbf_fixtures {

using namespace slimetoy;

// The tint sets the red channel and also decides emission: 0.85 turns it on, 0.2 leaves it off, so
// Typical() covers both cases.
inline MaterialData Material(const std::string& name, const std::string& mainTx, float tint) {
  MaterialData m;
  m.name = name;
  m.color = {tint, 0.8f, 0.95f, 1};
  m.mainTx = mainTx;
  m.normalTx = "SlimeNormal";
  m.detailAlbedoTx = "";
  m.metallicTx = "";
  m.smoothness = 0.82f;
  m.smoothnessMetallic = 0.5f;
  m.metallic = 0.1f;
  m.normalScale = 0.35f;
  m.txOffset = {0.25f, 0.5f, 0};
  m.txScale = {1, 1, 0};
  m.isEmission = tint > 0.5f;
  m.emissionColor = {0.1f, 0.2f, 0.3f, 1};
  return m;
}

inline ChildElementData Deco(const std::string& name, int32_t count, std::vector<std::optional<MaterialData>> mats) {
  ChildElementData c;
  c.decoName = name;
  c.childObject = "ChildObject";
  c.childMaterials = std::move(mats);
  c.childCount = count;
  c.allowChild3dRotation = true;
  // Follows from the count being even; both sets in Typical(), with 120 and 400, get true.
  c.allowChildStretch = count % 2 == 0;
  c.childScale = 1.25f;
  c.childHeight = 0.015f;
  return c;
}

// A shipped-slime-like description: light, two materials, two decoration sets.
inline MainData Typical() {
  MainData d;
  d.ambientLightColor = {0.32f, 0.3f, 0.36f, 1};
  d.specialEffect = SpecialEffect::LightRotate;
  d.overrideTextureHue = true;
  d.textureOverrideColor = {0.9f, 0.4f, 0.6f, 1};
  d.applyInitialForces = true;
  d.refractionLevel = 0.12f;
  d.velocityDecay = 0.955f;
  d.stretchFactor = 1.6f;
  d.tightnessFactor = 0.42f;
  d.physicsSpeed = 1.1f;
  d.materialStickiness = 0.3f;
  d.pokeEffect = 0.7f;
  d.relativeMovementConstraint = 0.05f;
  d.fingerPressStrength = 2.5f;
  d.isFixedDuringSwipe = true;
  d.flipProtectionLevel = FlipProtectionLevel::Med;
  d.fingerRadius = 1.3f;
  d.fingerStrength = 0.9f;
  d.isStickyBubble = true;
  d.bubbleFrequency = 0.04f;
  d.movementSoundDecayDuration = 0.8f;
  // The light is optional, so it has to be created before its fields can be filled through the
  // reference.
  LightData& light = d.lightData.emplace();
  light.isActive = true;
  light.lightType = LightKind::Directional;
  light.lightIntensity = 1.15f;
  light.lightColor = {1, 0.96f, 0.9f, 1};
  light.lightLocalPos = {0.5f, 3, -4};
  light.lightLocalRotation = {0.0868f, -0.0694f, 0.006f, 0.9938f};
  d.slimeMat1 = Material("SlimeStandard", "Slime_07", 0.85f);
  d.slimeMat2 = Material("SlimeGloss", "", 0.2f);
  d.decoData.emplace();
  d.decoData->push_back(Deco("Stars", 120, {Material("DecoStar", "Star", 0.6f), Material("DecoStar2", "Star", 0.3f)}));
  d.decoData->push_back(Deco("Glitter", 400, {Material("DecoGlitter", "Glitter", 0.9f)}));
  return d;
}

// Typical() with a 300 KB user texture in its first material.
inline MainData BigTexture() {
  MainData d = Typical();
  d.slimeMat1->mainTx = "__user";
  std::vector<uint8_t> png(300 * 1024);
  // A fixed seed gives the same bytes in every run, so file sizes and timings stay comparable. The
  // unsigned arithmetic wraps at 32 bits by definition, and bits 16 to 23 are taken because the
  // low bits of such a generator repeat after short periods.
  uint32_t x = 12345;
  for (uint8_t& b : png) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  const uint8_t signature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  // Overwrites the first eight bytes in place, so the size stays 307200 and the rest remains
  // noise.
  std::copy(std::begin(signature), std::end(signature), png.begin());
  d.slimeMat1->userTexturePng = std::move(png);
  return d;
}

// --- the Mono peer ---

#ifndef SLIMETOY_MONO
#define SLIMETOY_MONO ""
#endif
#ifndef SLIMETOY_NRBF_PEER
#define SLIMETOY_NRBF_PEER ""
#endif

inline std::string MonoPath() { return SLIMETOY_MONO; }
inline std::string PeerPath() { return SLIMETOY_NRBF_PEER; }
// Both paths are needed, since RunPeer makes them the first two arguments. Callers check this
// before they run the peer.
inline bool HavePeer() { return !MonoPath().empty() && !PeerPath().empty(); }

// An exit code of -1 means the program never started; err then says so.
struct ProcessResult {
  int exitCode = -1;
  std::string out, err;
};

// Reads the whole file unchanged; one that cannot be opened gives an empty string.
inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program (argv[0] is its path) and collects its exit status and output.
inline ProcessResult Run(const std::vector<std::string>& argv) {
  // mkstemp writes the final name over the X's, so these must be writable arrays. The names are
  // used again below to read and remove the files.
  char outName[] = "/tmp/slimetoy-run-out-XXXXXX";
  char errName[] = "/tmp/slimetoy-run-err-XXXXXX";
  int outFd = mkstemp(outName), errFd = mkstemp(errName);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output goes to files rather than pipes, so the child can write any amount while we sit in
  // waitpid; a full pipe that nobody reads would block both.
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  // These pointers refer to the strings in argv, which outlive the call. The list has to end with
  // a null pointer.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ProcessResult r;
  pid_t pid = 0;
  // posix_spawn does not search PATH, so args[0] must be a real path to the program.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal is reported as shells do it: signal 9 gives 137.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else {
    r.err = "cannot start " + argv[0];
  }
  posix_spawn_file_actions_destroy(&actions);
  close(outFd);
  close(errFd);
  r.out = Slurp(outName);
  // Appended, so that a "cannot start" message set above is kept.
  r.err += Slurp(errName);
  unlink(outName);
  unlink(errName);
  return r;
}

// Runs the peer with the given arguments.
inline ProcessResult RunPeer(const std::vector<std::string>& args) {
  // The runtime comes first and the peer program is its first argument, as in: mono, peer, bench,
  // file, 400.
  std::vector<std::string> argv = {MonoPath(), PeerPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv);
}

}  // namespace nrbf_fixtures
