/*
 * Checks how a list of argument strings becomes the program's settings. One long command line sets
 * the options together and each field is read back, then an empty one shows the defaults, and the
 * help text is searched for the option names. A table of faulty command lines then has to be
 * refused with an ArgumentError whose text names the option or value at fault. Parsing needs no
 * window, scene or files, so the paths used here need not exist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/core/Errors.h"

namespace {

using slimetoy::CommandLine;

TEST(CommandLine, EveryOptionReadsItsValue) {
  CommandLine cl = CommandLine::Parse({"--headless", "--frames", "120", "--script", "drag.json", "--screenshot",
                                       "out.png", "--seed", "4294967295", "--slime", "Slime3", "--scene", "Showcase",
                                       "--size", "360x640", "--no-vsync", "--data-dir", "/tmp/d", "--assets", "/tmp/a",
                                       "--stats", "--ads-offline", "--ads-fail", "--ads-countdown", "3", "--ads-show",
                                       "interstitial", "--safe-area", "44,34", "--version"});
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.frames, 120);
  EXPECT_EQ(cl.script, "drag.json");
  EXPECT_EQ(cl.screenshot, "out.png");
  // The largest 32-bit unsigned value, 2^32 - 1, must come through whole; one more is refused in
  // the table of bad options.
  EXPECT_EQ(cl.seed, 4294967295u);
  EXPECT_EQ(cl.slime, "Slime3");
  EXPECT_EQ(cl.scene, "Showcase");
  EXPECT_EQ(cl.width, 360);
  EXPECT_EQ(cl.height, 640);
  EXPECT_TRUE(cl.sizeGiven) << "the remembered window size gives way";
  EXPECT_TRUE(cl.version);
  EXPECT_FALSE(cl.vsync);
  EXPECT_EQ(cl.dataDir, "/tmp/d");
  EXPECT_EQ(cl.assets, "/tmp/a");
  EXPECT_TRUE(cl.stats);
  EXPECT_TRUE(cl.adsOffline);
  EXPECT_TRUE(cl.adsFail);
  EXPECT_EQ(cl.adsCountdown, 3.0f);
  EXPECT_EQ(cl.adsShow, "interstitial");
  EXPECT_EQ(cl.unsafeTop, 44);
  EXPECT_EQ(cl.unsafeBottom, 34);

  CommandLine defaults = CommandLine::Parse({});
  EXPECT_FALSE(defaults.headless);
  // With no --frames the optional stays empty, which keeps "not given" apart from a given 0, a
  // value the option accepts.
  EXPECT_FALSE(defaults.frames.has_value());
  EXPECT_EQ(defaults.width, 540);
  EXPECT_EQ(defaults.height, 960);
  EXPECT_FALSE(defaults.sizeGiven);
  EXPECT_FALSE(defaults.version);
  EXPECT_TRUE(defaults.vsync);
  EXPECT_FALSE(defaults.unsafeTop.has_value());
  EXPECT_FALSE(defaults.adsOffline || defaults.adsFail || defaults.adsCountdown);
  EXPECT_EQ(defaults.adsShow, "");

  // Every option is in the help text.
  const std::string usage = CommandLine::Usage();
  for (const char* option : {"--headless", "--frames", "--screenshot", "--script", "--seed", "--slime", "--scene",
                             "--size", "--safe-area", "--no-vsync", "--stats", "--data-dir", "--assets",
                             "--ads-offline", "--ads-fail", "--ads-countdown", "--ads-show", "--version", "--help"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(CommandLine, BadOptionsAreRefusedWithAMessageNamingThem) {
  // Each message is a fragment looked for in the error text. "-1" after --frames is taken as its
  // value and refused for its range, not treated as another option. "540x" splits into 540 and an
  // empty height, hence not ''. "12x" shows that a number with anything after it is refused as a
  // whole.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--fullscreen"}, "unknown option '--fullscreen'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames needs a number from 0 to 100000000, not 'ten'"},
      {{"--frames", "-1"}, "not '-1'"},
      {{"--frames", "12x"}, "not '12x'"},
      {{"--seed", "4294967296"}, "--seed needs a number"},
      {{"--size", "540"}, "--size needs WIDTHxHEIGHT, not '540'"},
      {{"--size", "8x960"}, "--size needs a number from 16 to 8192, not '8'"},
      {{"--size", "540x"}, "not ''"},
      {{"--headless", "--script"}, "--script needs a value"},
      {{"--ads-countdown", "0"}, "--ads-countdown needs a number from 1 to 3600"},
      {{"--ads-show", "banner"}, "--ads-show needs rewarded or interstitial, not 'banner'"},
      {{"--safe-area", "44"}, "--safe-area needs TOP,BOTTOM, not '44'"},
      {{"--safe-area", "44,-1"}, "--safe-area needs a number from 0 to 4096, not '-1'"},
  };
  for (const Case& c : cases) {
    try {
      // The result is dropped, since only the exception matters; if none comes, the next line
      // records the failure and the loop carries on.
      CommandLine::Parse(c.args);
      ADD_FAILURE() << "accepted " << c.args[0];
    } catch (const engine::ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
