/*
 * Turns the argument list into a CommandLine in one pass from left to right, starting from the
 * defaults of the struct's fields. Each branch of Parse sets its fields, and options with a value
 * pull the next argument through a small lambda. Numbers go through ParseNumber and pairs through
 * ParsePair, so range and format errors read alike. The first bad argument throws, and no partly
 * filled result is returned. When an option with a value is repeated, the last one wins.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstdint>
#include <tuple>
#include <utility>

#include "ads/AdTryOut.h"
#include "engine/core/Errors.h"

namespace slimetoy {
namespace {

// The whole text has to be one number within min and max. std::from_chars skips no blanks and
// takes no plus sign; "12x" fails because ptr stops at the x, "" because no digit is found, and a
// number too large for T through ec. For an unsigned T a minus sign is refused too, so "-1" does
// not wrap round to a large seed.
template <class T>
T ParseNumber(const std::string& option, const std::string& text, T min, T max) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Written as a negated "in range" so that a NaN, which fails every comparison, would be refused
  // if T were a floating-point type.
  if (ec != std::errc() || ptr != end || !(value >= min && value <= max)) {
    throw engine::ArgumentError(option + " needs a number from " + std::to_string(min) + " to " +
                                std::to_string(max) + ", not '" + text + "'");
  }
  return value;
}

// "AxB" as two numbers: `form` names the shape in the message ("WIDTHxHEIGHT").
std::pair<int, int> ParsePair(const std::string& option, const std::string& text, char separator, const char* form,
                              int min, int max) {
  // Splits at the first separator: "540x960" gives 540 and 960. In "1x2x3" the second half is
  // "2x3", which ParseNumber refuses. Both halves share the same limits, and the braces evaluate
  // the left half first, so its error is the one reported.
  size_t at = text.find(separator);
  if (at == std::string::npos) throw engine::ArgumentError(option + " needs " + form + ", not '" + text + "'");
  return {ParseNumber<int>(option, text.substr(0, at), min, max),
          ParseNumber<int>(option, text.substr(at + 1), min, max)};
}

}  // namespace

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    // Bound to the element, not to the index: a still names the option in messages after value()
    // has moved i on.
    const std::string& a = args[i];
    // Takes the following argument whatever it looks like, and advances i so that the loop does
    // not read it again as an option: "--script --stats" makes "--stats" the script's name. Call
    // it once per value, since each call uses up one argument.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw engine::ArgumentError(a + " needs a value (see --help)");
      return args[++i];
    };
    // Parsing goes on after --help and --version, so a bad option later in the list still throws.
    if (a == "-h" || a == "--help") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--frames") {
      // Zero is accepted, and as frames is optional it stays distinct from the option not being
      // given.
      cl.frames = ParseNumber<int>(a, value(), 0, 100000000);
    } else if (a == "--script") {
      cl.script = value();
    } else if (a == "--screenshot") {
      cl.screenshot = value();
    } else if (a == "--seed") {
      cl.seed = ParseNumber<uint32_t>(a, value(), 0, UINT32_MAX);
    } else if (a == "--data-dir") {
      cl.dataDir = value();
    } else if (a == "--assets") {
      cl.assets = value();
    } else if (a == "--slime") {
      cl.slime = value();
    } else if (a == "--scene") {
      cl.scene = value();
    } else if (a == "--authoring") {
      cl.authoring = true;
    } else if (a == "--render-icons") {
      cl.renderIcons = value();
      // No option sets headless back to false, so this holds wherever --headless or other options
      // stand in the list.
      cl.headless = true;
    } else if (a == "--size") {
      std::tie(cl.width, cl.height) = ParsePair(a, value(), 'x', "WIDTHxHEIGHT", 16, 8192);
      // Recorded apart from the numbers, because "--size 540x960" equals the defaults and still
      // has to win over the remembered window size.
      cl.sizeGiven = true;
    } else if (a == "--safe-area") {
      // Assigning through std::tie fills both optionals together, so "0,0" counts as given with
      // zero margins rather than as not set.
      std::tie(cl.unsafeTop, cl.unsafeBottom) = ParsePair(a, value(), ',', "TOP,BOTTOM", 0, 4096);
    } else if (a == "--no-vsync") {
      cl.vsync = false;
    } else if (a == "--stats") {
      cl.stats = true;
    } else if (a == "--ads-offline") {
      cl.adsOffline = true;
    } else if (a == "--ads-fail") {
      cl.adsFail = true;
    } else if (a == "--ads-countdown") {
      // Whole seconds only: "2.5" is refused because the integer parse stops at the point.
      cl.adsCountdown = static_cast<float>(ParseNumber<int>(a, value(), 1, 3600));
    } else if (a == "--ads-show") {
      cl.adsShow = value();
      // The parsed kind only serves to check the word here; the text itself is what adsShow keeps.
      AdTryOut::Kind kind;
      if (!AdTryOut::ParseKind(cl.adsShow, kind))
        throw engine::ArgumentError("--ads-show needs rewarded or interstitial, not '" + cl.adsShow + "'");
    } else {
      throw engine::ArgumentError("unknown option '" + a + "' (see --help)");
    }
  }
  return cl;
}

// The text is written by hand: an option added to Parse needs its line here, and the default size
// quoted below has to follow the width and height in CommandLine.
std::string CommandLine::Usage() {
  return "usage: slimetoy [options]\n"
         "\n"
         "Poke, press and drag the slime with the mouse or your fingers.\n"
         "\n"
         "options:\n"
         "  --headless          run without a window or sound device (off-screen rendering)\n"
         "  --frames N          stop after N frames of the main scene (headless default: when\n"
         "                      the script is done, else 60)\n"
         "  --screenshot FILE   write the last frame as a PNG picture\n"
         "  --script FILE       play scripted fingers, keys, text and checks (JSON, see app/README.md);\n"
         "                      a failed check ends the run with status 3\n"
         "  --seed N            seed the random generator, so a run repeats\n"
         "  --slime NAME        open this slime (for example Slime1)\n"
         "  --scene NAME        open this scene of the asset folder at once (default: the loading\n"
         "                      scene, which opens GameScene)\n"
         "  --size WxH          window or frame size in pixels (default 540x960; a window\n"
         "                      otherwise opens where and as large as it was last time)\n"
         "  --safe-area T,B     leave T pixels at the top and B at the bottom out of the safe\n"
         "                      area, as a notch and a home indicator would (for example 44,34)\n"
         "  --no-vsync          do not wait for the screen's vertical blank\n"
         "  --stats             print the time to the main scene's first frame and the frame times\n"
         "  --ads-offline       the test ad network reports no network (videos say so)\n"
         "  --ads-fail          every advert load of the test ad network fails\n"
         "  --ads-countdown S   test adverts count down S seconds (default: Settings/Ads.json)\n"
         "  --ads-show KIND     offer a test advert by itself: rewarded (once loaded) or\n"
         "                      interstitial (once loaded and 30 s after the start)\n"
         "  --authoring         show the developer panel, which saves the slime into the asset\n"
         "                      folder as a shipped slime (with --assets, a writable copy)\n"
         "  --render-icons DIR  render the icon of every slime the asset folder ships (the list's\n"
         "                      and the hidden ones) into DIR/NAME.jpg, headless, then stop\n"
         "  --data-dir DIR      user data folder (default $XDG_DATA_HOME/slimetoy)\n"
         "  --assets DIR        asset folder (default: the one installed with the program)\n"
         "  --version           print the version and stop\n"
         "  -h, --help          this text\n"
         "\n"
         "Without a display (no DISPLAY or WAYLAND_DISPLAY, or none that answers) it plays a\n"
         "short demo headless and writes its last frame to a picture.\n"
         "\n"
         "keys: Escape goes back a step (closes a dialog, leaves the gallery or the workshop)\n"
         "and quits from the play screen; F11 or Alt+Enter full screen, F12 a screenshot into\n"
         "your pictures folder, M sound off and on.\n";
}

}  // namespace slimetoy
