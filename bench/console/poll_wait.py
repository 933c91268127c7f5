"""Runs bench/poll_wait as the user would and measures it.

  poll_wait.py PROGRAM MODE INPUT [KEY_AFTER_SECONDS]

MODE is the program's own argument (wait or idle); INPUT is "pipe" (keys
from a pipe that stays silent) or "terminal" (a pseudo-terminal of 80 x 25).
With KEY_AFTER_SECONDS a key is typed then, and the time from the key to
the program's end is measured. Prints: seconds, percent of a core and
wakeups a second (voluntary context switches) while it waits, from its
first second to the last sample before its end (the start, with its
libraries loaded, is left out), and the key's response in ms (or -).
"""

import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time


def sample(pid):
    """Seconds on a core and voluntary context switches of a process so far."""
    with open("/proc/%d/schedstat" % pid) as schedstat:
        on_core = int(schedstat.read().split()[0]) / 1e9
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("voluntary_ctxt_switches:"):
                switches = int(line.split()[1])
    return time.monotonic(), on_core, switches


def main():
    program, mode, source = sys.argv[1:4]
    key_after = float(sys.argv[4]) if len(sys.argv) > 4 else None
    environment = dict(os.environ, DOS_POLL_US="40", TERM="xterm-256color")
    if source == "terminal":
        controller, terminal = pty.openpty()
        fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        child_in = child_out = terminal
    else:
        child_in, controller = os.pipe()
        child_out = os.open(os.devnull, os.O_WRONLY)
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        if source == "terminal":
            os.setsid()
            fcntl.ioctl(terminal, termios.TIOCSCTTY, 0)
        os.dup2(child_in, 0)
        os.dup2(child_out, 1)
        os.dup2(child_out, 2)
        os.execve(program, [program, mode], environment)
    os.close(child_in)
    if child_out != child_in:
        os.close(child_out)
    key_time = None
    first = last = None
    # The key's moment and the end are seen to a millisecond.
    tick = 0.05 if key_after is None else 0.001
    while True:
        ended, status, usage = os.wait4(pid, os.WNOHANG)
        if ended:
            break
        now = time.monotonic()
        if now - start >= 1:
            try:
                last = sample(pid)
                first = first or last
            except (OSError, UnboundLocalError):
                pass
        if key_after is not None and key_time is None and now - start >= key_after:
            os.write(controller, b"x")
            key_time = time.monotonic()
        if source == "terminal":
            # Drain the screen; a terminal whose output is not read blocks.
            readable, _, _ = select.select([controller], [], [], tick)
            if readable:
                try:
                    os.read(controller, 65536)
                except OSError:
                    pass
        else:
            time.sleep(tick)
    end = time.monotonic()
    seconds = end - start
    span = last[0] - first[0]
    response = "-" if key_time is None else "%.1f" % ((end - key_time) * 1000)
    print("%.2f %.3f %.1f %s" % (seconds, 100 * (last[1] - first[1]) / span, (last[2] - first[2]) / span, response))


main()
