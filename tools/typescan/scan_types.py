#!/usr/bin/env python3
"""Lists the classes of the source tree that derive, directly or through other
classes of the tree, from the engine's component or settings-asset base.

Usage: scan_types.py SRC_DIR OUT_FILE

Each line of OUT_FILE is "kind qualified::Name header", kind "component" or
"asset". Headers are read as text: a class head is "class|struct Name [final]
: bases {", namespaces come from "namespace a::b {" blocks. Template classes
and classes nested in other classes are left out (they cannot be placed by
name). The output is rewritten only when it changes, so the build reruns
what depends on it only then."""

import os
import re
import sys

HEAD = re.compile(r"^\s*(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{", re.M)
NAMESPACE = re.compile(r"^\s*namespace\s+([\w:]+)\s*\{", re.M)
TEMPLATE_BEFORE = re.compile(r"template\s*<[^>]*>\s*$")
ROOTS = {"kestrel::engine::Component": "component", "kestrel::engine::ScriptableObject": "asset"}


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def base_names(bases):
    out = []
    depth = 0
    cur = ""
    for ch in bases:
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        if ch == "," and depth == 0:
            out.append(cur)
            cur = ""
        else:
            cur += ch
    out.append(cur)
    names = []
    for b in out:
        b = re.sub(r"\b(public|protected|private|virtual)\b", "", b).strip()
        b = re.sub(r"<.*", "", b).strip()
        if b:
            names.append(b)
    return names


def namespace_at(text, pos):
    # Namespaces open before pos and not closed yet, by brace depth.
    stack = []
    depth = 0
    i = 0
    opens = {m.end() - 1: m.group(1) for m in NAMESPACE.finditer(text, 0, pos)}
    for i in range(pos):
        ch = text[i]
        if ch == "{":
            depth += 1
            if i in opens:
                stack.append((depth, opens[i]))
        elif ch == "}":
            if stack and stack[-1][0] == depth:
                stack.pop()
            depth -= 1
    nested = depth - len(stack)
    return "::".join(n for _, n in stack), nested


def scan(src):
    classes = {}  # qualified -> (bases, header, namespace)
    for root, _, files in os.walk(src):
        for f in sorted(files):
            if not f.endswith(".h"):
                continue
            path = os.path.join(root, f)
            text = strip_comments(open(path, encoding="utf-8", errors="replace").read())
            for m in HEAD.finditer(text):
                line_start = text.rfind("\n", 0, m.start()) + 1
                before = text[max(0, line_start - 200):line_start].rstrip()
                if TEMPLATE_BEFORE.search(before):
                    continue
                ns, nested = namespace_at(text, m.start())
                if nested:
                    continue
                qualified = (ns + "::" if ns else "") + m.group(1)
                classes[qualified] = (base_names(m.group(2)), os.path.relpath(path, src), ns)
    return classes


def resolve(name, ns, classes):
    # The class a base name means, seen from namespace ns (innermost first).
    name = name.lstrip(":")
    parts = ns.split("::") if ns else []
    for k in range(len(parts), -1, -1):
        cand = "::".join(parts[:k] + [name])
        if cand in classes or cand in ROOTS:
            return cand
    return None


def main():
    src, out = sys.argv[1], sys.argv[2]
    classes = scan(src)
    kinds = {}

    def kind_of(q, seen=()):
        if q in ROOTS:
            return ROOTS[q]
        if q in kinds:
            return kinds[q]
        if q in seen or q not in classes:
            return None
        bases, _, ns = classes[q]
        k = None
        for b in bases:
            r = resolve(b, ns, classes)
            if r:
                k = kind_of(r, seen + (q,))
                if k:
                    break
        kinds[q] = k
        return k

    lines = []
    for q in sorted(classes):
        k = kind_of(q)
        if k and q not in ROOTS:
            lines.append(f"{k} {q} {classes[q][1]}\n")
    text = "".join(lines)
    old = open(out).read() if os.path.exists(out) else None
    if old != text:
        os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
        open(out, "w").write(text)


if __name__ == "__main__":
    main()
