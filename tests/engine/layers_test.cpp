/*
 * Checks the fixed table of layer names in both directions, with -1 for an unknown name.
 */
#include <gtest/gtest.h>

#include "engine/core/Layers.h"

using engine::Layers;

TEST(LayersTest, BuiltInNamesMapBothWays) {
  struct Case {
    int layer;
    const char* name;
  } cases[] = {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}, {8, "ChildAddIn"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Layers::NameToLayer(c.name), c.layer) << c.name;
    EXPECT_EQ(Layers::LayerToName(c.layer), c.name);
  }
  EXPECT_EQ(Layers::NameToLayer("ui"), -1);  // case-sensitive
  EXPECT_EQ(Layers::NameToLayer(""), -1);    // unnamed layers do not answer to ""
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
  // An unnamed layer and an index outside the range both give an empty name, not an error.
  EXPECT_EQ(Layers::LayerToName(3), "");
  EXPECT_EQ(Layers::LayerToName(-1), "");
  EXPECT_EQ(Layers::LayerToName(32), "");
}
