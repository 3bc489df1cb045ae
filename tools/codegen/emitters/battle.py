"""The battle family: battle protocol messages, their data records and enums.

    enum BattleMessage191Enum wire=u16
    record BattleData7
      field Field1 enum8 default=1
      field Field2 NetVector3 optional
      field Field3 NetVector3
    message BattleMessage13 id=13 dir=c2s
      field Field1 NetVectorPairA
      field Field2 BattleData7

A `record` becomes a struct of wire values (Part of no message id; a field or
array element of others), a `message` a class derived from IBattleMessage
with the statics MessageId, HandlerType and CallbackType and its body in
`Data`. Both follow the family rule: a presence mask of one byte per eight
optional fields (bit k for the k-th optional field), then every field in
declaration order, an optional one only when present. Each gets a writer, a
resumable reader for the CoroutineDecoder (a step function over a frame on
the decoder's stack; fixed-width fields are read in place, runs of them in
one piece), a direct reader over one buffer, a text form and equality.

Field types: bool s8 u8 s16 u16 s32 u32 s64 u64 f32 f64 varuint varint
string; enum8 or enum16 (an enumeration travelling as NetU8 or NetU16), or
a declared enum (its wire width from the declaration); a record; `T[]` for
NetArray<T>, and `T[]` with count=N for NetFixedArray<T, N>.

`secret` on a field or record keeps its values out of the text form. `alias`
names further names of a type (comma-separated). `script` on a record or
message binds it for the scripts (outputs=script).

Outputs: `<schema>.gen.h/.gen.cpp` per schema file (each header includes the
headers of the files before it) and `catalog.gen.h/.gen.cpp` with a table of
every message (id, name, direction, factory) and record (name, boxed factory).
"""

import os
import re
import sys

from framework import IDENT, INT, STR, TYPEREF, UINT, WORD, Arg, Block, Enum, Grammar, Item, cpp

_HERE = os.path.dirname(os.path.abspath(__file__))
if _HERE not in sys.path:
    sys.path.insert(0, _HERE)
import _script_binding as sb  # noqa: E402

GRAMMAR = Grammar(blocks=[
    Block("enum", args=[Arg("name", IDENT)],
          attrs=[Arg("wire", Enum("u8", "u16")), Arg("alias", WORD, ""), Arg("doc", STR, "")],
          doc="an enumeration type and the integer it travels as"),
    Block("record", args=[Arg("name", IDENT)],
          attrs=[Arg("alias", WORD, ""), Arg("doc", STR, "")],
          flags=["secret", "script"],
          items=[Item("field", args=[Arg("name", IDENT), Arg("type", TYPEREF)],
                      attrs=[Arg("default", INT, None), Arg("count", UINT, None), Arg("doc", STR, "")],
                      flags=["optional", "secret"], unique=["name"])],
          doc="a data record without id"),
    Block("message", args=[Arg("name", IDENT)],
          attrs=[Arg("id", UINT), Arg("dir", Enum("c2s", "s2c", "both")), Arg("alias", WORD, ""),
                 Arg("doc", STR, "")],
          flags=["secret", "script", "shares_id"],
          items=[Item("field", args=[Arg("name", IDENT), Arg("type", TYPEREF)],
                      attrs=[Arg("default", INT, None), Arg("count", UINT, None), Arg("doc", STR, "")],
                      flags=["optional", "secret"], unique=["name"])],
          doc="a battle message: id, direction and body fields; shares_id for a second class of an id"),
])

OPTIONS = {"namespace": "kestrel::net", "outputs": "types", "include_dir": "net/battle/messages"}

BOOL_ERROR = "kNetBoolError"

# name -> (C++ type, fixed size or None, read in place)
_PRIMS = {
    "bool": ("NetBool", 1), "s8": ("NetS8", 1), "u8": ("NetU8", 1), "s16": ("NetS16", 2), "u16": ("NetU16", 2),
    "s32": ("NetS32", 4), "u32": ("NetU32", 4), "s64": ("NetS64", 8), "u64": ("NetU64", 8),
    "f32": ("NetF32", 4), "f64": ("NetF64", 8),
}
_VARIABLE_IN_PLACE = {"varuint": "NetVarUInt", "varint": "NetVarInt", "string": "NetString"}
_INTEGER_DEFAULTS = {"s8", "u8", "s16", "u16", "s32", "u32", "s64", "u64", "varuint", "varint"}
_DIRS = {"c2s": "ClientToServer", "s2c": "ServerToClient", "both": "Both"}


def outputs(ctx):
    if ctx.options.get("outputs", "types") == "script":
        return ["battle_script.gen.h", "battle_script.gen.cpp"]
    names = []
    for f in ctx.schema_files:
        stem = _stem(f)
        names += [f"{stem}.gen.h", f"{stem}.gen.cpp"]
    return names + ["catalog.gen.h", "catalog.gen.cpp", "descriptions.gen.h", "descriptions.gen.cpp"]


