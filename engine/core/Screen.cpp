/*
 * Holds the screen's size, density and optional safe area in file-level variables shared by the
 * whole process.
 */
#include "engine/core/Screen.h"

#include <string>

#include "engine/core/Errors.h"

namespace engine {

namespace {
int gWidth = Screen::kDefaultWidth;
int gHeight = Screen::kDefaultHeight;
float gDpi = Screen::kDefaultDpi;
std::optional<Rect> gSafeArea;
}  // namespace

int Screen::Width() { return gWidth; }
int Screen::Height() { return gHeight; }

void Screen::SetSize(int width, int height) {
  // Checked before either value is stored, so a refused size leaves the old one intact.
  if (width < 1 || height < 1)
    throw ArgumentError("Screen size " + std::to_string(width) + " x " + std::to_string(height) +
                        " must be at least 1 x 1");
  gWidth = width;
  gHeight = height;
}

float Screen::Dpi() { return gDpi; }
void Screen::SetDpi(float dpi) { gDpi = dpi; }

Rect Screen::SafeArea() {
  if (gSafeArea) return *gSafeArea;
  // Built from the current size on each call, so it follows a resize; an area that was set stays
  // unchanged by SetSize.
  return {0, 0, static_cast<float>(gWidth), static_cast<float>(gHeight)};
}

void Screen::SetSafeArea(std::optional<Rect> area) { gSafeArea = area; }

void Screen::Reset() {
  gWidth = kDefaultWidth;
  gHeight = kDefaultHeight;
  gDpi = kDefaultDpi;
  gSafeArea.reset();
}

}  // namespace engine
