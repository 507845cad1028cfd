"""What the end-to-end tests share: the private desktop, the test servers,
one run of the program, bounded waits, and the skip and failure signals.

Exit code 77 is a skip; the reason is printed. Everything a test starts is
stopped by its PID, pass or fail.
"""
import os
import re
import shlex
import signal
import smtplib
import subprocess
import sys
import time

SKIP = 77
POLL_INTERVAL = 0.2
EXIT_WAIT = 20
DIALOG_WAIT = 30
INSTALL_CAPTION = "Pelwick install message"


class Skip(Exception):
    pass


class Failure(Exception):
    pass


def log(text):
    print(f"[e2e {time.strftime('%H:%M:%S')}] {text}", flush=True)


def wait_for(what, timeout, probe):
    """Polls probe() until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(POLL_INTERVAL)


def run(args, env=None, input_text=None, timeout=60):
    return subprocess.run(args, env=env, input=input_text, capture_output=True, text=True,
                          timeout=timeout)


def check(result, what):
    if result.returncode != 0:
        raise Failure(f"{what} failed ({result.returncode}): {result.stderr.strip()}")
    return result


def env_first(names, default):
    """The first of the variables that is set, as the C++ tests read them."""
    for name in names:
        if os.environ.get(name):
            return os.environ[name]
    return default


class Desktop:
    """The private desktop of scripts/desktop-session."""

    def __init__(self, scripts, tray="sni", audio=False):
        self.scripts = scripts
        args = [os.path.join(scripts, "desktop-session"), "--tray", tray] + (["--audio"] if audio else [])
        # The session must not inherit the offscreen platform the unit tests use.
        base = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
        result = run(args, env=base, timeout=60)
        if result.returncode != 0:
            raise Skip("no headless desktop could be started: " + result.stderr.strip()[-400:])
        self.env = dict(base)
        for name, value in re.findall(r"^export (\w+)=(.*)$", result.stdout, re.M):
            self.env[name] = shlex.split(value)[0]
        self.dir = self.env["DESKTOP_SESSION_DIR"]

    def logs(self):
        folder = os.path.join(self.dir, "log")
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            with open(os.path.join(folder, name), errors="replace") as f:
                tail = f.read()[-1500:]
            if tail.strip():
                print(f"--- {name} ---\n{tail}")

    def stop(self):
        run([os.path.join(self.scripts, "desktop-session-stop"), self.dir], timeout=30)


class Servers:
    """scripts/test-servers: used when running, else started and stopped."""

    def __init__(self, scripts):
        self.script = os.path.join(scripts, "test-servers")
        self.started = False
        self.mail_dir = env_first(["PELWICK_TEST_MAIL_DIR", "PELWICK_MAIL_DIR"], "/tmp/pelwick-mail")
        self.pop3_port = int(env_first(["PELWICK_TEST_POP3_PORT", "PELWICK_POP3_PORT"], "11110"))
        self.pop3s_port = int(env_first(["PELWICK_TEST_POP3S_PORT", "PELWICK_POP3S_PORT"], "11995"))
        self.smtp_port = int(env_first(["PELWICK_TEST_SMTP_PORT", "PELWICK_SMTP_PORT"], "12525"))
        self.submission_port = int(env_first(["PELWICK_TEST_SUBMISSION_PORT", "PELWICK_SUBMISSION_PORT"],
                                             "12587"))
        # A start from here must come up where the tests look.
        self.env = dict(os.environ, PELWICK_MAIL_DIR=self.mail_dir,
                        PELWICK_POP3_PORT=str(self.pop3_port), PELWICK_POP3S_PORT=str(self.pop3s_port),
                        PELWICK_SMTP_PORT=str(self.smtp_port),
                        PELWICK_SUBMISSION_PORT=str(self.submission_port))
        # The users scripts/test-servers makes, as "user:password" pairs.
        self.passwords = dict(pair.split(":", 1) for pair in os.environ.get(
            "PELWICK_MAIL_USERS", "alice:secret1 bob:secret2 carol:secret3").split())
        if os.environ.get("PELWICK_TEST_SERVERS") == "0":
            raise Skip("test servers not running: " + os.environ.get("PELWICK_TEST_SERVERS_ERROR", ""))
        if run([self.script, "status"], env=self.env).returncode != 0:
            result = run([self.script, "start"], env=self.env, timeout=120)
            if result.returncode != 0:
                raise Skip("the test servers could not be started: " + result.stderr.strip()[-400:])
            self.started = True

    def clear(self, user):
        check(run([self.script, "clear", user], env=self.env), f"clearing {user}'s Maildir")

    def fill(self, user, count):
        maildir = os.path.join(self.mail_dir, "mail", user, "Maildir")
        check(run([sys.executable, os.path.join(os.path.dirname(self.script), "gen-mailbox.py"),
                   "--maildir", maildir, "--count", str(count), "--seed", "4", "--quiet"]),
              f"filling {user}'s Maildir")

    def deliver(self, user, sender="E2E <e2e@example.test>", subject="arrives while pelwick watches",
                body="Hello.\r\n"):
        address = re.search(r"[^<\s]+@[^>\s]+", sender).group(0)
        text = (f"From: {sender}\r\nTo: {user}@example.test\r\nSubject: {subject}\r\n"
                f"Message-ID: <e2e.{time.time_ns()}@example.test>\r\n\r\n{body}")
        with smtplib.SMTP("127.0.0.1", self.smtp_port, timeout=15) as smtp:
            smtp.sendmail(address, [f"{user}@example.test"], text)

    def stop(self):
        if self.started:
            run([self.script, "stop"], env=self.env, timeout=60)


class Program:
    """One run of pelwick, its output kept in a log file."""

    def __init__(self, binary, env, log_path):
        self.log = open(log_path, "a")
        self.proc = subprocess.Popen([binary], env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL, start_new_session=True)
        log(f"pelwick started, pid {self.proc.pid}")

    def alive(self):
        return self.proc.poll() is None

    def terminate(self):
        """SIGTERM and the exit code, or None when it had to be killed."""
        try:
            if not self.alive():
                return self.proc.returncode
            self.proc.send_signal(signal.SIGTERM)
            try:
                return self.proc.wait(EXIT_WAIT)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(EXIT_WAIT)
                return None
        finally:
            self.log.close()


def answer_install_message(env, program):
    """Presses OK in the box the first start shows."""
    def find():
        if not program.alive():
            raise Failure(f"pelwick ended ({program.proc.returncode}) before its first-start message")
        out = run(["xdotool", "search", "--name", f"^{INSTALL_CAPTION}$"], env=env).stdout.split()
        return out[0] if out else None
    window = wait_for(f'the first-start box "{INSTALL_CAPTION}"', DIALOG_WAIT, find)
    check(run(["xdotool", "windowactivate", "--sync", window, "key", "--clearmodifiers", "Return"],
              env=env), "pressing OK")
    log("first-start message answered")


# Sanitizer reports from libraries of the desktop that are not ours, per
# option variable: merged with any suppressions file the caller gave.
FOREIGN_SUPPRESSIONS = {"LSAN_OPTIONS": "lsan.supp", "TSAN_OPTIONS": "tsan.supp"}


def with_foreign_suppressed(env, folder):
    """Sanitizer options that pass over what the desktop's libraries do wrong;
    harmless in a build without sanitizers."""
    env = dict(env)
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sanitizers")
    for variable, own in FOREIGN_SUPPRESSIONS.items():
        parts = [p for p in env.get(variable, "").split(":") if p]
        files = [p.split("=", 1)[1] for p in parts if p.startswith("suppressions=")]
        files.append(os.path.join(here, own))
        merged = os.path.join(folder, own)
        with open(merged, "w") as out:
            for path in files:
                with open(path) as f:
                    out.write(f.read() + "\n")
        parts = [p for p in parts if not p.startswith("suppressions=")] + [f"suppressions={merged}"]
        env[variable] = ":".join(parts)
    return env


def show_program_log(path):
    if not os.path.exists(path or ""):
        return
    with open(path, errors="replace") as f:
        text = f.read()
    # A sanitizer's first report tells most; the tail tells how it ended.
    first = re.search(r"WARNING: ThreadSanitizer|ERROR: \w+Sanitizer|runtime error:", text)
    if first:
        print("--- pelwick.log, first report ---\n" + text[first.start():first.start() + 8000])
    print("--- pelwick.log ---\n" + text[-4000:])
