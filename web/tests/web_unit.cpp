// What only the browser build compiles, run under node (scripts/test.sh):
// the standard-library bridges of web/compat against the standard's rules,
// the pixel ratio cap, and the paths that run without worker threads (the
// read-ahead of a scene load, the shared workers and the textures decoded on
// first use, the ad network's jobs). Prints
// "N passed, N failed"; exit status 1 on a failure.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/ads/DelayedWorker.h"
#include "engine/core/Files.h"
#include "engine/core/Preload.h"
#include "engine/core/Prefs.h"
#include "engine/core/PrefsFile.h"
#include "engine/core/Threads.h"
#include "engine/core/Workers.h"
#include "engine/gfx/Texture2D.h"
#include "engine/platform/web/Page.h"

namespace {

int passed = 0, failed = 0;

// Counts a failure and returns, so a test runs on after it; conditions that read through a pointer
// or an optional therefore test it first in the same expression.
void Check(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

std::string ToChars(float v) {
  char buf[64];
  // to_chars writes no terminating NUL, so the string is built from the end pointer. "<error>"
  // equals none of the expected texts, so a failed conversion fails its check.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : "<error>";
}

// A separate overload keeps 0.1 a double; narrowed to float first, it would test the other
// conversion.
std::string ToChars(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : "<error>";
}

// Tests to_chars in two ways: a table of exact texts for chosen values, then two properties, exact
// read-back and minimal digits, over a repeatable sample of bit patterns.
void ShortestFloatText() {
  // What the standard's shortest form gives (the desktop's libstdc++ agrees).
  const struct {
    float value;
    // The shorter of fixed and scientific notation is expected, fixed on a tie: 1e7 is "1e+07" (5
    // characters against 8), while 0.001 stays fixed because "1e-03" is just as long. For
    // 123456792 the eight digits 12345679 already identify the float, and a zero fills the last
    // place.
    const char* text;
  } floats[] = {
      {0.0f, "0"},           {-0.0f, "-0"},          {1.0f, "1"},
      {-2.5f, "-2.5"},       {0.1f, "0.1"},          {100.0f, "100"},
      {1e7f, "1e+07"},       {1e10f, "1e+10"},       {123456792.0f, "123456790"},
      {1e-5f, "1e-05"},      {0.001f, "0.001"},      {3.4028235e38f, "3.4028235e+38"},
      {1.17549435e-38f, "1.1754944e-38"},            {1.4e-45f, "1e-45"},
      {0.3f, "0.3"},         {16777216.0f, "16777216"}, {0.000123f, "0.000123"},
  };
  for (const auto& c : floats) Check(ToChars(c.value) == c.text, "to_chars(float) " + std::string(c.text) + " gave " + ToChars(c.value));
  Check(ToChars(0.1) == "0.1", "to_chars(double 0.1)");
  Check(ToChars(1e100) == "1e+100", "to_chars(double 1e100)");
  Check(ToChars(std::numeric_limits<float>::infinity()) == "inf", "to_chars(inf)");
  Check(ToChars(-std::numeric_limits<float>::infinity()) == "-inf", "to_chars(-inf)");
  char small[3];
  // "1.25" needs four characters and the buffer has three.
  Check(std::to_chars(small, small + sizeof small, 1.25f).ec == std::errc::value_too_large, "to_chars into too little room");

  // Every float of a spread of bit patterns reads back exactly, and no
  // shorter digit string would.
  uint32_t bits = 12345;
  int roundTrips = 0, shortest = 0, tried = 0;
  for (int i = 0; i < 20000; ++i) {
    // Unsigned arithmetic wraps at 32 bits, and the fixed start value makes each run test the same
    // floats, so a failure can be reproduced.
    bits = bits * 1664525u + 1013904223u;
    const float v = std::bit_cast<float>(bits);
    // Infinities and NaNs have no digits to compare, so they are left out of the total that both
    // counts must reach.
    if (!std::isfinite(v)) continue;
    ++tried;
    const std::string text = ToChars(v);
    float back = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), back);
    // The whole text must be consumed, and the bits are compared rather than the values, because
    // -0 equals 0 as a float.
    if (r.ec == std::errc() && r.ptr == text.data() + text.size() && std::bit_cast<uint32_t>(back) == bits) ++roundTrips;
    // Its significant digits (a shortest form never ends in a zero).
    std::string digits;
    // Without an 'e', find gives npos and substr takes the whole text. Sign, point and leading
    // zeros are skipped, so "-0.00123" leaves "123"; the loop below drops the zeros that only fill
    // places, as in "123456790".
    for (char ch : text.substr(0, text.find('e')))
      if (ch >= '0' && ch <= '9' && !(digits.empty() && ch == '0')) digits += ch;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    bool shorterWorks = false;
    // A single digit cannot be shortened, and would make the precision below negative.
    if (digits.size() > 1) {
      char fewer[64];
      // %e writes one digit before the point, so a precision of size - 2 gives one digit fewer in
      // all: for 8 digits the precision is 6, which prints 7. If that nearest shorter decimal
      // reads back as v, the text was not the shortest.
      std::snprintf(fewer, sizeof fewer, "%.*e", static_cast<int>(digits.size()) - 2, static_cast<double>(v));
      shorterWorks = std::strtof(fewer, nullptr) == v;
    }
    if (!shorterWorks) ++shortest;
  }
  Check(roundTrips == tried, "every float reads back exactly (" + std::to_string(roundTrips) + " of " + std::to_string(tried) + ")");
  Check(shortest == tried, "no shorter form would read back (" + std::to_string(shortest) + " of " + std::to_string(tried) + ")");
}

