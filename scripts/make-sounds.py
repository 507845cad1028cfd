#!/usr/bin/env python3
"""Synthesise pelwick's two event sounds as WAV files.

    scripts/make-sounds.py [OUTPUT_DIR]     (default: res/sounds beside this script)

new-mail.wav       a soft two-tone chime, for the "NewMail" event
mail-reminder.wav  a single ding, for the "MailReminder" event

Python 3 standard library only, and deterministic: the same script always
writes the same bytes. The outputs are committed; the build copies them
beside the program.
"""
import math
import os
import struct
import sys
import wave

RATE = 44100
# Half of full scale: loud enough to hear, far from clipping when the
# partials of two notes overlap.
PEAK = 0.5
# A few milliseconds of attack keep the start of each note from clicking.
ATTACK_S = 0.006
# Bell-like timbre: the fundamental with two quieter overtones.
PARTIALS = ((1.0, 1.0), (2.0, 0.35), (3.01, 0.12))


def bell(freq, start, length, decay):
    """One struck note: (start, samples) with an exponential decay."""
    n = int(length * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / ATTACK_S) * math.exp(-t / decay)
        tone = sum(a * math.sin(2 * math.pi * freq * k * t) for k, a in PARTIALS)
        out.append(env * tone)
    return int(start * RATE), out


def mix(notes, total):
    buf = [0.0] * int(total * RATE)
    for offset, samples in notes:
        for i, s in enumerate(samples):
            if offset + i < len(buf):
                buf[offset + i] += s
    top = max(abs(s) for s in buf) or 1.0
    # A short fade at the very end so the file stops on silence.
    fade = int(0.02 * RATE)
    for i in range(fade):
        buf[-1 - i] *= i / fade
    return [s * PEAK / top for s in buf]


def write_wav(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(round(s * 32767))) for s in samples))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "res", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    # E6 then C6, a falling major third: friendly, and over in under a second.
    chime = mix([bell(1318.5, 0.0, 0.9, 0.18), bell(1046.5, 0.22, 0.68, 0.22)], 0.9)
    ding = mix([bell(880.0, 0.0, 0.6, 0.16)], 0.6)
    write_wav(os.path.join(out_dir, "new-mail.wav"), chime)
    write_wav(os.path.join(out_dir, "mail-reminder.wav"), ding)


if __name__ == "__main__":
    main()
