// The toy's sounds, synthesised from fixed seeds: the looping move sound and
// the one-shots for bubbles, pops, drips and pouring (the interface's own are
// in UiSounds.h).
#pragma once

#include <string>
#include <vector>

namespace soundgen {

struct Sound {
  std::string fileName;  // "SlimeMove.wav", ...
  std::vector<float> samples;  // mono, kSampleRate
};

// A wet, squishy texture that repeats every 2 s without a seam.
Sound MakeSlimeMove();
// A blob rising through the slime: an upward-gliding tone.
Sound MakeBubble();
// A short, bright pop.
Sound MakeBubblePop();
// A single drop: a quick upward plink with a faint second one.
Sound MakeDrip();
// A few seconds of thick pouring: dark flowing noise with glugs.
Sound MakePour();

// All of them and the interface's (UiSounds.h), in a fixed order.
std::vector<Sound> MakeAllSounds();

}  // namespace soundgen
