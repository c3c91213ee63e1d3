#!/usr/bin/env python3
"""An independent reading of a Standard MIDI File with the standard library: format, ticks per
quarter, note-ons (velocity above 0) per track chunk, the tempo map and the length in seconds
(the end of the last note or event, whichever is later). Written apart from the C++ reader, so
that each checks the other.

    tools/smf_facts.py FILE   prints one JSON object
"""

import json
import struct
import sys


def varlen(data, pos):
    value = 0
    for _ in range(4):
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, pos
    raise ValueError("variable-length quantity too long")


def read(path):
    data = open(path, "rb").read()
    assert data[:4] == b"MThd"
    hlen, fmt, ntrks, division = struct.unpack(">IHHH", data[4:14])
    assert not division & 0x8000, "SMPTE files are not compared"
    pos = 8 + hlen
    tracks, tempos, end = [], {}, 0
    while len(tracks) < ntrks:
        kind, length = data[pos:pos + 4], struct.unpack(">I", data[pos + 4:pos + 8])[0]
        pos += 8
        body, pos = data[pos:pos + length], pos + length
        if kind != b"MTrk":
            continue
        p, tick, running, notes, name = 0, 0, None, 0, ""
        sounding = {}
        while p < len(body):
            delta, p = varlen(body, p)
            tick += delta
            status = body[p]
            if status < 0x80:
                status = running
            else:
                p += 1
            if status < 0xF0:
                running = status
                size = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
                args = body[p:p + size]
                p += size
                cmd = status & 0xF0
                if cmd == 0x90 and args[1] > 0:
                    notes += 1
                    sounding.setdefault((status & 15, args[0]), []).append(tick)
                elif cmd == 0x80 or cmd == 0x90:
                    starts = sounding.get((status & 15, args[0]))
                    if starts:
                        starts.pop(0)
                        end = max(end, tick)
            elif status == 0xFF:
                mtype = body[p]
                length, p = varlen(body, p + 1)
                payload = body[p:p + length]
                p += length
                if mtype == 0x51 and length == 3 and int.from_bytes(payload, "big") > 0:
                    tempos[tick] = int.from_bytes(payload, "big")
                if mtype == 0x03 and not name:
                    name = payload.decode("latin-1")
                if mtype == 0x2F:
                    break
            else:
                length, p = varlen(body, p)
                p += length
        end = max(end, tick)
        tracks.append({"name": name, "notes": notes})
    tempo_map = sorted(tempos.items())
    if not tempo_map or tempo_map[0][0] != 0:
        tempo_map.insert(0, (0, 500000))
    seconds = 0.0
    for i, (tick, micros) in enumerate(tempo_map):
        if tick >= end:
            break
        upto = min(end, tempo_map[i + 1][0]) if i + 1 < len(tempo_map) else end
        seconds += (upto - tick) * micros / 1e6 / division
    return {"format": fmt, "ppqn": division, "tracks": tracks,
            "tempos": [{"tick": t, "bpm": 60e6 / m} for t, m in tempo_map], "seconds": seconds}


if __name__ == "__main__":
    print(json.dumps(read(sys.argv[1])))
