/*
 * Keeps the quit request in one flag, set by the signal handler and read by polling.
 */
#include "engine/platform/QuitSignal.h"

#include <csignal>
#include <cstdlib>

namespace engine {
namespace {

volatile std::sig_atomic_t gRequested = 0;

extern "C" void OnQuitSignal(int signal) {
  // _Exit skips atexit handlers and destructors; SIGINT (2) gives exit status 130.
  if (gRequested) std::_Exit(128 + signal);  // asked twice: the loop is stuck
  gRequested = 1;
}

}  // namespace

void QuitSignal::Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::signal(SIGINT, OnQuitSignal);
  std::signal(SIGTERM, OnQuitSignal);
}

bool QuitSignal::Requested() { return gRequested != 0; }
void QuitSignal::Clear() { gRequested = 0; }
void QuitSignal::Raise() { gRequested = 1; }

}  // namespace engine
