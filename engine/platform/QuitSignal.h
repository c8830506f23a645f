// QuitSignal: turns SIGINT and SIGTERM into a quit request the main loop polls,
// so Ctrl+C ends the toy through its normal shut-down (preferences saved).
#pragma once

namespace engine {

class QuitSignal {
 public:
  // Installs the handlers (idempotent). A second signal while a quit is
  // already pending ends the process at once, for a loop that hangs.
  static void Install();
  // Whether a signal arrived since the last Clear().
  static bool Requested();
  static void Clear();
  // What the handler does, for tests and for quitting from code.
  static void Raise();
};

}  // namespace engine
