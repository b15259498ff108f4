#!/usr/bin/env python3
"""Cases of check-layers.py: each builds a small tree and expects the offending lines, or none."""
import importlib.util
import pathlib
import subprocess
import sys
import tempfile
import unittest

_spec = importlib.util.spec_from_file_location(
    "check_layers", pathlib.Path(__file__).with_name("check-layers.py"))
check_layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_layers)

CMAKE = {
    "src/shared/CMakeLists.txt": "set(SHARED_WINDOW_UNITS\n  info.cc  # the dialog\n)\n",
    "src/conversion/CMakeLists.txt": "set(CONVERSION_WINDOW_UNITS umsetzrout.cc)\n",
    "tools/CMakeLists.txt": "target_link_libraries(kolva-tool PRIVATE kolva_platform\n"
                            "  kolva_shared)\n",
}

# (file, line of it, the fault's end or None when the include is allowed)
CASES = [
    ("src/shared/fatal.cc", '#include "conversion/engine_report.h"',
     "src/shared/fatal.cc:2: #include \"conversion/engine_report.h\": "
     "src/shared may not include conversion"),
    ("src/platform/files.cc", '#include "shared/globals.h"', "src/platform may not include shared"),
    ("src/platform/sound/sound.cc", '#include "platform/ui/form.h"',
     "the window layer is not"),
    ("src/conversion/keyed_tree.cc", "#include <QWidget>", "a Qt header is not"),
    ("src/conversion/keyed_store.cc", '#include "platform/ui/form.h"', "the window layer is not"),
    ("src/payload/archive.cc", '#include "shared/info.h"', "the window unit shared/info.h is not"),
    ("tools/pack.cc", '#include "app/frame.h"', "tools may not include app"),
    ("tools/pack.cc", '#include "viewer/btab.h"', "tools may not include viewer"),
    ("tools/pack.cc", "#include <QString>", "a Qt header is not"),
    ("src/somewhere/new.cc", '#include "platform/text.h"', "no layer rule for the folder src/somewhere"),
    ("src/conversion/umsetzrout.cc", '#include "platform/ui/form.h"', None),
    ("src/conversion/umsetzrout.h", "#include <QWidget>", None),
    ("src/shared/info.cc", '#include "platform/ui/controls.h"', None),
    ("src/conversion/masterrecord.cc", '#include "shared/masterfields.h"', None),
    ("src/backup/datensicher.cc", '#include "viewer/btab.h"', None),
    ("src/app/setupunit.cc", '#include "backup/datensicher.h"', None),
    ("src/platform/ui/form.cc", "#include <QWidget>", None),
    ("tools/pack.cc", '#include "payload/archive.h"', None),
]


def run(files):
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for name, text in {**CMAKE, **files}.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        units = check_layers.window_units(root)
        faults = []
        for name in files:
            if name.endswith((".h", ".cc")):
                faults += check_layers.check_file(root, root / name, units)
        return faults + check_layers.check_tool_links(root)


