#!/usr/bin/env python3
"""Fill a Maildir with N synthetic, realistic RFC 5322 messages.

Deterministic: the same --seed, --count and size options give byte-identical
files with identical names. Python 3 standard library only.

Examples
  gen-mailbox.py --user alice --count 1000 --seed 1          # /tmp/pelwick-mail/mail/alice/Maildir
  gen-mailbox.py --maildir /tmp/x/Maildir --count 10 --clear
  gen-mailbox.py --user big --count 1 --exact-size 20M       # one ~20 MB message

What the messages contain
  * From/To/Cc/Reply-To with display names, some as RFC 2047 encoded words
    (=?UTF-8?B?..?=, =?UTF-8?Q?..?=, =?ISO-8859-1?Q?..?=), quoted names with
    commas, bare addresses, groups of up to 12 recipients (folded).
  * Subjects: ASCII, Re:/Fwd:, encoded words, very long folded ones.
  * Received chains, DKIM-Signature, References, List-* headers, folded with
    tabs or spaces, a few very long header lines.
  * Bodies: text/plain (7bit, 8bit UTF-8, quoted-printable), multipart/
    alternative, multipart/mixed with base64 attachments; lines that start
    with "." (including "." and ".." alone) to exercise POP3 dot-stuffing.
  * Sizes: about 1 KB to 250 KB typically, ~3 % 250 KB - 1 MB, and a few
    (1 per 400 messages, at least 1 when N >= 20) 1.5 - 5 MB attachments.

Files are written LF-terminated (Maildir convention) into cur/ with the
",S=<bytes>,W=<CRLF bytes>" size fields Dovecot itself uses, unless
--no-size-fields. When run as root, files are chowned to the owner of the
Maildir directory (scripts/test-servers makes that the "mail" user).
"""
import argparse
import base64
import os
import quopri
import random
import re
import shutil
import sys
import time

FIRST = ["Alice", "Bob", "Carol", "Dave", "Eve", "Frank", "Grace", "Heidi",
         "Ivan", "Judy", "Mallory", "Niaj", "Olivia", "Peggy", "Rupert",
         "Sybil", "Trent", "Victor", "Walter", "Zoe"]
LAST = ["Smith", "Jones", "Taylor", "Brown", "Wilson", "Evans", "Thomas",
        "Roberts", "Walker", "Wright", "Green", "Hall", "Wood", "Clarke"]
# Non-ASCII names -> RFC 2047 encoded words.
INTL = ["Jürgen Müller", "François Lefèvre", "Åsa Öberg", "José Núñez",
        "Zoë Brontë", "Łukasz Żółć", "Søren Kierkegård", "Dvořák Antonín",
        "Ελένη Παπαδοπούλου", "Дмитрий Иванов", "山田 太郎", "김민준",
        "محمد علي", "Nguyễn Văn An"]
DOMAINS = ["example.test", "example.com", "example.org", "mail.example.net",
           "lists.example.org", "corp.example.com", "uni.example.edu"]
WORDS = ("the of and to in is it that for on was with as be at by this had not "
         "are but from or have an they which one you were her all she there "
         "would their we him been has when who will more no if out so said what "
         "up its about into than them can only other new some could time these "
         "two may then do first any my now such like our over man me even most "
         "made after also did many before must through back years where much "
         "your way well down should because each just those people how too "
         "little state good very make world still own see men work long get "
         "here between both life being under never day same another know while "
         "last might us great old year off come since against go came right "
         "used take three meeting report invoice server release budget draft "
         "schedule review patch build deploy quarterly").split()
INTL_WORDS = ["naïve", "café", "über", "façade", "déjà", "señor", "smörgåsbord",
              "Grüße", "crème", "jalapeño", "€", "–", "“quoted”", "✓", "日本語",
              "привет", "Ελλάδα"]
SUBJECTS = ["Meeting notes for {d}", "Invoice #{n}", "Re: build {n} failed",
            "Fwd: quarterly report", "Your order {n} has shipped",
            "[announce] release {v} is out", "Lunch on {d}?",
            "Re: Re: Fwd: draft budget v{v}", "Weekly digest, issue {n}",
            "Password reset requested", "Re: patch review: fix {w} handling",
            "", "Question about {w} and {w2}", "AW: Termin am {d}",
            "Security advisory {n}: {w} vulnerability"]