// Pins down where from_chars is stricter than strtof, which would accept a leading '+', leading
// blanks and hexadecimal, and what is left in the output when parsing fails.
void FloatParsing() {
  auto parse = [](const char* text, float& out) { return std::from_chars(text, text + std::strlen(text), out); };
  // Set to 7 before a parse, a value no input here spells, so that a write to the output on
  // failure would show.
  float v = 7;
  auto r = parse("1.5abc", v);
  Check(r.ec == std::errc() && v == 1.5f && *r.ptr == 'a', "from_chars stops after the number");
  v = 7;
  Check(parse("+1", v).ec == std::errc::invalid_argument && v == 7, "from_chars refuses a leading '+'");
  Check(parse(" 1", v).ec == std::errc::invalid_argument, "from_chars refuses leading blanks");
  Check(parse("", v).ec == std::errc::invalid_argument, "from_chars refuses nothing");
  Check(parse("-", v).ec == std::errc::invalid_argument, "from_chars refuses a lone '-'");
  // Only the "0" is a number here, so parsing succeeds with 0 and the end pointer rests on the
  // 'x'; a hexadecimal reading would give 16.
  r = parse("0x10", v);
  Check(r.ec == std::errc() && v == 0 && *r.ptr == 'x', "from_chars reads \"0x10\" as 0 (no hexadecimal)");
  v = 7;
  Check(parse("1e400", v).ec == std::errc::result_out_of_range && v == 7, "from_chars: out of range leaves the value");
  Check(parse("-2.5e-3", v).ec == std::errc() && v == -2.5e-3f, "from_chars reads an exponent");
  Check(parse("inf", v).ec == std::errc() && std::isinf(v), "from_chars reads inf");
  double d = 0;
  const char* pi = "3.141592653589793";
  Check(std::from_chars(pi, pi + std::strlen(pi), d).ec == std::errc() && d == 3.141592653589793, "from_chars(double)");
  Check(std::bit_cast<uint32_t>(1.0f) == 0x3F800000u, "bit_cast");
}

