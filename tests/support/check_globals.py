#!/usr/bin/env python3
"""Every global of the libraries of src/ is reset between tests or kept for the process's life.

Lists the variables each library defines (nm: data, read-only data left aside) and checks each
against globals.txt: a row "NAME | reset FILE WORD" says that the reset step FILE (a file of
tests/support) resets it, and FILE must name WORD; a row "NAME | kept REASON" says why the
variable lives as long as the process. A variable without a row fails the check, and so does a row
whose variable is gone from the sources or whose reset step does not name its word. A row whose
variable this build's optimiser removed (a variable written and never read) but whose name the
sources still hold stands. Constants (kName, and the inline constants of headers) and the
compiler's own symbols are not variables to reset.

Usage: check_globals.py TABLE SUPPORT_DIR LIBRARY...
"""
import pathlib
import re
import subprocess
import sys

# nm's kinds of variables: B/b zero-initialised, D/d initialised (upper case: external).
VARIABLE_KINDS = set("BbDd")
NOT_OURS = re.compile(r"^(std::|__|DW\.ref|qt_|_GLOBAL__)|guard variable|vtable|typeinfo|"
                      r"cp1252_detail|asan|ubsan|\.L")


def last_part(name):
    """The variable's own name: the part after the last :: outside parentheses."""
    depth = 0
    start = 0
    i = 0
    while i < len(name):
        ch = name[i]
        if ch in "(<":
            depth += 1
        elif ch in ")>":
            depth -= 1
        elif depth == 0 and name.startswith("::", i):
            start = i + 2
            i += 1
        i += 1
    return name[start:]


def variables(library):
    out = subprocess.run(["nm", "-C", "--defined-only", library], check=True,
                         capture_output=True, text=True).stdout
    found = set()
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) != 3 or parts[1] not in VARIABLE_KINDS:
            continue
        name = parts[2]
        if NOT_OURS.search(name) or re.match(r"k[A-Z]", last_part(name)):
            continue
        found.add(name)
    return found


def main():
    table, support, libraries = sys.argv[1], sys.argv[2], sys.argv[3:]
    rows = {}
    faults = []
    with open(table, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if " | " not in line:
                faults.append(f"{table}:{number}: no ' | ' in the row")
                continue
            name, how = (part.strip() for part in line.split(" | ", 1))
            rows[name] = (number, how)
    found = set()
    for library in libraries:
        found |= variables(library)
    for name in sorted(found - rows.keys()):
        faults.append(f"{name}: a global of src/ that no reset step covers and globals.txt does "
                      "not keep (add a reset to its layer's tests/support/reset_*.cc and a row)")
    sources = "\n".join(path.read_text(encoding="utf-8", errors="replace")
                        for path in (pathlib.Path(support).parents[1] / "src").rglob("*")
                        if path.suffix in (".cc", ".h"))
    for name, (number, how) in sorted(rows.items()):
        if name not in found and not re.search(r"\b" + re.escape(last_part(name)) + r"\b",
                                               sources):
            faults.append(f"{table}:{number}: {name} is no longer a global of src/")
            continue
        kind, _, rest = how.partition(" ")
        if kind == "kept":
            if not rest.strip():
                faults.append(f"{table}:{number}: {name} kept without a reason")
        elif kind == "reset":
            step, _, word = rest.partition(" ")
            try:
                with open(f"{support}/{step}", encoding="utf-8") as f:
                    text = f.read()
            except OSError:
                faults.append(f"{table}:{number}: {name}: no reset step {step}")
                continue
            if not word or not re.search(r"\b" + re.escape(word) + r"\b", text):
                faults.append(f"{table}:{number}: {name}: {step} does not name {word!r}")
        else:
            faults.append(f"{table}:{number}: {name}: neither 'reset' nor 'kept'")
    for fault in faults:
        print(fault)
    print(f"{len(found)} globals, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
