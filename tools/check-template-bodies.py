#!/usr/bin/env python3
"""Finds uses of a template whose body the using file does not see.

Run it on a tree where every target is built. A file that calls a template
it sees only declared leaves the instantiation
undefined in its object and links only while some other object happens to emit
the same instantiation out of line; at another optimisation level, or as a
static library, the link fails. This reads the symbol tables of every object
file of a built tree and reports each symbol an object needs that our objects
define only weakly (implicit instantiations and inline functions), unless an
explicit instantiation in a source file provides it, and each of our symbols
an object needs that no object defines.

Usage: tools/check-template-bodies.py BUILD_DIR [SOURCE_DIR]
Exit status 1 when it finds one.
"""

import os
import re
import subprocess
import sys
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

# Functions and data of our namespace (members, const or not, and free ones).
OURS = re.compile(r"_ZN[rVKRO]*7kestrel")
WEAK = set("WVu")
STRONG = set("TDBRG")


def objects(build_dir):
    for root, dirs, files in os.walk(build_dir):
        # CMake's own compiler probes.
        dirs[:] = [d for d in dirs if not d.startswith("CMakeScratch") and d != "CompilerIdCXX"]
        for f in files:
            if f.endswith(".o"):
                yield os.path.join(root, f)


def symbols(obj):
    out = subprocess.run(["nm", "-P", obj], capture_output=True, text=True, check=False).stdout
    undefined, defined = set(), {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2:
            continue
        name, kind = parts[0], parts[1]
        if kind == "U":
            # Vtables, VTTs and type information are weak even in the file that
            # holds the class's key function.
            if not name.startswith(("_ZTV", "_ZTT", "_ZTI", "_ZTS")):
                undefined.add(name)
        elif kind in WEAK or kind in STRONG:
            defined[name] = kind
    return undefined, defined


def source_of(obj, build_dir, source_dir):
    """build/x/src/a/CMakeFiles/t.dir/b/F.cpp.o -> source/src/a/b/F.cpp"""
    rel = os.path.relpath(obj, build_dir)
    m = re.match(r"(.*?)/CMakeFiles/[^/]+\.dir/(.*)\.o$", rel)
    if not m:
        return None
    path = os.path.join(source_dir, m.group(1), m.group(2))
    return path if os.path.isfile(path) else None


EXPLICIT = re.compile(r"^\s*template\s+(?!<)([^;{}]*);", re.M)
NAME = re.compile(r"(?:(?:class|struct)\s+([\w:]+)\s*<|\b(\w+)\s*(?:<[^;{}]*>)?\s*\()")
BUILTINS = {"bool", "char", "short", "int", "long", "float", "double", "true", "false"}


def angle_args(text):
    """The text inside the <...> that opens `text`, or '' when it does not open one."""
    text = text.lstrip()
    if not text.startswith("<"):
        return ""
    depth = 0
    for i, c in enumerate(text):
        depth += c == "<"
        depth -= c == ">"
        if depth == 0:
            return text[1:i]
    return ""


def explicit_instantiations(path):
    """(name, words) for each explicit instantiation in a source file. A symbol
    is one of them when it names the template and shows each type named in the
    explicit template arguments (constants and aliases do not survive into a
    symbol's name, so only class names and built-in types are compared)."""
    try:
        text = open(path, encoding="utf-8", errors="replace").read()
    except OSError:
        return []
    found = []
    for m in EXPLICIT.finditer(text):
        body = m.group(1)
        n = NAME.search(body)
        if not n:
            continue
        group = 1 if n.group(1) else 2
        name = n.group(group).split("::")[-1]
        args = angle_args(body[n.end(group):])
        words = [w for w in re.findall(r"[A-Za-z_]\w*", args)
                 if w in BUILTINS or (w[0].isupper() and not re.match(r"k[A-Z]", w))]
        found.append((name, words))
    return found


def provided_explicitly(text, instantiations):
    for name, words in instantiations:
        if re.search(r"\b" + re.escape(name) + r"\b", text) and all(re.search(r"\b" + w + r"\b", text) for w in words):
            return True
    return False


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
    return dict(zip(names, out.splitlines()))


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    source_dir = os.path.abspath(sys.argv[2] if len(sys.argv) == 3 else os.path.join(os.path.dirname(__file__), ".."))
    objs = sorted(objects(build_dir))
    if not objs:
        print(f"check-template-bodies: no object files under {build_dir}", file=sys.stderr)
        return 2
    with ThreadPoolExecutor(max_workers=4) as pool:
        tables = dict(zip(objs, pool.map(symbols, objs)))

    kinds = defaultdict(set)  # symbol -> kinds of its definitions
    definers = defaultdict(list)
    for obj, (_, defined) in tables.items():
        for name, kind in defined.items():
            kinds[name].add(kind)
            definers[name].append(obj)

    suspects = defaultdict(list)  # symbol -> objects that need it
    missing = defaultdict(list)  # our symbols no object defines
    for obj, (undefined, _) in tables.items():
        for name in undefined:
            k = kinds.get(name)
            if k is None:
                if OURS.match(name):
                    missing[name].append(obj)
            elif not (k & STRONG):
                suspects[name].append(obj)
    # In a whole tree, one of ours that no object defines fails the link of any
    # binary that pulls in the object needing it.
    for name in missing:
        suspects[name] = missing[name]
    if not suspects:
        print(f"check-template-bodies: {len(objs)} objects, every template used is seen")
        return 0

    readable = demangle(sorted(suspects))
    explicit_cache = {}
    found = 0
    for name in sorted(suspects, key=lambda n: readable.get(n, n)):
        text = readable.get(name, name)
        explicit = False
        for d in definers[name]:
            src = source_of(d, build_dir, source_dir)
            if src is None:
                continue
            if src not in explicit_cache:
                explicit_cache[src] = explicit_instantiations(src)
            if provided_explicitly(text, explicit_cache[src]):
                explicit = True
                break
        if explicit:
            continue
        found += 1
        print(text)
        for obj in sorted(suspects[name]):
            src = source_of(obj, build_dir, source_dir)
            print("    used without its body by", os.path.relpath(src, source_dir) if src else obj)
    if found:
        print(f"check-template-bodies: {found} template(s) used where the body is not seen")
        return 1
    print(f"check-template-bodies: {len(objs)} objects, every template used is seen")
    return 0


if __name__ == "__main__":
    sys.exit(main())
