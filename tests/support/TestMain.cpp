// The main of every test suite: the engine's component types registered, as
// the programs do at start-up, then the tests.
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/platform/EngineComponents.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  engine::RegisterEngineComponents(engine::ComponentRegistry::Instance());
  return RUN_ALL_TESTS();
}
