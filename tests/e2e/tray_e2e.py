#!/usr/bin/env python3
"""The real tray program in a headless desktop against the real mail servers.

    tray_e2e.py PELWICK PELWICK_CLI SOURCE_DIR

Starts a private desktop (scripts/desktop-session: Xvfb, openbox, a
StatusNotifierItem watcher and host, a private D-Bus, PulseAudio with a null
sink), makes a private profile with two mailboxes through pelwick-cli, runs
pelwick and reads its icons over D-Bus as a tray host does:

  1. both icons appear, and each tooltip gives its mailbox's count;
  2. the first start announces the sound installation, and the new-mail
     sound is heard on the null sink;
  3. a message delivered through Postfix raises the count at the next poll;
  4. SIGTERM ends the program cleanly, its icons gone;
  5. a mailbox whose server does not answer turns grey with the error text.

Exit code 0 passed, 1 failed, 77 skipped (the reason is printed). Everything
it starts is stopped by its PID at the end, pass or fail.
"""
import contextlib
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

from e2e_desktop import (INSTALL_CAPTION, SKIP, Desktop, Failure, Program, Servers, Skip, answer_install_message,
                         check, log, run, show_program_log, wait_for, with_foreign_suppressed)

# Bounded waits, in seconds. A first check on loopback takes well under a
# second; these only keep a broken run from hanging.
START_WAIT = 40
# PollMinutes=1 is the shortest poll: the next check starts a minute after
# the previous one ended, plus Postfix's delivery.
NEXT_POLL_WAIT = 150
EXIT_WAIT = 20
# After the first count shows, the announcement still has to play (0.9 s)
# through the null sink's latency.
SOUND_SETTLE = 4
# Half of full scale is the chime's peak; silence measures 0.
HEARD_AMPLITUDE = 0.1
HEARD_SECONDS = 0.5

WORK, HOME = "Work", "Home"
WORK_USER, HOME_USER = "alice", "bob"
WORK_COUNT = 3
CONNECT_FAILED = "Socket Connect Failed"
# Body colours of the pictures (scripts/make-icons.py).
WHITE, YELLOW, GREY = (0xFF, 0xFF, 0xFF), (0xFF, 0xCC, 0x00), (0x9E, 0x9E, 0x9E)

TOOLS = ["Xvfb", "openbox", "xdpyinfo", "xprop", "xdotool", "dbus-daemon", "dbus-send", "gdbus",
         "status-notifier-watcher", "gtk-sni-tray-standalone"]
SOUND_TOOLS = ["pulseaudio", "pactl", "parec", "sox"]


class Tray:
    """The SNI items as a host sees them, over the private session bus."""

    def __init__(self, env):
        self.env = env

    def call(self, dest, path, method, *args):
        result = run(["dbus-send", "--session", "--print-reply", f"--dest={dest}", path, method, *args],
                     env=self.env, timeout=10)
        return result.stdout if result.returncode == 0 else ""

    def prop(self, item, interface, name):
        service, _, path = item.partition("/")
        return self.call(service, "/" + path if path else "/StatusNotifierItem",
                         "org.freedesktop.DBus.Properties.Get", f"string:{interface}", f"string:{name}")

    def items(self):
        out = self.prop("org.kde.StatusNotifierWatcher/StatusNotifierWatcher",
                        "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")
        return re.findall(r'string "([^"]*)"', out)

    def owner_pid(self, item):
        out = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                        "org.freedesktop.DBus.GetConnectionUnixProcessID", f"string:{item.split('/')[0]}")
        found = re.search(r"uint32 (\d+)", out)
        return int(found.group(1)) if found else None

    def tooltip(self, item):
        """The ToolTip's title: (icon name, icon pixmaps, title, text)."""
        texts = re.findall(r'^\s*string "(.*)"$', self.prop(item, "org.kde.StatusNotifierItem", "ToolTip"), re.M)
        return texts[1] if len(texts) >= 2 else None

    def colours(self, item):
        """Opaque colours of the item's IconPixmap, every size (ARGB, big-endian)."""
        out = self.prop(item, "org.kde.StatusNotifierItem", "IconPixmap")
        found = set()
        for block in re.findall(r"array of bytes \[([0-9a-f\s]*)\]", out):
            data = bytes.fromhex("".join(block.split()))
            for i in range(0, len(data) - 3, 4):
                if data[i] == 0xFF:
                    found.add(tuple(data[i + 1:i + 4]))
        return found

    def tips_of(self, pid):
        """Tooltip per item of the process, or None while one has none yet."""
        tips = {}
        for item in self.items():
            if self.owner_pid(item) == pid:
                tip = self.tooltip(item)
                if tip is None:
                    return None
                tips[item] = tip
        return tips


