#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz corpus (fuzz/corpus/TARGET/seed-*).

Run from the repository root after building kolva-tool (the demo catalogue is compiled with it):
    fuzz/make_seeds.py build/default/tools/kolva-tool
Inputs that fuzzing found are kept beside the seeds under their own names.
"""
import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(ROOT, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


# Message catalogue: 94-byte records (letter, number, length, 90 text bytes).
def cat_record(letter, number, text):
    raw = text.encode("cp1252")
    return letter.encode() + struct.pack("<HB", number, len(raw)) + raw.ljust(90, b"\0")


def catalogue(tool):
    seven = b"".join(cat_record(c, n, t) for c, n, t in [
        ("E", 1, "Fehler $$$"), ("F", 1, "Wirklich"), ("H", 10, "Hilfe"), ("I", 32, "Info $$$"),
        ("K", 1, ""), ("T", 55, "Mitglieder"), ("U", 1, "Titel")])
    put("catalogue", "seven", seven)
    put("catalogue", "partial", seven + b"E\x02\x00")
    put("catalogue", "out-of-order", seven[94:] + seven[:94])
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "text.txt")
        subprocess.run([tool, "textdat", "compile", os.path.join(ROOT, "..", "media",
                                                                 "catalogue.txt"), out], check=True)
        with open(out, "rb") as f:
            put("catalogue", "demo", f.read())


# Archive: the input is the 1891-byte directory followed by the data file.
def archive_input(entries, data=None, count=None):
    directory = bytes([len(entries) if count is None else count])
    chunks = b""
    for name, parts in entries:
        raw = name.encode("cp1252")
        directory += bytes([len(raw)]) + raw.ljust(60, b"\0") + struct.pack("<H", len(parts))
        if raw:
            for p in parts:
                chunks += struct.pack("<H", len(p)) + p
    directory = directory.ljust(1891, b"\0")
    return directory + (chunks if data is None else data)


def archive():
    files = [("\\WKOLVAD\\TDB\\text.txt", [b"E\x01\x00\x03abc"]),
             ("\\WKOLVAD\\KOLVA.EXE", [b"MZ" * 40, b"", b"tail"]),
             ("", []),
             ("\\WKOLVAD\\leer.txt", []),
             ("\\WKOLVAD\\Handbuch.pdf", [b"%PDF-1.4"]),
             ("\\WKOLVAD\\..\\WKOLVAD\\MIT\\oben.dat", [b"x"])]
    put("archive", "small", archive_input(files))
    put("archive", "count-0", archive_input(files, count=0))
    put("archive", "count-31", archive_input(files, count=31))
    put("archive", "data-short", archive_input(files)[:1891 + 20])
    put("archive", "directory-short", archive_input(files)[:900])
    put("archive", "chunk-too-long", archive_input(files[:1], data=b"\x01\x40" + b"z" * 64))


# Keyed files: header record (free head, free count, third word, L) and pages / data records.
def header(length, head=-1, count=0, third=0):
    return struct.pack("<iiiH", head, count, third, length).ljust(length, b"\0")


def page(k, leftmost, items):
    out = bytes([len(items)]) + struct.pack("<i", leftmost)
    for key, record, child in items:
        out += struct.pack("<ii", record, child) + bytes([len(key)]) + key.ljust(k, b"\0")
    return out.ljust(5 + 14 * (k + 9), b"\0")


def keyed():
    # Mode byte: bit 0 data file, bits 1-2 key length (4, 8, 25, 33), bit 3 duplicates.
    k8 = 1 << 1
    leaf = page(8, 0, [(b"10020030", 1, 0), (b"20030040", 2, 0), (b"30040050", 3, 0)])
    put("keyed", "index-k8-leaf", bytes([k8]) + header(243, third=1) + leaf)
    # Two levels, K = 4: a root with one key over two leaves of seven keys each.
    keys = [("%04d" % (i * 10)).encode() for i in range(15)]
    left = page(4, 0, [(k, i + 1, 0) for i, k in enumerate(keys[:7])])
    right = page(4, 0, [(k, i + 9, 0) for i, k in enumerate(keys[8:])])
    root = page(4, 2, [(keys[7], 8, 3)])
    put("keyed", "index-k4-two-levels", bytes([0]) + header(187, third=1) + root + left + right)
    # Duplicates, K = 33, with a free page on the chain.
    dup = page(33, 0, [(b"MEIER", 4, 0), (b"MEIER", 7, 0), (b"M\xdcLLER", 2, 0)])
    free = struct.pack("<i", -1).ljust(593, b"\0")
    put("keyed", "index-k33-dups-free", bytes([(3 << 1) | 8]) +
        header(593, head=2, count=1, third=1) + dup + free)
    put("keyed", "index-empty-tree", bytes([k8]) + header(243))
    # Data file of 52-byte records: records 1 and 3 in use, 2 on the free chain.
    rec = struct.pack("<i", 0) + b"BANK".ljust(48, b" ")
    put("keyed", "data-bank", bytes([1]) + header(52, head=2, count=1) + rec +
        struct.pack("<i", -1).ljust(52, b"\0") + rec)
    put("keyed", "data-loop", bytes([1]) + header(52, head=1, count=2) +
        struct.pack("<i", 2).ljust(52, b"\0") + struct.pack("<i", 1).ljust(52, b"\0"))


def master():
    def record(version, signals=1):
        r = bytearray(range(256)) * 12
        r = r[:3024]
        v = version.encode()
        r[1123] = len(v)
        r[1124:1124 + len(v)] = v
        r[1129] = signals
        return bytes(r)
    put("master", "version-4.3", record("4.3"))
    put("master", "version-4.71-two-records", record("4.71") * 2)
    put("master", "version-long", record("4.5100000"))
    put("master", "short", record("4.3")[:1200])


if __name__ == "__main__":
    catalogue(sys.argv[1] if len(sys.argv) > 1 else "build/default/tools/kolva-tool")
    archive()
    keyed()
    master()
