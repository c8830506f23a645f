// The real program (the built `slimetoy` beside the built asset tree) run as
// a user would start it, in a process of its own, headless or not as its
// options say; its standard output and error go to a file.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The built program: the folder above the built asset tree + "/slimetoy".
std::string ProgramPath();

class ProgramRun {
 public:
  struct Ended {
    bool exited = false;   // by itself, with `status`
    int status = -1;
    int signal = 0;        // killed by this signal
    bool timedOut = false;  // still running after the wait: killed by the test
  };

  // Starts the program with `args` (not the program's name). `beforeExec`
  // runs in the new process just before the program replaces it, with the
  // pid the program will have (keep it to plain system calls).
  ProgramRun(const std::vector<std::string>& args, const std::string& outputFile,
             std::function<void(pid_t)> beforeExec = {});
  ~ProgramRun();  // a run not waited for is killed
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Waits for the end; a run still going after `timeoutSeconds` (a hang) is killed.
  Ended Wait(int timeoutSeconds = 240);
  pid_t Pid() const { return pid_; }
  // What it printed so far.
  std::string Output() const;

 private:
  pid_t pid_ = -1;
  std::string output_;
  bool waited_ = false;
};

}  // namespace testsupport
