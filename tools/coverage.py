#!/usr/bin/env python3
"""The coverage report of the program's roads, from gcovr's JSON.

Every folder under src/ with a CMakeLists.txt is one library; a file belongs
to the nearest such folder above it. The report gives, per library, the share
of functions and of lines the roads executed, the total of the game's
libraries (every folder of src/ but engine/, platform/ and peers/), and then
every function no road executed, grouped by library and file, except those
the allow-list names.

A function is one definition in the source, its file and line: gcov lists each
template instantiation (and each emitted copy) on its own, and those fold into
the one definition, executed when any of them ran. The table's "folded" column
and the "[N instantiations]" after a listed function say how many were folded.

The allow-list (tools/coverage-allow.txt): one entry a line,
    PATTERN -- reason
where PATTERN is a shell-style pattern matched against "FILE:FUNCTION" (the
function's demangled name, e.g. "src/net/*:kestrel::net::Foo::Bar(int)") or
against the function name alone; a definition is allowed when any of its
instantiations matches. An entry without a reason is refused.

  tools/coverage.py build/coverage/coverage.json --out build/coverage/report.txt
"""

import argparse
import collections
import fnmatch
import json
import os
import re
import subprocess
import sys

# The folders of src/ that are not the game: a library in one of them (the
# platform's SDK stand-ins under platform/ too) counts only in "all of src/".
NOT_GAME = ("engine", "platform", "peers")


def library_of(path, src, cache):
    folder = os.path.dirname(path)
    start = folder
    while folder and folder != os.path.dirname(src):
        if folder in cache:
            name = cache[folder]
            break
        cmake = os.path.join(folder, "CMakeLists.txt")
        if os.path.exists(cmake):
            with open(cmake, encoding="utf-8") as f:
                m = re.search(r"kestrel_library\(\s*([A-Za-z0-9_]+)", f.read())
            if m:
                name = m.group(1)
                break
        folder = os.path.dirname(folder)
    else:
        name = "?"
    cache[start] = name
    return name