void PixelRatioCap() {
  using engine::page::CappedPixelRatio;
  const struct {
    // Page width and height, the device's ratio, the requested cap (with 0 the expected cap is 2)
    // and the expected result. The budget is 1920 x 1080 = 2073600 pixels: 390 x 844 is 329160, so
    // a cap of 3 is held to sqrt(6.30), about 2.51, and the 1024 x 1366 tablet to about 1.22.
    double w, h, device, max, want;
  } cases[] = {
      {390, 844, 3, 0, 2},                                    // a phone at 3: capped at 2
      {390, 844, 1, 0, 1},                                    // a plain screen keeps 1
      {390, 844, 2, 0, 2},
      {390, 844, 3, 3, std::sqrt(1920.0 * 1080 / (390 * 844))},  // raised cap: the pixel budget holds
      {1024, 1366, 2, 0, std::sqrt(1920.0 * 1080 / (1024 * 1366))},  // a tablet: the pixel budget
      {4000, 4000, 1, 0, 1},                                  // never below 1 on a ratio-1 screen
      {800, 600, 0.5, 0, 0.5},                                // nor above a zoomed-out device's own
      {390, 844, 0, 0, 1},                                    // no ratio reported: 1
  };
  for (const auto& c : cases) {
    const double got = CappedPixelRatio(c.w, c.h, c.device, c.max);
    Check(std::abs(got - c.want) < 1e-9, "pixel ratio " + std::to_string(c.w) + "x" + std::to_string(c.h) + " at " +
                                             std::to_string(c.device) + ": " + std::to_string(got));
  }
}

// Drives one set of files through a job in three ways: advanced slice by slice, waited for, and
// dropped before it starts. The decoder's counter shows how much work each way did.
void ReadAheadWithoutThreads() {
  Check(!engine::kWorkerThreads, "the browser build has no worker threads");
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "slimetoy-web-unit-preload";
  // Removes what an interrupted earlier run may have left under this fixed name.
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<std::string> paths;
  for (int i = 0; i < 40; ++i) {
    const std::string p = (dir / ("file" + std::to_string(i) + ".unit")).string();
    // Each file repeats one letter chosen by its index, so file0 is 20000 times 'a', which the
    // check on the taken file relies on.
    engine::files::WriteAtomic(p, std::string(20000, static_cast<char>('a' + i % 26)));
    paths.push_back(p);
  }
  int decoded = 0;
  engine::Preload::RegisterKind<std::string>(".unit", {}, [&](std::span<const uint8_t> bytes, const std::string&,
                                                               std::vector<std::string>&) {
    ++decoded;
    return std::make_shared<std::string>(bytes.begin(), bytes.end());
  });
  std::shared_ptr<engine::Preload::Job> job = engine::Preload::Start(paths);
  Check(!job->Done() && decoded == 0, "a job without a worker reads nothing until advanced");
  int slices = 0;
  float lastProgress = 0;
  bool monotone = true;
  // The limit on slices turns a job that never finishes into a failed check instead of a hang.
  while (!job->Done() && slices < 10000) {
    job->Advance();
    ++slices;
    monotone = monotone && job->Progress() >= lastProgress;
    lastProgress = job->Progress();
  }
  Check(job->Done() && decoded == 40, "advancing reads every file (" + std::to_string(decoded) + ")");
  Check(monotone && job->Progress() == 1.0f, "progress rises to 1");
  std::shared_ptr<std::string> first = engine::Preload::Take<std::string>(paths[0]);
  Check(first && first->size() == 20000 && (*first)[0] == 'a', "a loader takes the decoded file");
  // Clears the results before the same paths are started again, since the next round is expected
  // to decode all 40 files anew.
  engine::Preload::Clear();

  decoded = 0;
  job = engine::Preload::Start(paths);
  job->Wait();
  Check(job->Done() && decoded == 40, "Wait reads everything at once");
  engine::Preload::Clear();

  decoded = 0;
  job = engine::Preload::Start(paths);
  job.reset();  // dropped before any slice: stops, reads nothing
  Check(decoded == 0, "a dropped job reads nothing more");
  engine::Preload::Clear();
  fs::remove_all(dir);
}

