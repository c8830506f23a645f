// The engine log: information, warning and error lines to standard error and,
// once a file is opened, to a log file. Tests capture lines with LogCapture.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace log {

void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Also appends every later line to `path` (created or truncated). Empty
// closes it. The file is opened only when it is a regular file and not
// through a link; otherwise (a FIFO, a device, a link, no permission) a
// warning says why, the log goes on without a file, and the result is false.
bool OpenFile(const std::string& path);
// OpenFile(path), keeping the file already there (the previous run's log) as
// "<path>.1", which replaces an older one. False when that file could not be
// kept (it is then overwritten).
bool OpenFileKeepingPrevious(const std::string& path);
// The text as a log line carries it: control characters (C0, DEL and the
// UTF-8 forms of C1) as \n, \r, \t, \xNN or \u00NN, the rest unchanged.
// Lines reach standard error and the file so; LogCapture keeps them as given.
std::string EscapeControls(std::string_view text);
// Standard error output on or off (tests turn it off while capturing).
void SetStderr(bool on);

}  // namespace log

// Collects log lines while it lives (nestable); lines still reach the other
// outputs unless `quiet` is set, in which case standard error is silenced.
class LogCapture {
 public:
  explicit LogCapture(bool quiet = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  // Number of lines of `level` whose text contains `fragment`.
  int Count(LogLevel level, std::string_view fragment = {}) const;
  bool Has(LogLevel level, std::string_view fragment) const { return Count(level, fragment) > 0; }
  // Whether a line of any level contains `fragment`; safe while other
  // threads write to the log (the other readers are not).
  bool Contains(std::string_view fragment) const;
  void Clear() { lines_.clear(); }

 private:
  friend void log::Write(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
  LogCapture* outer_;
  bool quiet_;
  bool hadStderr_;
};

}  // namespace engine
