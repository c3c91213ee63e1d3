#!/usr/bin/env bash
# Seeds the fuzzers from what Veltano ships: every property list as XML and as binary (plistutil,
# from libplist-utils), every chord and scale definition as interval tokens, and chord names
# written with every abbreviation. The hand-written seeds beside them stay. Run again when the
# tables change.
set -euo pipefail
cd "$(dirname "$0")/.."

rm -f fuzz/corpus/chord_tokens/table_* fuzz/corpus/chord_names/table_*
out=fuzz/corpus/property_list
rm -rf "$out"
mkdir -p "$out"
for f in resources/tables/*.plist resources/sounds/*.plist resources/Settings.bundle/*.plist; do
    name=$(basename "$f" .plist)
    cp "$f" "$out/$name.xml"
    plistutil -i "$f" -o "$out/$name.bplist" -f bin
done

python3 - <<'PY'
import os, plistlib, re

def load(name):
    with open(f"resources/tables/{name}.plist", "rb") as f:
        return plistlib.load(f)

def safe(text):
    return re.sub(r"[^A-Za-z0-9]+", "_", text).strip("_") or "x"

def write(folder, name, text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        f.write(text)

tokens = "fuzz/corpus/chord_tokens"
for table in ("ChordDefinitionsBasic", "ChordDefinitionsAdvanced", "ScaleIntervals", "ScaleIntervalsAdvanced"):
    for name, steps in load(table).items():
        write(tokens, f"table_{safe(table)}_{safe(name)}", "\n".join(steps))

names = "fuzz/corpus/chord_names"
roots = ["C", "F♯", "B♭", "E"]
for i, abbreviation in enumerate(load("ChordAbbreviations")):
    root = roots[i % len(roots)]
    write(names, f"table_{safe(root)}_{safe(abbreviation)}_{i}", root + abbreviation)
for i, name in enumerate(load("ChordDefinitionsBasic")):
    write(names, f"table_full_{safe(name)}", f"{roots[i % len(roots)]} {name}")
PY
# MIDI files: hand-made seeds for each branch of the reader, and the shipped improviser pieces.
python3 tools/make_midi_corpus.py
for d in fuzz/corpus/*/; do echo "$(ls "$d" | wc -l) files in $d"; done
