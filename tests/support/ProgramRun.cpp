/*
 * Forks and executes the built program with its output sent to a file, then reaps it by polling.
 * The constructor starts the child, Wait collects it under a deadline, and the destructor kills
 * and reaps one that was not collected. The shared pid_ and waited_ tell whether a child is still
 * owed a waitpid, so a reaped pid, which the system may reuse, is not signalled.
 */
#include "tests/support/ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/TempDir.h"

namespace testsupport {

std::string ProgramPath() {
  std::string assets = AssetDir();
  while (assets.size() > 1 && assets.back() == '/') assets.pop_back();
  // "/b/assets/" gives "/b/slimetoy"; a bare "assets" gives "./slimetoy".
  const size_t slash = assets.rfind('/');
  return (slash == std::string::npos ? std::string(".") : assets.substr(0, slash)) + "/slimetoy";
}

ProgramRun::ProgramRun(const std::vector<std::string>& args, const std::string& outputFile,
                       std::function<void(pid_t)> beforeExec)
    : output_(outputFile) {
  // Everything the new process needs is made before the fork.
  const std::string program = ProgramPath();
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers reach into the strings of `all`, which must stay unchanged until execv.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Close-on-exec drops this descriptor at execv; the dup2 copies do not inherit the flag and stay
  // open.
  const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) throw std::runtime_error("cannot write " + outputFile);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
    if (beforeExec) beforeExec(::getpid());
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out);
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

ProgramRun::~ProgramRun() {
  if (pid_ > 0 && !waited_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

ProgramRun::Ended ProgramRun::Wait(int timeoutSeconds) {
  Ended ended;
  // A second call returns the defaults (status -1), not the first result.
  if (pid_ <= 0 || waited_) return ended;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    // Polling before the deadline check lets even a zero timeout collect a child that has already
    // ended.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      // A guard against a hang (a start that waits forever), not a measure of speed.
      ended.timedOut = true;
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  waited_ = true;
  if (WIFEXITED(status)) {
    // The child may exit by itself just before the kill; its status is kept, but the run still
    // counts as timed out.
    ended.exited = !ended.timedOut;
    ended.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    ended.signal = WTERMSIG(status);
  }
  return ended;
}

std::string ProgramRun::Output() const {
  std::ifstream in(output_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testsupport
