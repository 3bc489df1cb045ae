"""Schema files: a small line-based format, parsed against an emitter's grammar.

A file is a list of blocks. A line that starts in column 0 opens a block; the
indented lines after it are its items. Each line is a keyword followed by
positional values, `key=value` attributes and bare flags; `#` starts a
comment. Values are bare words or double-quoted texts ("a \\"b\\"\\n").
"""

from __future__ import annotations

import re
from dataclasses import dataclass, field
from typing import Any, Callable, Iterable

REQUIRED = object()


class SchemaError(Exception):
    """An error at a place in a schema file, printed as `file:line: error: message`."""

    def __init__(self, file: str, line: int, message: str):
        super().__init__(f"{file}:{line}: error: {message}")
        self.file = file
        self.line = line
        self.message = message


class SchemaErrors(Exception):
    """Several schema errors, reported together."""

    def __init__(self, errors: list[SchemaError]):
        super().__init__("\n".join(str(e) for e in errors))
        self.errors = errors


# ---------------------------------------------------------------- value types

class ValueType:
    """Turns the text of a value into a Python value or raises ValueError."""

    name = "value"

    def parse(self, text: str, quoted: bool) -> Any:
        return text


class _Word(ValueType):
    name = "word"

    def parse(self, text, quoted):
        return text


class _Str(ValueType):
    name = "text"

    def parse(self, text, quoted):
        return text


class _Regex(ValueType):
    def __init__(self, name: str, pattern: str):
        self.name = name
        self._re = re.compile(pattern)

    def parse(self, text, quoted):
        if quoted or not self._re.fullmatch(text):
            raise ValueError(f"'{text}' is not a valid {self.name}")
        return text


class _Int(ValueType):
    def __init__(self, name="integer", minimum=None, maximum=None):
        self.name = name
        self.minimum = minimum
        self.maximum = maximum

    def parse(self, text, quoted):
        try:
            if quoted:
                raise ValueError
            value = int(text, 0)
        except ValueError:
            raise ValueError(f"'{text}' is not an {self.name}") from None
        if self.minimum is not None and value < self.minimum:
            raise ValueError(f"{value} is below the least allowed value {self.minimum}")
        if self.maximum is not None and value > self.maximum:
            raise ValueError(f"{value} is above the greatest allowed value {self.maximum}")
        return value


class _Float(ValueType):
    name = "number"

    def parse(self, text, quoted):
        try:
            if quoted:
                raise ValueError
            value = float(text)
        except ValueError:
            raise ValueError(f"'{text}' is not a number") from None
        if value != value or value in (float("inf"), float("-inf")):
            raise ValueError(f"'{text}' is not a finite number")
        return value


class _Bool(ValueType):
    name = "boolean"
    _values = {"true": True, "false": False, "yes": True, "no": False, "1": True, "0": False}

    def parse(self, text, quoted):
        if quoted or text not in self._values:
            raise ValueError(f"'{text}' is not a boolean (true or false)")
        return self._values[text]


class Enum(ValueType):
    """One of a fixed set of words."""

    def __init__(self, *values: str):
        self.values = values
        self.name = "one of " + ", ".join(values)

    def parse(self, text, quoted):
        if text not in self.values:
            raise ValueError(f"'{text}' is not {self.name}")
        return text


WORD = _Word()          # any bare or quoted value
STR = _Str()            # any value, usually quoted text
INT = _Int()            # decimal or 0x hexadecimal, may be negative
UINT = _Int("unsigned integer", minimum=0)
FLOAT = _Float()
BOOL = _Bool()
IDENT = _Regex("identifier", r"[A-Za-z_][A-Za-z0-9_]*")
QUALIFIED = _Regex("qualified name", r"[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*")
# A type reference: a name, optionally qualified, optionally a list (`Name[]`).
TYPEREF = _Regex("type name", r"[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*(\[\])?")


def Int(minimum: int | None = None, maximum: int | None = None) -> ValueType:
    return _Int("integer", minimum, maximum)


