"""Writing Standard MIDI Files with the standard library only: shared by the improviser piece
generator and the fuzz corpus seeds."""

import struct


def varlen(value):
    """The variable-length quantity of a delta time or a length (at most four bytes)."""
    if not 0 <= value < (1 << 28):
        raise ValueError("value out of range for a variable-length quantity")
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def chunk(kind, body):
    return kind + struct.pack(">I", len(body)) + body


def header(fmt, tracks, division):
    return chunk(b"MThd", struct.pack(">HHH", fmt, tracks, division))


def meta(kind, data):
    return bytes([0xFF, kind]) + varlen(len(data)) + data


def text(t):
    return meta(0x01, t.encode("latin-1"))


def tempo(bpm):
    micros = round(60000000 / bpm)
    return meta(0x51, micros.to_bytes(3, "big"))


def time_signature(numerator, denominator, clocks=24, thirty_seconds=8):
    power = denominator.bit_length() - 1
    return meta(0x58, bytes([numerator, power, clocks, thirty_seconds]))


def key_signature(sharps, minor):
    return meta(0x59, bytes([sharps & 0xFF, 1 if minor else 0]))


def track(events):
    """events: (absolute tick, bytes) pairs; sorted stably by tick, End of Track appended."""
    out = bytearray()
    now = 0
    ordered = sorted(enumerate(events), key=lambda e: (e[1][0], e[0]))
    end = max((tick for tick, _ in events), default=0)
    for _, (tick, data) in ordered:
        out += varlen(tick - now) + data
        now = tick
    out += varlen(end - now) + meta(0x2F, b"")
    return chunk(b"MTrk", bytes(out))
