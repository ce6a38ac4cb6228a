#!/usr/bin/env python3
"""Lists the mutable variables that live at file scope (namespace-scope
variables, static members and function-level statics) in the program's own
sources outside the layers' records, and fails when it finds one.

State belongs in the records of its layer (the process record, the console
record, the plug-in's record ...), each with one reset; only constants stay
at file scope. The check reads the object files of a build: a variable the
compiler put in a writable section (.data, .bss and their kin, not
.data.rel.ro) is mutable, and the debug information names the line that
declares it. A const object that needs a constructor also lands in .bss, so
the declaring line is read to tell those apart, as are references. The
objects may be ELF (the normal build) or PE/COFF (the MinGW build, whose nm
gives no symbol type: there a data symbol of a writable section counts);
an object without debug information names no source line and is passed
over, so a tree checked this way compiles its sources with -g.

    scripts/check_file_state.py BUILD_DIR [SOURCE_DIR]

Needs nm (binutils; the NM environment variable may name another) and a
build with debug information (RelWithDebInfo or Debug).
"""
import os
import re
import subprocess
import sys

# The one state record of each layer (the place the state moved to), each
# with its reset. A new record needs a reset and a line here.
RECORDS = {
    ("platform/platform_state.cpp", "platform_state"),
    ("support/support_state.cpp", "supportState"),
    ("interp/process_state.cpp", "yarelProcess"),
    ("interp/interp_layer_state.cpp", "yarelInterpLayer"),
    ("commands/system/system_state.cpp", "yarelSystemState"),
    ("commands/data/data_state.cpp", "yarelDataState"),
    ("host/host_state.cpp", "hostState"),
    ("plugins/yarel_win/plugin_state.cpp", "yarel_win::plugin"),
}

WRITABLE = re.compile(r"^\.(bss|tbss|tdata|tls|data(?!\.rel\.ro))")
SKIPPED_NAMES = ("guard variable", "DW.ref.", "vtable for", "typeinfo", "VTT for", "construction vtable")


def object_files(build_dir):
    skip = {"tests", "bench", "googletest", "_deps", "Testing"}
    for root, dirs, files in os.walk(build_dir):
        rel = os.path.relpath(root, build_dir).split(os.sep)
        if rel[0] in skip or "wine-prefix" in rel:
            dirs[:] = []
            continue
        for f in files:
            if f.endswith((".o", ".obj")):
                yield os.path.join(root, f)


def declared_const(line, name):
    """Whether the declaration of name on this source line is a constant
    object or a reference (nothing that can be changed after start-up)."""
    m = re.search(r"(?<![\w:])" + re.escape(name) + r"\b", line)
    if not m:
        return False
    before = line[: m.start()]
    if re.search(r"\bconstexpr\b", before):
        return True
    if before.rstrip().endswith("&"):
        return True
    last = before.rfind("const ")
    if last < 0 or re.search(r"\bconst\b", before) is None:
        return False
    return "*" not in before[last:]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    source_dir = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), ".."))
    found = {}
    objects = list(object_files(build_dir))
    if not objects:
        print(f"no object files under {build_dir}")
        return 1
    lines_of = {}
    for obj in objects:
        out = subprocess.run([os.environ.get("NM", "nm"), "--format=sysv", "-l", "-C", "--defined-only", obj],
                             capture_output=True, text=True).stdout
        for row in out.splitlines():
            fields = row.split("|")
            if len(fields) < 7:
                continue
            name = fields[0].strip()
            kind = fields[3].strip()
            coff_data = kind == "None" and fields[2].strip() in ("b", "B", "d", "D") and not name.startswith(".")
            if kind != "OBJECT" and not coff_data:
                continue
            section, _, where = fields[6].partition("\t")
            if not WRITABLE.match(section.strip()) or name.startswith(SKIPPED_NAMES):
                continue
            where = where.strip()
            path, _, line = where.rpartition(":")
            if not path.startswith(source_dir + os.sep) or path.startswith(build_dir + os.sep):
                continue
            rel = os.path.relpath(path, source_dir)
            if rel.startswith(("build", "tests" + os.sep, "bench" + os.sep)):
                continue
            if path not in lines_of:
                with open(path, encoding="utf-8", errors="replace") as f:
                    lines_of[path] = f.read().splitlines()
            text = lines_of[path][int(line) - 1] if line.isdigit() and int(line) <= len(lines_of[path]) else ""
            short = re.sub(r"\(.*?\)", "()", name).split("::")[-1]
            if declared_const(text, short) or (rel, name) in RECORDS:
                continue
            found.setdefault(rel, set()).add((int(line) if line.isdigit() else 0, name))
    for rel in sorted(found):
        for line, name in sorted(found[rel]):
            print(f"{rel}:{line}: {name}: MUTABLE FILE-SCOPE STATE")
    if found:
        print("\nMove the variables marked above into the state record of their layer "
              "(with its reset), or make them constants.")
        return 1
    print(f"{len(objects)} object files: no mutable file-scope state outside the layers' records")
    return 0


if __name__ == "__main__":
    sys.exit(main())
