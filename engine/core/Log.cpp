/*
 * Sends each log line to the innermost live capture, standard error and the log file, whichever
 * are active. All of them sit in one shared LogState guarded by its mutex, so lines from different
 * threads do not mix. Captures form a stack linked through outer_, and must end in the reverse
 * order of their creation.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::ofstream file;
  bool toStderr = true;
  LogCapture* capture = nullptr;  // innermost live capture
};

LogState& State() {
  // Built on first use, so logging also works from the constructors of other static objects.
  static LogState state;
  return state;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "[info] ";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
  }
  return "";
}

}  // namespace

namespace log {

void Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Outer captures get the line later, when the inner one ends.
  if (s.capture) s.capture->lines_.push_back({level, std::string(text)});
  if (s.toStderr) {
    std::cerr << Prefix(level) << text << '\n';
  }
  if (s.file.is_open()) {
    s.file << Prefix(level) << text << '\n';
    // Flushed per line so that the file is current even if the process ends abruptly.
    s.file.flush();
  }
}

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

void OpenFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Opening a stream that is already open fails, so the old file is closed first.
  if (s.file.is_open()) s.file.close();
  if (!path.empty()) s.file.open(path, std::ios::out | std::ios::trunc);
}

bool OpenFileKeepingPrevious(const std::string& path) {
  bool kept = true;
  std::error_code ec;
  if (!path.empty() && std::filesystem::is_regular_file(path, ec)) {
    // Must come before OpenFile, which truncates the file at path. With no earlier file there is
    // nothing to lose and the result stays true.
    std::filesystem::rename(path, path + ".1", ec);
    kept = !ec;
  }
  OpenFile(path);
  return kept;
}

void SetStderr(bool on) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.toStderr = on;
}

}  // namespace log

LogCapture::LogCapture(bool quiet) : quiet_(quiet) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  outer_ = s.capture;
  s.capture = this;
  hadStderr_ = s.toStderr;
  if (quiet_) s.toStderr = false;
}

LogCapture::~LogCapture() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.capture = outer_;
  s.toStderr = hadStderr_;
  // Passes on the lines still held, so lines removed by Clear() do not reach the outer capture.
  if (outer_) outer_->lines_.insert(outer_->lines_.end(), lines_.begin(), lines_.end());
}

bool LogCapture::Contains(std::string_view fragment) const {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const LogLine& line : lines_)
    if (line.text.find(fragment) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogLevel level, std::string_view fragment) const {
  int n = 0;
  for (const LogLine& line : lines_)
    if (line.level == level && line.text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
