"""Loads a family's emitter, parses its schemas and writes what the emitter produces."""

from __future__ import annotations

import importlib.util
import os
import re
import sys
from typing import Any

from .schema import Grammar, Schema, SchemaError, SchemaErrors, parse_files

CODEGEN_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EMITTERS_DIR = os.path.join(CODEGEN_DIR, "emitters")
_FAMILY_RE = re.compile(r"[a-z][a-z0-9_]*")


class UsageError(Exception):
    """A mistake in how the generator was called, or in an emitter's declarations."""


class Context:
    """What an emitter sees besides the schema: family, options, files, and where to write."""

    def __init__(self, family: str, schema_files: list[str], options: dict[str, str]):
        self.family = family
        self.schema_files = schema_files
        self.options = options
        self.written: dict[str, str] = {}

    def option(self, name: str, default: Any = None) -> Any:
        return self.options.get(name, default)

    def write(self, name: str, text: str):
        """Records the full text of one output (a path relative to the output folder)."""
        if name in self.written:
            raise UsageError(f"emitter '{self.family}' writes '{name}' twice")
        self.written[name] = text

    def banner(self) -> str:
        from .cpp import banner
        return banner(self.schema_files, self.family)


def load_emitter(family: str):
    if not _FAMILY_RE.fullmatch(family):
        raise UsageError(f"family '{family}' is not a lower-case name")
    path = os.path.join(EMITTERS_DIR, family + ".py")
    if not os.path.isfile(path):
        known = sorted(f[:-3] for f in os.listdir(EMITTERS_DIR)
                       if f.endswith(".py") and not f.startswith("_"))
        raise UsageError(f"no emitter for family '{family}' ({path} is missing; emitters: {', '.join(known)})")
    # Emitters may import shared helpers that sit beside them.
    if EMITTERS_DIR not in sys.path:
        sys.path.insert(0, EMITTERS_DIR)
    spec = importlib.util.spec_from_file_location(f"kestrel_emitter_{family}", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    grammar = getattr(module, "GRAMMAR", None)
    if not isinstance(grammar, Grammar):
        raise UsageError(f"{path}: the emitter must define GRAMMAR = Grammar(...)")
    if not callable(getattr(module, "emit", None)):
        raise UsageError(f"{path}: the emitter must define emit(schema, ctx)")
    return module


def resolve_options(module, family: str, given: dict[str, str]) -> dict[str, str]:
    declared = dict(getattr(module, "OPTIONS", {}))
    for key in given:
        if key not in declared:
            known = ", ".join(sorted(declared)) or "none"
            raise UsageError(f"family '{family}' has no option '{key}' (options: {known})")
    declared.update(given)
    return declared


def declared_outputs(module, ctx: Context) -> list[str]:
    fn = getattr(module, "outputs", None)
    names = list(fn(ctx)) if fn else [f"{ctx.family}.gen.h", f"{ctx.family}.gen.cpp"]
    for n in names:
        norm = os.path.normpath(n)
        if os.path.isabs(n) or norm.startswith("..") or norm != n.replace("/", os.sep):
            raise UsageError(f"emitter '{ctx.family}' declares the output '{n}', which is not a plain relative path")
    if len(set(names)) != len(names):
        raise UsageError(f"emitter '{ctx.family}' declares an output twice")
    return names


def write_if_changed(path: str, text: str) -> bool:
    """Writes atomically, and only when the content differs, so that builds stay incremental."""
    data = text.encode("utf-8")
    try:
        with open(path, "rb") as fh:
            if fh.read() == data:
                return False
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    tmp = f"{path}.tmp{os.getpid()}"
    with open(tmp, "wb") as fh:
        fh.write(data)
    os.replace(tmp, path)
    return True


def generate(family: str, schema_files: list[str], options: dict[str, str],
             out_dir: str | None) -> tuple[Schema, dict[str, str], list[str]]:
    """Parses, validates and emits. Returns the schema, the outputs and the names changed on disk.

    Raises SchemaErrors for faults in the schema files and UsageError for faults in the call.
    """
    module = load_emitter(family)
    ctx = Context(family, schema_files, resolve_options(module, family, options))
    names = declared_outputs(module, ctx)
    schema = parse_files(family, schema_files, module.GRAMMAR)
    try:
        module.emit(schema, ctx)
    except SchemaError as e:
        raise SchemaErrors([e]) from None
    except SchemaErrors:
        raise
    missing = [n for n in names if n not in ctx.written]
    extra = [n for n in ctx.written if n not in names]
    if missing or extra:
        raise UsageError(f"emitter '{family}' must write exactly its declared outputs"
                         f" (missing: {', '.join(missing) or 'none'}; undeclared: {', '.join(extra) or 'none'})")
    changed = []
    if out_dir is not None:
        for n in names:
            if write_if_changed(os.path.join(out_dir, n), ctx.written[n]):
                changed.append(n)
    return schema, ctx.written, changed
