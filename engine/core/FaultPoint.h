// Named points inside multi-step writes (a save of several files, the
// preferences' replacement) where a test can stop the process or make the
// step fail, to prove that a kill or an error at any step leaves the files
// whole. Without a hook a point costs one load of a pointer.
#pragma once

#include <functional>
#include <string_view>

namespace engine::faults {

using Hook = std::function<void(std::string_view point)>;

// Calls the hook, if one is set, with the point's name. The hook may throw
// (the step fails as an I/O error would) or end the process.
void Point(std::string_view name);
// Installs the hook (tests); an empty hook removes it.
void SetHook(Hook hook);

}  // namespace engine::faults
