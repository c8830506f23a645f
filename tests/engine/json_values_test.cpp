#include <gtest/gtest.h>

#include <string>

#include "engine/core/Errors.h"
#include "engine/core/JsonValues.h"

namespace {

TEST(JsonValuesTest, ParseReportsEveryUnreadableTextAsAFormatErrorNamingTheFile) {
  // Numbers beyond a double are the parser's out-of-range error, not a syntax
  // error; both must reach callers (scene, script and asset loaders) as FormatError.
  for (const char* text : {"{\"wait\": 1e400}", "[-2e310]", "{\"a\": ", "", "{\"a\": 1} x"}) {
    try {
      engine::json::Parse(text, "Demo.json");
      ADD_FAILURE() << "parsed: " << text;
    } catch (const engine::FormatError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Demo.json: ", 0), 0u) << e.what();
    }
  }
  EXPECT_EQ(engine::json::Parse("{\"a\": 1.5e308}", "ok")["a"].get<double>(), 1.5e308);
}

}  // namespace
