/*
 * Sends each log line to up to three places: the innermost LogCapture, standard error and an open
 * file. One process-wide state, guarded by a mutex, holds these targets, and Write holds the lock
 * for the whole line so lines from different threads do not mix. Captures form a stack through
 * their outer_ pointers and must end in reverse order of their creation.
 */
#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  FILE* file = nullptr;
  bool toStderr = true;
  LogCapture* capture = nullptr;  // innermost live capture
};

// Built on first use, so logging works even from the constructors of other static objects.
LogState& State() {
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

// The caller must hold the mutex.
void CloseFile(LogState& s) {
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

// Opens `path` for the log: never through a link, and only a regular file
// (a FIFO there would block the start, a device would take the lines).
// Null, with the reason, when it cannot be used.
FILE* OpenLogFile(const std::string& path, std::string& why) {
  // O_NONBLOCK makes a FIFO without a reader fail with ENXIO instead of hanging. O_TRUNC is left
  // out so that nothing is emptied before its type is known.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    why = errno == ELOOP ? "it is a link" : errno == ENXIO ? "it is a FIFO" : std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  // A FIFO that has a reader does open, so the type is checked here as well, on the descriptor
  // rather than the path, which could meanwhile name something else.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = S_ISFIFO(st.st_mode) ? "it is a FIFO" : S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
    ::close(fd);
    return nullptr;
  }
  // Setting the flags to 0 drops O_NONBLOCK, which was needed only for the open.
  if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
    why = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  // On success the FILE owns the descriptor and fclose closes it; on failure it is closed here.
  FILE* f = ::fdopen(fd, "w");
  if (!f) {
    why = std::strerror(errno);
    ::close(fd);
  }
  return f;
}

}  // namespace

namespace log {

std::string EscapeControls(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // C1 controls in their UTF-8 form (U+0080..U+009F) escape as well.
    const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c >= 0x20 && c != 0x7F && !c1) {
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      const auto code = c1 ? static_cast<unsigned char>(text[++i]) : c;
      out += c1 ? "\\u00" : "\\x";
      out += kHex[code >> 4];
      out += kHex[code & 15];
    }
  }
  return out;
}

void Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Comes before the early return, so a quiet capture with no file open still records the line,
  // unescaped.
  if (s.capture) s.capture->lines_.push_back({level, std::string(text)});
  if (!s.toStderr && !s.file) return;
  // One line per line: control characters in a name or a file's text
  // cannot start another line or talk to the terminal.
  const std::string line = Prefix(level) + EscapeControls(text) + "\n";
  if (s.toStderr) std::cerr << line;
  if (s.file) {
    std::fputs(line.c_str(), s.file);
    // Flushed per line so that the lines already written survive a crash of the process.
    std::fflush(s.file);
  }
}

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

bool OpenFile(const std::string& path) {
  std::string why;
  {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    CloseFile(s);
    if (path.empty()) return true;
    s.file = OpenLogFile(path, why);
    if (s.file) return true;
  }
  Warning("The log file " + path + " cannot be used (" + why + "); the log goes to standard error only");
  return false;
}

// The result speaks only of the old log: it is true when there was none to keep, and also when the
// new file could not be opened.
bool OpenFileKeepingPrevious(const std::string& path) {
  bool kept = true;
  struct stat st {};
  // Only a regular file is kept; a link or anything else is left as it is.
  if (!path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    std::error_code ec;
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

// Puts back the standard error setting found at construction, which also undoes any SetStderr call
// made during the capture. The lines then join the outer capture, which received none of its own
// while this one was innermost, so their order holds.
LogCapture::~LogCapture() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.capture = outer_;
  s.toStderr = hadStderr_;
  if (outer_) outer_->lines_.insert(outer_->lines_.end(), lines_.begin(), lines_.end());
}

bool LogCapture::Contains(std::string_view fragment) const {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const LogLine& line : lines_)
    if (line.text.find(fragment) != std::string::npos) return true;
  return false;
}

// An empty fragment is found in every text, so the default counts all lines of the level.
int LogCapture::Count(LogLevel level, std::string_view fragment) const {
  int n = 0;
  for (const LogLine& line : lines_)
    if (line.level == level && line.text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
