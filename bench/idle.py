#!/usr/bin/env python3
"""What the tray program costs while it waits, measured on the real program.

    bench/idle.py PELWICK PELWICK_CLI SOURCE_DIR OUT_DIR [--window S] [--starts N]

Run by scripts/bench --idle, which builds the program and starts the
servers. In the private headless desktop of the end-to-end tests
(tests/e2e, whose harness this reuses) it watches ten mailboxes on the
loopback Dovecot and measures:

  1. start-up: from launch to the first and to the tenth icon registered
     with the StatusNotifierItem watcher (the D-Bus call, as a tray host
     sees it), with every mailbox on a silent server that accepts and never
     answers, and with every mailbox on Dovecot;
  2. the busy animation: icon changes (NewIcon signals) while checks hang
     on the silent server, and while the program waits between polls;
  3. wake-ups between polls: after the first checks have ended, each
     thread's context switches and CPU ticks over a quiet window (from
     /proc, and from perf when it can attach), and the call each thread
     waits in;
  4. memory with ten mailboxes: VmRSS, VmHWM and Pss between polls, and
     VmRSS while every check hangs on the silent server;
  5. how long a SIGTERM takes while every check hangs.

Writes OUT_DIR/idle.json and OUT_DIR/summary.md. Everything it starts is
stopped by its PID at the end.
"""
import argparse
import contextlib
import json
import os
import re
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import e2e_desktop as e2e  # noqa: E402  (the desktop, the servers, the program)
import tray_e2e  # noqa: E402  (the tray host's view of the icons)

# The most mailboxes the program watches at once.
MAILBOXES = 10
MESSAGES_EACH = 3
USERS = [(f"idle{n}", f"idle{n}") for n in range(1, MAILBOXES + 1)]
# The quiet window and its margins lie well within one interval.
POLL_MINUTES = 2
# After the last first check: its pause under the host lock (0.5 s) and the
# chime; generous, so that nothing of the start is counted as idle.
SETTLE_SECONDS = 8
WINDOW_SECONDS = 30
STARTS = 5
# Checks hanging on the silent server animate this long before the count.
ANIMATION_SAMPLE_SECONDS = 3
# Bounded waits, in seconds.
REGISTER_WAIT = 30
FIRST_CHECKS_WAIT = 60
MONITOR_WAIT = 10
# The 40 MB goal, in kB as /proc gives it.
RSS_GOAL_KB = 40 * 1024
# Checks hang on the silent server this long while the memory is sampled:
# two and a half minutes of the busy animation, past its growth levelling off.
HANG_SECONDS = 150
HANG_SAMPLE_SECONDS = 10
# The longest a SIGTERM may take while checks hang on the silent server:
# past the default socket time-out (60 s) and the host lock's wait.
EXIT_BOUND = 150
SNI_INTERFACE = "org.kde.StatusNotifierItem"
NEW_ICON_MEMBER = "NewIcon"
REGISTER_MEMBER = "RegisterStatusNotifierItem"
# Where a thread waits, from /proc/TID/syscall (x86-64 numbers): the call,
# and which argument holds its time-out (a value or a pointer, none = null
# or -1).
BLOCKING_CALLS = {0: ("read", None), 7: ("poll", ("value", 3)), 202: ("futex", ("pointer", 4)),
                  232: ("epoll_wait", ("value", 4)), 271: ("ppoll", ("pointer", 3)),
                  281: ("epoll_pwait", ("value", 4))}