# ---------------------------------------------------------------- grammar

@dataclass
class Arg:
    """A positional value (or, in `attrs`, a `key=value` attribute)."""

    name: str
    type: ValueType = WORD
    default: Any = REQUIRED
    doc: str = ""

    @property
    def required(self) -> bool:
        return self.default is REQUIRED


Attr = Arg


@dataclass
class Item:
    """An indented line inside a block."""

    kind: str
    args: list[Arg] = field(default_factory=list)
    attrs: list[Arg] = field(default_factory=list)
    flags: list[str] = field(default_factory=list)
    unique: list[str] = field(default_factory=list)   # values unique among the block's items of this kind
    doc: str = ""


@dataclass
class Block:
    """A line in column 0 and the items under it."""

    kind: str
    args: list[Arg] = field(default_factory=list)
    attrs: list[Arg] = field(default_factory=list)
    flags: list[str] = field(default_factory=list)
    items: list[Item] = field(default_factory=list)
    key: str | None = "name"    # value unique among all blocks of this kind in the family
    min_items: int = 0
    doc: str = ""


@dataclass
class Grammar:
    blocks: list[Block]

    def block(self, kind: str) -> Block | None:
        return next((b for b in self.blocks if b.kind == kind), None)

    def describe(self) -> str:
        """A plain-text summary of the grammar, for `generate.py --grammar`."""
        lines = []
        for b in self.blocks:
            lines.append(_describe_line(b.kind, b.args, b.attrs, b.flags, b.doc, ""))
            for it in b.items:
                lines.append(_describe_line(it.kind, it.args, it.attrs, it.flags, it.doc, "  "))
        return "\n".join(lines)


def _describe_line(kind, args, attrs, flags, doc, indent):
    parts = [kind]
    for a in args:
        parts.append(f"<{a.name}>" if a.required else f"[<{a.name}>]")
    for a in attrs:
        parts.append(f"{a.name}=<{a.type.name}>" if a.required else f"[{a.name}=<{a.type.name}>]")
    for f in flags:
        parts.append(f"[{f}]")
    text = indent + " ".join(parts)
    return text + (f"    # {doc}" if doc else "")


# ---------------------------------------------------------------- nodes

class Node:
    """A parsed block or item: its values by name, its flags, its items, and where it stands."""

    def __init__(self, kind: str, file: str, line: int, parent: "Node | None" = None):
        self.kind = kind
        self.file = file
        self.line = line
        self.parent = parent
        self.values: dict[str, Any] = {}
        self.given: set[str] = set()
        self.flags: set[str] = set()
        self.items: list[Node] = []

    def __getitem__(self, name: str) -> Any:
        if name in self.values:
            return self.values[name]
        raise KeyError(f"{self.kind} has no value '{name}'")

    def get(self, name: str, default: Any = None) -> Any:
        value = self.values.get(name)
        return default if value is None else value

    def has(self, name: str) -> bool:
        """True when the value was written in the file or the flag is set."""
        return name in self.given or name in self.flags

    @property
    def name(self) -> Any:
        return self.values.get("name")

    @property
    def where(self) -> str:
        return f"{self.file}:{self.line}"

    def children(self, kind: str | None = None) -> list["Node"]:
        return [n for n in self.items if kind is None or n.kind == kind]

    def error(self, message: str) -> SchemaError:
        return SchemaError(self.file, self.line, message)

    def fail(self, message: str):
        raise self.error(message)

    def __repr__(self):
        return f"Node({self.kind} {self.values} at {self.where})"


class Schema:
    """Every block of a family's schema files, in file order."""

    def __init__(self, family: str, files: list[str], grammar: Grammar):
        self.family = family
        self.files = files
        self.grammar = grammar
        self.blocks: list[Node] = []
        self._index: dict[tuple[str, Any], Node] = {}

    def of(self, kind: str) -> list[Node]:
        return [b for b in self.blocks if b.kind == kind]

    def find(self, kind: str, key: Any) -> Node | None:
        """The block of that kind whose key (usually its name) is `key`."""
        return self._index.get((kind, key))

    def blocks_in(self, file: str) -> list[Node]:
        return [b for b in self.blocks if b.file == file]


