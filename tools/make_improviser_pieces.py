#!/usr/bin/env python3
"""Writes the improviser pieces shipped in resources/Improviser: Standard MIDI Files (format 1,
480 ticks per quarter) with tempo, time and key signatures, a comment block, scale, transpose
and chord markers in the first track, and chords, bass, drums (and a tune where there is one)
in tracks of their own. Deterministic: the same script always writes the same bytes, and the
files are committed, so the build never runs this.

    tools/make_improviser_pieces.py [OUTPUT_FOLDER]   (default: resources/Improviser)
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smf  # noqa: E402

PPQN = 480
NOTE = {"C": 0, "Db": 1, "D": 2, "Eb": 3, "E": 4, "F": 5, "Gb": 6, "G": 7, "Ab": 8, "A": 9,
        "Bb": 10, "B": 11, "C#": 1, "F#": 6}
SHAPES = {"maj": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10),
          "maj7": (0, 4, 7, 11)}
DRUM_KICK, DRUM_SNARE, DRUM_RIM, DRUM_HAT = 36, 38, 37, 42


def on(ch, key, vel):
    return bytes([0x90 | ch, key, vel])


def off(ch, key):
    return bytes([0x80 | ch, key, 0])


def note(events, ch, key, start, length, vel):
    events.append((start, on(ch, key, vel)))
    events.append((start + length, off(ch, key)))


def voicing(root, kind, low=55):
    """Close voicing with its lowest note at or above `low` (G3)."""
    base = NOTE[root]
    while base < low:
        base += 12
    return [base + i for i in SHAPES[kind]]


class Piece:
    def __init__(self, name, bpm, beats, key, sharps, minor, scale, comments, chords,
                 style, programs=(0, 33), tune=None, repeats=2, level=1.0):
        self.name, self.bpm, self.beats, self.key = name, bpm, beats, key
        # Velocities are scaled by `level`, so that every piece peaks where a strummed chord does
        # (the jam tests measure it): a quiet arrangement is played a little harder.
        self.level = level
        self.sharps, self.minor, self.scale, self.comments = sharps, minor, scale, comments
        self.chords, self.style, self.programs, self.tune = chords, style, programs, tune
        self.repeats = repeats

    def measure(self):
        return self.beats * PPQN

    def note(self, events, ch, key, start, length, vel):
        note(events, ch, key, start, length, min(127, round(vel * self.level)))

    def progression(self):
        """(start tick, root, kind, length) of every chord, the progression played `repeats` times;
        a chord is written "A7" or "A7/2" (two measures)."""
        out, t = [], 0
        for _ in range(self.repeats):
            for chord in self.chords:
                text, _, bars = chord.partition("/")
                root = text[:2] if len(text) > 1 and text[1] in "b#" else text[:1]
                kind = text[len(root):] or "maj"
                length = self.measure() * (int(bars) if bars else 1)
                out.append((t, root, kind, length))
                t += length
        return out

    def conductor(self):
        ev = [(0, smf.meta(0x03, b"IMP Control")), (0, smf.tempo(self.bpm)),
              (0, smf.time_signature(self.beats, 4))]
        # The comment block: lines joined by the literal "<CRLF>"; the reader copies each text
        # but its last byte and drops the last two characters of the whole, hence the padding.
        lines = self.comments
        for i, line in enumerate(lines):
            body = ("@IMP_COMMENTS:" if i == 0 else "") + line
            body += "<CRLF>." if i + 1 < len(lines) else "\r\n."
            ev.append((0, smf.text(body)))
        ev.append((0, smf.key_signature(self.sharps, self.minor)))
        ev.append((0, smf.text("@IMP_PATTERN_SCALE:%s:%s" % (self.scale.upper(), self.key))))
        ev.append((0, smf.text("@IMP_SET_TRANSPOSE:%s" % self.key)))
        for start, root, kind, _ in self.progression():
            ev.append((start, smf.text("@IMP_CHORD:%s:%s" % (kind, root))))
        end = sum(length for *_, length in self.progression())
        ev.append((end, smf.text("@IMP_AUTO_POSITION:end")))
        return smf.track(ev)

    def chord_track(self):
        ch, ev = 0, [(0, smf.meta(0x03, self.style_name().encode())), (0, bytes([0xC0, self.programs[0]]))]
        q, m = PPQN, self.measure()
        for start, root, kind, length in self.progression():
            keys = voicing(root, kind)
            for bar in range(start, start + length, m):
                if self.style in ("pop", "dorian"):
                    hits = [(0, m - 20, 70)]
                elif self.style == "blues":
                    hits = [(b * q, q * 2 // 3, 76 if b % 2 == 0 else 64) for b in range(4)]
                elif self.style == "ballad":
                    for i in range(8):
                        k = keys[i % len(keys)] if i < 4 else keys[(7 - i) % len(keys)] + 12
                        self.note(ev, ch, k, bar + i * q // 2, q // 2 - 10, 60 + (8 if i % 4 == 0 else 0))
                    continue
                elif self.style == "jazz":
                    hits = [(0, q - 40, 68), (q * 3 // 2, q // 2, 60)]
                elif self.style == "waltz":
                    hits = [(q, q // 2, 62), (2 * q, q // 2, 58)]
                elif self.style == "reggae":
                    hits = [(q, q // 4, 80), (3 * q, q // 4, 80)]
                else:  # folk: a ukulele strum, down on each beat, up on the off-beat
                    hits = [(b * q // 2, q // 3, 72 if b % 2 == 0 else 56) for b in range(8)]
                for at, length_, vel in hits:
                    for i, k in enumerate(keys):
                        self.note(ev, ch, k, bar + at + (i * 8 if self.style == "folk" else 0),
                             length_, vel)
        return smf.track(ev)

    def style_name(self):
        return {"folk": "Ukulele", "dorian": "Electric Piano", "pop": "Strings"}.get(self.style, "Piano")

    def bass_track(self):
        ch, ev = 1, [(0, smf.meta(0x03, b"Bass")), (0, bytes([0xC1, self.programs[1]]))]
        q, m = PPQN, self.measure()
        for start, root, kind, length in self.progression():
            r = NOTE[root] + 36
            shape = SHAPES[kind]
            for bar in range(start, start + length, m):
                if self.style in ("blues", "jazz"):
                    walk = [0, shape[1], 7, shape[-1] if len(shape) > 3 else 9]
                    for b in range(4):
                        self.note(ev, ch, r + walk[b], bar + b * q, q - 30, 84)
                elif self.style == "waltz":
                    self.note(ev, ch, r, bar, q - 30, 90)
                elif self.style == "reggae":
                    self.note(ev, ch, r, bar, q * 3 // 2, 96)
                    self.note(ev, ch, r + 7, bar + 2 * q, q, 88)
                elif self.style == "pop":
                    for e in range(8):
                        self.note(ev, ch, r, bar + e * q // 2, q // 2 - 20, 80 if e % 2 == 0 else 70)
                else:
                    self.note(ev, ch, r, bar, 2 * q - 40, 86)
                    self.note(ev, ch, r + 7 if self.style != "ballad" else r, bar + 2 * q, 2 * q - 40, 78)
        return smf.track(ev)

    def drum_track(self):
        ch, ev = 9, [(0, smf.meta(0x03, b"Drums"))]
        q, m = PPQN, self.measure()
        total = sum(length for *_, length in self.progression())
        for bar in range(0, total, m):
            if self.style == "waltz":
                pattern = [(0, DRUM_KICK, 96), (q, DRUM_HAT, 60), (2 * q, DRUM_HAT, 60)]
            elif self.style == "reggae":
                pattern = [(2 * q, DRUM_KICK, 100), (2 * q, DRUM_RIM, 90)] + \
                          [(e * q // 2, DRUM_HAT, 56) for e in range(8)]
            elif self.style == "ballad":
                pattern = [(0, DRUM_KICK, 80), (2 * q, DRUM_RIM, 64)]
            else:
                pattern = [(0, DRUM_KICK, 100), (2 * q, DRUM_KICK, 90), (q, DRUM_SNARE, 92),
                           (3 * q, DRUM_SNARE, 92)] + \
                          [(e * q // 2, DRUM_HAT, 64 if e % 2 == 0 else 50) for e in range(8)]
            for at, key, vel in pattern:
                self.note(ev, ch, key, bar + at, q // 4, vel)
        return smf.track(ev)

    def tune_track(self):
        ch, ev = 2, [(0, smf.meta(0x03, b"Melody")), (0, bytes([0xC2, 73]))]
        t, q = 0, PPQN
        for _ in range(self.repeats):
            for key, beats in self.tune:
                if key:
                    self.note(ev, ch, key, t, int(beats * q) - 30, 88)
                t += int(beats * q)
        return smf.track(ev)

    def write(self, folder):
        tracks = [self.conductor(), self.chord_track(), self.bass_track(), self.drum_track()]
        if self.tune:
            tracks.append(self.tune_track())
        data = smf.header(1, len(tracks), PPQN) + b"".join(tracks)
        with open(os.path.join(folder, self.name + ".fli"), "wb") as f:
            f.write(data)


# A folk tune in F for ukulele: (MIDI note, beats); None is a rest.
FOLK_TUNE = [(65, 1), (67, 1), (69, 2), (70, 1), (69, 1), (67, 2),
             (72, 1.5), (70, 0.5), (69, 1), (67, 1), (65, 2), (None, 2),
             (69, 1), (72, 1), (74, 2), (72, 1), (70, 1), (69, 2),
             (67, 1), (69, 1), (67, 1), (64, 1), (65, 4)]

PIECES = [
    Piece("Blues in A", 96, 4, "A", 3, False, "Blues",
          ["A twelve-bar blues in A: A7, D7 and E7.", "Try the A blues scale over all of it."],
          ["A7/4", "D7/2", "A7/2", "E7", "D7", "A7", "E7"], "blues", programs=(0, 33)),
    Piece("Pop I-V-vi-IV in C", 110, 4, "C", 0, False, "Major",
          ["The four chords of a thousand songs: C, G, Am, F.", "The C major scale fits throughout."],
          ["C", "G", "Am", "F"], "pop", programs=(48, 33), repeats=4),
    Piece("Minor Ballad in D", 72, 4, "D", -1, True, "Minor",
          ["A slow ballad in D minor: Dm, Bb, F, A7.", "Play the D minor scale; lean on the A7."],
          ["Dm", "Bb", "F", "A7", "Dm", "Bb", "A7/2"], "ballad", programs=(0, 32), level=1.16),
    Piece("Jazz ii-V-I in Bb", 132, 4, "Bb", -2, False, "Major",
          ["A ii-V-I in B flat: Cm7, F7, Bbmaj7.", "Target the chord tones on each change."],
          ["Cm7", "F7", "Bbmaj7/2"], "jazz", programs=(0, 32), repeats=4),
    Piece("Waltz in G", 144, 3, "G", 1, False, "Major",
          ["A waltz in three: G, C, D7, G.", "Count one-two-three; the G major scale fits."],
          ["G/2", "C/2", "D7/2", "G/2"], "waltz", programs=(0, 32), level=1.07),
    Piece("Reggae in D", 76, 4, "D", 2, False, "Major Pentatonic",
          ["A one-drop reggae groove in D: D, G, A.", "Chords on the off-beats; try D major pentatonic."],
          ["D", "G", "D", "A"], "reggae", programs=(4, 33), repeats=4),
    Piece("Folk Tune in F", 100, 4, "F", -1, False, "Major",
          ["A folk tune for ukulele in F: F, Bb, C7.", "Strum along, then play the tune from the F major scale."],
          ["F", "Bb", "C7", "F", "F", "Bb", "C7", "F"], "folk", programs=(24, 32), tune=FOLK_TUNE),
    Piece("Dorian Vamp in E", 100, 4, "E", 2, False, "Dorian",
          ["A modal vamp in E Dorian: Em7 to A.", "The raised sixth (C sharp) is the Dorian sound."],
          ["Em7/2", "A/2"], "dorian", programs=(4, 33), repeats=4),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "Improviser")
    os.makedirs(folder, exist_ok=True)
    for piece in PIECES:
        piece.write(folder)


if __name__ == "__main__":
    main()