class SilentServer:
    """Accepts connections on loopback and never sends a byte."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(64)
        self.port = self.sock.getsockname()[1]
        self.held = []
        self.stopping = False
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while not self.stopping:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.held.append(conn)

    def stop(self):
        self.stopping = True
        with contextlib.suppress(OSError):
            self.sock.shutdown(socket.SHUT_RDWR)
        self.sock.close()
        for conn in self.held:
            conn.close()
        self.thread.join(5)


class BusLog:
    """Every message on the session bus, as dbus-monitor --profile gives it:
    (kind, wall-clock time, sender, destination, interface, member)."""

    def __init__(self, env):
        self.messages = []
        self.lock = threading.Lock()
        self.proc = subprocess.Popen(["dbus-monitor", "--session", "--profile"], env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                     start_new_session=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        # Its own NameAcquired comes first: from then on nothing is missed.
        e2e.wait_for("dbus-monitor", MONITOR_WAIT, lambda: self.since(0))

    def _read(self):
        for line in self.proc.stdout:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 8 and fields[0] in ("mc", "sig", "mr", "err"):
                with self.lock:
                    self.messages.append((fields[0], float(fields[1]), fields[3], fields[4],
                                          fields[6], fields[7]))

    def since(self, when):
        with self.lock:
            return [m for m in self.messages if m[1] >= when]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


def bus_names_of(tray, pid):
    """The unique bus names of a process."""
    out = tray.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames")
    return {n for n in re.findall(r'string "(:[^"]*)"', out) if tray.owner_pid(n) == pid}


def icon_changes(messages, names):
    return [m for m in messages
            if m[0] == "sig" and m[2] in names and m[4:] == (SNI_INTERFACE, NEW_ICON_MEMBER)]


def blocked_in(pid, tid):
    """The call a thread waits in, and whether it waits with a time-out."""
    try:
        with open(f"/proc/{pid}/task/{tid}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return "?"
    if not fields or not fields[0].lstrip("-").isdigit():
        return fields[0] if fields else "?"
    name, timeout = BLOCKING_CALLS.get(int(fields[0]), (f"syscall {fields[0]}", None))
    if timeout is None:
        return name
    kind, index = timeout
    value = int(fields[index], 16)
    endless = value == 0 if kind == "pointer" else value & 0xFFFFFFFF == 0xFFFFFFFF
    return f"{name}, {'no time-out' if endless else 'with a time-out'}"


def threads_of(pid):
    """Per thread: name, CPU ticks (user + system), voluntary and forced switches."""
    sample = {}
    task = f"/proc/{pid}/task"
    for tid in os.listdir(task):
        try:
            with open(f"{task}/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"{task}/{tid}/stat") as f:
                after_name = f.read().rsplit(")", 1)[1].split()
            with open(f"{task}/{tid}/status") as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
        except FileNotFoundError:  # ended meanwhile
            continue
        # stat fields 14 and 15, counted from the state (field 3) after the name.
        ticks = int(after_name[11]) + int(after_name[12])
        sample[int(tid)] = {"name": name, "ticks": ticks, "blocked_in": blocked_in(pid, tid),
                            "voluntary": int(status["voluntary_ctxt_switches"]),
                            "forced": int(status["nonvoluntary_ctxt_switches"])}
    return sample


def thread_deltas(before, after):
    rows = []
    for tid in sorted(set(before) | set(after)):
        b, a = before.get(tid), after.get(tid)
        if b and a:
            rows.append({"tid": tid, "name": a["name"], "blocked_in": a["blocked_in"],
                         "ticks": a["ticks"] - b["ticks"],
                         "voluntary": a["voluntary"] - b["voluntary"], "forced": a["forced"] - b["forced"]})
        else:
            rows.append({"tid": tid, "name": (a or b)["name"], "ended" if b else "started": True})
    return rows


def memory_of(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM", "RssAnon", "RssFile", "RssShmem", "Threads"):
                values[key] = int(rest.split()[0])
    with contextlib.suppress(OSError), open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Pss:"):
                values["Pss"] = int(line.split()[1])
    return values


class PerfWindow:
    """perf stat on the process for the window, per thread; None where perf
    cannot attach."""

    EVENTS = "context-switches,cpu-migrations"

    def __init__(self, pid, seconds):
        self.proc = None
        with contextlib.suppress(OSError):
            self.proc = subprocess.Popen(
                ["perf", "stat", "--per-thread", "-x", ",", "-e", self.EVENTS, "-p", str(pid), "--",
                 "sleep", str(seconds)], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

    def result(self, timeout):
        if self.proc is None:
            return None
        try:
            _, err = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.communicate()
            return None
        counts = {}
        for line in err.splitlines():
            fields = line.split(",")
            # thread, count, unit, event, ...; a thread that never ran in
            # the window is "<not counted>".
            if len(fields) >= 4 and (fields[1].isdigit() or fields[1] == "<not counted>"):
                count = int(fields[1]) if fields[1].isdigit() else 0
                counts.setdefault(fields[0], {})[fields[3]] = count
        return counts or None


class IdleBench:
    def __init__(self, args, stack):
        self.args = args
        self.stack = stack
        self.test = tray_e2e.TrayTest(args.pelwick, args.cli, args.source_dir, stack)
        self.results = {"mailboxes": MAILBOXES, "poll_minutes": POLL_MINUTES,
                        "window_seconds": args.window}

    # ---- set-up ---------------------------------------------------------------

    def set_up(self):
        self.test.start_desktop()
        self.servers = e2e.Servers(self.test.scripts)
        self.silent = SilentServer()
        self.stack.callback(self.silent.stop)
        for user, _ in USERS:
            self.servers.clear(user)
            self.stack.callback(self.servers.clear, user)
            self.servers.fill(user, MESSAGES_EACH)
        for number, (user, password) in enumerate(USERS, 1):
            self.test.configure(number, f"MailboxName={user}", "Host=127.0.0.1",
                                f"PopHostPort={self.servers.pop3_port}", f"Username={user}",
                                f"PollMinutes={POLL_MINUTES}", password=password)
        self.counted = sorted(tray_e2e.count_tip(user, MESSAGES_EACH) for user, _ in USERS)

    def point_at(self, port):
        for number in range(1, MAILBOXES + 1):
            self.test.configure(number, f"PopHostPort={port}")

    def first_start(self):
        """The sound installation asks once; answered here, outside every measurement."""
        program = self.test.start_program()
        e2e.answer_install_message(self.test.env, program)
        self.wait_counted(program)
        self.end(program)

    def wait_counted(self, program):
        self.test.wait_tips(program, "ten count tooltips", FIRST_CHECKS_WAIT,
                            lambda tips: tips == self.counted)

    def end(self, program, kill=False):
        if kill:  # checks hanging on the silent server would hold the exit to their time-out
            program.proc.kill()
            program.proc.wait(e2e.EXIT_WAIT)
        elif program.terminate() != 0:
            raise e2e.Failure("pelwick did not end cleanly on SIGTERM")
        e2e.wait_for("the icons to leave the tray", e2e.EXIT_WAIT,
                          lambda: not self.test.tray.tips_of(program.proc.pid))

    # ---- start-up and the animation ---------------------------------------------

    def one_start(self, bus, silent):
        launched = time.time()
        program = self.test.start_program()
        def ten_registered():
            calls = [m[1] for m in bus.since(launched) if m[0] == "mc" and m[5] == REGISTER_MEMBER]
            return calls if len(calls) >= MAILBOXES else None
        registered = e2e.wait_for("ten icons registered", REGISTER_WAIT, ten_registered)
        times = {"first_ms": (registered[0] - launched) * 1000,
                 "all_ms": (registered[MAILBOXES - 1] - launched) * 1000}
        if silent:
            names = bus_names_of(self.test.tray, program.proc.pid)
            begun = time.time()
            time.sleep(ANIMATION_SAMPLE_SECONDS)
            times["icon_changes_per_s"] = len(icon_changes(bus.since(begun), names)) / (
                time.time() - begun)
        else:
            self.wait_counted(program)
        self.end(program, kill=silent)
        return times

    def starts(self, bus):
        for label, port, silent in (("silent", self.silent.port, True),
                                    ("dovecot", self.servers.pop3_port, False)):
            self.point_at(port)
            runs = [self.one_start(bus, silent) for _ in range(self.args.starts)]
            e2e.log(f"start-up, {label}: {runs}")
            self.results[f"start_{label}"] = {
                key: statistics.median(run[key] for run in runs) for key in runs[0]}
            self.results[f"start_{label}"]["runs"] = runs
            if silent:
                self.results["hanging"] = self.hanging()

    def hanging(self):
        """The memory while every check hangs on the silent server, sampled as the
        busy animation runs, and the seconds from SIGTERM to the end (None past
        EXIT_BOUND)."""
        program = self.test.start_program()
        pid = program.proc.pid
        e2e.wait_for("the icons", REGISTER_WAIT, lambda: self.test.tray.tips_of(pid))
        begun, samples = time.monotonic(), []
        while time.monotonic() - begun < HANG_SECONDS:
            time.sleep(HANG_SAMPLE_SECONDS)
            samples.append((round(time.monotonic() - begun), memory_of(pid)["VmRSS"]))
        e2e.log(f"VmRSS (s, kB) while the checks hang: {samples}")
        asked = time.monotonic()
        program.proc.send_signal(signal.SIGTERM)
        try:
            program.proc.wait(EXIT_BOUND)
            seconds = time.monotonic() - asked
        except subprocess.TimeoutExpired:
            seconds = None
        e2e.log(f"exit on SIGTERM while the checks hang: {seconds} s")
        self.end(program, kill=True)
        return {"rss_kb": samples, "exit_s": seconds}

    # ---- between polls ------------------------------------------------------------

    def quiet_window(self, bus):
        program = self.test.start_program()
        pid = program.proc.pid
        self.wait_counted(program)
        e2e.log("first checks ended")
        time.sleep(SETTLE_SECONDS)
        names = bus_names_of(self.test.tray, pid)
        perf = PerfWindow(pid, self.args.window)
        begun, before = time.time(), threads_of(pid)
        time.sleep(self.args.window)
        after, ended = threads_of(pid), time.time()
        messages = bus.since(begun)
        self.results["window"] = {
            "seconds": ended - begun,
            "threads": thread_deltas(before, after),
            "perf": perf.result(self.args.window + MONITOR_WAIT),
            "icon_changes": len(icon_changes(messages, names)),
            "bus_messages_to_pelwick": len([m for m in messages if m[3] in names]),
            "bus_messages_from_pelwick": len([m for m in messages if m[2] in names]),
            "memory_kb": memory_of(pid),
        }
        self.end(program)

    def run(self):
        self.set_up()
        self.first_start()
        bus = BusLog(self.test.env)
        self.stack.callback(bus.stop)
        self.starts(bus)
        self.point_at(self.servers.pop3_port)
        self.quiet_window(bus)

    # ---- the report -----------------------------------------------------------------

    def summary(self):
        r = self.results
        w = r["window"]
        lines = [f"# Idle costs: {MAILBOXES} mailboxes, PollMinutes={POLL_MINUTES}", ""]
        for label in ("silent", "dovecot"):
            s = r[f"start_{label}"]
            extra = (f", {s['icon_changes_per_s']:.1f} icon changes/s while the checks hang"
                     if "icon_changes_per_s" in s else "")
            lines.append(f"- start-up ({label} server, median of {len(s['runs'])}): first icon "
                         f"{s['first_ms']:.0f} ms, all {MAILBOXES} {s['all_ms']:.0f} ms{extra}")
        h = r["hanging"]
        first, last = h["rss_kb"][0], h["rss_kb"][-1]
        lines.append(f"- every check hanging on the silent server: VmRSS {first[1] / 1024:.1f} MB at "
                     f"{first[0]} s, {last[1] / 1024:.1f} MB at {last[0]} s; exit on SIGTERM "
                     f"{h['exit_s']} s (None: not within {EXIT_BOUND} s)")
        lines += [f"- quiet window {w['seconds']:.1f} s: icon changes {w['icon_changes']}, "
                  f"bus messages from/to pelwick {w['bus_messages_from_pelwick']}/"
                  f"{w['bus_messages_to_pelwick']}", "",
                  "| thread | tid | waits in | voluntary | forced | CPU ticks | perf context-switches |",
                  "|---|---|---|---|---|---|---|"]
        perf = w["perf"] or {}
        for t in w["threads"]:
            if "ticks" not in t:
                lines.append(f"| {t['name']} | {t['tid']} | {'ended' if 'ended' in t else 'started'} "
                             "| | | | |")
                continue
            counted = next((v.get("context-switches") for k, v in perf.items()
                            if k.endswith(f"-{t['tid']}")), "")
            lines.append(f"| {t['name']} | {t['tid']} | {t['blocked_in']} | {t['voluntary']} "
                         f"| {t['forced']} | {t['ticks']} | {counted} |")
        m = w["memory_kb"]
        lines += ["", f"- memory: VmRSS {m['VmRSS'] / 1024:.1f} MB (anon {m['RssAnon'] / 1024:.1f}, "
                  f"file {m['RssFile'] / 1024:.1f}, shmem {m['RssShmem'] / 1024:.1f}), "
                  f"VmHWM {m['VmHWM'] / 1024:.1f} MB, Pss {m.get('Pss', 0) / 1024:.1f} MB, "
                  f"{m['Threads']} threads; goal {RSS_GOAL_KB // 1024} MB: "
                  f"{'met' if m['VmRSS'] <= RSS_GOAL_KB else 'NOT met'}"]
        return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("pelwick")
    parser.add_argument("cli")
    parser.add_argument("source_dir")
    parser.add_argument("out_dir")
    parser.add_argument("--window", type=float, default=WINDOW_SECONDS)
    parser.add_argument("--starts", type=int, default=STARTS)
    args = parser.parse_args()
    os.makedirs(args.out_dir, exist_ok=True)
    with contextlib.ExitStack() as stack:
        bench = IdleBench(args, stack)
        try:
            bench.run()
        except e2e.Skip as why:
            print(f"SKIPPED: {why}")
            return e2e.SKIP
        except Exception as why:
            print(f"FAILED: {type(why).__name__}: {why}")
            bench.test.show_logs()
            return 1
        with open(os.path.join(args.out_dir, "idle.json"), "w") as f:
            json.dump(bench.results, f, indent=1)
        text = bench.summary()
        with open(os.path.join(args.out_dir, "summary.md"), "w") as f:
            f.write(text)
        print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
