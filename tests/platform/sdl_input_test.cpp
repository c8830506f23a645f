// SDL events built by hand (no SDL_Init needed) go through the real
// translation into the touch layer.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/Time.h"
#include "engine/input/FingerInput.h"
#include "engine/platform/InputRouter.h"
#include "engine/platform/SdlInput.h"

namespace {

using engine::FingerInput;
using engine::SdlInput;

class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Time::Reset();
    FingerInput::Reset();
    engine::InputRouter::Reset();
    // A 270 x 480 window drawn at twice the density (540 x 960 pixels).
    input.SetSizes(270, 480, 540, 960);
  }
  void TearDown() override {
    FingerInput::Reset();
    engine::InputRouter::Reset();
  }
  // Events passed to Handle show up in the finger list only after this. The Down and Up states
  // last for one such frame, so the tests call it between steps.
  void Frame() {
    engine::Time::BeginFrame(1.0f / 30);
    FingerInput::Update();
  }
  // The position is in window points from the top left, as SDL reports it. Motion events carry no
  // single button, so that argument is ignored for them.
  SdlInput::Result Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
      e.button.which = which;
    }
    return input.Handle(e);
  }
  // SDL gives touch positions as fractions of the window, from 0 to 1 with y pointing down, not in
  // points.
  void Touch(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    input.Handle(e);
  }
  SdlInput input;
};

TEST_F(SdlInputTest, TheLeftMouseButtonIsFingerZeroInPixelsFromTheBottomLeft) {
  Mouse(SDL_MOUSEBUTTONDOWN, 0, 0);
  Frame();
  ASSERT_EQ(FingerInput::Fingers().size(), 1u);
  const engine::Finger* f = FingerInput::Find(0);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Down());
  // Window (0, 0) is the top-left point: its pixel centre at twice the density.
  EXPECT_FLOAT_EQ(f->screenPosition.x, 1.0f);
  // The y axis is flipped: 960 - (0 x 2 + 1) = 959.
  EXPECT_FLOAT_EQ(f->screenPosition.y, 959.0f);

  Mouse(SDL_MOUSEMOTION, 135, 240);
  Frame();
  // 135 x 2 + 1 = 271, and for y 960 - (240 x 2 + 1) = 479.
  EXPECT_FLOAT_EQ(f->screenPosition.x, 271.0f);
  EXPECT_FLOAT_EQ(f->screenPosition.y, 479.0f);
  // Still the position of the frame before the move.
  EXPECT_FLOAT_EQ(f->lastScreenPosition.y, 959.0f);

  Mouse(SDL_MOUSEBUTTONUP, 135, 240);
  Frame();
  EXPECT_TRUE(f->Up());
  // A lifted finger stays listed for one frame with Up set and is gone in the next, so f must not
  // be read from here on.
  Frame();
  EXPECT_TRUE(FingerInput::Fingers().empty());
}

TEST_F(SdlInputTest, OtherButtonsHoverAndTouchMadeMouseEventsPressNothing) {
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);
  Mouse(SDL_MOUSEMOTION, 20, 20);                                 // hover, no button
  // SDL marks mouse events it makes from touches with this id. Accepting them would count one
  // touch twice, as finger 0 and as its own finger.
  Mouse(SDL_MOUSEBUTTONDOWN, 30, 30, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  Frame();
  EXPECT_TRUE(FingerInput::Fingers().empty());
}

// SDL's finger ids are arbitrary numbers, so they are mapped to small indices from 1 up. Index 0
// stays with the mouse, even when it is pressed last, as here.
TEST_F(SdlInputTest, TouchFingersTakeTheirOwnIndicesFromOneAndGiveThemBack) {
  Touch(SDL_FINGERDOWN, 7001, 0.5f, 0.5f);
  Touch(SDL_FINGERDOWN, 7002, 0.25f, 0.0f);
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  Frame();
  ASSERT_EQ(FingerInput::Fingers().size(), 3u);
  ASSERT_NE(FingerInput::Find(1), nullptr);
  ASSERT_NE(FingerInput::Find(2), nullptr);
  // 0.5 x 540 = 270 and (1 - 0.5) x 960 = 480. Unlike the mouse, a touch gets no shift to a pixel
  // centre.
  EXPECT_FLOAT_EQ(FingerInput::Find(1)->screenPosition.x, 270.0f);
  EXPECT_FLOAT_EQ(FingerInput::Find(1)->screenPosition.y, 480.0f);
  EXPECT_FLOAT_EQ(FingerInput::Find(2)->screenPosition.y, 960.0f);  // top edge

  Touch(SDL_FINGERUP, 7001, 0.5f, 0.5f);
  Frame();
  EXPECT_TRUE(FingerInput::Find(1)->Up());
  // The first frame after the lift reports Up, and this one drops the finger, so index 1 is free
  // before the next touch arrives.
  Frame();
  // The freed index goes to the next new finger; the held ones keep theirs.
  Touch(SDL_FINGERDOWN, 7003, 0.1f, 0.1f);
  Frame();
  ASSERT_NE(FingerInput::Find(1), nullptr);
  EXPECT_TRUE(FingerInput::Find(1)->Down());
  // Finger 2 is still held but went down in an earlier frame, so reusing index 1 must not make it
  // look newly pressed.
  EXPECT_FALSE(FingerInput::Find(2)->Down());
}

TEST_F(SdlInputTest, LosingTheFocusLiftsEveryFingerAndEscapeOrCloseQuits) {
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  Touch(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  Frame();
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // Losing the focus returns None, so the program keeps running, but both the mouse finger and the
  // touch are released without an up event of their own.
  EXPECT_EQ(input.Handle(focus), SdlInput::Result::None);
  Frame();
  for (const engine::Finger* f : FingerInput::Fingers()) EXPECT_TRUE(f->Up()) << f->index;

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  EXPECT_EQ(input.Handle(key), SdlInput::Result::Quit);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  EXPECT_EQ(input.Handle(close), SdlInput::Result::Quit);
  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  EXPECT_EQ(input.Handle(resize), SdlInput::Result::Resized);
}

}  // namespace