def demangle(names):
    mangled = [n for n in names if n.startswith("_Z")]
    if not mangled:
        return {}
    try:
        out = subprocess.run(["c++filt"], input="\n".join(mangled), capture_output=True, text=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        return {}
    return dict(zip(mangled, out.stdout.splitlines()))


def read_allow(path):
    entries = []
    if not path or not os.path.exists(path):
        return entries
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            pattern, sep, reason = line.partition(" -- ")
            if not sep or not reason.strip():
                sys.exit(f"coverage: {path}:{number}: an entry needs ' -- reason'")
            entries.append((pattern.strip(), reason.strip()))
    return entries


def allowed(entries, file, function):
    key = f"{file}:{function}"
    return any(fnmatch.fnmatchcase(key, p) or fnmatch.fnmatchcase(function, p) for p, _ in entries)


class AllowIndex:
    """The allow-list's patterns compiled, each tried only on the files its literal head can name,
    and a record of which entries took at least one unexecuted function."""

    def __init__(self, entries):
        self.entries = entries
        self.compiled = [re.compile(fnmatch.translate(p)) for p, _ in entries]
        self.heads = [re.split(r"[*?\[]", p, maxsplit=1)[0] for p, _ in entries]
        self.used = [False] * len(entries)
        self.by_file = {}

    def candidates(self, file):
        if file not in self.by_file:
            key = file + ":"
            # A head beginning with the file (or shorter) may match the key; any other head
            # may still match the bare function name.
            self.by_file[file] = [i for i, h in enumerate(self.heads)
                                  if key.startswith(h) or h.startswith(key) or not h.startswith("src/")]
        return self.by_file[file]

    def match(self, file, functions):
        """Whether an entry takes any of the functions; every such entry is marked used."""
        hit = False
        for i in self.candidates(file):
            rx = self.compiled[i]
            if any(rx.match(f"{file}:{n}") or rx.match(n) for n in functions):
                self.used[i] = True
                hit = True
        return hit

    def unused(self):
        return [self.entries[i] for i, u in enumerate(self.used) if not u]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("json")
    ap.add_argument("--src", default="src")
    ap.add_argument("--allow", default=None)
    ap.add_argument("--roads", default=None, help="a file whose lines head the report")
    ap.add_argument("--out", default=None)
    args = ap.parse_args()

    with open(args.json, encoding="utf-8") as f:
        data = json.load(f)
    entries = read_allow(args.allow)
    index = AllowIndex(entries)
    src = os.path.normpath(args.src)
    cache = {}

    funcs = collections.defaultdict(lambda: [0, 0, 0])  # library -> executed, allowed, total
    lines = collections.defaultdict(lambda: [0, 0])  # library -> executed, total
    missing = collections.defaultdict(lambda: collections.defaultdict(list))
    not_game = set()
    folded = collections.Counter()  # library -> instantiations counted in its functions
    names = set()
    for file in data.get("files", []):
        for fn in file.get("functions", []):
            names.add(fn.get("name", ""))
    readable = demangle(names)

    for file in data.get("files", []):
        path = os.path.normpath(file["file"])
        if not path.startswith(src + os.sep):
            continue
        lib = library_of(path, src, cache)
        if os.path.relpath(path, src).split(os.sep)[0] in NOT_GAME:
            not_game.add(lib)
        for line in file.get("lines", []):
            if line.get("gcovr/noncode"):
                continue
            lines[lib][1] += 1
            if line.get("count", 0) > 0:
                lines[lib][0] += 1
        # A function is its definition in the source (file, line): each
        # template instantiation or emitted copy of it folds into one, executed
        # when any of them ran.
        seen = {}
        for fn in file.get("functions", []):
            name = fn.get("demangled_name") or readable.get(fn.get("name", ""), fn.get("name", ""))
            d = seen.setdefault(fn.get("lineno") or 0, [False, set()])
            d[0] = d[0] or fn.get("execution_count", 0) > 0
            d[1].add(name)
        for lineno, (ran, copies) in seen.items():
            funcs[lib][2] += 1
            folded[lib] += len(copies)
            # The shortest spelling names it: a template's fewest arguments.
            name = min(copies, key=lambda n: (len(n), n))
            if ran:
                funcs[lib][0] += 1
            elif index.match(path, copies):
                funcs[lib][1] += 1
            else:
                missing[lib][path].append((lineno, name, len(copies)))

    out = []
    if args.roads and os.path.exists(args.roads):
        out.append("Roads run:")
        with open(args.roads, encoding="utf-8") as f:
            out.extend("  " + l.rstrip() for l in f if l.strip())
        out.append("")

    def share(a, b):
        return f"{100.0 * a / b:5.1f}%" if b else "    -"

    # "folded": the instantiations and copies counted as those functions.
    out.append(f"{'library':<22} {'functions':>20} {'folded':>8} {'allowed':>8} {'lines':>20}")
    total = {"game": [0, 0, 0, 0, 0, 0], "all": [0, 0, 0, 0, 0, 0]}
    for lib in sorted(funcs.keys() | lines.keys()):
        fe, fa, ft = funcs[lib]
        le, lt = lines[lib]
        out.append(f"{lib:<22} {share(fe, ft)} {fe:>6}/{ft:<6} {folded[lib]:>8} {fa:>8} {share(le, lt)} {le:>6}/{lt:<6}")
        for key in ("all", "game") if lib not in not_game else ("all",):
            t = total[key]
            t[0] += fe; t[1] += fa; t[2] += ft; t[3] += le; t[4] += lt; t[5] += folded[lib]
    out.append("")
    for key, label in (("game", "game (all but engine, platform, peers)"), ("all", "all of src/")):
        fe, fa, ft, le, lt, fo = total[key]
        out.append(f"{label}: functions {share(fe, ft).strip()} executed ({fe} of {ft}, from {fo} instantiations), "
                   f"{share(fe + fa, ft).strip()} with the allow-list ({fa} allowed); lines {share(le, lt).strip()} ({le} of {lt})")
    out.append("")
    out.append("Functions no road executed (not on the allow-list), by library and file:")
    for lib in sorted(missing):
        count = sum(len(v) for v in missing[lib].values())
        out.append(f"== {lib} ({count})")
        for path in sorted(missing[lib]):
            out.append(f"  {path}")
            for lineno, name, copies in sorted(missing[lib][path]):
                more = f"  [{copies} instantiations]" if copies > 1 else ""
                out.append(f"    {lineno:>5}  {name}{more}")
    stale = index.unused()
    if stale:
        out.append("")
        out.append(f"Allow-list entries that take no function the roads left unexecuted ({len(stale)}): "
                   "their reason no longer holds")
        for pattern, reason in stale:
            out.append(f"  {pattern} -- {reason}")
    text = "\n".join(out) + "\n"
    if args.out:
        with open(args.out, "w", encoding="utf-8") as f:
            f.write(text)
        # The summary to the terminal, the lists in the file.
        print(text.split("Functions no road executed")[0], end="")
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
