/*
 * Keeps one map from names to function objects and runs them on request. An invocation looks its
 * name up at that moment, so entries can come and go between events, and a missing name or a
 * thrown std::exception ends up in the log.
 */
#include "engine/ui/Handlers.h"

#include <map>
#include <exception>
#include <memory>

#include "engine/core/Log.h"

namespace engine::ui {
namespace {

std::map<std::string, std::shared_ptr<const Handler>, std::less<>>& Table() {
  // Built on first use, so registering during static initialisation works too.
  static std::map<std::string, std::shared_ptr<const Handler>, std::less<>> table;
  return table;
}

}  // namespace

void RegisterHandler(std::string name, Handler handler) {
  // An empty function counts as removal, so an entry found in the table has something to call.
  if (!handler) {
    UnregisterHandler(name);
    return;
  }
  Table()[std::move(name)] = std::make_shared<const Handler>(std::move(handler));
}

bool UnregisterHandler(std::string_view name) {
  auto& t = Table();
  auto it = t.find(name);
  if (it == t.end()) return false;
  t.erase(it);
  return true;
}

bool HasHandler(std::string_view name) { return Table().find(name) != Table().end(); }

bool InvokeHandler(std::string_view name, const HandlerCall& call, std::string_view bindingSite) {
  auto& t = Table();
  auto it = t.find(name);
  if (it == t.end()) {
    log::Warning("No handler registered as \"" + std::string(name) + "\"" +
                 (bindingSite.empty() ? std::string() : " (bound to " + std::string(bindingSite) + ")"));
    return false;
  }
  // This reference keeps the function alive if it unregisters itself or clears the table while
  // running.
  std::shared_ptr<const Handler> keep = it->second;  // the handler may replace itself
  // A handler that fails ends its own operation, not the program: the
  // interface stays usable and the log says what went wrong.
  try {
    (*keep)(call);
  } catch (const std::exception& e) {
    log::Error("The handler \"" + std::string(name) + "\" failed" +
               (bindingSite.empty() ? std::string() : " (bound to " + std::string(bindingSite) + ")") + ": " +
               e.what());
  }
  // True means the name was found, even when the handler threw.
  return true;
}

void InvokeHandlers(const std::vector<std::string>& names, const HandlerCall& call, std::string_view bindingSite) {
  for (const std::string& n : names) InvokeHandler(n, call, bindingSite);
}

void ClearHandlers() { Table().clear(); }

}  // namespace engine::ui
