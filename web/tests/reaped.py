#!/usr/bin/env python3
"""Runs a command as the reaper of every process it starts, and waits for them all.

Usage: web/tests/reaped.py COMMAND...   (exit status: the command's)
Chromium's helper processes outlive the browser process that started them;
made this process's children when orphaned (PR_SET_CHILD_SUBREAPER), they are
waited for here, so their CPU time counts in the caller's (scripts/test.sh's
stage times) and none is left running.
"""
import ctypes
import os
import signal
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36


# Helpers still running this long after the command ended are ended.
GRACE_SECONDS = 30


def children():
    """The pids of this process's children (orphans it adopted included)."""
    mine = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == os.getpid():
                mine.append(int(entry))
    return mine


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    command = subprocess.Popen(sys.argv[1:])
    status = None
    deadline = None
    while True:
        try:
            pid, raw = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            break
        if pid == command.pid:
            status = os.waitstatus_to_exitcode(raw)
            deadline = time.monotonic() + GRACE_SECONDS
        if pid:
            continue
        if deadline is not None and time.monotonic() > deadline:
            for child in children():
                try:
                    os.kill(child, signal.SIGKILL)
                except OSError:
                    pass
        time.sleep(0.05)
    sys.exit(1 if status is None else status)


if __name__ == "__main__":
    main()
