#!/usr/bin/env python3
"""The library layers, read from the CMake dependency lists.

Every folder under src/ with a CMakeLists.txt is one library; its
`kestrel_library(NAME DEPS ...)` call names the libraries it links. A
library's level is one above the highest level it links (0 for none).

  tools/layers.py            prints the layer diagram by tier (--plain: levels only)
  tools/layers.py --write-docs   puts it into docs/architecture.md
  tools/layers.py --check    fails when a library links one of a higher tier of
                             tools/layers.txt, or a source includes a header of a
                             library its own library does not link
"""

import argparse
import fnmatch
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEYWORDS = {"DEPS", "PUBLIC_LIBS", "PRIVATE_LIBS", "SOURCES", "EXCLUDE"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_libraries(src):
    """{name: (folder relative to src, [deps])} from every kestrel_library call."""
    libs = {}
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        if "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        m = re.search(r"kestrel_library\(([^)]*)\)", text)
        if not m:
            continue
        words = m.group(1).split()
        name, deps, key = words[0], [], None
        for w in words[1:]:
            if w in KEYWORDS:
                key = w
            elif key == "DEPS":
                deps.append(w)
        libs[name] = (os.path.relpath(folder, src), deps)
    return libs


def levels_of(libs):
    """{name: level}; raises ValueError on a cycle or an unknown library."""
    levels, active = {}, set()

    def level(name, path):
        if name not in libs:
            raise ValueError(f"{path[-1]} links {name}, which is no library")
        if name in levels:
            return levels[name]
        if name in active:
            raise ValueError("cycle: " + " -> ".join(path[path.index(name):] + [name]))
        path = path + [name]
        active.add(name)
        deps = libs[name][1]
        levels[name] = 1 + max((level(d, path) for d in deps), default=-1)
        active.discard(name)
        return levels[name]

    for name in sorted(libs):
        level(name, [])
    return levels


def closure(libs, name):
    seen, todo = set(), [name]
    while todo:
        for d in libs[todo.pop()][1]:
            if d not in seen:
                seen.add(d)
                todo.append(d)
    return seen


def diagram(libs, levels, tiers=None):
    """One line per library, highest level first, under the name of its tier
    when tiers are given; `core` and `engine` are left out of the lists of the
    libraries that link them (nearly all do)."""
    implied = {"core", "engine"}
    width = max(len(n) for n in libs)
    groups = {}
    for name in libs:
        t = tier_of(tiers, name) if tiers else None
        groups.setdefault(t, []).append(name)
    lines = []
    for t in sorted(groups, key=lambda t: (t is None, t)):
        if tiers:
            lines.append(tiers[t][0] if t is not None else "(in no tier)")
        for name in sorted(groups[t], key=lambda n: (-levels[n], n)):
            deps = [d for d in libs[name][1] if d not in implied or name in implied]
            deps.sort(key=lambda d: (-levels[d], d))
            line = f"{'  ' if tiers else ''}{levels[name]:>2}  {name:<{width}}"
            if not deps:
                lines.append(line.rstrip())
                continue
            # Long lists wrap under their first entry.
            line += "  -> "
            indent = " " * len(line)
            for d in deps:
                if len(line) + len(d) > WRAP and not line.endswith("-> "):
                    lines.append(line.rstrip())
                    line = indent
                line += d + " "
            lines.append(line.rstrip())
    return "\n".join(lines)


WRAP = 110
DOC_BEGIN = "<!-- layers: begin (tools/layers.py --write-docs) -->"
DOC_END = "<!-- layers: end -->"


def write_docs(path, text):
    """Replaces the diagram between the markers of the page."""
    with open(path, encoding="utf-8") as f:
        page = f.read()
    a, b = page.find(DOC_BEGIN), page.find(DOC_END)
    if a < 0 or b < a:
        raise ValueError(f"{path} has no {DOC_BEGIN} ... {DOC_END} block")
    page = page[:a] + DOC_BEGIN + "\n```\n" + text + "\n```\n" + page[b:]
    with open(path, "w", encoding="utf-8") as f:
        f.write(page)


def read_tiers(path):
    """([(tier name, [patterns])] top tier first, {(file, included path)} known)."""
    tiers, known = [], set()
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            tier, _, rest = line.partition(":")
            if tier.strip() == "known-include":
                known.add(tuple(rest.split()))
            else:
                tiers.append((tier.strip(), rest.split()))
    return tiers, known


def tier_of(tiers, name):
    """Index of the tier (0 is the top) whose patterns name the library, or None."""
    for i, (_, patterns) in enumerate(tiers):
        if any(fnmatch.fnmatchcase(name, p) for p in patterns):
            return i
    return None


def owner_of(folders, path):
    """The library whose folder holds an included path ("ui/ViewManager.h")."""
    parts = path.split("/")[:-1]
    while parts:
        lib = folders.get("/".join(parts))
        if lib:
            return lib
        parts.pop()
    return None


def check(src, libs, tiers, known):
    errors = []
    index = {}
    for name in libs:
        t = tier_of(tiers, name)
        if t is None:
            errors.append(f"{name} is in no tier of tools/layers.txt")
        index[name] = t
    for name, (_, deps) in sorted(libs.items()):
        for d in deps:
            if index[name] is not None and index[d] is not None and index[d] < index[name]:
                errors.append(f"{name} ({tiers[index[name]][0]}) links {d}, which is in the higher tier "
                              f"{tiers[index[d]][0]}")
    # Headers resolve from src/ for every library, so an include of a library
    # that is not linked compiles; it is a dependency all the same.
    folders = {folder: name for name, (folder, _) in libs.items()}
    reach = {name: closure(libs, name) | {name} for name in libs}
    for name, (folder, _) in sorted(libs.items()):
        top = os.path.join(src, folder)
        for here, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs if not os.path.exists(os.path.join(here, d, "CMakeLists.txt")))
            for f in sorted(files):
                if not f.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(here, f)
                with open(path, encoding="utf-8", errors="replace") as fh:
                    for inc in INCLUDE.findall(fh.read()):
                        lib = owner_of(folders, inc)
                        rel = os.path.relpath(path, os.path.dirname(os.path.abspath(src)))
                        if lib and lib not in reach[name] and (rel, inc) not in known:
                            errors.append(f"{rel} ({name}) includes {inc} of {lib}, "
                                          f"which {name} does not link")
    return errors


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="fail on a link or include against the tiers")
    ap.add_argument("--src", default=os.path.join(ROOT, "src"))
    ap.add_argument("--tiers", default=os.path.join(ROOT, "tools", "layers.txt"))
    ap.add_argument("--plain", action="store_true", help="the diagram without the tiers")
    ap.add_argument("--write-docs", action="store_true", help="puts the diagram into docs/architecture.md")
    args = ap.parse_args()
    libs = read_libraries(args.src)
    try:
        levels = levels_of(libs)
    except ValueError as e:
        print(f"layers: {e}", file=sys.stderr)
        return 1
    tiers, known = read_tiers(args.tiers)
    if not args.check:
        text = diagram(libs, levels, None if args.plain else tiers)
        if args.write_docs:
            write_docs(os.path.join(ROOT, "docs", "architecture.md"), text)
        else:
            print(text)
        return 0
    errors = check(args.src, libs, tiers, known)
    for e in errors:
        print(f"layers: {e}", file=sys.stderr)
    if errors:
        print(f"layers: {len(errors)} problems", file=sys.stderr)
        return 1
    print(f"layers: {len(libs)} libraries in {max(levels.values()) + 1} levels, none links or includes above its place")
    return 0


if __name__ == "__main__":
    sys.exit(main())