# ---------------------------------------------------------------- lexer

@dataclass
class Token:
    text: str
    quoted: bool
    col: int
    key: str | None = None   # set for key=value


_ESCAPES = {"\\": "\\", '"': '"', "n": "\n", "t": "\t", "r": "\r", "0": "\0"}


def _read_quoted(line: str, i: int, fail: Callable[[str], None]) -> tuple[str, int]:
    """Reads a quoted text starting at line[i] == '"'; returns (text, index after it)."""
    out = []
    i += 1
    while i < len(line):
        c = line[i]
        if c == '"':
            return "".join(out), i + 1
        if c == "\\":
            if i + 1 >= len(line):
                break
            e = line[i + 1]
            if e not in _ESCAPES:
                fail(f"unknown escape '\\{e}' in quoted text")
            out.append(_ESCAPES[e])
            i += 2
            continue
        out.append(c)
        i += 1
    fail("quoted text is not closed")
    return "", len(line)


def tokenize(line: str, fail: Callable[[str], None]) -> list[Token]:
    tokens: list[Token] = []
    i = 0
    n = len(line)
    while i < n:
        c = line[i]
        if c in " \t":
            i += 1
            continue
        if c == "#":
            break
        start = i
        if c == '"':
            text, i = _read_quoted(line, i, fail)
            tokens.append(Token(text, True, start))
        else:
            while i < n and line[i] not in " \t=\"":
                i += 1
            word = line[start:i]
            if i < n and line[i] == "=":
                if not word:
                    fail("'=' without a name before it")
                i += 1
                if i < n and line[i] == '"':
                    text, i = _read_quoted(line, i, fail)
                    tokens.append(Token(text, True, start, key=word))
                else:
                    vstart = i
                    while i < n and line[i] not in " \t\"":
                        i += 1
                    value = line[vstart:i]
                    if not value:
                        fail(f"'{word}=' has no value")
                    tokens.append(Token(value, False, start, key=word))
            elif i < n and line[i] == '"':
                fail(f"unexpected '\"' after '{word}'")
            else:
                tokens.append(Token(word, False, start))
        if i < n and line[i] not in " \t#":
            fail(f"unexpected '{line[i]}'")
    return tokens


# ---------------------------------------------------------------- parser

def _fill(node: Node, tokens: list[Token], args: list[Arg], attrs: list[Arg],
          flags: list[str], fail: Callable[[str], None]):
    required = [a for a in args if a.required]
    positional = 0
    attr_by_name = {a.name: a for a in attrs}
    for t in tokens:
        if t.key is not None:
            spec = attr_by_name.get(t.key)
            if spec is None:
                known = ", ".join(sorted(attr_by_name)) or "none"
                fail(f"'{node.kind}' has no attribute '{t.key}' (attributes: {known})")
            if t.key in node.given:
                fail(f"attribute '{t.key}' is given twice")
            try:
                node.values[t.key] = spec.type.parse(t.text, t.quoted)
            except ValueError as e:
                fail(f"{t.key}: {e}")
            node.given.add(t.key)
            continue
        if positional >= len(required) and not t.quoted and t.text in flags:
            if t.text in node.flags:
                fail(f"flag '{t.text}' is given twice")
            node.flags.add(t.text)
            continue
        if positional >= len(args):
            extra = f"unexpected '{t.text}'"
            if flags:
                extra += f" (flags: {', '.join(flags)})"
            fail(extra)
        spec = args[positional]
        try:
            node.values[spec.name] = spec.type.parse(t.text, t.quoted)
        except ValueError as e:
            fail(f"{spec.name}: {e}")
        node.given.add(spec.name)
        positional += 1
    for spec in args + attrs:
        if spec.name not in node.values:
            if spec.required:
                what = "value" if spec in args else "attribute"
                fail(f"'{node.kind}' needs its {what} '{spec.name}'")
            node.values[spec.name] = None if spec.default is REQUIRED else spec.default


