#!/usr/bin/env python3
"""Packs readable config table sources (JSON) into binary table files.

A source names its columns and lists its rows:

    {
      "table": "ConfigTable10",                 # optional: defaults to the file's stem
      "columns": ["from_state", "to_state", "sounds", "extra:int[]"],
      "rows": [[1, 2, [7, 8], []],
               [1, 3, [9], null]]
    }

A column is "name" (its type and key flag come from the config schema's unit
of that table) or "name:type" / "name:type:key" (int, float, string, int[],
float[], string[]), for columns the schema does not know. Cells: numbers,
texts and lists; null is an empty cell (0, 0.0, "" or no elements).

The packer checks every source against the schema (known column types, all
key columns present and in key order, no column twice, a cell per column) and
writes the rows sorted by key; two rows with the same key are an error. The
output is "<out>/<table>.tbl", rewritten only when its bytes change.

Usage: tablepack.py --schema FILE... --out DIR SOURCE...
       tablepack.py --schema FILE... --check SOURCE...
"""

from __future__ import annotations

import argparse
import functools
import json
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "codegen"))

TYPE_CODES = {"int": 0x01, "float": 0x02, "string": 0x03, "int[]": 0x41, "float[]": 0x42, "string[]": 0x43}
KEY_FLAG = 0x80


class PackError(Exception):
    pass


# ---------------------------------------------------------------- encoding

def varint(value: int) -> bytes:
    """The prefix varint: leading 1 bits of the first byte count the bytes that follow."""
    if value < 0:
        raise PackError(f"a count or length cannot be negative ({value})")
    for n in range(0, 8):
        bits = 7 + 7 * n
        if value < (1 << bits):
            lead_mask = (0xFF << (8 - n)) & 0xFF
            body = value.to_bytes(n + 1, "big")
            return bytes([lead_mask | body[0]]) + body[1:]
    if value < (1 << 64):
        return b"\xFF" + value.to_bytes(8, "big")
    raise PackError(f"{value} does not fit a varint")


def text_bytes(text: str) -> bytes:
    raw = text.encode("utf-8")
    return varint(len(raw)) + raw


def _int32(value, where) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        if isinstance(value, float) and value.is_integer():
            value = int(value)
        else:
            raise PackError(f"{where}: {value!r} is not an integer")
    if not -(1 << 31) <= value < (1 << 31):
        raise PackError(f"{where}: {value} does not fit a 32-bit int")
    return value


def _float32(value, where) -> float:
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise PackError(f"{where}: {value!r} is not a number")
    f = float(value)
    if math.isfinite(f) and abs(f) > 3.4028234663852886e38:
        raise PackError(f"{where}: {value} does not fit a 32-bit float")
    return f


def _list(value, where):
    if value is None:
        return []
    if not isinstance(value, list):
        raise PackError(f"{where}: {value!r} is not a list")
    return value


def cell(type_: str, value, where: str) -> bytes:
    if type_ == "int":
        return b"\x01" if value is None else b"\x00" + struct.pack("<i", _int32(value, where))
    if type_ == "float":
        return b"\x01" if value is None else b"\x00" + struct.pack("<f", _float32(value, where))
    if type_ == "string":
        if value is None:
            value = ""
        if not isinstance(value, str):
            raise PackError(f"{where}: {value!r} is not a text")
        return text_bytes(value)
    items = _list(value, where)
    out = [varint(len(items))]
    for i, v in enumerate(items):
        w = f"{where}[{i}]"
        if type_ == "int[]":
            out.append(struct.pack("<i", _int32(v, w)))
        elif type_ == "float[]":
            out.append(struct.pack("<f", _float32(v, w)))
        else:
            if not isinstance(v, str):
                raise PackError(f"{w}: {v!r} is not a text")
            out.append(text_bytes(v))
    return b"".join(out)


def table_file(columns: list[tuple[str, int]], rows: list[list[bytes]]) -> bytes:
    """The file: magic, format 0, C, type bytes, 4 reserved bytes, names, R, cells."""
    out = [b"TBL\x00", varint(len(columns)), bytes(t for _, t in columns), b"\x00\x00\x00\x00"]
    out += [text_bytes(name) for name, _ in columns]
    out.append(varint(len(rows)))
    for r in rows:
        out += r
    return b"".join(out)


# ---------------------------------------------------------------- key order

def compare_key_text(a: str, b: str) -> int:
    """The order of string keys the client searches with (letters without case
    first, lower case before upper case on a tie), over UTF-8 bytes."""
    x, y = a.encode("utf-8"), b.encode("utf-8")

    def fold(c):
        return c + 32 if 65 <= c <= 90 else c

    for p, q in zip(x, y):
        if fold(p) != fold(q):
            return -1 if fold(p) < fold(q) else 1
    if len(x) != len(y):
        return -1 if len(x) < len(y) else 1
    for p, q in zip(x, y):
        if p != q:
            return -1 if p > q else 1
    return 0


# ---------------------------------------------------------------- schema

def load_schema(files: list[str]) -> dict:
    """Table name -> list of (column name, type, key) from the config schema."""
    from framework import parse_files
    import importlib.util
    spec = importlib.util.spec_from_file_location("config_emitter",
                                                  os.path.join(HERE, "..", "codegen", "emitters", "config.py"))
    emitter = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(emitter)
    schema = parse_files("config", files, emitter.GRAMMAR)
    tables = {}
    for t in schema.of("table"):
        tables[t.name] = [(c.name, c["type"], c.has("key")) for c in t.children("column")]
    return tables


