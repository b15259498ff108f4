#!/usr/bin/env python3
"""check-layers.py [ROOT]: checks the includes of src/ and tools/ against the layers of the program.

Layers, lowest first: the platform layer (src/platform; its window layer src/platform/ui is the only
part built on Qt), the shared services (src/shared), the subsystems (src/conversion, src/payload,
src/viewer, src/backup), the application (src/app). A folder includes its own headers and those of
the folders its rule names, never a folder above it. The Qt-free units (everything outside
src/platform/ui and src/app that is not a window unit, and all of tools/) include no Qt header, no
header of the window layer and no header of a window unit. A folder names its window units in its
CMakeLists.txt as `set(<NAME>_WINDOW_UNITS file.cc ...)`. kolva-tool links neither the application,
the viewer, a window library nor Qt.

Each target of src/ and tools/ links what it includes, and includes what it links: a header of a
project library that the target links neither itself nor through its links is named at the
include; a link to a project library whose folder's headers the target never includes is named at
the link in the CMakeLists.txt.

It also checks that every benchmark is built: each folder under bench/ is added by
bench/CMakeLists.txt, and each program the table of bench/README.md names is made by one of them
(a script, named with its folder, must be there).

Prints one line per offending include or link, "FILE:LINE: LINE TEXT: WHY", and exits 1 when there is
any; exits 0 otherwise.
"""
import pathlib
import re
import sys

# Folder -> the project folders its files may include, besides its own.
ALLOWED = {
    "src/platform": ["platform"],
    "src/platform/sound": ["platform"],
    "src/platform/ui": ["platform"],
    "src/shared": ["platform", "shared"],
    "src/conversion": ["platform", "shared", "conversion"],
    "src/payload": ["platform", "shared", "payload"],
    "src/viewer": ["platform", "shared", "viewer"],
    "src/backup": ["platform", "shared", "conversion", "viewer", "backup"],
    "src/app": ["platform", "shared", "conversion", "payload", "viewer", "backup", "app"],
    "tools": ["platform", "shared", "conversion", "payload", "backup"],
}
# Folders built on Qt as a whole.
QT_FOLDERS = {"src/platform/ui", "src/app"}
# Folders whose window units are listed in their CMakeLists.txt.
UNIT_FOLDERS = ["src/shared", "src/conversion", "src/payload", "src/viewer", "src/backup"]
FORBIDDEN_TOOL_LINKS = re.compile(r"^(kolva_app|kolva_viewer\w*|\w+_ui|Qt6::\w+)$")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def window_units(root):
    """Stems of the window units, by folder."""
    units = {}
    for folder in UNIT_FOLDERS:
        cmake = root / folder / "CMakeLists.txt"
        text = re.sub(r"#.*", "", cmake.read_text()) if cmake.exists() else ""
        stems = set()
        for body in re.findall(r"set\(\s*\w+_WINDOW_UNITS\b([^)]*)\)", text):
            stems.update(pathlib.PurePath(name).stem for name in body.split())
        units[folder] = stems
    return units


def folder_of(rel):
    parent = str(rel.parent)
    return parent if parent in ALLOWED else None


def is_window_unit(folder, stem, units):
    return folder in QT_FOLDERS or stem in units.get(folder, set())


def check_file(root, path, units):
    rel = path.relative_to(root)
    folder = folder_of(rel)
    if folder is None:
        return [f"{rel}:1: no layer rule for the folder {rel.parent}"]
    qt_free = not is_window_unit(folder, path.stem, units)
    faults = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        quote, name = match.groups()
        where = f"{rel}:{number}: {line.strip()}: "
        if quote == "<":
            if qt_free and re.match(r"Q[A-Za-z]", name):
                faults.append(where + f"{folder} is Qt-free here, a Qt header is not")
            continue
        if (path.parent / name).exists() and "/" not in name:
            continue  # a header beside the file
        target = name.split("/")[0]
        target_folder = "src/" + "/".join(name.split("/")[:-1])
        if target not in ALLOWED[folder]:
            faults.append(where + f"{folder} may not include {target}")
        elif qt_free and name.startswith("platform/ui/"):
            faults.append(where + f"{folder} is Qt-free here, the window layer is not")
        elif qt_free and is_window_unit(target_folder, pathlib.PurePath(name).stem, units):
            faults.append(where + f"{folder} is Qt-free here, the window unit {name} is not")
    return faults


def check_tool_links(root):
    cmake = root / "tools" / "CMakeLists.txt"
    if not cmake.exists():
        return []
    faults = []
    text = cmake.read_text()
    for match in re.finditer(r"target_link_libraries\(\s*kolva-tool\b([^)]*)\)", text):
        line = text.count("\n", 0, match.start()) + 1
        for name in match.group(1).split():
            if FORBIDDEN_TOOL_LINKS.match(name):
                faults.append(f"tools/CMakeLists.txt:{line}: links {name}: kolva-tool is Qt-free "
                              "and links neither the application nor the viewer")
    return faults


