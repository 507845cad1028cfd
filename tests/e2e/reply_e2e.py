#!/usr/bin/env python3
"""A reply written and sent from the real program, driven as a user drives it.

    reply_e2e.py PELWICK PELWICK_CLI SOURCE_DIR

Starts a private desktop with the XEmbed tray (scripts/desktop-session
--tray xembed: Xvfb, openbox, trayer, a private D-Bus), where every tray icon
is an X window of the program and its menus are Qt's own. A profile with one
mailbox for carol is made through pelwick-cli, a message from alice is sent
to carol through Postfix, and pelwick is started. Then, with xdotool only:

  1. the icon shows that mail waits;
  2. a right click on it shows the message list; a click on its one row
     opens the read window, whose title holds the subject;
  3. Reply (Alt+R) opens the compose window; a line is typed at the top of
     the quoted text, and Send is pressed;
  4. the answer is read back over POP3 from alice's mailbox: Subject
     "Re: <subject>", from carol, the typed line first and the original's
     text quoted below it.

A screenshot of the screen is taken at each step into the test's own folder;
their paths are printed on failure (the folder is deleted after a pass,
unless PELWICK_E2E_KEEP_SHOTS=1).

Exit code 0 passed, 1 failed, 77 skipped (the reason is printed). Everything
it starts is stopped by its PID at the end, pass or fail.
"""
import contextlib
import email
import email.policy
import os
import poplib
import re
import shutil
import subprocess
import sys
import tempfile
import time

from e2e_desktop import (SKIP, Desktop, Failure, Program, Servers, Skip, answer_install_message, check, log, run,
                         show_program_log, wait_for, with_foreign_suppressed)

# Bounded waits, in seconds; on loopback each step takes well under one.
START_WAIT = 40
MENU_WAIT = 10
MENU_TRIES = 3
WINDOW_WAIT = 30
DELIVERY_WAIT = 30
# The start-up picture closes itself after 2 s.
SPLASH_WAIT = 15
SEND_WAIT = 60

MAILBOX, USER, SENDER = "Carol", "carol", "alice"
# Body colour of the mail-waiting picture (scripts/make-icons.py); a scaled
# icon may blend its edges, so its inside is looked for with some slack.
YELLOW = (0xFF, 0xCC, 0x00)
COLOUR_SLACK = 8
# The shortest white stretch that a line edit of the compose bar spans.
FIELD_MIN_WIDTH = 100
# From the To field: Subject, CC, From, then Send.
TABS_TO_SEND = 4
COMPOSE_TITLE = "New Message"
BODY_LINES = ["Shall we meet at noon?", "Bring the report."]

TOOLS = ["Xvfb", "openbox", "trayer", "xdpyinfo", "xprop", "xwininfo", "xdotool", "dbus-daemon",
         "dbus-send", "import"]


class Screenshots:
    """Pictures of the whole screen, one per step, numbered in order."""

    def __init__(self, env, folder):
        self.env, self.folder = env, folder
        self.paths = []

    def take(self, step):
        path = os.path.join(self.folder, f"{len(self.paths) + 1:02d}-{step}.png")
        result = run(["import", "-window", "root", path], env=self.env, timeout=30)
        self.paths.append(path if result.returncode == 0 else f"{path} (not taken: {result.stderr.strip()})")
        return path


def window_pixels(env, window):
    """(width, height, RGB bytes) of an X window's picture."""
    # Bytes, not text: the shared helper decodes what it reads.
    result = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], env=env,
                            capture_output=True, timeout=30)
    if result.returncode != 0:
        raise Failure(f"no picture of window {window}: {result.stderr.decode(errors='replace').strip()}")
    return parse_ppm(result.stdout)


def parse_ppm(data):
    found = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not found or int(found.group(3)) != 255:
        raise Failure("import gave no 8-bit PPM picture")
    width, height = int(found.group(1)), int(found.group(2))
    pixels = data[found.end():found.end() + width * height * 3]
    if len(pixels) != width * height * 3:
        raise Failure("import gave a cut-off picture")
    return width, height, pixels


def near(pixel, colour):
    return all(abs(a - b) <= COLOUR_SLACK for a, b in zip(pixel, colour))


WHITE = b"\xff\xff\xff"


def pixel(width, pixels, x, y):
    i = (y * width + x) * 3
    return pixels[i:i + 3]


def first_wide_white(width, height, pixels):
    """(x, y, length) of the topmost white stretch of FIELD_MIN_WIDTH or more."""
    for y in range(height):
        length = 0
        for x in range(width + 1):
            if x < width and pixel(width, pixels, x, y) == WHITE:
                length += 1
            elif length >= FIELD_MIN_WIDTH:
                return x - length, y, length
            else:
                length = 0
    return None