def _stem(path):
    stem = os.path.splitext(os.path.basename(path))[0]
    return re.sub(r"[^A-Za-z0-9_]", "_", stem)


# ---------------------------------------------------------------- model

class _Type:
    """A field's wire type."""

    def __init__(self, cpp_type, fixed=None, in_place=False, record=None, element=None, enum=None):
        self.cpp = cpp_type
        self.fixed = fixed          # wire size when fixed
        self.in_place = in_place    # read without a frame of its own
        self.record = record        # the record node for record types
        self.element = element      # element _Type of arrays
        self.enum = enum


class _Field:
    def __init__(self, node, type_, bit):
        self.node = node
        self.name = node.name
        self.type = type_
        self.optional = node.has("optional")
        self.secret = node.has("secret")
        self.bit = bit
        self.default = node["default"]
        # What a new object of an optional field starts with.
        self.emplace = f"emplace({self.default})" if self.default is not None else "emplace()"

    def member(self):
        t = self.type.cpp
        if self.optional:
            return f"std::optional<{t}> {self.name};"
        if self.default is not None:
            return f"{t} {self.name}{{{self.default}}};"
        return f"{t} {self.name};"


class _Shape:
    """The fields of a record or message body and what the reader needs of them."""

    def __init__(self, fields):
        self.fields = fields
        self.optional = [f for f in fields if f.optional]
        self.mask_bytes = (len(self.optional) + 7) // 8
        if all(f.type.fixed is not None for f in fields) and not self.optional:
            self.fixed = sum(f.type.fixed for f in fields)
        else:
            self.fixed = None
        self.secret_any = any(f.secret for f in fields)

    def signature(self):
        return tuple((f.name, f.type.cpp, f.optional, f.default, f.secret) for f in self.fields)


class _Model:
    def __init__(self, schema):
        self.schema = schema
        self.enums = {}
        self.records = {}
        self.shapes = {}
        self.order = {}   # record name -> index in emission order
        self.messages = schema.of("message")
        names = {}
        for b in schema.blocks:
            if b.name in names:
                b.fail(f"'{b.name}' is already defined at {names[b.name].where}")
            names[b.name] = b
            for a in _aliases(b):
                if a in names:
                    b.fail(f"alias '{a}' is already defined at {names[a].where}")
                names[a] = b
        for e in schema.of("enum"):
            self.enums[e.name] = e
        for r in schema.of("record"):
            self.records[r.name] = r
        self._resolving = set()
        for r in schema.of("record"):
            self.shape_of(r)
        ids = {}
        for m in self.messages:
            if m["id"] > 0xFFFFFFFF:
                m.fail(f"message id {m['id']} does not fit 32 bits")
            prior = ids.get(m["id"])
            if prior is not None and not m.has("shares_id"):
                m.fail(f"message id {m['id']} is already used by {prior.name} at {prior.where} "
                       f"(shares_id marks a second class of one id)")
            if prior is None and m.has("shares_id"):
                m.fail(f"shares_id: no earlier class has the id {m['id']}")
            ids.setdefault(m["id"], m)
            self.shape_of(m)

    def shape_of(self, block):
        if block.name in self.shapes:
            return self.shapes[block.name]
        if block.name in self._resolving:
            block.fail(f"record '{block.name}' holds itself")
        self._resolving.add(block.name)
        fields = []
        bit = 0
        for f in block.items:
            t = self.type_of(f, block)
            fields.append(_Field(f, t, bit if f.has("optional") else None))
            if f.has("optional"):
                bit += 1
        if bit > 32:
            block.fail(f"{bit} optional fields: at most 32 fit the presence mask")
        shape = _Shape(fields)
        self._resolving.discard(block.name)
        self.shapes[block.name] = shape
        if block.kind == "record":
            self.order[block.name] = len(self.order)
        return shape

    def type_of(self, f, owner):
        text = f["type"]
        count = f["count"]
        if text.endswith("[]"):
            element = self.scalar(text[:-2], f, owner)
            if count is not None:
                if element.fixed is None:
                    f.fail("a fixed-count array needs elements of a fixed wire size")
                if count == 0:
                    f.fail("a fixed-count array needs at least one element")
                return _Type(f"NetFixedArray<{element.cpp}, {count}>", fixed=element.fixed * count, in_place=True,
                             element=element)
            return _Type(f"NetArray<{element.cpp}>", element=element)
        if count is not None:
            f.fail("count= is for arrays (T[])")
        t = self.scalar(text, f, owner)
        if f["default"] is not None and t.enum is None and text not in _INTEGER_DEFAULTS:
            f.fail(f"a constructor value is for integer and enumeration fields, not {text}")
        return t

    def scalar(self, name, f, owner):
        if name in _PRIMS:
            cpp_type, size = _PRIMS[name]
            return _Type(cpp_type, fixed=size, in_place=True)
        if name in _VARIABLE_IN_PLACE:
            return _Type(_VARIABLE_IN_PLACE[name], in_place=True)
        if name in ("enum8", "enum16"):
            wire = "NetU8" if name == "enum8" else "NetU16"
            return _Type(f"NetEnum<{wire}>", fixed=1 if name == "enum8" else 2, in_place=True, enum=name)
        if name in self.enums:
            e = self.enums[name]
            wire = "NetU8" if e["wire"] == "u8" else "NetU16"
            return _Type(f"NetEnum<{wire}, {name}>", fixed=1 if e["wire"] == "u8" else 2, in_place=True, enum=name)
        r = self.records.get(name)
        if r is None:
            f.fail(f"unknown field type '{name}' (a wire type, enum8, enum16, a declared enum or record)")
        if self.schema.files.index(r.file) > self.schema.files.index(owner.file):
            f.fail(f"record '{name}' is declared in a later schema file ({os.path.basename(r.file)})")
        if name in self._resolving:
            f.fail(f"record '{name}' holds itself (through {owner.name})" if name != owner.name
                   else f"record '{name}' holds itself")
        shape = self.shape_of(r)
        return _Type(name, fixed=shape.fixed, in_place=shape.fixed is not None, record=r)


