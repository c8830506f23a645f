// AppOptions: the command line's choices for the components of the toy's
// scenes. The program makes one value from its command line and hands it to
// the component registry (RegisterAppComponents), which gives each
// GameManager and AdManager it creates a copy; scenes built in code (tests,
// tools) start from the defaults or set their own.
#pragma once

#include <string>

#include "ads/AdSettings.h"

namespace slimetoy {

struct AppOptions {
  std::string slime;        // --slime: opened at start instead of the preference "slimeName"; "" for none
  bool authoring = false;   // --authoring: the developer panel (saves into the asset folder)
  AdOverrides ads;          // --ads-offline, --ads-fail, --ads-countdown
};

}  // namespace slimetoy