def cmake_targets(root):
    """The targets of the CMakeLists.txt of src/ and tools/, in the order they are defined: name ->
    {"folder", "library", "sources" (paths relative to root), "links": [(name, file, line)]}."""
    targets = {}
    lists = sorted(p for top in ("src", "tools") for p in (root / top).rglob("CMakeLists.txt"))
    for cmake in lists:
        folder = cmake.parent.relative_to(root)
        raw = cmake.read_text()
        text = re.sub(r"#[^\n]*", lambda m: " " * len(m.group(0)), raw)  # keeps every offset
        variables = {name: body.split()
                     for name, body in re.findall(r"\bset\(\s*(\w+)\b([^)]*)\)", text)}

        def words(body, start):
            """Each word of a call's body with its line, ${VAR} spelled out."""
            for match in re.finditer(r"\S+", body):
                line = text.count("\n", 0, start + match.start()) + 1
                var = re.fullmatch(r"\$\{(\w+)\}", match.group(0))
                for word in variables.get(var.group(1), []) if var else [match.group(0)]:
                    yield word, line

        for call in re.finditer(r"\b(kolva_add_library|add_library|add_executable|"
                                r"target_link_libraries)\(\s*([\w-]+)([^)]*)\)", text):
            kind, name, body = call.groups()
            start = call.start(3)
            if kind == "target_link_libraries":
                if name in targets:
                    targets[name]["links"] += [
                        (word, cmake.relative_to(root), line) for word, line in words(body, start)
                        if word not in ("PUBLIC", "PRIVATE", "INTERFACE")]
                continue
            target = targets.setdefault(name, {"folder": folder, "sources": [], "links": [],
                                               "library": kind != "add_executable"})
            part = "SOURCES"
            for word, line in words(body, start):
                if word in ("SOURCES", "LINKS", "STATIC", "SHARED", "INTERFACE"):
                    part = "LINKS" if word == "LINKS" else "SOURCES"
                elif part == "LINKS":
                    target["links"].append((word, cmake.relative_to(root), line))
                elif word.endswith(".cc"):
                    target["sources"].append(folder / word)
    return targets


def check_links(root):
    """Each target's includes against its links, both ways: a project library it links but whose
    folder it includes no header of, and a header of a project library it includes but links
    neither itself nor through what it links. A header belongs to the target that builds the source
    of its name, else to the first target of its folder. A link is judged by the folder because a
    folder's window library stands behind the operations its Qt-free headers declare (the dialog
    windows behind shared/dialogs.h): including the folder uses both."""
    targets = cmake_targets(root)
    libraries = {name for name, t in targets.items() if t["library"]}
    owner = {}
    for name, target in targets.items():
        for source in target["sources"]:
            owner.setdefault(source.with_suffix(".h"), name)
    for name, target in targets.items():
        for header in sorted((root / target["folder"]).glob("*.h")):
            owner.setdefault(header.relative_to(root), name)

    def reach(name, seen):
        for link, _, _ in targets.get(name, {}).get("links", []):
            if link in libraries and link not in seen:
                seen.add(link)
                reach(link, seen)
        return seen

    faults = []
    for name, target in targets.items():
        files = target["sources"] + sorted(h for h, o in owner.items() if o == name)
        reached = reach(name, set())
        used = set()
        for rel in files:
            path = root / rel
            if not path.is_file():
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or match.group(1) != '"':
                    continue
                include = match.group(2)
                header = pathlib.Path("src", include) if "/" in include else rel.parent / include
                library = owner.get(header)
                if library is None or library == name:
                    continue
                used.add(targets[library]["folder"])
                if library not in reached:
                    faults.append(f"{rel}:{number}: {line.strip()}: {name} includes a header of "
                                  f"{library} but does not link it")
        for link, cmake, number in target["links"]:
            if link in libraries and targets[link]["folder"] not in used:
                text = (root / cmake).read_text().splitlines()[number - 1].strip()
                faults.append(f"{cmake}:{number}: {text}: {name} links {link} but includes no "
                              f"header of {targets[link]['folder']}")
    return faults


def check_bench(root):
    """Folders under bench/ that bench/CMakeLists.txt does not add, and programs of the table in
    bench/README.md that no added folder makes."""
    bench = root / "bench"
    cmake = bench / "CMakeLists.txt"
    if not cmake.exists():
        return []
    text = re.sub(r"#.*", "", cmake.read_text())
    added = set(re.findall(r"add_subdirectory\(\s*([\w.-]+)\s*\)", text))
    faults = []
    made = set()
    for folder in sorted(p for p in bench.iterdir() if p.is_dir()):
        if folder.name not in added:
            faults.append(f"bench/{folder.name}: not built: bench/CMakeLists.txt has no "
                          f"add_subdirectory({folder.name})")
            continue
        folder_cmake = folder / "CMakeLists.txt"
        if folder_cmake.exists():
            made.update(re.findall(r"add_executable\(\s*([\w-]+)", folder_cmake.read_text()))
    readme = bench / "README.md"
    if readme.exists():
        for number, line in enumerate(readme.read_text(encoding="utf-8").splitlines(), 1):
            cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
            if not line.startswith("|") or len(cells) < 2:
                continue
            program = re.match(r"`([\w./-]+)`", cells[-1])
            if not program:
                continue  # the header, or no program named
            if "/" in program.group(1):
                if not (root / program.group(1)).is_file():
                    faults.append(f"bench/README.md:{number}: {program.group(1)}: no such script")
            elif program.group(1) not in made:
                faults.append(f"bench/README.md:{number}: {program.group(1)}: no folder that "
                              "bench/CMakeLists.txt adds makes this program")
    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    root = root.resolve()
    units = window_units(root)
    faults = []
    for top in ("src", "tools"):
        for path in sorted((root / top).rglob("*")):
            if path.suffix in (".h", ".cc") and path.is_file():
                faults += check_file(root, path, units)
    faults += check_tool_links(root)
    faults += check_links(root)
    faults += check_bench(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