class CheckLayers(unittest.TestCase):
    def test_each_include_is_judged_by_its_folder(self):
        for name, include, fault in CASES:
            with self.subTest(file=name, include=include):
                faults = run({name: "// unit\n" + include + "\n"})
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertTrue(faults[0].endswith(fault), faults[0])
                    self.assertTrue(faults[0].startswith(name + ":"), faults[0])

    def test_kolva_tool_links_no_window_library(self):
        for link in ("kolva_app", "kolva_viewer", "kolva_shared_ui", "Qt6::Widgets"):
            with self.subTest(link=link):
                faults = run({"tools/CMakeLists.txt":
                              "# kolva-tool\ntarget_link_libraries(kolva-tool PRIVATE\n"
                              f"  kolva_platform {link})\n"})
                self.assertEqual(faults, [f"tools/CMakeLists.txt:2: links {link}: kolva-tool is "
                                          "Qt-free and links neither the application nor the "
                                          "viewer"])

    def test_the_program_exits_one_with_a_fault_and_zero_without(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            for name, text in CMAKE.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            unit = root / "src/shared/utils.cc"
            unit.write_text('#include "shared/utils.h"\n')
            script = str(pathlib.Path(__file__).with_name("check-layers.py"))
            sound = subprocess.run([sys.executable, script, tmp], capture_output=True, text=True)
            self.assertEqual((sound.returncode, sound.stdout), (0, ""))
            unit.write_text('#include "shared/utils.h"\n#include "app/frame.h"\n')
            bad = subprocess.run([sys.executable, script, tmp], capture_output=True, text=True)
            self.assertEqual(bad.returncode, 1)
            self.assertEqual(bad.stdout, 'src/shared/utils.cc:2: #include "app/frame.h": '
                                         "src/shared may not include app\n")


# A small tree of targets: the platform library, the shared services with a window library, and a
# subsystem and kolva-tool whose links and includes each case sets.
LINK_TREE = {
    "src/platform/CMakeLists.txt": "set(PLATFORM_SOURCES\n  text.cc\n)\nkolva_add_library("
                                   "kolva_platform SOURCES ${PLATFORM_SOURCES})\n",
    "src/platform/text.h": "// texts\n",
    "src/platform/text.cc": '#include "platform/text.h"\n',
    "src/platform/parse.h": "// a header without a source\n",
    "src/shared/CMakeLists.txt": "set(SHARED_SOURCES dialogs.cc)\n"
                                 "set(SHARED_WINDOW_UNITS info.cc)\n"
                                 "kolva_add_library(kolva_shared SOURCES ${SHARED_SOURCES}\n"
                                 "                  LINKS kolva_platform)\n"
                                 "kolva_add_library(kolva_shared_ui\n"
                                 "  SOURCES ${SHARED_WINDOW_UNITS} LINKS kolva_shared)\n",
    "src/shared/dialogs.h": '#include "platform/text.h"\n',
    "src/shared/dialogs.cc": '#include "shared/dialogs.h"\n',
    "src/shared/info.h": "// the dialog window\n",
    "src/shared/info.cc": '#include "shared/info.h"\n#include "shared/dialogs.h"\n',
}


def link_faults(files):
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for name, text in {**LINK_TREE, **files}.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        return check_layers.check_links(root)


def payload(links, *includes):
    return {
        "src/payload/CMakeLists.txt": "# the payload\nset(PAYLOAD_SOURCES archive.cc)\n"
                                      "kolva_add_library(kolva_payload SOURCES ${PAYLOAD_SOURCES}\n"
                                      f"                  LINKS {links})\n",
        "src/payload/archive.cc": "".join(f'#include "{i}"\n' for i in includes),
    }


class CheckLinks(unittest.TestCase):
    def test_links_that_match_the_includes(self):
        for links, includes in [
            ("kolva_platform kolva_shared", ["platform/text.h", "shared/dialogs.h"]),
            ("kolva_shared", ["platform/text.h", "shared/dialogs.h"]),  # platform through shared
            ("kolva_platform", ["platform/parse.h"]),  # a header without a source is its folder's
            ("kolva_shared_ui", ["shared/dialogs.h"]),  # the windows behind the dialog operations
            ("kolva_shared_ui", ["shared/info.h"]),
            ("kolva_platform\n  # kolva_shared (a comment is no link)\n", ["platform/text.h"]),
        ]:
            with self.subTest(links=links, includes=includes):
                self.assertEqual(link_faults(payload(links, *includes)), [])

    def test_a_link_whose_folder_is_never_included_is_named_at_the_link(self):
        self.assertEqual(link_faults(payload("kolva_platform kolva_shared", "platform/text.h")), [
            "src/payload/CMakeLists.txt:4: LINKS kolva_platform kolva_shared): kolva_payload "
            "links kolva_shared but includes no header of src/shared"])

    def test_an_include_of_a_library_not_linked_is_named_at_the_include(self):
        self.assertEqual(link_faults(payload("kolva_platform", "platform/text.h",
                                             "shared/dialogs.h")), [
            'src/payload/archive.cc:2: #include "shared/dialogs.h": kolva_payload includes a '
            "header of kolva_shared but does not link it"])
        # The window library's header wants the window library, not only its folder's other one.
        self.assertEqual(link_faults(payload("kolva_shared", "shared/dialogs.h",
                                             "shared/info.h")), [
            'src/payload/archive.cc:2: #include "shared/info.h": kolva_payload includes a '
            "header of kolva_shared_ui but does not link it"])

    def test_a_header_is_judged_with_its_target(self):
        files = payload("kolva_platform", "payload/archive.h")
        files["src/payload/archive.h"] = '#include "platform/text.h"\n#include "shared/dialogs.h"\n'
        self.assertEqual(link_faults(files), [
            'src/payload/archive.h:2: #include "shared/dialogs.h": kolva_payload includes a '
            "header of kolva_shared but does not link it"])

    def test_kolva_tool_links_what_its_files_include(self):
        tool = {
            "tools/CMakeLists.txt": "set(TOOL_SOURCES\n  main.cc\n)\n"
                                    "add_executable(kolva-tool ${TOOL_SOURCES})\n"
                                    "target_link_libraries(kolva-tool PRIVATE kolva_platform\n"
                                    "                      kolva_shared)\n",
            "tools/main.cc": '#include "tool.h"\n#include "platform/text.h"\n',
            "tools/tool.h": "// beside the file\n",
        }
        self.assertEqual(link_faults(tool), [
            "tools/CMakeLists.txt:6: kolva_shared): kolva-tool links kolva_shared but includes no "
            "header of src/shared"])
        tool["tools/tool.h"] = '#include "shared/dialogs.h"\n'
        self.assertEqual(link_faults(tool), [])

    def test_the_project_links_what_it_includes(self):
        root = pathlib.Path(__file__).resolve().parent.parent
        self.assertEqual(check_layers.check_links(root), [])


BENCH_README = """# Benchmarks

| Benchmark | compared with | command |
|-----------|---------------|---------|
| record I/O | plain `pread` | `platform_bench` |
| restore | one `write` per record | `backup_bench` |
| whole runs | `tar -xf` | `bench/whole_run.sh` |
"""


def bench_faults(files):
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        base = {
            "bench/README.md": BENCH_README,
            "bench/whole_run.sh": "#!/bin/sh\n",
            "bench/platform/CMakeLists.txt": "add_executable(platform_bench records_bench.cc)\n",
            "bench/backup/CMakeLists.txt": "# restore\nadd_executable(backup_bench restore.cc)\n",
        }
        for name, text in {**base, **files}.items():
            if text is None:
                continue
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        return check_layers.check_bench(root)


class CheckBench(unittest.TestCase):
    def test_every_folder_and_every_program_of_the_table_is_built(self):
        both = "add_subdirectory(platform)\nadd_subdirectory(backup)\n"
        self.assertEqual(bench_faults({"bench/CMakeLists.txt": both}), [])

    def test_a_folder_not_added_is_named_with_the_programs_of_the_table_it_makes(self):
        for cmake in ("add_subdirectory(platform)\n",
                      "add_subdirectory(platform)\n# add_subdirectory(backup)\n"):
            with self.subTest(cmake=cmake):
                self.assertEqual(bench_faults({"bench/CMakeLists.txt": cmake}), [
                    "bench/backup: not built: bench/CMakeLists.txt has no add_subdirectory(backup)",
                    "bench/README.md:6: backup_bench: no folder that bench/CMakeLists.txt adds "
                    "makes this program"])

    def test_a_program_or_script_of_the_table_that_nothing_makes(self):
        both = "add_subdirectory(platform)\nadd_subdirectory(backup)\n"
        faults = bench_faults({"bench/CMakeLists.txt": both, "bench/whole_run.sh": None,
                               "bench/platform/CMakeLists.txt": "add_executable(other x.cc)\n"})
        self.assertEqual(faults, [
            "bench/README.md:5: platform_bench: no folder that bench/CMakeLists.txt adds makes "
            "this program",
            "bench/README.md:7: bench/whole_run.sh: no such script"])

    def test_the_project_builds_every_benchmark(self):
        root = pathlib.Path(__file__).resolve().parent.parent
        self.assertEqual(check_layers.check_bench(root), [])


if __name__ == "__main__":
    unittest.main()
