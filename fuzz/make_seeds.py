#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz corpus (fuzz/corpus/TARGET/seed-*).

Run from the repository root after building kolva-tool (the demo catalogue and bank list are compiled
with it):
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


# Backup set: the 2408-byte header file (its reserved byte 5 asks the target for that many bytes
# more, 0x1A from 128 on), then the data file as pieces (two-byte little-endian length and the
# block's bytes, filled with zeros to 12288 by the target).
BLOCK = 12288


def set_entry(path, size, keyed, blocks, raw_length=None):
    raw = path.encode("cp1252")
    n = len(raw) if raw_length is None else raw_length
    return (b"\0" + bytes([n]) + raw.ljust(40, b"\0")[:40] + b"\0" + bytes([1 if keyed else 0]) +
            struct.pack("<HH", size, blocks))


def set_header(entries, divisor, count=None):
    head = bytes([len(entries) if count is None else count]) + struct.pack("<i", 0) + b"\0"
    head += struct.pack("<H", divisor)
    return (head + b"".join(entries)).ljust(2408, b"\0")


def stored(record, keyed_header=False):
    if keyed_header:
        return record[:14]
    n = len(record)
    while n > 3 and record[n - 1] == 0:
        n -= 1
    return record[:n]


def set_blocks(size, records, keyed):
    """The used bytes of each block of one file, by the rules of the encoding."""
    blocks, block, count = [], b"", 0
    for i, r in enumerate(records):
        s = stored(r, keyed and i == 0)
        if count and BLOCK - (2 + len(block)) < size + 3:
            blocks.append(struct.pack(">H", count) + block)
            block, count = b"", 0
        block += struct.pack(">H", len(s)) + s
        count += 1
    if count:
        blocks.append(struct.pack(">H", count) + block)
    return blocks


def pieces(blocks):
    return b"".join(struct.pack("<H", len(b)) + b for b in blocks)


