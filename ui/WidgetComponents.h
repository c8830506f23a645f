// Scene-file factories of the toy's interface widgets (ui/README.md lists
// their settings): FastScroller, TextScrollItem, the five layout fitters and
// the scroller showcase's filler.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace slimetoy {

void RegisterWidgetComponents(engine::ComponentRegistry& registry);

}  // namespace slimetoy