MAILERS = ["Mutt/2.2.9 (2022-11-12)", "Thunderbird 115.6.0", "Apple Mail (2.3731)",
           "Microsoft Outlook 16.0", "Roundcube Webmail/1.6.5", "K-9 Mail for Android",
           "Evolution 3.46.4", "Claws Mail 4.1.1"]
WEEKDAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
          "Nov", "Dec"]


# Same rule as scripts/test-servers uses for its users.
USER_NAME = re.compile(r"[a-z0-9][a-z0-9._-]*")


def parse_size(s):
    s = s.strip().upper()
    mult = 1
    for suf, m in (("K", 1024), ("M", 1024 ** 2), ("G", 1024 ** 3)):
        if s.endswith(suf):
            s, mult = s[:-1], m
    return int(float(s) * mult)


def rfc2822_date(ts):
    t = time.gmtime(ts)
    return "%s, %02d %s %04d %02d:%02d:%02d +0000" % (
        WEEKDAYS[t.tm_wday], t.tm_mday, MONTHS[t.tm_mon - 1], t.tm_year,
        t.tm_hour, t.tm_min, t.tm_sec)


def enc_word_b(text, charset="UTF-8"):
    return "=?%s?B?%s?=" % (charset, base64.b64encode(text.encode(charset)).decode())


def enc_word_q(text, charset="UTF-8"):
    out = []
    for b in text.encode(charset):
        c = chr(b)
        if c == " ":
            out.append("_")
        elif c.isalnum() and b < 128:
            out.append(c)
        else:
            out.append("=%02X" % b)
    return "=?%s?Q?%s?=" % (charset, "".join(out))


def encode_phrase(rng, text):
    """Encode a non-ASCII phrase as one or more encoded words (max ~75 chars each)."""
    try:
        text.encode("ascii")
        return text
    except UnicodeEncodeError:
        pass
    latin1 = False
    try:
        text.encode("iso-8859-1")
        latin1 = rng.random() < 0.5
    except UnicodeEncodeError:
        pass
    words, chunk = [], ""
    for ch in text:          # split so each encoded word stays short
        if len((chunk + ch).encode("utf-8")) > 30:
            words.append(chunk)
            chunk = ""
        chunk += ch
    if chunk:
        words.append(chunk)
    if latin1:
        return " ".join(enc_word_q(w, "ISO-8859-1") for w in words)
    f = enc_word_b if rng.random() < 0.6 else enc_word_q
    return " ".join(f(w) for w in words)


def fold(name, value, rng, width=76):
    """Fold a header at spaces (RFC 5322 2.2.3), continuation with tab or space."""
    line = name + ": " + value
    if len(line) <= width:
        return line + "\n"
    cont = "\t" if rng.random() < 0.5 else " "
    out, cur = [], ""
    for tok in line.split(" "):
        if cur and len(cur) + 1 + len(tok) > width:
            out.append(cur)
            cur = cont + tok if cont == "\t" else " " + tok
        else:
            cur = tok if not cur else cur + " " + tok
    out.append(cur)
    return "\n".join(out) + "\n"