class ReplyTest:
    def __init__(self, pelwick, cli, source_dir, stack, folder):
        self.pelwick, self.cli = pelwick, cli
        self.scripts = os.path.join(source_dir, "scripts")
        self.stack = stack
        self.folder = folder
        token = f"{os.getpid()}{time.time_ns() % 1000000}"
        self.subject = f"Lunch plans {token}"
        self.typed = f"Noon suits me, see you there {token}."

    # ---- setting up --------------------------------------------------------

    def start_desktop(self):
        missing = [t for t in TOOLS if shutil.which(t) is None]
        if missing:
            raise Skip("missing tools (scripts/install-deps installs them): " + " ".join(missing))
        self.desktop = Desktop(self.scripts, "xembed")
        self.stack.callback(self.desktop.stop)
        self.env = with_foreign_suppressed(
            dict(self.desktop.env, QT_QPA_PLATFORM="xcb",
                 PELWICK_PROFILE=os.path.join(self.desktop.dir, "profile", "pelwick.ini")), self.desktop.dir)
        self.log_path = os.path.join(self.desktop.dir, "pelwick.log")
        self.shots = Screenshots(self.env, self.folder)

    def make_profile(self):
        servers = self.servers
        check(run([self.cli, "config", "1", f"MailboxName={MAILBOX}", "Host=127.0.0.1",
                   f"PopHostPort={servers.pop3_port}", "PopSecurity=0", f"Username={USER}", "PollMinutes=1",
                   f"ReturnEmail={USER}@example.test", f"ReturnName={MAILBOX}", "ThisHost=localhost",
                   "SMTPHostName=127.0.0.1", f"SMTPHostPort={servers.smtp_port}", "SMTPSecurity=0",
                   "SMTPAuthFlag=0", "--password-stdin"],
                  env=self.env, input_text=servers.passwords[USER] + "\n"), "pelwick-cli config 1")

    def pop3_messages(self, user):
        """Every message in the user's mailbox, parsed, read without deleting."""
        with contextlib.closing(poplib.POP3("127.0.0.1", self.servers.pop3_port, timeout=15)) as pop:
            pop.user(user)
            pop.pass_(self.servers.passwords[user])
            count, _ = pop.stat()
            messages = [email.message_from_bytes(b"\r\n".join(pop.retr(n)[1]), policy=email.policy.default)
                        for n in range(1, count + 1)]
            pop.quit()
        return messages

    def send_original(self):
        self.servers.deliver(USER, sender=f"Alice <{SENDER}@example.test>", subject=self.subject,
                             body="".join(line + "\r\n" for line in BODY_LINES))
        # Delivered before the first check, so that check already lists it.
        wait_for(f"the message in {USER}'s mailbox", DELIVERY_WAIT,
                 lambda: any(m["Subject"] == self.subject for m in self.pop3_messages(USER)))
        log(f'"{self.subject}" delivered to {USER}')

    # ---- the program's windows ---------------------------------------------

    def xdotool(self, *args, what):
        return check(run(["xdotool", *args], env=self.env, timeout=30), what)

    def alive(self):
        if not self.program.alive():
            raise Failure(f"pelwick ended ({self.program.proc.returncode})")
        return True

    def tray_icon(self):
        """(window, x, y, width, height) of the program's icon in trayer, once shown."""
        tree = run(["xwininfo", "-root", "-tree"], env=self.env).stdout.splitlines()
        panel_depth = None
        for line in tree:
            depth = len(line) - len(line.lstrip())
            if '("panel" "trayer")' in line:
                panel_depth = depth
                continue
            if panel_depth is None:
                continue
            if depth <= panel_depth:
                panel_depth = None
                continue
            found = re.search(r'^\s*(0x[0-9a-f]+) .*\("pelwick" "pelwick"\)\s+(\d+)x(\d+)[-+]\d+[-+]\d+\s+'
                              r'\+(-?\d+)\+(-?\d+)', line)
            if found and self.viewable(found.group(1)):
                window, width, height, x, y = found.groups()
                return window, int(x), int(y), int(width), int(height)
        return None

    def viewable(self, window):
        return "IsViewable" in run(["xwininfo", "-id", window], env=self.env).stdout

    def shows_mail_waiting(self, icon):
        width, height, pixels = window_pixels(self.env, icon)
        return any(near(pixels[i:i + 3], YELLOW) for i in range(0, width * height * 3, 3))

    def own_windows(self):
        out = run(["xdotool", "search", "--onlyvisible", "--pid", str(self.program.proc.pid)], env=self.env)
        return set(out.stdout.split())

    def splash_shown(self):
        self.alive()
        kinds = [run(["xprop", "-id", w, "_NET_WM_WINDOW_TYPE"], env=self.env).stdout for w in self.own_windows()]
        return any("_NET_WM_WINDOW_TYPE_SPLASH" in kind for kind in kinds)

    def popup(self, before):
        """A menu of the program shown since: an override-redirect window new among its
        visible ones (the icon is override-redirect too, and the splash may come and go)."""
        self.alive()
        for window in self.own_windows() - before:
            if "Override Redirect State: yes" in run(["xwininfo", "-id", window], env=self.env).stdout:
                return window
        return None

    def window_named(self, pattern):
        self.alive()
        out = run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.program.proc.pid),
                   "--name", pattern], env=self.env).stdout.split()
        return out[0] if out else None

    def title(self, window):
        return run(["xdotool", "getwindowname", window], env=self.env).stdout.strip()

    # ---- the steps ---------------------------------------------------------

    def settled_icon(self):
        """The icon once trayer has placed it: on the screen, where it was a moment ago."""
        seen = []

        def probe():
            self.alive()
            icon = self.tray_icon()
            settled = icon if icon and seen and seen[-1] == icon and self.on_screen(icon) else None
            seen.append(icon)
            return settled
        try:
            return wait_for("the icon's window in the tray", START_WAIT, probe)
        except Failure as why:
            raise Failure(f"{why}; icon windows seen meanwhile: {sorted(set(filter(None, seen)))[-6:]}") from None

    def on_screen(self, icon):
        found = re.search(r"dimensions:\s+(\d+)x(\d+)", run(["xdpyinfo"], env=self.env).stdout)
        if not found:
            raise Failure("xdpyinfo gave no screen size")
        _, x, y, width, height = icon
        return x >= 0 and y >= 0 and x + width <= int(found.group(1)) and y + height <= int(found.group(2))

    def open_message_list(self):
        for attempt in range(1, MENU_TRIES + 1):
            # Read anew each time: the tray may have moved it.
            window, x, y, width, height = self.settled_icon()
            log(f"icon window {window} at {x},{y} ({width}x{height})")
            before = self.own_windows()
            self.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "3",
                         what="the right click on the icon")
            try:
                menu = wait_for("the message list menu", MENU_WAIT, lambda: self.popup(before))
                log(f"message list shown (right click {attempt})")
                return menu
            except Failure:
                if attempt == MENU_TRIES:
                    raise
                log(f"no menu after right click {attempt}; clicking again")
        return None

    def choose_only_row(self, menu):
        """A click on the one row: keys would be lost if they came before the menu's grab."""
        info = run(["xwininfo", "-id", menu], env=self.env).stdout
        x, y, width, height = (int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
                               for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        self.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "sleep", "0.2", "click", "1",
                     what="choosing the row")

    def press_send(self, compose):
        width, height, pixels = window_pixels(self.env, compose)
        field = first_wide_white(width, height, pixels)
        if field is None:
            raise Failure("no white line edit found in the compose window's picture")
        start, top, length = field
        # Right of any text in the field, in the middle of its height.
        x = start + length * 3 // 4
        bottom = top
        while bottom + 1 < height and pixel(width, pixels, x, bottom + 1) == WHITE:
            bottom += 1
        self.xdotool("windowactivate", "--sync", compose, "mousemove", "--window", compose, str(x),
                     str((top + bottom) // 2), "click", "1", what="the click in the To field")
        self.xdotool("key", *(["Tab"] * TABS_TO_SEND), what="moving the focus to Send")
        self.shots.take("send-focused")
        self.xdotool("key", "space", what="pressing Send")
        log("Send pressed")

    def wait_answer(self):
        subjects = []

        def probe():
            self.alive()
            messages = self.pop3_messages(SENDER)
            subjects[:] = [str(m["Subject"]) for m in messages]
            return next((m for m in messages if m["Subject"] == f"Re: {self.subject}"), None)
        try:
            return wait_for(f'"Re: {self.subject}" in {SENDER}\'s mailbox', SEND_WAIT, probe)
        except Failure as why:
            raise Failure(f"{why}; its subjects: {subjects}") from None

    def check_answer(self, answer):
        if f"{USER}@example.test" not in str(answer["From"]):
            raise Failure(f"the answer's From is {answer['From']!r}, not {USER}'s address")
        if f"{SENDER}@example.test" not in str(answer["To"]):
            raise Failure(f"the answer's To is {answer['To']!r}, not {SENDER}'s address")
        # Postfix writes the envelope sender: it went out through SMTP as carol.
        if str(answer["Return-Path"]) != f"<{USER}@example.test>":
            raise Failure(f"the answer's Return-Path is {answer['Return-Path']!r}")
        lines = answer.get_content().replace("\r\n", "\n").split("\n")
        if lines[0] != self.typed:
            raise Failure(f"the answer's first line is {lines[0]!r}, not the typed {self.typed!r}; "
                          f"body: {lines[:6]}")
        quoted = [f"> Subject: {self.subject}"] + [f"> {line}" for line in BODY_LINES]
        missing = [line for line in quoted if line not in lines]
        if missing:
            raise Failure(f"the answer lacks the quoted lines {missing}; body: {lines[:30]}")
        if lines.index(quoted[-1]) <= lines.index(quoted[1]):
            raise Failure("the quoted text is out of order")

    def run(self):
        self.start_desktop()
        self.servers = Servers(self.scripts)
        self.stack.callback(self.servers.stop)
        for user in (USER, SENDER):
            self.servers.clear(user)
            self.stack.callback(self.servers.clear, user)
        self.make_profile()
        self.send_original()

        self.program = Program(self.pelwick, self.env, self.log_path)
        self.stack.callback(self.program.terminate)
        answer_install_message(self.env, self.program)
        icon = self.settled_icon()
        wait_for("the icon to show mail waiting", START_WAIT,
                 lambda: self.alive() and self.shows_mail_waiting(icon[0]))
        self.shots.take("icon")
        # It stays above every window and would take the clicks meant for them.
        wait_for("the start-up picture to close", SPLASH_WAIT, lambda: not self.splash_shown())

        menu = self.open_message_list()
        self.shots.take("message-list")
        self.choose_only_row(menu)
        read = wait_for(f'the read window titled with "{self.subject}"', WINDOW_WAIT,
                        lambda: self.window_named(re.escape(self.subject)))
        log(f"read window: {self.title(read)!r}")
        self.shots.take("read-window")

        self.xdotool("windowactivate", "--sync", read, "key", "--clearmodifiers", "alt+r", what="pressing Reply")
        compose = wait_for("the compose window", WINDOW_WAIT, lambda: self.window_named(f"^{COMPOSE_TITLE}"))
        log(f"compose window: {self.title(compose)!r}")
        self.shots.take("compose-window")

        # The text has the focus first; the line goes above the quote.
        self.xdotool("windowactivate", "--sync", compose, "key", "--clearmodifiers", "ctrl+Home",
                     what="going to the top of the text")
        self.xdotool("type", "--delay", "20", self.typed, what="typing the line")
        self.xdotool("key", "Return", what="ending the line")
        self.shots.take("typed")
        self.press_send(compose)

        answer = self.wait_answer()
        self.shots.take("sent")
        self.check_answer(answer)
        log(f'answer arrived: "{answer["Subject"]}" from {answer["From"]}')
        wait_for("the compose window to close after sending", WINDOW_WAIT,
                 lambda: compose not in self.own_windows())
        code = self.program.terminate()
        if code != 0:
            raise Failure(f"pelwick did not end cleanly on SIGTERM (exit {code})")

    def show_logs(self):
        show_program_log(getattr(self, "log_path", None))
        if hasattr(self, "desktop"):
            self.desktop.logs()
            self.shots.take("failed")
        if hasattr(self, "shots") and self.shots.paths:
            print("screenshots:\n  " + "\n  ".join(self.shots.paths))


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    pelwick, cli, source_dir = argv[1:]
    folder = tempfile.mkdtemp(prefix="pelwick-reply-e2e.")
    passed = False
    try:
        with contextlib.ExitStack() as stack:
            test = ReplyTest(pelwick, cli, source_dir, stack, folder)
            try:
                test.run()
                passed = True
            except Skip as why:
                print(f"SKIPPED: {why}")
                return SKIP
            except Exception as why:  # a Failure, or a tool that broke: the logs tell
                print(f"FAILED: {type(why).__name__}: {why}")
                test.show_logs()
                return 1
        keep = os.environ.get("PELWICK_E2E_KEEP_SHOTS") == "1"
        print("PASSED" + (f"; screenshots in {folder}" if keep else ""))
        return 0
    finally:
        # The pictures stay when they have something to tell.
        if (passed and os.environ.get("PELWICK_E2E_KEEP_SHOTS") != "1") or not os.listdir(folder):
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