def count_tip(name, count):
    return f"{name}: {count} messages waiting"


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Recording:
    """What the null sink plays, recorded from its monitor."""

    def __init__(self, env, path):
        self.path = path
        self.proc = subprocess.Popen(["parec", "--latency-msec=20", "-d", "testsink.monitor",
                                      "--file-format=wav", path], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGINT)  # lets parec finish the file
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(10)

    def loudness(self):
        """(peak amplitude, seconds) of the recording."""
        if not os.path.exists(self.path) or os.path.getsize(self.path) <= 44:
            return 0.0, 0.0
        stat = run(["sox", self.path, "-n", "stat"]).stderr
        peak = re.search(r"Maximum amplitude:\s*([-\d.]+)", stat)
        length = re.search(r"Length \(seconds\):\s*([-\d.]+)", stat)
        return (float(peak.group(1)) if peak else 0.0), (float(length.group(1)) if length else 0.0)


class TrayTest:
    def __init__(self, pelwick, cli, source_dir, stack):
        self.pelwick, self.cli = pelwick, cli
        self.scripts = os.path.join(source_dir, "scripts")
        self.stack = stack
        self.sound_skipped = None

    def start_desktop(self):
        missing = [t for t in TOOLS if shutil.which(t) is None]
        if missing:
            raise Skip("missing tools (scripts/install-deps installs them): " + " ".join(missing))
        missing_sound = [t for t in SOUND_TOOLS if shutil.which(t) is None]
        audio = not missing_sound
        try:
            desktop = Desktop(self.scripts, "sni", audio)
        except Skip as why:
            if not audio:
                raise
            desktop = Desktop(self.scripts, "sni", False)
            missing_sound = [f"the sound server would not start ({why})"]
        if missing_sound:
            self.sound_skipped = "no null audio sink: " + " ".join(missing_sound)
        self.stack.callback(desktop.stop)
        self.desktop = desktop
        self.env = with_foreign_suppressed(
            dict(desktop.env, QT_QPA_PLATFORM="xcb",
                 PELWICK_PROFILE=os.path.join(desktop.dir, "profile", "pelwick.ini")), desktop.dir)
        self.tray = Tray(self.env)
        self.log_path = os.path.join(desktop.dir, "pelwick.log")

    def configure(self, number, *assignments, password=None):
        args = [self.cli, "config", str(number), *assignments]
        if password is not None:
            args.append("--password-stdin")
        check(run(args, env=self.env, input_text=(password or "") + "\n"), f"pelwick-cli config {number}")

    def make_profile(self, servers):
        for user in (WORK_USER, HOME_USER):
            servers.clear(user)
            self.stack.callback(servers.clear, user)
        servers.fill(WORK_USER, WORK_COUNT)
        for number, name, user in ((1, WORK, WORK_USER), (2, HOME, HOME_USER)):
            self.configure(number, f"MailboxName={name}", "Host=127.0.0.1",
                           f"PopHostPort={servers.pop3_port}", f"Username={user}", "PollMinutes=1",
                           password=servers.passwords[user])

    def start_program(self):
        program = Program(self.pelwick, self.env, self.log_path)
        self.stack.callback(program.terminate)
        return program

    def wait_tips(self, program, what, timeout, accept):
        seen = []

        def probe():
            if not program.alive():
                raise Failure(f"pelwick ended ({program.proc.returncode}) while waiting for {what}")
            tips = self.tray.tips_of(program.proc.pid)
            if tips is not None and (not seen or seen[-1] != sorted(tips.values())):
                seen.append(sorted(tips.values()))
            return tips if tips is not None and accept(sorted(tips.values())) else None
        try:
            return wait_for(what, timeout, probe)
        except Failure as why:
            raise Failure(f"{why}; tooltips seen meanwhile: {seen[-6:]}") from None

    def expect_colours(self, tips, name_or_text, present, absent):
        item = next((i for i, t in tips.items() if name_or_text in t), None)
        if item is None:
            raise Failure(f"no icon whose tooltip holds '{name_or_text}': {sorted(tips.values())}")
        colours = self.tray.colours(item)
        if present not in colours or absent in colours:
            raise Failure(f"icon of '{tips[item]}': expected colour {present} and not {absent}, "
                          f"got {sorted(colours)[:8]}")

    def run(self):
        self.start_desktop()
        servers = Servers(self.scripts)
        self.stack.callback(servers.stop)
        self.make_profile(servers)
        recording = None
        if not self.sound_skipped:
            recording = Recording(self.env, os.path.join(self.desktop.dir, "sink.wav"))
            self.stack.callback(recording.stop)

        program = self.start_program()
        answer_install_message(self.env, program)
        first = [count_tip(HOME, 0), count_tip(WORK, WORK_COUNT)]
        tips = self.wait_tips(program, "both count tooltips", START_WAIT, lambda t: t == first)
        log(f"icons: {sorted(tips.values())}")
        self.expect_colours(tips, WORK, YELLOW, GREY)
        self.expect_colours(tips, HOME, WHITE, YELLOW)
        if recording:
            time.sleep(SOUND_SETTLE)
            recording.stop()
            peak, seconds = recording.loudness()
            log(f"null sink: peak {peak}, {seconds} s of sound")
            if peak < HEARD_AMPLITUDE or seconds < HEARD_SECONDS:
                raise Failure(f"the new-mail sound was not heard (peak {peak}, {seconds} s)")

        servers.deliver(HOME_USER)
        log("message delivered; waiting for the next poll")
        raised = [count_tip(HOME, 1), count_tip(WORK, WORK_COUNT)]
        self.wait_tips(program, "the count raised at the next poll", NEXT_POLL_WAIT, lambda t: t == raised)
        log("count raised")

        code = program.terminate()
        if code != 0:
            raise Failure(f"pelwick did not end cleanly on SIGTERM (exit {code})")
        wait_for("the icons to leave the tray", EXIT_WAIT, lambda: not self.tray.tips_of(program.proc.pid))

        self.configure(2, f"PopHostPort={closed_port()}")
        program = self.start_program()
        error = self.wait_tips(program, "the error tooltip after the restart", START_WAIT,
                               lambda t: len(t) == 2 and t[1] == count_tip(WORK, WORK_COUNT)
                               and CONNECT_FAILED in t[0])
        log(f"icons: {sorted(error.values())}")
        self.expect_colours(error, CONNECT_FAILED, GREY, YELLOW)
        if run(["xdotool", "search", "--name", f"^{INSTALL_CAPTION}$"], env=self.env).stdout.strip():
            raise Failure("the first-start message showed again on the second start")
        if program.terminate() != 0:
            raise Failure("pelwick did not end cleanly on SIGTERM the second time")

    def show_logs(self):
        show_program_log(getattr(self, "log_path", None))
        if hasattr(self, "desktop"):
            self.desktop.logs()


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    pelwick, cli, source_dir = argv[1:]
    with contextlib.ExitStack() as stack:
        test = TrayTest(pelwick, cli, source_dir, stack)
        try:
            test.run()
        except Skip as why:
            print(f"SKIPPED: {why}")
            return SKIP
        except Exception as why:  # a Failure, or a tool that broke: the logs tell
            print(f"FAILED: {type(why).__name__}: {why}")
            test.show_logs()
            return 1
    if test.sound_skipped:
        print(f"SKIPPED (everything else passed): the sound check could not run: {test.sound_skipped}")
        return SKIP
    print("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
