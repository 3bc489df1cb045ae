#!/usr/bin/env python3
"""Kestrel code generator: schema files in, *.gen.h / *.gen.cpp out.

  generate.py --family F [--option KEY=VALUE]... --out-dir DIR [--stamp FILE] SCHEMA...
  generate.py --family F [--option KEY=VALUE]... --list-outputs SCHEMA...
  generate.py --family F --check SCHEMA...       (validate only)
  generate.py --family F --grammar               (print the family's schema grammar)

Errors in a schema are printed as `file:line: error: message` and exit with 1.
"""

import argparse
import os
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from framework import SchemaErrors, UsageError, generate  # noqa: E402
from framework.driver import Context, declared_outputs, load_emitter, resolve_options  # noqa: E402


def parse_options(pairs):
    options = {}
    for p in pairs:
        key, sep, value = p.partition("=")
        if not sep or not key:
            raise UsageError(f"--option takes KEY=VALUE, not '{p}'")
        options[key] = value
    return options


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(prog="generate.py", description="Kestrel code generator")
    ap.add_argument("--family", required=True)
    ap.add_argument("--option", action="append", default=[], metavar="KEY=VALUE")
    ap.add_argument("--out-dir")
    ap.add_argument("--stamp", help="file touched after every successful run")
    mode = ap.add_mutually_exclusive_group()
    mode.add_argument("--list-outputs", action="store_true")
    mode.add_argument("--check", action="store_true")
    mode.add_argument("--grammar", action="store_true")
    ap.add_argument("schemas", nargs="*")
    args = ap.parse_args(argv)
    try:
        options = parse_options(args.option)
        if args.grammar:
            print(load_emitter(args.family).GRAMMAR.describe())
            return 0
        if args.list_outputs:
            module = load_emitter(args.family)
            ctx = Context(args.family, args.schemas, resolve_options(module, args.family, options))
            print("\n".join(declared_outputs(module, ctx)))
            return 0
        if not args.schemas:
            raise UsageError("no schema files given")
        if not args.check and not args.out_dir:
            raise UsageError("--out-dir is needed to generate")
        generate(args.family, args.schemas, options, None if args.check else args.out_dir)
        if args.stamp:
            os.makedirs(os.path.dirname(args.stamp) or ".", exist_ok=True)
            with open(args.stamp, "w", encoding="utf-8") as fh:
                fh.write(args.family + "\n")
        return 0
    except SchemaErrors as e:
        for err in e.errors:
            print(err, file=sys.stderr)
        print(f"codegen: {len(e.errors)} error(s) in the '{args.family}' schema", file=sys.stderr)
        return 1
    except UsageError as e:
        print(f"codegen: error: {e}", file=sys.stderr)
        return 2
    except Exception:
        print(f"codegen: the '{args.family}' emitter failed:", file=sys.stderr)
        traceback.print_exc()
        return 3


if __name__ == "__main__":
    sys.exit(main())
