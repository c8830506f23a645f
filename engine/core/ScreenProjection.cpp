/*
 * Keeps one function pointer that Main() calls afresh each time, so the answer can change without
 * registering again.
 */
#include "engine/core/ScreenProjection.h"

namespace engine {
namespace {

ScreenProjection::MainFinder& Finder() {
  static ScreenProjection::MainFinder finder = nullptr;
  return finder;
}

}  // namespace

const ScreenProjection* ScreenProjection::Main() { return Finder() ? Finder()() : nullptr; }

void ScreenProjection::SetMainFinder(MainFinder finder) { Finder() = finder; }

}  // namespace engine