def _aliases(block):
    text = block.get("alias", "") or ""
    out = [a for a in text.split(",") if a]
    for a in out:
        if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", a):
            block.fail(f"alias '{a}' is not an identifier")
    return out


# ---------------------------------------------------------------- code: records

def _runs(shape):
    """Groups the fields into reader steps: ("run", [fields]) for consecutive
    required fixed fields, ("one", field) for everything else."""
    steps = []
    run = []
    for f in shape.fields:
        if not f.optional and f.type.fixed is not None:
            run.append(f)
            continue
        if run:
            steps.append(("run", run))
            run = []
        steps.append(("one", f))
    if run:
        steps.append(("run", run))
    return steps


def _bit_test(f, mask_expr):
    return f"({mask_expr}[{f.bit // 8}] & 0x{1 << (f.bit % 8):02X}u)"


def _decode_chain(fields, p, obj):
    parts = []
    offset = 0
    for f in fields:
        at = p if offset == 0 else f"{p} + {offset}"
        parts.append(f"{obj}{f.name}.Decode({at})")
        offset += f.type.fixed
    return " && ".join(parts)


def _declare_record(h, name, shape, doc, is_body=False, secret=False):
    if doc:
        h.line(f"/// {doc}")
    with h.block(f"struct {name}", "};"):
        h.line(f"static constexpr const char* TypeName = {cpp.string_literal(name)};")
        if shape.fixed is not None:
            h.line(f"static constexpr size_t WireSize = {shape.fixed};")
            h.line(f"static constexpr const char* DecodeError = {BOOL_ERROR};")
        if shape.fields:
            h.line()
        for f in shape.fields:
            if f.node["doc"]:
                h.line(f"/// {f.node['doc']}")
            h.line(f.member())
        h.line()
        if shape.fixed is not None:
            # Fixed-size records read and write in one piece, in place.
            h.line("void Encode(uint8_t* out) const {")
            offset = 0
            for f in shape.fields:
                h.line(f"  {f.name}.Encode(out + {offset});")
                offset += f.type.fixed
            if not shape.fields:
                h.line("  (void)out;")
            h.line("}")
            if shape.fields:
                h.line(f"bool Decode(const uint8_t* in) {{ return {_decode_chain(shape.fields, 'in', '')}; }}")
            else:
                h.line("bool Decode(const uint8_t*) { return true; }")
            h.line("void Write(NetWriter& w) const { detail::WriteFixed(*this, w); }")
            h.line("ReadStep ReadInPlace(ReadContext& c) { return detail::ReadFixedInPlace(*this, c); }")
            h.line(f"NetReader CreateReader() {{ return {{&detail::StepInPlace<{name}>, this, TypeName}}; }}")
            h.line("bool ReadDirect(DirectReader& r) { return detail::ReadFixedDirect(*this, r); }")
        else:
            h.line("void Write(NetWriter& w) const;")
            h.line("NetReader CreateReader() { return {&Step, this, TypeName}; }")
            h.line("bool ReadDirect(DirectReader& r);")
            h.line("static ReadStep Step(NetReader& r, ReadContext& c);")
        h.line("void AppendText(std::string& out) const;")
        h.line("std::string ToString() const {")
        h.line("  std::string out;")
        h.line("  AppendText(out);")
        h.line("  return out;")
        h.line("}")
        h.line(f"bool operator==(const {name}&) const = default;")


def _define_record(c, name, shape, label, secret):
    if shape.fixed is None:
        _define_write(c, name, shape)
        _define_step(c, name, shape)
        _define_direct(c, name, shape)
    _define_text(c, name, shape, label, secret)