def written_set(files):
    entries, blocks, counted = [], [], 0
    for path, size, keyed, records in files:
        bs = set_blocks(size, records, keyed)
        entries.append(set_entry(path, size, keyed, len(bs)))
        blocks += bs
        counted += max(len(records), 1)
    return set_header(entries, max(1, min(65535, counted // 100))), blocks


def backupset():
    master = bytes((i * 7 + 3) % 256 for i in range(3024))
    keyed_header = struct.pack("<iiiH", -1, 0, 0, 60) + b"junk"
    files = [("\\WKOLVAD\\MIT\\STAMM.DAT", 3024, False, [master]),
             ("\\WKOLVAD\\MIT\\mitdat.dat", 60, True,
              [keyed_header.ljust(60, b"\0"), b"A" * 10 + b"\0" * 50, b"\0" * 60,
               bytes(range(1, 61))]),
             ("\\WKOLVAD\\MIT\\Bücher.dat", 3, False, [b"abc"] * 5 + [b"\0\0\0"]),
             ("\\WKOLVAD\\MIT\\LEER.DAT", 40, False, [])]
    header, blocks = written_set(files)
    put("backupset", "sound", header + pieces(blocks))
    # Records of the largest size: one to a block, whatever they store.
    largest = [b"abc".ljust(12283, b"\0"), b"\0" * 12283]
    header2, blocks2 = written_set([("\\WKOLVAD\\MIT\\GROSS.DAT", 12283, False, largest),
                                    ("\\WKOLVAD\\MIT\\KLEIN.DAT", 4, False, [b"wxyz"] * 3)])
    put("backupset", "largest-records", header2 + pieces(blocks2))
    put("backupset", "header-short", header[:1000])
    put("backupset", "data-short", header + pieces(blocks)[:-20])
    put("backupset", "count-51", set_header([set_entry("\\WKOLVAD\\MIT\\A.DAT", 3, False, 1)],
                                            1, count=51) + pieces([b"\0\x01\0\x03abc"]))
    escape = [set_entry("\\WKOLVAD\\MIT\\..\\..\\X.DAT", 3, False, 1),
              set_entry("C:\\WKOLVAD\\MIT\\Y.DAT", 3, False, 0)]
    put("backupset", "path-escape", set_header(escape, 1) + pieces([b"\0\x01\0\x03abc"]))
    long_path = [set_entry("\\WKOLVAD\\MIT\\" + "L" * 27, 3, False, 1, raw_length=200)]
    put("backupset", "path-length-200", set_header(long_path, 1) + pieces([b"\0\x01\0\x03abc"]))
    one = [set_entry("\\WKOLVAD\\MIT\\B.DAT", 16, False, 1)]
    put("backupset", "length-past-block", set_header(one, 1) + pieces([b"\0\x01\x30\x00abc"]))
    put("backupset", "count-past-block", set_header(one, 1) + pieces([b"\x20\x00\0\x03abc"]))
    put("backupset", "length-above-size", set_header(one, 1) + pieces([b"\0\x01\0\x20" + b"x" * 32]))
    huge = [set_entry("\\WKOLVAD\\MIT\\C.DAT", 12284, False, 1)]
    put("backupset", "record-size-12284", set_header(huge, 1) + pieces([b"\0\x01\0\x03abc"]))
    dup = [set_entry("\\WKOLVAD\\MIT\\D.DAT", 3, False, 1), set_entry("\\wkolvad\\mit\\d.dat", 3,
                                                                       False, 1)]
    put("backupset", "same-file-twice", set_header(dup, 1) +
        pieces([b"\0\x01\0\x03abc", b"\0\x01\0\x03xyz"]))
    # Sets that differ from our writer where the restore does not rely on it, each with a master
    # record: restored as stored.
    stamm = set_entry("\\WKOLVAD\\MIT\\STAMM.DAT", 3, False, 1)
    stamm_block = b"\0\x01\0\x03abc"

    def with_stamm(entry, blocks, divisor=1, more=0):
        head = bytearray(set_header([stamm, entry], divisor))
        head[5] = more
        return bytes(head) + pieces([stamm_block] + blocks)

    def block(*stored_records):
        return struct.pack(">H", len(stored_records)) + b"".join(
            struct.pack(">H", len(r)) + r for r in stored_records)

    small = set_entry("\\WKOLVAD\\MIT\\KLEIN.DAT", 16, False, 1)
    put("backupset", "header-2432-zeros", with_stamm(small, [block(b"abc")], more=24))
    put("backupset", "header-2560-1a", with_stamm(small, [block(b"abc")], more=152))
    put("backupset", "divisor-other", with_stamm(small, [block(b"abc")], divisor=7))
    put("backupset", "divisor-0", with_stamm(small, [block(b"abc")], divisor=0))
    put("backupset", "data-longer", with_stamm(small, [block(b"abc"), block(b"stray")]))
    put("backupset", "trailing-zeros", with_stamm(small, [block(b"A\0\0\0", b"abc")]))
    put("backupset", "stored-short", with_stamm(small, [block(b"A", b"")]))
    keyed = set_entry("\\WKOLVAD\\MIT\\MITDAT.DAT", 507, True, 1)
    keyed = keyed[:43] + bytes([2]) + keyed[44:]
    put("backupset", "flag-2-header-20", with_stamm(keyed, [block(b"h" * 20, b"member")]))
    two = set_entry("\\WKOLVAD\\MIT\\KLEIN.DAT", 16, False, 2)
    put("backupset", "closed-early", with_stamm(two, [block(b"abc"), block(b"def")]))
    room = set_entry("\\WKOLVAD\\MIT\\KLEIN.DAT", 6000, False, 1)
    put("backupset", "no-room", with_stamm(room, [block(b"x" * 4000, b"y" * 4000, b"z" * 4000)]))
    full = set_entry("\\WKOLVAD\\MIT\\GROSS.DAT", 12288, False, 1)
    put("backupset", "record-size-12288", with_stamm(full, [block(b"g" * 12284)]))
    # Damage: the decoding would write wrong data or lose records.
    zero = set_entry("\\WKOLVAD\\MIT\\NULL.DAT", 0, False, 1)
    put("backupset", "record-size-0", with_stamm(zero, [block(b"")]))
    put("backupset", "zeroed-block", with_stamm(two, [block(b"abc"), b""]))


# Bank list: 49-byte entries (code 1+8, BIC 12, name 1+27).
def bank_entry(code, name, code_len=None, name_len=None):
    c, n = code.encode("cp1252"), name.encode("cp1252")
    return (bytes([len(c) if code_len is None else code_len]) + c.ljust(8, b"\0")[:8] +
            b"\x0bMUSTZZ01XXX" + bytes([len(n) if name_len is None else name_len]) +
            n.ljust(27, b"\0")[:27])


def banklist(tool):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "bic.txt")
        subprocess.run([tool, "bic", "compile", os.path.join(ROOT, "..", "media", "banks.csv"),
                        out], check=True)
        with open(out, "rb") as f:
            put("banklist", "demo", f.read())
    put("banklist", "missing", b"")
    two = bank_entry("10020030", "Bank A") + bank_entry("20030040", "Bank B")
    put("banklist", "two-and-rest", two + b"xy")
    put("banklist", "repeated-codes", two + bank_entry("10020030", "Bank A2") +
        bank_entry("", "leer") + bank_entry("", "auch leer"))
    put("banklist", "length-bytes-255", bank_entry("3003", "Überlang", 255, 255))
    # More entries than one index page holds, in falling order: the tree splits.
    put("banklist", "falling-40", b"".join(bank_entry("%08d" % (99999999 - i * 37), "B%d" % i)
                                           for i in range(40)))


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
    kolva_tool = sys.argv[1] if len(sys.argv) > 1 else "build/default/tools/kolva-tool"
    catalogue(kolva_tool)
    archive()
    keyed()
    master()
    backupset()
    banklist(kolva_tool)
