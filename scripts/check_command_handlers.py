#!/usr/bin/env python3
"""Checks the registration tables of the built-in commands in the sources.

Every record of a `const yarelCommandSpec name[] = {...}` table must name a
handler of its own, called yarelCommand<Name> after the command and defined
in the same file:

- a command of letters, digits and underscores: its name without the
  underscores, compared case-blind (`is_alnum` -> yarelCommandIsAlnum,
  `lindex` -> yarelCommandLIndex);
- a symbol command: each character spelled out (`++` -> yarelCommandPlusPlus,
  `->` -> yarelCommandMinusGreater), and a comment in that file lists the
  symbol beside that name.

A handler registered as kit::guarded<yarelCommandName> (or with the texts
its report names, kit::guarded<yarelCommandName, kWhere>) counts as its
inner handler. No handler may appear on two records. A handler declared in a
header (exported) must be named by another file, else it belongs file-local.
The exceptions are listed in SHARED and EXPORTED below, each with its reason.

Usage: check_command_handlers.py SOURCE_DIR
"""
import os
import re
import sys

SPELLED = {
    "+": "Plus", "-": "Minus", "*": "Star", "/": "Slash", "%": "Percent",
    "&": "Amp", "|": "Bar", "^": "Caret", ">": "Greater", "<": "Less",
    "=": "Equals", "!": "Bang", "~": "Tilde", "?": "Question", "@": "At",
    ".": "Dot",
}

# Commands that still share another command's handler, with the reason
# (none at present): command -> (handler, reason).
SHARED = {}

# Handlers declared in a header that no other file names yet, each with the
# reason (none at present).
EXPORTED = {}

FOLDERS = ("interp", "commands", "host", "plugins")
# Where another file may name an exported handler.
USER_FOLDERS = FOLDERS + ("tests", "bench")
TABLE = re.compile(r"yarelCommandSpec\s+(\w+)\s*\[\]\s*=\s*\{(.*?)\n\};", re.S)
RECORD = re.compile(r'\{\s*"((?:[^"\\]|\\.)*)"\s*,\s*([^,}<]+?(?:<[^>]*>)?)\s*[,}]')
GUARDED = re.compile(r"^(?:kit::)?guarded\s*<\s*(\w+)\s*(?:,\s*[\w:]+\s*)*>$")


def expected_name(command):
    """The handler name a command must have; None when it cannot be spelled."""
    if re.fullmatch(r"[A-Za-z0-9_]+", command):
        plain = command.replace("_", "")
        return "yarelCommand" + plain[:1].upper() + plain[1:]
    if all(c in SPELLED for c in command):
        return "yarelCommand" + "".join(SPELLED[c] for c in command)
    return None


def comment_lists(text, symbol, suffix):
    """Whether a // comment of the file puts the symbol beside the name."""
    pair = re.compile(r"(^|[\s,(\"])" + re.escape(symbol) + r"\"?\s+" + re.escape(suffix) + r"\b")
    for line in text.splitlines():
        at = line.find("//")
        if at >= 0 and pair.search(line[at + 2:]):
            return True
    return False


def sources(top):
    for folder in FOLDERS:
        for root, _, files in os.walk(os.path.join(top, folder)):
            for f in sorted(files):
                if f.endswith(".cpp"):
                    path = os.path.join(root, f)
                    yield os.path.relpath(path, top), path


def declared_in_headers(top):
    """Handler name -> the headers that declare it."""
    found = {}
    for folder in FOLDERS:
        for root, _, files in os.walk(os.path.join(top, folder)):
            for f in files:
                if f.endswith(".h"):
                    path = os.path.join(root, f)
                    with open(path, encoding="utf-8", errors="replace") as h:
                        for name in re.findall(r"\bint\s+(yarelCommand\w+)\s*\(", h.read()):
                            found.setdefault(name, set()).add(os.path.relpath(path, top))
    return found


def named_elsewhere(top, name, own):
    word = re.compile(r"\b" + re.escape(name) + r"\b")
    for folder in USER_FOLDERS:
        for root, _, files in os.walk(os.path.join(top, folder)):
            for f in files:
                if not f.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(root, f)
                if os.path.relpath(path, top) in own:
                    continue
                with open(path, encoding="utf-8", errors="replace") as h:
                    if word.search(h.read()):
                        return True
    return False


def check(top):
    faults = []
    headers = declared_in_headers(top)
    seen = {}  # handler -> (command, file)
    records = 0
    for rel, path in sources(top):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for table in TABLE.finditer(text):
            body = table.group(2)
            lines = [l for l in body.splitlines() if l.strip().startswith('{"')]
            found = RECORD.findall(body)
            if len(found) != len(lines):
                faults.append(f"{rel}: {table.group(1)}: {len(lines)} records, {len(found)} understood")
            for command, handler in found:
                records += 1
                g = GUARDED.match(handler)
                inner = g.group(1) if g else handler
                if command in SHARED:
                    if inner != SHARED[command][0]:
                        faults.append(f"{rel}: '{command}' no longer shares {SHARED[command][0]}: "
                                      "take it off SHARED in scripts/check_command_handlers.py")
                    continue
                if inner in seen:
                    other, where = seen[inner]
                    faults.append(f"{rel}: '{command}' shares {inner} with '{other}' ({where})")
                seen[inner] = (command, rel)
                want = expected_name(command)
                if want is None:
                    faults.append(f"{rel}: '{command}': no spelling for its handler's name")
                    continue
                if inner.lower() != want.lower() or (not command[0].isalnum() and inner != want):
                    faults.append(f"{rel}: '{command}' is handled by {inner}, not {want}")
                    continue
                if not re.search(r"\bint\s+" + re.escape(inner) + r"\s*\(", text):
                    faults.append(f"{rel}: '{command}': {inner} is not defined in this file")
                if inner in headers:
                    used = named_elsewhere(top, inner, headers[inner] | {rel})
                    if used and inner in EXPORTED:
                        faults.append(f"{rel}: {inner} is named by another file now: take it off EXPORTED")
                    elif not used and inner not in EXPORTED:
                        faults.append(f"{rel}: {inner} is declared in a header but no other file names it: "
                                      "make it file-local")
                if not re.fullmatch(r"[A-Za-z0-9_]+", command):
                    if not comment_lists(text, command, want[len("yarelCommand"):]):
                        faults.append(f"{rel}: '{command}': no comment lists it beside {want}")
    return records, faults


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    records, faults = check(sys.argv[1])
    for f in faults:
        print(f)
    if records == 0:
        print("no registration table found")
        return 1
    print(f"{records} records, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