def _define_write(c, name, shape):
    c.line()
    with c.block(f"void {name}::Write(NetWriter& w) const"):
        for byte in range(shape.mask_bytes):
            bits = [f for f in shape.optional if f.bit // 8 == byte]
            expr = " | ".join(f"({f.name} ? 0x{1 << (f.bit % 8):02X}u : 0u)" for f in bits)
            c.line(f"w.WriteU8(static_cast<uint8_t>({expr}));")
        for kind, item in _runs(shape):
            if kind == "run":
                if len(item) == 1:
                    c.line(f"{item[0].name}.Write(w);")
                    continue
                size = sum(f.type.fixed for f in item)
                with c.block(""):
                    c.line(f"uint8_t b[{size}];")
                    offset = 0
                    for f in item:
                        c.line(f"{f.name}.Encode(b + {offset});")
                        offset += f.type.fixed
                    c.line(f"w.WriteBytes(b, {size});")
            elif item.optional:
                c.line(f"if ({item.name}) {item.name}->Write(w);")
            else:
                c.line(f"{item.name}.Write(w);")


def _define_step(c, name, shape):
    c.line()
    with c.block(f"ReadStep {name}::Step(NetReader& r, ReadContext& c)"):
        steps = _runs(shape)
        if shape.fields:
            c.line(f"auto& o = *static_cast<{name}*>(r.target);")
        if any(kind != "run" and not item.type.in_place for kind, item in steps):
            # A record queued whole is read at once, with its lists and nested
            # records, where field by field each of them took a frame of the
            # decoder's stack. One cut off by the end of what is queued, or
            # malformed, is read below as before: it waits for the rest, or
            # fails with its readers on the stack. Every field the direct read
            # set is set again from the same bytes on that way.
            # Fewer bytes than the record's least size cannot hold it: no try then.
            least = shape.mask_bytes + sum(1 if f.type.fixed is None else f.type.fixed
                                           for f in shape.fields if not f.optional)
            c.line("if (r.state == 0) {")
            c.line(f"  if (const size_t queued = c.Available(); queued >= {max(least, 1)}) {{")
            c.line("    DirectReader direct(std::span<const uint8_t>(c.Peek(queued), queued), c.Limits());")
            c.line("    if (o.ReadDirect(direct)) {")
            c.line("      c.Consume(direct.Position());")
            c.line("      return ReadStep::Done;")
            c.line("    }")
            c.line("  }")
            c.line("}")
        c.line("switch (r.state) {")
        state = 0
        if shape.mask_bytes:
            c.line(f"  case {state}: {{")
            c.line(f"    const uint8_t* p = c.Peek({shape.mask_bytes});")
            c.line("    if (!p) return ReadStep::NeedMore;")
            for i in range(shape.mask_bytes):
                c.line(f"    r.mask[{i}] = p[{i}];")
            c.line(f"    c.Consume({shape.mask_bytes});")
            c.line(f"    r.state = {state + 1};")
            c.line("  }")
            c.line("    [[fallthrough]];")
            state += 1
        for kind, item in steps:
            nxt = state + 1
            c.line(f"  case {state}:")
            if kind == "run":
                if len(item) == 1:
                    c.line(f"    if (const ReadStep s = o.{item[0].name}.ReadInPlace(c); s != ReadStep::Done) return s;")
                else:
                    size = sum(f.type.fixed for f in item)
                    c.line("    {")
                    c.line(f"      const uint8_t* p = c.Peek({size});")
                    c.line("      if (!p) return ReadStep::NeedMore;")
                    c.line(f"      if (!({_decode_chain(item, 'p', 'o.')})) return c.Fail({BOOL_ERROR});")
                    c.line(f"      c.Consume({size});")
                    c.line("    }")
                c.line(f"    r.state = {nxt};")
            else:
                f = item
                if f.type.in_place:
                    if f.optional:
                        c.line(f"    if {_bit_test(f, 'r.mask')} {{")
                        c.line(f"      if (!o.{f.name}) o.{f.name}.{f.emplace};")
                        c.line(f"      if (const ReadStep s = o.{f.name}->ReadInPlace(c); s != ReadStep::Done) return s;")
                        c.line("    }")
                    else:
                        c.line(f"    if (const ReadStep s = o.{f.name}.ReadInPlace(c); s != ReadStep::Done) return s;")
                    c.line(f"    r.state = {nxt};")
                else:
                    c.line(f"    r.state = {nxt};")
                    if f.optional:
                        c.line(f"    if {_bit_test(f, 'r.mask')} return c.Nested(o.{f.name}.{f.emplace}.CreateReader());")
                    else:
                        c.line(f"    return c.Nested(o.{f.name}.CreateReader());")
                        state = nxt
                        continue
            c.line("    [[fallthrough]];")
            state = nxt
        c.line("  default:")
        c.line("    return ReadStep::Done;")
        c.line("}")


def _define_direct(c, name, shape):
    c.line()
    with c.block(f"bool {name}::ReadDirect(DirectReader& r)"):
        if shape.mask_bytes:
            c.line(f"const uint8_t* mask = r.Take({shape.mask_bytes});")
            c.line("if (!mask) return false;")
        for kind, item in _runs(shape):
            if kind == "run":
                if len(item) == 1:
                    c.line(f"if (!{item[0].name}.ReadDirect(r)) return false;")
                    continue
                size = sum(f.type.fixed for f in item)
                with c.block(""):
                    c.line(f"const uint8_t* p = r.Take({size});")
                    c.line("if (!p) return false;")
                    c.line(f"if (!({_decode_chain(item, 'p', '')})) return r.Fail({BOOL_ERROR});")
            elif item.optional:
                c.line(f"if ({_bit_test(item, 'mask')} && !{item.name}.{item.emplace}.ReadDirect(r)) return false;")
            else:
                c.line(f"if (!{item.name}.ReadDirect(r)) return false;")
        c.line("return true;")


def _define_text(c, name, shape, label, secret):
    c.line()
    with c.block(f"void {name}::AppendText(std::string& out) const"):
        if secret:
            c.line(f"out += {cpp.string_literal(label + '{***}')};")
            return
        if not shape.fields:
            c.line(f"out += {cpp.string_literal(label + '{}')};")
            return
        first = True
        for f in shape.fields:
            lead = (label + "{") if first else ", "
            c.line(f"out += {cpp.string_literal(lead + f.name + '=')};")
            first = False
            if f.secret:
                c.line('out += "***";')
            elif f.optional:
                c.line(f"if ({f.name}) {f.name}->AppendText(out); else out += \"null\";")
            else:
                c.line(f"{f.name}.AppendText(out);")
        c.line("out += '}';")


# ---------------------------------------------------------------- code: messages

def _body_name(m):
    return f"{m.name}Fields"


def _declare_message(h, m, body, shape):
    n = m.name
    doc = m["doc"] or f"Battle message {m['id']}."
    h.line(f"/// {doc}")
    with h.block(f"class {n} final : public IBattleMessage", "};"):
        h._level -= 1
        h.line(" public:")
        h._level += 1
        h.line(f"static constexpr uint32_t MessageId = {m['id']};")
        h.line(f"static constexpr BattleDirection Direction = BattleDirection::{_DIRS[m['dir']]};")
        h.line(f"static constexpr const char* TypeName = {cpp.string_literal(n)};")
        h.line(f"using HandlerType = MessageHandler<{n}>;")
        h.line(f"using CallbackType = MessageHandlerCallback<{n}>;")
        h.line(f"using Fields = {body};")
        h.line()
        h.line("Fields Data;")
        h.line()
        h.line("uint32_t Id() const override { return MessageId; }")
        h.line("const char* Name() const override { return TypeName; }")
        if shape.fields:
            h.line("void Write(NetWriter& w) const override { Data.Write(w); }")
            h.line("NetReader CreateReader() override {")
            h.line("  NetReader r = Data.CreateReader();")
            h.line("  r.name = TypeName;")
            h.line("  return r;")
            h.line("}")
            h.line("bool ReadDirect(DirectReader& r) override { return Data.ReadDirect(r); }")
        h.line("std::string ToString() const override;")
        h.line(f"bool operator==(const {n}& o) const {{ return Data == o.Data; }}")


# ---------------------------------------------------------------- emit

def emit(schema, ctx):
    model = _Model(schema)
    ns = ctx.option("namespace")
    if ctx.options.get("outputs", "types") not in ("types", "script"):
        raise ValueError("option outputs: expected 'types' or 'script'")
    if ctx.options.get("outputs") == "script":
        _emit_script(schema, ctx, model, ns)
        return
    inc = ctx.option("include_dir").rstrip("/")
    stems = [_stem(f) for f in schema.files]
    bodies = {}  # signature -> body struct name
    body_of = {}  # message name -> body struct name
    for index, file in enumerate(schema.files):
        stem = stems[index]
        blocks = schema.blocks_in(file)
        records = sorted([b for b in blocks if b.kind == "record"], key=lambda r: model.order[r.name])
        enums = [b for b in blocks if b.kind == "enum"]
        messages = [b for b in blocks if b.kind == "message"]
        h = cpp.Writer()
        earlier = [f"{inc}/{s}.gen.h" for s in stems[:index]]
        h.preamble(ctx.banner(),
                   ["<cstddef>", "<cstdint>", "<optional>", "<string>"],
                   ["net/battle/runtime/IBattleMessage.h", "net/battle/runtime/MessageHandler.h",
                    "net/battle/runtime/NetTypes.h"] + earlier,
                   pragma_once=True, namespace=ns)
        h.line()
        for e in enums:
            if e["doc"]:
                h.line(f"/// {e['doc']}")
            h.line(f"enum class {e.name} : int32_t {{}};")
            for a in _aliases(e):
                h.line(f"using {a} = {e.name};")
        c = cpp.Writer()
        c.preamble(ctx.banner(), [f"{inc}/{stem}.gen.h"], namespace=ns)
        for r in records:
            shape = model.shapes[r.name]
            h.line()
            _declare_record(h, r.name, shape, r["doc"], secret=r.has("secret"))
            for a in _aliases(r):
                h.line(f"using {a} = {r.name};")
            _define_record(c, r.name, shape, r.name, r.has("secret"))
        for m in messages:
            shape = model.shapes[m.name]
            sig = (shape.signature(), m.has("secret"))
            body = bodies.get(sig)
            if body is None:
                body = _body_name(m) if shape.fields else "BattleEmptyFields"
                bodies[sig] = body
                h.line()
                _declare_record(h, body, shape, f"The body of {m.name}" + (
                    " and of every message of the same layout." if shape.fields else " and every message without fields."))
                _define_record(c, body, shape, "", m.has("secret"))
            body_of[m.name] = body
            h.line()
            _declare_message(h, m, body, shape)
            for a in _aliases(m):
                h.line(f"using {a} = {m.name};")
            c.line()
            with c.block(f"std::string {m.name}::ToString() const"):
                c.line(f"std::string out = TypeName;")
                c.line("Data.AppendText(out);")
                c.line("return out;")
        h.line().lines(cpp.namespace_close(ns))
        c.line().lines(cpp.namespace_close(ns))
        ctx.write(f"{stem}.gen.h", h.text())
        ctx.write(f"{stem}.gen.cpp", c.text())
    _emit_catalog(schema, ctx, model, ns, inc, stems)
    _emit_descriptions(ctx, model, ns, inc, stems, body_of)


# Wire types a description can fill from a parsed value.
_FILLABLE = {"NetBool", "NetS32", "NetU32", "NetS64", "NetU64", "NetF32", "NetF64", "NetString"}


def _emit_descriptions(ctx, model, ns, inc, stems, body_of):
    ctx.write("descriptions.gen.h", cpp.description_header(ctx.banner(), ns, [
        "Every message type (namespace \"battle\", implementing \"IBattleMessage\", its body in",
        "the field \"Data\"), then every distinct body and record type with its wire fields."],
        "BattleTypeDescriptions"))

    c = cpp.Writer()
    c.preamble(ctx.banner(), [f"{inc}/descriptions.gen.h"], ["<memory>"],
               ["core/TypeDescription.h", "net/battle/runtime/WireAssign.h"] + [f"{inc}/{s}.gen.h" for s in stems],
               namespace=ns)
    c.line()
    c.line("namespace {").line()
    c.line("template <class M>")
    c.line("std::shared_ptr<void> NewMessage() { return std::static_pointer_cast<IBattleMessage>(std::make_shared<M>()); }")
    c.line("template <class R>")
    c.line("std::shared_ptr<void> NewRecord() { return std::make_shared<R>(); }")
    c.line("template <class M>")
    c.line("void* DataOf(void* object) { return &static_cast<M*>(static_cast<IBattleMessage*>(object))->Data; }")
    c.line("template <class R, auto Member>")
    c.line("bool Fill(void* object, const TextValue& value) { return AssignWire(static_cast<R*>(object)->*Member, value); }")
    c.line()
    c.line("const char* const kMessageInterfaces[] = {\"IBattleMessage\"};")
    # The distinct bodies, then the records, each described once.
    described = []
    seen = set()
    for m in model.messages:
        body = body_of[m.name]
        if body not in seen:
            seen.add(body)
            described.append((body, model.shapes[m.name]))
    for r in model.schema.of("record"):
        if r.name not in seen:
            seen.add(r.name)
            described.append((r.name, model.shapes[r.name]))
    for name, shape in described:
        if not shape.fields:
            continue
        c.line()
        with c.block(f"const MemberDescription kFields{name}[] =", "};"):
            for f in shape.fields:
                fill = f"&Fill<{name}, &{name}::{f.name}>" if f.type.cpp in _FILLABLE else "nullptr"
                c.line(f"{{{cpp.string_literal(f.name)}, {cpp.string_literal(f.type.cpp)}, false, {fill}}},")
    for m in model.messages:
        c.line(f"const MemberDescription kData{m.name}[] = "
               f"{{{{\"Data\", {cpp.string_literal('battle.' + body_of[m.name])}, false, nullptr, &DataOf<{m.name}>}}}};")
    c.line()
    count = len(model.messages) + len(described)
    with c.block("const TypeDescription kDescriptions[] =", "};"):
        for m in model.messages:
            c.line(f"{{\"battle\", {cpp.string_literal('battle.' + m.name)}, {cpp.string_literal(m.name)}, "
                   f"TypeShape::Class, kMessageInterfaces, {{}}, kData{m.name}, &NewMessage<{m.name}>}},")
        for name, shape in described:
            fields = f"kFields{name}" if shape.fields else "{}"
            c.line(f"{{\"battle\", {cpp.string_literal('battle.' + name)}, {cpp.string_literal(name)}, "
                   f"TypeShape::Value, {{}}, {{}}, {fields}, &NewRecord<{name}>}},")
        if count == 0:
            c.line('{"battle", "", "", TypeShape::Value, {}, {}, {}, nullptr},')
    c.line().line("}  // namespace").line()
    c.line(f"std::span<const TypeDescription> BattleTypeDescriptions() {{ return {{kDescriptions, {count}}}; }}")
    c.line().lines(cpp.namespace_close(ns))
    ctx.write("descriptions.gen.cpp", c.text())


def _emit_catalog(schema, ctx, model, ns, inc, stems):
    h = cpp.Writer()
    h.preamble(ctx.banner(), ["<cstdint>", "<memory>", "<span>", "<string_view>"],
               ["net/battle/runtime/BattleValue.h", "net/battle/runtime/MessageHandler.h"],
               pragma_once=True, namespace=ns)
    h.line()
    h.line("/// One generated message type: id, name, direction and a factory.")
    with h.block("struct BattleMessageInfo", "};"):
        h.line("uint32_t id;")
        h.line("const char* name;")
        h.line("BattleDirection direction;")
        h.line("std::unique_ptr<IBattleMessage> (*create)();")
    h.line()
    h.line("/// One generated record type: name and a boxed factory.")
    with h.block("struct BattleRecordInfo", "};"):
        h.line("const char* name;")
        h.line("std::unique_ptr<BattleValueBox> (*create)();")
    h.line()
    h.line("/// Every message type, in schema order (classes that share an id are both listed).")
    h.line("std::span<const BattleMessageInfo> BattleMessageTypes();")
    h.line("/// Every record type, in schema order.")
    h.line("std::span<const BattleRecordInfo> BattleRecordTypes();")
    h.line("/// The first message type of that id, or null.")
    h.line("const BattleMessageInfo* FindBattleMessage(uint32_t id);")
    h.line("/// The message or record type of that name, or null.")
    h.line("const BattleMessageInfo* FindBattleMessage(std::string_view name);")
    h.line("const BattleRecordInfo* FindBattleRecord(std::string_view name);")
    h.line().lines(cpp.namespace_close(ns))
    ctx.write("catalog.gen.h", h.text())

    c = cpp.Writer()
    c.preamble(ctx.banner(), [f"{inc}/catalog.gen.h"] + [f"{inc}/{s}.gen.h" for s in stems], namespace=ns)
    c.line()
    c.line("namespace {")
    c.line()
    c.line("template <class T>")
    c.line("std::unique_ptr<IBattleMessage> MakeMessage() { return std::make_unique<T>(); }")
    c.line("template <class T>")
    c.line("std::unique_ptr<BattleValueBox> MakeRecord() { return std::make_unique<RecordBox<T>>(); }")
    c.line()
    messages = model.messages
    records = schema.of("record")
    with c.block("const BattleMessageInfo kMessages[] =", "};"):
        for m in messages:
            c.line(f"{{{m['id']}u, {cpp.string_literal(m.name)}, BattleDirection::{_DIRS[m['dir']]}, "
                   f"&MakeMessage<{m.name}>}},")
        if not messages:
            c.line("{0u, \"\", BattleDirection::Both, nullptr},")
    c.line()
    with c.block("const BattleRecordInfo kRecords[] =", "};"):
        for r in records:
            c.line(f"{{{cpp.string_literal(r.name)}, &MakeRecord<{r.name}>}},")
        if not records:
            c.line("{\"\", nullptr},")
    c.line()
    c.line("}  // namespace")
    c.line()
    c.line(f"std::span<const BattleMessageInfo> BattleMessageTypes() {{ return {{kMessages, {len(messages)}}}; }}")
    c.line(f"std::span<const BattleRecordInfo> BattleRecordTypes() {{ return {{kRecords, {len(records)}}}; }}")
    c.line()
    with c.block("const BattleMessageInfo* FindBattleMessage(uint32_t id)"):
        c.line("for (const BattleMessageInfo& m : BattleMessageTypes()) if (m.id == id) return &m;")
        c.line("return nullptr;")
    c.line()
    with c.block("const BattleMessageInfo* FindBattleMessage(std::string_view name)"):
        c.line("for (const BattleMessageInfo& m : BattleMessageTypes()) if (name == m.name) return &m;")
        c.line("return nullptr;")
    c.line()
    with c.block("const BattleRecordInfo* FindBattleRecord(std::string_view name)"):
        c.line("for (const BattleRecordInfo& r : BattleRecordTypes()) if (name == r.name) return &r;")
        c.line("return nullptr;")
    c.line().lines(cpp.namespace_close(ns))
    ctx.write("catalog.gen.cpp", c.text())


def _emit_script(schema, ctx, model, ns):
    """The script binding of the types marked `script` and every record they reach."""
    marked = [b for b in schema.blocks if b.kind in ("record", "message") and b.has("script")]
    records = []
    seen = set()

    def reach(shape):
        for f in shape.fields:
            t = f.type.element or f.type
            if t.record is not None and t.record.name not in seen:
                seen.add(t.record.name)
                reach(model.shapes[t.record.name])
                records.append(t.record)

    for b in marked:
        if b.kind == "record" and b.name not in seen:
            seen.add(b.name)
            reach(model.shapes[b.name])
            records.append(b)
        elif b.kind == "message":
            reach(model.shapes[b.name])
    messages = [b for b in marked if b.kind == "message"]
    inc = ctx.option("include_dir").rstrip("/")
    stems = [_stem(f) for f in schema.files]

    h = cpp.Writer()
    h.lines(ctx.banner())
    h.line("#pragma once")
    h.line("// The battle records and messages the scripts reach, as Battle.<Type> classes.")
    h.line()
    h.line("struct lua_State;")
    h.line()
    h.line("namespace kestrel::net {")
    h.line("class IBattleMessage;")
    h.line("}")
    h.line()
    h.lines(cpp.namespace_open("kestrel::script::exports"))
    h.line("/// Registers the classes (after the Battle.Message base class).")
    h.line("void OpenBattleScript(lua_State* L);")
    h.line("/// Pushes a copy of the message as its class when the scripts know its type; else nil. False for nil.")
    h.line("bool PushBattleMessage(lua_State* L, const net::IBattleMessage& message);")
    h.lines(cpp.namespace_close("kestrel::script::exports"))
    ctx.write("battle_script.gen.h", h.text())

    c = cpp.Writer()
    c.preamble(ctx.banner(), ["script/exports/battle_script.gen.h"],
               ["script/exports/BattleMembers.h"] + [f"{inc}/{s}.gen.h" for s in stems],
               namespace="kestrel::script::exports")
    c.line()
    with c.block("void OpenBattleScript(lua_State* L)"):
        if not records and not messages:
            c.line("(void)L;")
        for r in records:
            _script_record(c, f"{ns}::{r.name}", r.name, model.shapes[r.name])
        for m in messages:
            shape = model.shapes[m.name]
            fields = f"{ns}::{m.name}::Fields"
            _script_record(c, fields, m.name + "Fields", shape)
            cls = f"{ns}::{m.name}"
            c.line(f"binding::Class<{cls}, {ns}::IBattleMessage>(L, {cpp.string_literal('Battle.' + m.name)});")
            c.line(f"Members(L, &binding::InfoOf<{cls}>())")
            c._level += 1
            c.line(f".Static(\"New\", 0, {sb.raw(f'PushShared(L, std::make_shared<{cls}>()); return 1;')})")
            c.line(f".Constant(\"MessageId\", {m['id']})")
            c.line(f".Property(\"Data\", {sb.getter(cls, 'self.Data', 'PushValue')}, "
                   f"{sb.setter(cls, 'ReadValue(L, i, c, self.Data)')}, {cpp.string_literal(m.name + 'Fields')});")
            c._level -= 1
    c.line()
    with c.block("bool PushBattleMessage(lua_State* L, const net::IBattleMessage& message)"):
        for m in messages:
            cls = f"{ns}::{m.name}"
            with c.block(f"if (auto* m = dynamic_cast<const {cls}*>(&message))"):
                c.line(f"PushShared(L, std::make_shared<{cls}>(*m));")
                c.line("return true;")
        c.line("lua_pushnil(L);")
        c.line("return false;")
    c.lines(cpp.namespace_close("kestrel::script::exports"))
    ctx.write("battle_script.gen.cpp", c.text())


def _script_value_name(t):
    if t.element is not None:
        return "table of " + _script_value_name(t.element)
    if t.record is not None:
        return t.record.name
    if t.cpp in ("NetBool",):
        return "boolean"
    if t.cpp in ("NetF32", "NetF64"):
        return "number"
    if t.cpp == "NetString":
        return "string"
    return "integer"


def _script_record(c, cls, name, shape):
    c.line(f"binding::Class<{cls}>(L, {cpp.string_literal('Battle.' + name)});")
    c.line(f"Members(L, &binding::InfoOf<{cls}>())")
    c._level += 1
    c.line(f".Static(\"New\", 0, {sb.raw(f'PushShared(L, std::make_shared<{cls}>()); return 1;')})")
    c.line(f".Method(\"ToString\", 0, {sb.getter(cls, 'self.ToString()')})")
    for f in shape.fields:
        value = _script_value_name(f.type) + (" or nil" if f.optional else "")
        c.line(f".Property({cpp.string_literal(f.name)}, {sb.getter(cls, f'self.{f.name}', 'PushValue')}, "
               f"{sb.setter(cls, f'ReadValue(L, i, c, self.{f.name})')}, {cpp.string_literal(value)})")
    c.line(";")
    c._level -= 1
