#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/<target>/: real-looking server
replies in the input format of each target (see CReceiveScript.h for the
receive-script format), .pwk files in every length form, and bitmaps of
every depth beside the program's own splash picture. Run again after
changing a seed; the files are committed. The pwk_reader seeds named
written_* were saved by the program's own writer and are kept as they are."""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"
SPLASH = HERE.parent / "res" / "splash" / "splash.bmp"

CLOSED_AT_END, FAILS_AT_END = 1, 0
PEER_CLOSED, FAILURE = b"\xfe", b"\xff"


def stream(text, end=CLOSED_AT_END):
    """The text as one stream, handed out in receives of the size asked for."""
    return bytes([end]) + b"\xfd" + text


def chunks(*parts, end=CLOSED_AT_END):
    """Each part is one chunk (a chunk ends where a receive does); a part that
    is PEER_CLOSED or FAILURE is that receive."""
    out = bytearray([end])
    for part in parts:
        if part in (PEER_CLOSED, FAILURE):
            out += part
            continue
        for at in range(0, len(part), 252):
            piece = part[at:at + 252]
            out += bytes([len(piece) - 1]) + piece
    return bytes(out)


def repeated(byte, count):
    """One chunk of a byte repeated count times (at most 65536)."""
    return b"\xfc" + bytes([(count - 1) >> 8, (count - 1) & 0xFF]) + byte


def header(text):
    return text.replace(b"\n", b"\r\n")


def pwk_length(count, form):
    """A .pwk length: "byte", "word" (after 0xFF) or "dword" (after 0xFF 0xFFFF)."""
    if form == "byte":
        return bytes([count])
    if form == "word":
        return b"\xff" + struct.pack("<H", count)
    return b"\xff\xff\xff" + struct.pack("<I", count)


def narrow(text, form="byte"):
    return pwk_length(len(text), form) + text


def wide(text, form="byte"):
    units = text.encode("utf-16-le", "surrogatepass")
    return b"\xff\xfe\xff" + pwk_length(len(units) // 2, form) + units


RTF = b"{\\rtf1\\ansi Hello.\\par}"


def dib(width, height, bits, table=(), used=0, rows=(), size=40):
    """A packed bitmap; rows as stored, each padded here to 4 bytes."""
    out = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, 0, 0, 2835, 2835, used, 0)
    out += bytes(size - 40)
    out += b"".join(struct.pack("<I", colour) for colour in table)
    for row in rows:
        out += row + bytes(-len(row) % 4)
    return out


def bmp_file(packed, pixel_start, gap):
    """The packed bitmap as a BMP file, gap bytes between its table and pixels."""
    return (struct.pack("<2sIHHI", b"BM", 14 + len(packed) + gap, 0, 0, 14 + pixel_start + gap)
            + packed[:pixel_start] + b"\xee" * gap + packed[pixel_start:])


