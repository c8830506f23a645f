// Named handlers: the functions scene files bind widget events to by name
// ("onClick": "OnClickSlimeSelection"). Code registers a handler once (the
// component that owns the behaviour, at creation); a widget calls every
// handler name bound to its event when the event fires. A bound name that is
// not registered at that moment is logged as a warning and skipped.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Component;
}

namespace engine::ui {

// What a widget event passes to its handlers.
struct HandlerCall {
  Component* sender = nullptr;  // the widget whose event fired
  float value = 0;              // a slider's value
  bool on = false;              // a toggle's state
  std::string text;             // an input field's text
};

using Handler = std::function<void(const HandlerCall&)>;

// Registers or replaces the handler `name`.
void RegisterHandler(std::string name, Handler handler);
// Removes it; false when there was none.
bool UnregisterHandler(std::string_view name);
bool HasHandler(std::string_view name);
// Calls the handler; false (and a warning naming `bindingSite`) when there
// is none. An error the handler raises is logged ("The handler \"NAME\"
// failed (bound to SITE): WHAT") and goes no further.
bool InvokeHandler(std::string_view name, const HandlerCall& call, std::string_view bindingSite = {});
// Calls each name in order (see InvokeHandler).
void InvokeHandlers(const std::vector<std::string>& names, const HandlerCall& call, std::string_view bindingSite = {});
// Forgets every handler (tests).
void ClearHandlers();

}  // namespace engine::ui
