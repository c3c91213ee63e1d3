#!/usr/bin/env python3
"""Seeds fuzz/corpus/midi_files with small files that reach every branch of the MIDI file
reader: each format, running status, SysEx, SMPTE division, unknown chunks and the shipped
improviser pieces. Run from anywhere; the hand-written seeds are rewritten, the pieces copied."""

import glob
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(__file__))
import smf  # noqa: E402

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
out = os.path.join(root, "fuzz", "corpus", "midi_files")
os.makedirs(out, exist_ok=True)


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


note_on = lambda ch, k, v: bytes([0x90 | ch, k, v])
note_off = lambda ch, k: bytes([0x80 | ch, k, 64])

# Format 0 with running status (note-on velocity 0 as note-off), a program change, pitch bend.
body = (smf.varlen(0) + smf.tempo(100) + smf.varlen(0) + bytes([0xC0, 24]) +
        smf.varlen(0) + bytes([0x90, 60, 90]) + smf.varlen(96) + bytes([60, 0]) +
        smf.varlen(0) + bytes([64, 90]) + smf.varlen(96) + bytes([64, 0]) +
        smf.varlen(0) + bytes([0xE0, 0, 64]) + smf.varlen(0) + smf.meta(0x2F, b""))
write("format0_running_status.mid", smf.header(0, 1, 96) + smf.chunk(b"MTrk", body))

# Format 1: conductor and two instrument tracks, tempo change, drums.
conductor = smf.track([(0, smf.tempo(120)), (0, smf.time_signature(3, 4)), (384, smf.tempo(90))])
melody = smf.track([(0, smf.meta(0x03, b"Melody")), (0, bytes([0xC1, 40]))] +
                   [(i * 96, note_on(1, 60 + i, 80)) for i in range(8)] +
                   [(i * 96 + 90, note_off(1, 60 + i)) for i in range(8)])
drums = smf.track([(i * 48, note_on(9, 36, 100)) for i in range(8)] +
                  [(i * 48 + 10, note_off(9, 36)) for i in range(8)])
write("format1_three_tracks.mid", smf.header(1, 3, 96) + conductor + melody + drums)

# Format 2 with SysEx (both forms) and an unknown chunk between tracks.
sysex = smf.track([(0, bytes([0xF0]) + smf.varlen(4) + bytes([0x7E, 0x7F, 0x09, 0xF7])),
                   (10, bytes([0xF7]) + smf.varlen(2) + bytes([0x01, 0xF7])),
                   (20, note_on(0, 67, 70)), (40, note_off(0, 67))])
write("format2_sysex_unknown_chunk.mid",
      smf.header(2, 2, 480) + sysex + smf.chunk(b"XFIH", b"\x00" * 5) + sysex)

# SMPTE division: 25 frames of 40 ticks.
write("smpte_25fps.mid", smf.header(0, 1, 0xE728) +
      smf.track([(0, note_on(0, 50, 64)), (1000, note_off(0, 50))]))

# Improviser markers and a comment block.
marks = smf.track([(0, smf.text("@IMP_COMMENTS:Play gently\r\n")), (0, smf.text("more words:abc")),
                   (0, smf.key_signature(-1, False)), (0, smf.text("@IMP_PATTERN_SCALE:MAJOR:G")),
                   (384, smf.text("@IMP_CHORD:m7:Bb")), (400, note_on(0, 70, 60)),
                   (500, note_off(0, 70))])
write("improviser_markers.fli", smf.header(1, 1, 96) + marks)

for piece in glob.glob(os.path.join(root, "resources", "Improviser", "*.fli")):
    shutil.copy(piece, os.path.join(out, "piece_" + os.path.basename(piece)))