// With no workers, a task runs inside the call that submits it, and a texture's decode waits until
// a pixel is asked for. Both are checked for success and for a task that throws.
void TexturesDecodedOnFirstUseWithoutThreads() {
  Check(engine::workers::Count() == 0, "no shared worker threads");
  int ran = 0;
  engine::workers::Run([&] { ++ran; });
  // The exception has to be stopped inside Run; if it came out, it would leave this function and
  // end the test program.
  engine::workers::Run([] { throw std::runtime_error("a failing task"); });
  Check(ran == 1, "a task runs at once on this thread, and one that throws does no harm");

  // A texture read ahead: started, still pending (no worker), decoded by its first use.
  int decodes = 0;
  std::string why;
  // Counts its calls and marks one corner pixel red, so the checks can tell both that it ran once
  // and that its pixels arrived.
  auto fill = [&](engine::Texture2D& into) {
    ++decodes;
    into.Reinitialize(3, 2);
    into.SetPixel(2, 1, engine::Rgba{1, 0, 0, 1});
    into.Apply();
  };
  // Starts as 1 x 1, so the 3 x 2 checked before any decode can only come from the size given to
  // DecodeLater.
  engine::Texture2D tex(1, 1, true);
  tex.DecodeLater(3, 2, fill, [&](const std::string& w) { why = w; });
  tex.StartDecoding();
  Check(tex.IsDecodePending() && decodes == 0, "starting the decode leaves it to the first use");
  Check(tex.Width() == 3 && tex.Height() == 2, "the size is known before the pixels");
  const engine::Rgba c = tex.GetPixel(2, 1);
  Check(decodes == 1 && !tex.IsDecodePending() && c.r > 0.99f && c.g < 0.01f && why.empty(),
        "the first use decodes it, once");

  // A decode that fails on first use: transparent, and the failure told.
  engine::Texture2D bad(1, 1, true);
  bad.DecodeLater(4, 4, [](engine::Texture2D&) { throw std::runtime_error("broken image"); },
                  [&](const std::string& w) { why = w; });
  bad.StartDecoding();
  // GetPixel runs the failing decode but returns normally; the exception's text arrives through
  // the second callback, which overwrites the empty string left by the good texture.
  Check(bad.GetPixel(1, 1).a == 0.0f && why == "broken image", "a failed decode is told (" + why + ")");
}

// Each job appends its own mark to one string, so that string records which jobs ran and in what
// order. The first worker's clock is moved by hand, the second uses real time.
void AdJobsWithoutThreads() {
  engine::ads::DelayedWorker worker;
  worker.SetStepped(true);
  std::string ran;
  // Only the address matters: it tags the job posted with it, so that Cancel can find it.
  int owner = 0;
  // Posted before the job due at 0.2, so the final order "ab" shows that due time decides, not the
  // order of posting.
  worker.Post([&] { ran += "b"; }, 0.5f);
  worker.Post([&] { ran += "a"; }, 0.2f);
  worker.Post([&] { ran += "x"; }, 0.3f, &owner);
  worker.Post([&] {
    ran += "0";
    worker.Post([&] { ran += "+"; });  // posted by a job, due at once: runs in the same step
  });
  Check(ran.empty(), "posting runs nothing yet");
  worker.Advance(0);
  Check(ran == "0+", "the due jobs run in the step, in order (" + ran + ")");
  worker.Cancel(&owner);
  // The stepped clock now stands at 0.25, past "a" at 0.2 but short of "b" at 0.5. The step to
  // 1.25 below passes 0.3 as well, where "x" would have run had it not been cancelled.
  worker.Advance(0.25);
  Check(ran == "0+a", "a later step runs what came due (" + ran + ")");
  worker.Advance(1);
  Check(ran == "0+ab", "a cancelled job never runs (" + ran + ")");
  worker.Post([&] { throw std::runtime_error("boom"); });
  worker.Post([&] { ran += "c"; });
  worker.WaitIdle();
  Check(ran == "0+abc", "WaitIdle steps on past a failing job (" + ran + ")");

  engine::ads::DelayedWorker real;  // the real clock
  bool inJob = false;
  real.Post([&] { inJob = real.OnWorkerThread(); });
  // Due a minute ahead, so the step at 0 must leave it waiting, while WaitIdle has to run it
  // without letting that minute pass.
  real.Post([&] { ran += "d"; }, 60.0f);
  Check(!inJob, "nothing runs until a step");
  real.Advance(0);
  Check(inJob && ran == "0+abc", "a step runs the due job only, which counts as the worker's");
  Check(!real.OnWorkerThread(), "outside a job it is not the worker's");
  real.WaitIdle();
  Check(ran == "0+abcd", "WaitIdle on the real clock runs every waiting job at once (" + ran + ")");
}