class Gen:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.seed = seed

    def person(self, allow_intl=True):
        r = self.rng
        local_first = r.choice(FIRST)
        last = r.choice(LAST)
        local = r.choice(["%s.%s" % (local_first, last), local_first[0] + last,
                          local_first, "%s%d" % (local_first, r.randrange(100))]).lower()
        addr = "%s@%s" % (local, r.choice(DOMAINS))
        k = r.random()
        if allow_intl and k < 0.25:
            return "%s <%s>" % (encode_phrase(r, r.choice(INTL)), addr)
        if k < 0.35:
            return addr
        if k < 0.45:
            return '"%s, %s" <%s>' % (last, local_first, addr)
        if k < 0.5:
            return "<%s>" % addr
        return "%s %s <%s>" % (local_first, last, addr)

    def words(self, n, intl=0.0):
        r = self.rng
        return " ".join(r.choice(INTL_WORDS) if intl and r.random() < intl
                        else r.choice(WORDS) for _ in range(n))

    def subject(self, ts):
        r = self.rng
        s = r.choice(SUBJECTS).format(
            d=time.strftime("%d %b", time.gmtime(ts)), n=r.randrange(1, 99999),
            v="%d.%d" % (r.randrange(1, 9), r.randrange(20)),
            w=r.choice(WORDS), w2=r.choice(WORDS))
        k = r.random()
        if k < 0.2:
            s = (s + " " + self.words(3, intl=0.6)).strip()
            return encode_phrase(r, s)
        if k < 0.27:   # very long subject, will be folded
            return s + " " + self.words(r.randrange(15, 40))
        if k < 0.30:   # mixed encoded word and plain text
            return "Re: " + enc_word_q(r.choice(INTL_WORDS)) + " " + s
        return s

    def text_lines(self, target_bytes, intl=0.0):
        """Plain text lines, some dot-leading, about target_bytes in total."""
        r = self.rng
        lines, size = [], 0
        while size < target_bytes:
            k = r.random()
            if k < 0.03:
                line = "." + self.words(r.randrange(1, 8))        # dot-leading
            elif k < 0.035:
                line = "."                                      # lone dot
            elif k < 0.04:
                line = ".."
            elif k < 0.10:
                line = ""
            elif k < 0.16:
                line = "> " + self.words(r.randrange(3, 12), intl)
            elif k < 0.17:
                line = "-- "
            elif k < 0.18:
                line = "From the desk of " + r.choice(FIRST)    # mbox-style "From "
            elif k < 0.19:
                line = self.words(r.randrange(40, 120))          # over-long line
            else:
                line = self.words(r.randrange(5, 13), intl)
            lines.append(line)
            size += len(line.encode("utf-8")) + 1
        return lines

    def headers(self, i, ts, subject_override=None):
        r = self.rng
        h = []
        frm = self.person()
        env = frm[frm.rfind("<") + 1:].rstrip(">") if "<" in frm else frm
        h.append("Return-Path: <%s>\n" % env)
        hops = r.randrange(1, 4)
        for hop in range(hops):
            h.append(fold("Received", "from mx%d.%s (mx%d.%s [192.0.2.%d]) by mail.example.test "
                          "(Postfix) with ESMTPS id %X for <alice@example.test>; %s" % (
                              hop, r.choice(DOMAINS), hop, r.choice(DOMAINS), r.randrange(1, 254),
                              r.getrandbits(40), rfc2822_date(ts + 3 - hop)), r))
        if r.random() < 0.4:
            b = base64.b64encode(r.randbytes(128)).decode()
            h.append("DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=%s;\n"
                     "\ts=sel%d; t=%d; h=from:to:subject:date:message-id;\n"
                     "\tbh=%s;\n\tb=%s\n\t %s\n" % (r.choice(DOMAINS), r.randrange(9), ts,
                                                    base64.b64encode(r.randbytes(32)).decode(),
                                                    b[:70], b[70:]))
        h.append("Date: %s\n" % rfc2822_date(ts))
        h.append(fold("From", frm, r))
        if r.random() < 0.1:
            h.append(fold("Reply-To", self.person(), r))
        nto = 1 if r.random() < 0.6 else r.randrange(2, 13)
        h.append(fold("To", ", ".join(["Alice <alice@example.test>"] +
                                      [self.person() for _ in range(nto - 1)]), r))
        if r.random() < 0.3:
            h.append(fold("Cc", ", ".join(self.person() for _ in range(r.randrange(1, 8))), r))
        subj = subject_override if subject_override is not None else self.subject(ts)
        h.append(fold("Subject", subj, r))
        mid = "<%d.%x.%d@%s>" % (ts, r.getrandbits(48), i, r.choice(DOMAINS))
        h.append("Message-ID: %s\n" % mid)
        if r.random() < 0.35:
            refs = ["<%x.%d@%s>" % (r.getrandbits(48), k, r.choice(DOMAINS))
                    for k in range(r.randrange(1, 12))]
            h.append("In-Reply-To: %s\n" % refs[-1])
            h.append(fold("References", " ".join(refs), r))
        if r.random() < 0.2:
            lst = r.choice(["dev", "announce", "users", "ops"])
            h.append("List-Id: %s <%s.lists.example.org>\n" % (
                encode_phrase(r, "Liste für " + lst) if r.random() < 0.3 else lst.title() + " list", lst))
            h.append("List-Unsubscribe: <mailto:%s-unsubscribe@lists.example.org>,\n"
                     " <https://lists.example.org/unsub/%s>\n" % (lst, lst))
            h.append("Precedence: list\n")
        h.append("X-Mailer: %s\n" % r.choice(MAILERS))
        if r.random() < 0.5:
            h.append("X-Spam-Status: No, score=%.1f required=5.0 tests=BAYES_00,\n"
                     "\tDKIM_SIGNED,DKIM_VALID,SPF_PASS autolearn=ham version=3.4.6\n"
                     % (r.random() * 4 - 2))
        if r.random() < 0.02:   # one very long unfolded header line (~1-2 KB)
            h.append("X-Long-Token: %s\n" % base64.b64encode(r.randbytes(r.randrange(700, 1500))).decode())
        h.append("MIME-Version: 1.0\n")
        return "".join(h)

    def body(self, target, force_attach=None):
        """Return (content-type headers, body text) of about `target` bytes."""
        r = self.rng
        boundary = "=_b%x" % r.getrandbits(64)
        if force_attach is None and target < 40 * 1024 and r.random() < 0.85:
            intl = r.random() < 0.3
            lines = self.text_lines(target, intl=0.15 if intl else 0.0)
            if intl and r.random() < 0.5:
                raw = "\n".join(lines).encode("utf-8")
                qp = quopri.encodestring(raw).decode("ascii")
                return ("Content-Type: text/plain; charset=UTF-8\n"
                        "Content-Transfer-Encoding: quoted-printable\n", qp + "\n")
            if intl:
                return ("Content-Type: text/plain; charset=UTF-8; format=flowed\n"
                        "Content-Transfer-Encoding: 8bit\n", "\n".join(lines) + "\n")
            return ("Content-Type: text/plain; charset=us-ascii\n"
                    "Content-Transfer-Encoding: 7bit\n", "\n".join(lines) + "\n")
        if force_attach is None and target < 60 * 1024:
            lines = self.text_lines(target // 3)
            html = "<html><body>\n" + "\n".join(
                "<p>%s</p>" % l.replace("&", "&amp;").replace("<", "&lt;") for l in lines) + "\n</body></html>\n"
            parts = ["--%s\nContent-Type: text/plain; charset=us-ascii\n\n%s\n" % (boundary, "\n".join(lines)),
                     "--%s\nContent-Type: text/html; charset=us-ascii\n\n%s" % (boundary, html),
                     "--%s--\n" % boundary]
            return ('Content-Type: multipart/alternative;\n boundary="%s"\n' % boundary, "\n".join(parts))
        # multipart/mixed with one or two base64 attachments filling the size
        text = "\n".join(self.text_lines(r.randrange(300, 3000))) + "\n"
        remaining = max(0, target - len(text) - 600)
        natt = 1 if remaining < 200 * 1024 or r.random() < 0.7 else 2
        parts = ["--%s\nContent-Type: text/plain; charset=us-ascii\n\n%s" % (boundary, text)]
        for k in range(natt):
            raw_len = max(16, (remaining // natt) * 3 // 4)   # base64 (with LF) ~ 4/3 + 1/76
            raw_len = raw_len * 76 // 77
            name, ctype = r.choice([("report.pdf", "application/pdf"), ("photo.jpg", "image/jpeg"),
                                    ("archive.zip", "application/zip"),
                                    ("Präsentation Q3.pptx", "application/vnd.openxmlformats-"
                                     "officedocument.presentationml.presentation")])
            if name.isascii():
                disp = 'attachment; filename="%s"' % name
            else:   # RFC 2231 extended parameter
                disp = "attachment;\n filename*=UTF-8''" + "".join(
                    ch if ch.isascii() and (ch.isalnum() or ch == ".") else
                    "".join("%%%02X" % b for b in ch.encode("utf-8")) for ch in name)
            data = base64.encodebytes(r.randbytes(raw_len)).decode("ascii")
            parts.append("--%s\nContent-Type: %s; name=\"%s\"\nContent-Transfer-Encoding: base64\n"
                         "Content-Disposition: %s\n\n%s" % (boundary, ctype,
                                                          name if name.isascii() else encode_phrase(r, name),
                                                          disp, data))
        parts.append("--%s--\n" % boundary)
        return ('Content-Type: multipart/mixed;\n\tboundary="%s"\n' % boundary,
                "This is a multi-part message in MIME format.\n\n" + "\n".join(parts))

    def target_size(self, i, n, big_every):
        r = self.rng
        k = r.random()
        if big_every and n >= 20 and i % big_every == big_every // 2:
            return r.randrange(1536 * 1024, 5 * 1024 * 1024), True
        if k < 0.03:
            return r.randrange(250 * 1024, 1024 * 1024), True
        # log-normal, median ~4 KB, clipped to 1 KB .. 250 KB
        s = int(r.lognormvariate(8.3, 1.0))
        return min(max(s, 1024), 250 * 1024), False

    def message(self, i, ts, target, attach):
        hdr = self.headers(i, ts)
        # headers+body should land near target
        ctype, body = self.body(max(200, target - len(hdr) - 120), force_attach=True if attach else None)
        return (hdr + ctype + "\n" + body).encode("utf-8")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    g = ap.add_mutually_exclusive_group(required=True)
    g.add_argument("--maildir", help="path of the Maildir (created if missing)")
    g.add_argument("--user", help="user name: uses $PELWICK_MAIL_DIR/mail/USER/Maildir "
                                  "(default state dir /tmp/pelwick-mail)")
    ap.add_argument("-n", "--count", type=int, required=True, help="number of messages")
    ap.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    ap.add_argument("--clear", action="store_true", help="delete existing messages and Dovecot "
                    "index/uidlist files first (stop no server: Dovecot copes)")
    ap.add_argument("--exact-size", help="make every message about this size (e.g. 20M), "
                    "filled with a base64 attachment")
    ap.add_argument("--big-every", type=int, default=400, help="one 1.5-5 MB attachment per this "
                    "many messages (0: none; default 400)")
    ap.add_argument("--no-size-fields", action="store_true",
                    help="do not put ,S=,W= in file names (forces Dovecot to read files for sizes)")
    ap.add_argument("--start", type=int, default=1735689600,
                    help="Unix time of the first message (default 2025-01-01)")
    ap.add_argument("-q", "--quiet", action="store_true")
    a = ap.parse_args()

    if a.count < 0:
        ap.error("--count must not be negative")
    if a.maildir:
        md = a.maildir
    else:
        # The name becomes part of a path: no "/" or ".." may slip in.
        if not USER_NAME.fullmatch(a.user):
            ap.error("bad user name %r" % a.user)
        state = os.environ.get("PELWICK_MAIL_DIR", "/tmp/pelwick-mail")
        md = os.path.join(state, "mail", a.user, "Maildir")
    for sub in ("", "cur", "new", "tmp"):
        os.makedirs(os.path.join(md, sub), exist_ok=True)
    st = os.stat(md)
    chown = os.geteuid() == 0 and (st.st_uid, st.st_gid) != (0, 0)
    if chown:
        for sub in ("cur", "new", "tmp"):
            os.chown(os.path.join(md, sub), st.st_uid, st.st_gid)

    if a.clear:
        for sub in ("cur", "new", "tmp"):
            d = os.path.join(md, sub)
            for f in os.listdir(d):
                os.unlink(os.path.join(d, f))
        for f in os.listdir(md):
            if f.startswith("dovecot") or f in ("maildirfolder",):
                p = os.path.join(md, f)
                shutil.rmtree(p) if os.path.isdir(p) else os.unlink(p)

    gen = Gen(a.seed)
    exact = parse_size(a.exact_size) if a.exact_size else None
    ts = a.start
    total = 0
    t0 = time.time()
    for i in range(a.count):
        ts += gen.rng.randrange(30, 7200)
        if exact:
            target, attach = exact, True
        else:
            target, attach = gen.target_size(i, a.count, a.big_every)
        msg = gen.message(i, ts, target, attach)
        size = len(msg)
        vsize = size + msg.count(b"\n")      # CRLF size, as POP3 reports it
        base = "%d.M%06dP%d.pelwick-gen" % (ts, i, a.seed)
        name = base + ("" if a.no_size_fields else ",S=%d,W=%d" % (size, vsize)) + ":2,"
        tmp = os.path.join(md, "tmp", base)
        with open(tmp, "wb") as f:
            f.write(msg)
        os.utime(tmp, (ts, ts))
        if chown:
            os.chown(tmp, st.st_uid, st.st_gid)
        os.rename(tmp, os.path.join(md, "cur", name))
        total += size
    if not a.quiet:
        print("%s: wrote %d messages, %.1f MB, in %.1f s" % (md, a.count, total / 1e6, time.time() - t0))


if __name__ == "__main__":
    sys.exit(main())