# ---------------------------------------------------------------- packing

def pack_source(path: str, tables: dict) -> tuple[str, bytes]:
    where = os.path.basename(path)
    try:
        with open(path, encoding="utf-8") as f:
            src = json.load(f)
    except (OSError, ValueError) as e:
        raise PackError(f"{where}: cannot read: {e}") from None
    if not isinstance(src, dict) or not isinstance(src.get("columns"), list) or not isinstance(src.get("rows"), list):
        raise PackError(f"{where}: a source is an object with a \"columns\" list and a \"rows\" list")
    name = src.get("table") or os.path.splitext(os.path.basename(path))[0]
    if name not in tables:
        raise PackError(f"{where}: table '{name}' has no unit in the schema")
    known = {c[0]: c for c in tables[name]}
    key_order = [c[0] for c in tables[name] if c[2]]

    columns = []   # (name, type, key)
    for spec in src["columns"]:
        if not isinstance(spec, str) or not spec:
            raise PackError(f"{where}: column {spec!r} is not a name")
        parts = spec.split(":")
        cname = parts[0]
        if any(c[0] == cname for c in columns):
            raise PackError(f"{where}: column '{cname}' is named twice")
        if len(parts) == 1:
            if cname not in known:
                raise PackError(f"{where}: column '{cname}' is not a column of {name}; give its type "
                                f"('{cname}:int') to carry it anyway")
            columns.append(known[cname])
            continue
        ctype = parts[1]
        if ctype not in TYPE_CODES or len(parts) > 3 or (len(parts) == 3 and parts[2] != "key"):
            raise PackError(f"{where}: column '{spec}' is not name:type or name:type:key")
        is_key = len(parts) == 3
        if cname in known and (known[cname][1] != ctype or known[cname][2] != is_key):
            raise PackError(f"{where}: column '{cname}' of {name} is {known[cname][1]}"
                            f"{' key' if known[cname][2] else ''}, not {ctype}{' key' if is_key else ''}")
        columns.append((cname, ctype, is_key))

    given_keys = [c[0] for c in columns if c[0] in key_order]
    missing = [k for k in key_order if k not in given_keys]
    if missing:
        raise PackError(f"{where}: key column '{missing[0]}' of {name} is missing")
    if given_keys != key_order:
        raise PackError(f"{where}: key columns must come in the order {', '.join(key_order)}")

    key_index = [next(i for i, c in enumerate(columns) if c[0] == k) for k in key_order]
    encoded = []
    for r, row in enumerate(src["rows"]):
        if not isinstance(row, list) or len(row) != len(columns):
            raise PackError(f"{where}: row {r} must be a list of {len(columns)} cells")
        for i in key_index:
            if row[i] is None:
                raise PackError(f"{where}: row {r}: key column '{columns[i][0]}' is empty")
        cells = [cell(c[1], v, f"{where}: row {r}, column '{c[0]}'") for c, v in zip(columns, row)]
        encoded.append(([row[i] for i in key_index], cells, r))

    def cmp(a, b):
        for x, y in zip(a[0], b[0]):
            c = compare_key_text(x, y) if isinstance(x, str) else (x > y) - (x < y)
            if c:
                return c
        return 0

    encoded.sort(key=functools.cmp_to_key(cmp))
    for a, b in zip(encoded, encoded[1:]):
        if cmp(a, b) == 0:
            raise PackError(f"{where}: rows {a[2]} and {b[2]} have the same key {a[0]}")
    types = [(c[0], TYPE_CODES[c[1]] | (KEY_FLAG if c[2] else 0)) for c in columns]
    return name, table_file(types, [e[1] for e in encoded])


def write_if_changed(path: str, data: bytes) -> bool:
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return True


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(description="Packs config table sources into table files.")
    ap.add_argument("--schema", nargs="+", required=True, help="config schema files")
    ap.add_argument("--out", help="output folder")
    ap.add_argument("--check", action="store_true", help="check the sources only")
    ap.add_argument("--stamp", help="a file touched after a successful run")
    ap.add_argument("sources", nargs="+")
    args = ap.parse_args(argv)
    if not args.check and not args.out:
        ap.error("give --out DIR or --check")
    try:
        tables = load_schema(args.schema)
    except Exception as e:  # schema errors name file and line
        print(f"tablepack: {e}", file=sys.stderr)
        return 2
    errors = 0
    seen = {}
    packed = []
    for path in args.sources:
        try:
            name, data = pack_source(path, tables)
            if name in seen:
                raise PackError(f"{os.path.basename(path)}: table '{name}' is also packed from {seen[name]}")
            seen[name] = os.path.basename(path)
            packed.append((name, data))
        except PackError as e:
            print(f"tablepack: error: {e}", file=sys.stderr)
            errors += 1
    if errors:
        print(f"tablepack: {errors} error(s)", file=sys.stderr)
        return 1
    if not args.check:
        os.makedirs(args.out, exist_ok=True)
        for name, data in packed:
            write_if_changed(os.path.join(args.out, name + ".tbl"), data)
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("\n".join(n for n, _ in packed) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