SEEDS = {
    "pop_line_reader": {
        "greeting": stream(b"+OK POP3 server ready <1896.697170952@pop.example.org>\r\n"),
        "listing_split_across_receives": chunks(
            b"+OK 2 messages (320 octets)\r", b"\n1 120\r\n2 2", b"00\r\n.", b"\r\n"),
        "two_replies_in_one_receive": chunks(b"+OK first\r\n+OK second\r\n", b"-ERR no such message\r\n"),
        "error_then_close": stream(b"-ERR [IN-USE] mailbox locked by another session\r\n"),
        "cut_by_a_failed_receive": chunks(b"+OK 3 12", FAILURE, end=FAILS_AT_END),
        "bare_cr_and_lf": chunks(b"+OK one\rX+OK two\n+OK three\r", b"\r\n"),
        "line_longer_than_twenty_receives": bytes([CLOSED_AT_END]) + repeated(b"A", 12000)
        + bytes([1]) + b"\r\n",
    },
    "server_text": {
        "stat_reply": b"\x01 +OK 3 1240\r\n",
        "list_reply_size": b"\x02 +OK 1 1740\r\n",
        "two_spaces": b"\x01 +OK  2 octets",
        "overflowing_number": b"\x01 +OK 99999999999999999999 octets",
        "negative_number": b"\x01 +OK -42 octets",
        "error_reply": b"\x01 -ERR no such message, only 2 messages in maildrop",
        "escape_sequences": b"\x00:Subject: \x1b[31mred\x1b[0m \xc2\x9b2J \x07bell\x7f",
        "tabs_and_separator": b"\x03\t+OK\t7\t\t900\r\n",
    },
    "header_rules": {
        "usual_header": b"From: Alice Example <alice@example.org>\nTo: bob@example.org\n"
        b"Cc: carol@example.org\nSubject: Lunch on Friday?\n"
        b"Date: Mon, 1 Jan 2024 10:00:00 +0000\nMime-Version: 1.0\n"
        b"Content-Type: text/plain; charset=utf-8\n",
        "apparently_to": b"Apparently-To: dave@example.org\nFrom: news@example.org\n"
        b"Apparently-To: someone@else.example\nTo: later@example.org\n",
        "near_misses": b"Subject:Hello\nSubject:  two spaces\nMIME-Version: 1.0\nCC: x\n"
        b"To:\nFrom:\tTab\nDate:",
        "folded_and_escapes": b"Subject: =?utf-8?q?caf=C3=A9?=\n  continued\n"
        b"From: \x1b]0;title\x07 <x@example.org>\nSubject: \r\n",
    },
    "pop_check": {
        "two_messages": chunks(
            b"+OK 2 320\r\n",
            b"+OK 2 messages\r\n1 120\r\n2 200\r\n.\r\n",
            b"+OK\r\n1 uid-a\r\n2 uid-b\r\n.\r\n",
            header(b"+OK 120 octets\nFrom: a@example.org\nTo: me@example.org\nSubject: one\n\n.\n"),
            header(b"+OK 200 octets\nFrom: b@example.org\nSubject: two\n\nfirst body line\n.\n"),
        ),
        "listings_refused": chunks(
            b"+OK 1 90\r\n", b"-ERR not supported\r\n", b"-ERR not supported\r\n",
            header(b"+OK\nSubject: no size\n\n.\n")),
        "top_refused": chunks(
            b"+OK 2 300\r\n", b"+OK\r\n1 100\r\n2 200\r\n.\r\n", b"+OK\r\n.\r\n",
            b"-ERR no such message\r\n", header(b"+OK 200\nFrom: c@example.org\n\n.\n")),
        "count_beyond_belief": stream(b"+OK 4294967297 0\r\n"),
        "cut_in_a_header": chunks(
            b"+OK 1 50\r\n", b"+OK\r\n1 50\r\n.\r\n", b"+OK\r\n1 u\r\n.\r\n",
            b"+OK 50 octets\r\nFrom: half", FAILURE, end=FAILS_AT_END),
        "stat_error": stream(b"-ERR [SYS/TEMP] try later\r\n"),
        "pipelined_three_messages": chunks(
            b"+OK 3 360\r\n",
            b"+OK Capability list follows\r\nTOP\r\nUIDL\r\nPIPELINING\r\n.\r\n",
            b"+OK\r\n1 110\r\n2 120\r\n3 130\r\n.\r\n", b"+OK\r\n1 a\r\n2 b\r\n3 c\r\n.\r\n",
            header(b"+OK 110 octets\nFrom: a@example.org\n\n.\n+OK 120 octets\nFrom: b@example.org\n"
                   b"\n.\n+OK 130 octets\nSubject: three\n\n.\n")),
        "capabilities_without_pipelining": chunks(
            b"+OK 1 90\r\n", b"+OK\r\nTOP\r\nUSER\r\nSASL PLAIN\r\n.\r\n", b"+OK\r\n1 90\r\n.\r\n",
            b"-ERR\r\n", header(b"+OK 90\nFrom: d@example.org\n\n.\n")),
    },
    "pop_retrieval": {
        "message_with_stuffing": chunks(header(
            b"+OK 320 octets\nFrom: a@fuzz.test\nApparently-To: me@fuzz.test\n"
            b"Subject: one\n\nHello,\n..a line that began with a dot\n.\n")),
        "deletion_confirmed": chunks(
            b"+OK 1 320\r\n", b"+OK 1 uid-1\r\n", b"+OK message 1 deleted\r\n", b"+OK bye\r\n"),
        "renumbered_mailbox": chunks(
            b"+OK 1 410\r\n", b"+OK 1 uid-7\r\n", b"+OK deleted\r\n", b"+OK bye\r\n"),
        "closed_mid_message": chunks(header(b"+OK 320 octets\nFrom: a@fuzz.test\n\nbody that stops"),
                                     PEER_CLOSED),
        "refused": stream(b"-ERR message 1 already deleted\r\n"),
        "no_size_in_reply": chunks(b"+OK\r\n", header(b"Subject: x\n\n.\n")),
    },
    "smtp_reply": {
        "greeting": stream(b"220 mx.example.org ESMTP ready\r\n"),
        "ehlo_split": chunks(b"250-mx.example.org Hello\r\n250-PIPE", b"LINING\r\n250-SIZE 10240000\r\n",
                             b"250-8BITMIME\r\n250 SMTPUTF8\r\n"),
        "data_and_rejection": chunks(
            b"354 End data with <CR><LF>.<CR><LF>\r\n",
            b"550 5.1.1 <nobody@example.org>: Recipient address rejected\r\n"),
        "bare_lf_and_short_lines": stream(b"250\n2\n250-a\n250 b\n"),
        "line_too_long": bytes([CLOSED_AT_END]) + b"\x03250-" + repeated(b"x", 2000) + b"\x01\r\n",
        "timeout_mid_reply": chunks(b"421 4.4.2 mx.example.org Error: timeout", FAILURE,
                                    end=FAILS_AT_END),
    },
    "pwk_reader": {
        "every_length_form": narrow(b"bob@example.org") + narrow(b"alice@example.org", "word")
        + narrow(b"S" * 300, "word") + narrow(b"1.0", "dword")
        + narrow(b"Mon, 1 Jan 2024 10:00:00 +0000") + narrow(b"x" * 70000, "dword") + RTF,
        "wide_fields": wide("to@z.test") + wide("Zo\u00eb <zoe@z.test>") + wide("Gr\u00fc\u00dfe \U0001f389")
        + wide("1.0", "word") + wide("") + wide("Hallo\r\n", "dword") + RTF,
        "lone_surrogates": wide("\ud800a\udc00") + narrow(b"") * 5,
        "six_empty_strings": narrow(b"") * 6,
        "cut_in_a_length": narrow(b"a") + b"\xff\x10",
        "wide_within_wide": b"\xff\xfe\xff\xff\xfe\xff\x01a\x00",
        "too_long": narrow(b"a") + b"\xff\xff\xff\xff\xff\xff\x7f" + b"z" * 64,
    },
    "bitmap": {
        "splash": SPLASH.read_bytes(),
        "one_bit": dib(3, 2, 1, (0x112233, 0xAABBCC), 0, (b"\xa0", b"\x60")),
        "four_bit_used_colours": dib(3, 1, 4, (0xFF0000, 0x00FF00, 0x0000FF), 3, (b"\x21\x00",)),
        "eight_bit_top_first": dib(2, -2, 8, (0x112233, 0xAABBCC), 2, (b"\x00\x01", b"\x01\x01")),
        "eight_bit_index_past_table": dib(2, 1, 8, (0x112233, 0xAABBCC), 2, (b"\x01\xc8",)),
        "twenty_four_bit": dib(2, 2, 24, (), 0, (b"\x00\x00\xff\x00\xff\x00",
                                                b"\xff\x00\x00\x33\x22\x11")),
        "longest_header": dib(1, 1, 24, (), 0, (b"\x10\x20\x30",), size=124),
        "file_with_a_gap": bmp_file(dib(1, 1, 8, (0x112233, 0xAABBCC), 2, (b"\x01",)), 48, 6),
        "compressed": dib(1, 1, 8, (0,) * 256)[:16] + struct.pack("<I", 1)
        + dib(1, 1, 8, (0,) * 256)[20:] + bytes(4),
    },
}


def main():
    for target, seeds in SEEDS.items():
        folder = CORPUS / target
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