// Two tabs on one stored folder: this tab's merge of the stored prefs.json
// (another tab's writes in it) within the write-back. Files under node.
void TabsMergeTheStoredPreferences() {
  namespace fs = std::filesystem;
  // The process id keeps two runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("slimetoy-web-prefs-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  engine::Paths::SetUserDataDir(dir.string());
  // Drops preferences loaded earlier, so that this test starts from the file written below and not
  // from values already in memory.
  engine::Prefs::Unload();
  // What both tabs loaded.
  const auto file = [](const std::map<std::string, engine::PrefValue>& v) { return engine::WritePrefsFile(v); };
  engine::files::WriteAtomic((dir / "prefs.json").string(), file({{"FirstLaunch", 1}, {"desktop.muted", 0}}));
  engine::page::WatchUserFolder(dir.string());
  const auto value = [](const std::string& text, const std::string& key) {
    auto v = engine::ReadPrefsFile(text).values;
    // -1 stands for a missing key; no check expects it, so an absent key cannot pass for a stored
    // 0 or 1.
    return v.count(key) ? v[key] : engine::PrefValue(-1);
  };

  // This tab unlocks; the other has stored its mute meanwhile.
  engine::Prefs::SetInt("SlimeUnlockedSlime31", 1);
  // The merge weighs three states: what was last seen (mute 0), what is stored (mute 1) and what
  // this tab holds (mute 0, unlock 1). The mute here equals the one last seen, so the stored 1
  // wins; the unlock is new here, so it is added.
  std::optional<std::string> put =
      engine::page::MergeSharedPrefs(file({{"FirstLaunch", 1}, {"desktop.muted", 1}}));
  Check(put && value(*put, "SlimeUnlockedSlime31") == engine::PrefValue(1) &&
            value(*put, "desktop.muted") == engine::PrefValue(1),
        "the stored mute and this tab's unlock are both put");
  Check(engine::Prefs::GetInt("desktop.muted") == 1, "this tab reads the other's mute from then on");
  // Confirms the write, which makes the merged values the ones last seen; the next merge is
  // measured against them.
  engine::page::SharedPrefsWritten(true);

  // The other tab's mute, known here now, is not taken for a change of this
  // tab's; turning it off here is one, and written as asked.
  engine::Prefs::SetString("slimeName", "Slime4");
  put = engine::page::MergeSharedPrefs(*put);
  Check(put && value(*put, "desktop.muted") == engine::PrefValue(1) &&
            value(*put, "slimeName") == engine::PrefValue(std::string("Slime4")),
        "a later change puts only itself");
  engine::page::SharedPrefsWritten(true);
  // The stored value and the one last seen are both 1 now, so this 0 counts as a change made here
  // and wins over the stored 1.
  engine::Prefs::SetInt("desktop.muted", 0);
  put = engine::page::MergeSharedPrefs(*put);
  Check(put && value(*put, "desktop.muted") == engine::PrefValue(0), "a deliberate change of a seen key is put");
  engine::page::SharedPrefsWritten(true);
  Check(!engine::page::MergeSharedPrefs(*put), "nothing changed: nothing to put");

  // A write that failed leaves what was seen: the next merge applies the change again.
  engine::Prefs::SetInt("Creation11", 1);
  // A copy, because put is replaced by the next merge, while both merges below must start from the
  // same stored text, as if the first write never reached it.
  const std::string before = *put;
  put = engine::page::MergeSharedPrefs(before);
  // Reports failure, so the values last seen must stay as they were and Creation11 still counts as
  // unsaved; had they moved on, the second merge would find no change to put.
  engine::page::SharedPrefsWritten(false);
  put = engine::page::MergeSharedPrefs(before);
  Check(put && value(*put, "Creation11") == engine::PrefValue(1), "a failed write is made again by the next");
  engine::page::SharedPrefsWritten(true);

  // These settings are process-wide, so the hook, the loaded preferences and the data folder are
  // reset before the folder is deleted.
  engine::files::SetChangeHook({});
  engine::Prefs::Unload();
  engine::Paths::SetUserDataDir("");
  fs::remove_all(dir);
}

}  // namespace

// The tests run one after another in a single process; those that use Preload or the preferences
// clear them at their end.
int main() {
  ShortestFloatText();
  FloatParsing();
  PixelRatioCap();
  ReadAheadWithoutThreads();
  TexturesDecodedOnFirstUseWithoutThreads();
  AdJobsWithoutThreads();
  TabsMergeTheStoredPreferences();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
