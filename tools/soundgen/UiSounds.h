// The interface's sounds, synthesised like the slime's: soft, round tones
// that sit under the slime sounds rather than over them.
#pragma once

#include "tools/soundgen/SlimeSounds.h"

namespace soundgen {

// A soft tap for selecting an option or a tab: a short, rounded blip.
Sound MakeSelect();
// An unlock after a reward: three rising bell notes.
Sound MakeUnlock();
// A finished creation: a sparkling major chord that rings out.
Sound MakeDone();
// Deleting a slime: a soft blip gliding down.
Sound MakeDelete();

}  // namespace soundgen
