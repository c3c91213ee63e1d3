#!/usr/bin/env python3
"""`veltano-cli midi --json` against the independent reading of tools/smf_facts.py, on the
shipped improviser pieces and the MIDI seeds of the fuzz corpus; files that are not MIDI files
must fail with a reason; and the piece generator must still write the shipped pieces byte for
byte.

    check_midi.py CLI SOURCE_DIR WORK_DIR
"""

import glob
import json
import os
import subprocess
import sys

cli, source, work = sys.argv[1:4]
sys.path.insert(0, os.path.join(source, "tools"))
import smf_facts  # noqa: E402

env = dict(os.environ, VELTANO_HOME=os.path.join(work, "home"))
os.makedirs(env["VELTANO_HOME"], exist_ok=True)
failures = []

files = sorted(glob.glob(os.path.join(source, "resources", "Improviser", "*.fli")))
files += [f for f in sorted(glob.glob(os.path.join(source, "fuzz", "corpus", "midi_files", "*")))
          if not os.path.basename(f).startswith(("smpte", "piece_"))]
if len(files) < 12:
    failures.append("expected the eight pieces and the seeds, found %d files" % len(files))
for path in files:
    run = subprocess.run([cli, "midi", path, "--json"], capture_output=True, text=True, env=env)
    if run.returncode != 0:
        failures.append("%s: exit %d %s" % (path, run.returncode, run.stderr))
        continue
    got, want = json.loads(run.stdout), smf_facts.read(path)
    for field in ("format", "ppqn", "tracks"):
        if got[field] != want[field]:
            failures.append("%s: %s %r, independently %r" % (path, field, got[field], want[field]))
    if [t["tick"] for t in got["tempos"]] != [t["tick"] for t in want["tempos"]] or any(
            abs(a["bpm"] - b["bpm"]) > 1e-9 for a, b in zip(got["tempos"], want["tempos"])):
        failures.append("%s: tempos %r, independently %r" % (path, got["tempos"], want["tempos"]))
    if abs(got["seconds"] - want["seconds"]) > 1e-9:
        failures.append("%s: %r s, independently %r s" % (path, got["seconds"], want["seconds"]))
    if path.endswith(".fli") and (not got.get("comments") or not got["markers"] or not got["key"]):
        failures.append("%s: no comments, markers or key" % path)

# Not MIDI files, and a MIDI file cut short: a failure with the reason, no JSON.
pieces = files[:1]
cut = os.path.join(work, "cut.mid")
with open(pieces[0], "rb") as f, open(cut, "wb") as out:
    out.write(f.read()[:-40])
for bad in (cut, os.path.join(source, "README.md"), os.path.join(work, "missing.mid")):
    run = subprocess.run([cli, "midi", bad, "--json"], capture_output=True, text=True, env=env)
    if run.returncode == 0 or not run.stderr.strip() or run.stdout.strip():
        failures.append("%s was not refused with a reason: %d %r" % (bad, run.returncode, run.stderr))

# The generator reproduces the shipped pieces.
fresh = os.path.join(work, "pieces")
subprocess.run([sys.executable, os.path.join(source, "tools", "make_improviser_pieces.py"), fresh],
               check=True)
for path in sorted(glob.glob(os.path.join(source, "resources", "Improviser", "*.fli"))):
    with open(path, "rb") as a, open(os.path.join(fresh, os.path.basename(path)), "rb") as b:
        if a.read() != b.read():
            failures.append("the generator no longer writes %s" % os.path.basename(path))

for f in failures:
    print("FAIL", f)
sys.exit(1 if failures else 0)