def parse_text(text: str, file: str, grammar: Grammar, schema: Schema, errors: list[SchemaError]):
    """Parses one file's text into `schema`, appending errors instead of stopping at the first."""
    current: Node | None = None
    current_spec: Block | None = None
    skipping = False   # items under a block line that failed were reported with it
    for number, raw in enumerate(text.splitlines(), start=1):
        def fail(message, _n=number):
            raise SchemaError(file, _n, message)

        indented = bool(raw) and raw[0] in " \t"
        try:
            tokens = tokenize(raw.rstrip(), fail)
            if not tokens:
                continue
            head = tokens[0]
            if head.key is not None or head.quoted:
                fail("a line must start with a keyword")
            if not indented:
                current, current_spec, skipping = None, None, True
                spec = grammar.block(head.text)
                if spec is None:
                    known = ", ".join(b.kind for b in grammar.blocks)
                    fail(f"unknown block '{head.text}' (blocks: {known})")
                node = Node(head.text, file, number)
                _fill(node, tokens[1:], spec.args, spec.attrs, spec.flags, fail)
                if spec.key is not None:
                    key = node.values.get(spec.key)
                    prior = schema._index.get((spec.kind, key))
                    if prior is not None:
                        fail(f"{spec.kind} '{key}' is already defined at {prior.where}")
                    schema._index[(spec.kind, key)] = node
                schema.blocks.append(node)
                current, current_spec, skipping = node, spec, False
            else:
                if skipping:
                    continue
                if current is None or current_spec is None:
                    fail("an indented line comes before any block")
                ispec = next((it for it in current_spec.items if it.kind == head.text), None)
                if ispec is None:
                    known = ", ".join(it.kind for it in current_spec.items) or "none"
                    fail(f"'{current_spec.kind}' has no item '{head.text}' (items: {known})")
                node = Node(head.text, file, number, parent=current)
                _fill(node, tokens[1:], ispec.args, ispec.attrs, ispec.flags, fail)
                for u in ispec.unique:
                    value = node.values.get(u)
                    if value is None:
                        continue
                    for other in current.children(ispec.kind):
                        if other.values.get(u) == value:
                            fail(f"{ispec.kind} {u} '{value}' is already used at line {other.line}")
                current.items.append(node)
        except SchemaError as e:
            errors.append(e)
    _check_counts(schema, grammar, file, errors)


def _check_counts(schema: Schema, grammar: Grammar, file: str, errors: list[SchemaError]):
    for b in schema.blocks_in(file):
        spec = grammar.block(b.kind)
        if spec and len(b.items) < spec.min_items:
            errors.append(b.error(f"{b.kind} '{b.name}' needs at least {spec.min_items} item(s)"))


def parse_files(family: str, files: Iterable[str], grammar: Grammar) -> Schema:
    """Reads and parses every file; raises SchemaErrors listing all errors found."""
    files = list(files)
    schema = Schema(family, files, grammar)
    errors: list[SchemaError] = []
    for f in files:
        try:
            with open(f, encoding="utf-8") as fh:
                text = fh.read()
        except OSError as e:
            errors.append(SchemaError(f, 0, f"cannot read the schema: {e.strerror}"))
            continue
        except UnicodeDecodeError as e:
            errors.append(SchemaError(f, text_line_of(f, e.start), "the schema is not UTF-8 text"))
            continue
        parse_text(text, f, grammar, schema, errors)
    if errors:
        raise SchemaErrors(errors)
    return schema


def text_line_of(path: str, offset: int) -> int:
    with open(path, "rb") as fh:
        return fh.read(offset).count(b"\n") + 1
