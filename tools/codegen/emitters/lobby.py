"""The lobby family: tagged-field lobby message types.

Each `type` block becomes a class derived from kestrel::net::TaggedMessage
with per-tag accessors (GetField<tag>, SetField<tag>, HasField<tag>), the two
constructors, Encode, Decode and ToString. A field's has-bit is its position
in the type's field list; FieldCount is the highest tag plus one. Every tag
that has a request or response type also gets an empty protocol class
Lobby<tag> naming them. A type table lists every type with its tag, role,
fields and a factory, for the protocol registry, the script binding and tools
that walk messages generically. A request type the server sends unasked is
flagged `push` (the client receives it; types used both ways are pushes too).

    type LobbyRecord010 role=record
      field 1 int64
      field 2 int64
    type Lobby103Request tag=103 role=request
      field 0 LobbyRecord001
      field 1 string secret

With the option outputs=script the family gives the script binding instead,
for a library above both net_lobby and the binding layer: every type as
`Lobby.<Type>` (New, Decode, FieldCount, Tag, and the GetField/SetField/HasField
methods of its fields), every protocol class as a table `Lobby.Lobby<tag>` of
Tag, Request and Response, in `lobby_script.gen.h/.cpp` and
`lobby_script_<n>.gen.cpp` (script_parts of them, compiled in parallel).
"""

import os
import sys

from framework import IDENT, STR, TYPEREF, UINT, Arg, Block, Enum, Grammar, Item, cpp

_HERE = os.path.dirname(os.path.abspath(__file__))
if _HERE not in sys.path:  # tools that load this emitter directly (tablepack) lack its folder
    sys.path.insert(0, _HERE)
import _script_binding as sb  # noqa: E402

GRAMMAR = Grammar(blocks=[
    Block("type", args=[Arg("name", IDENT)],
          attrs=[Arg("role", Enum("request", "response", "record", "header")),
                 Arg("tag", UINT, None),
                 Arg("responds", UINT, None, "a record declared as the response of this tag's protocol class "
                                             "without being registered for it"),
                 Arg("doc", STR, "")],
          flags=["push"],
          items=[Item("field", args=[Arg("tag", UINT), Arg("type", TYPEREF)],
                      attrs=[Arg("doc", STR, "")],
                      flags=["secret"],
                      unique=["tag"],
                      doc="a field: wire tag and kind (int64, bool, string, bytes, int64[], string[], "
                          "a type, a type[]); `secret` keeps its value out of ToString")],
          doc="a lobby message type"),
])

OPTIONS = {"namespace": "kestrel::net", "header": "net/lobby/lobby.gen.h",
           "outputs": "types", "script_dir": "script/exports", "script_parts": "4"}

MAX_TAG = 65534

# kind -> (storage, getter result, setter parameter, read call, write call pattern)
_SCALARS = {
    "int64": ("std::int64_t", "std::int64_t", "std::int64_t", "r.ReadInteger()", "w.WriteInteger({v}, {t})"),
    "bool": ("bool", "bool", "bool", "r.ReadBoolean()", "w.WriteBoolean({v}, {t})"),
    "string": ("std::string", "const std::string&", "std::string", "r.ReadString()", "w.WriteString({v}, {t})"),
    "bytes": ("std::optional<std::vector<std::uint8_t>>", "const std::optional<std::vector<std::uint8_t>>&",
              "std::optional<std::vector<std::uint8_t>>", "r.ReadBytes()",
              "w.WriteBytes({v} ? &*{v} : nullptr, {t})"),
    "int64[]": ("std::vector<std::int64_t>", "const std::vector<std::int64_t>&", "std::vector<std::int64_t>",
                "r.ReadIntegerList()", "w.WriteIntegerList({v}, {t})"),
    "string[]": ("std::vector<std::string>", "const std::vector<std::string>&", "std::vector<std::string>",
                 "r.ReadStringList()", "w.WriteStringList({v}, {t})"),
}
_DEFAULTS = {"int64": " = 0", "bool": " = false"}
_FIELD_KINDS = {"int64": "Int64", "bool": "Bool", "string": "String", "bytes": "Bytes",
                "int64[]": "Int64List", "string[]": "StringList"}


def outputs(ctx):
    if sb.script_mode(ctx):
        return ["lobby_script.gen.h", "lobby_script.gen.cpp"] + \
               [f"lobby_script_{n}.gen.cpp" for n in range(_script_parts(ctx))]
    return ["lobby.gen.h", "lobby.gen.cpp", "lobby_descriptions.gen.h", "lobby_descriptions.gen.cpp"]


def _script_parts(ctx):
    value = ctx.options.get("script_parts", "4")
    if not value.isdigit() or not 1 <= int(value) <= 64:
        raise ValueError(f"option script_parts={value}: expected 1 to 64")
    return int(value)


class _Field:
    def __init__(self, node, position, schema):
        self.node = node
        self.tag = node["tag"]
        self.kind = node["type"]
        self.position = position
        self.secret = node.has("secret")
        base = self.kind.removesuffix("[]")
        self.is_list = self.kind.endswith("[]")
        self.message = None
        if self.kind not in _SCALARS:
            target = schema.find("type", base)
            if target is None:
                node.fail(f"unknown field kind '{self.kind}' (int64, bool, string, bytes, int64[], string[], "
                          f"or a type of the family, optionally with [])")
            self.message = base
        self.member = f"field{self.tag}_"

    def storage(self):
        if self.message is None:
            return _SCALARS[self.kind][0]
        ptr = f"std::shared_ptr<{self.message}>"
        return f"std::vector<{ptr}>" if self.is_list else ptr

    def getter_type(self):
        if self.message is None:
            return _SCALARS[self.kind][1]
        return f"const {self.storage()}&"

    def setter_type(self):
        return _SCALARS[self.kind][2] if self.message is None else self.storage()

    def by_value(self):
        return self.kind in ("int64", "bool")

    def read(self):
        if self.message is None:
            return _SCALARS[self.kind][3]
        op = "ReadMessageList" if self.is_list else "ReadMessage"
        return f"r.{op}<{self.message}>()"

    def write(self):
        if self.message is None:
            return _SCALARS[self.kind][4].format(v=self.member, t=self.tag) + ";"
        if self.is_list:
            return f"w.WriteMessageList({self.member}, {self.tag});"
        return f"w.WriteMessage({self.member}.get(), {self.tag});"

    def fresh(self):
        """The statement that gives the field a fresh message's value (keeping capacity)."""
        m = self.member
        if self.kind == "int64":
            return f"{m} = 0;"
        if self.kind == "bool":
            return f"{m} = false;"
        if self.message is not None and not self.is_list:
            return f"{m}.reset();"
        if self.kind == "bytes":
            return f"{m}.reset();"
        return f"{m}.clear();"

    def info_kind(self):
        if self.message is None:
            return _FIELD_KINDS[self.kind]
        return "MessageList" if self.is_list else "Message"

    def text(self):
        m = self.member
        if self.secret:
            if self.kind in ("string", "string[]", "int64[]") or self.is_list:
                return f'({m}.empty() ? std::string() : std::string("***"))'
            if self.kind == "bytes":
                return f'({m} ? std::string("***") : std::string("null"))'
            if self.message is not None:
                return f'({m} ? std::string("***") : std::string("null"))'
            return 'std::string("***")'
        if self.kind == "int64":
            return f"std::to_string({m})"
        if self.kind == "bool":
            return f'std::string({m} ? "true" : "false")'
        if self.kind == "string":
            return m
        if self.kind == "bytes":
            return f"BytesToText({m} ? &*{m} : nullptr)"
        if self.kind in ("int64[]", "string[]") or self.is_list:
            return f"ListToText({m})"
        return f"MessageToText({m}.get())"


def _check(schema):
    """Validates the family and returns (types, fields by type name, groups by tag)."""
    types = schema.of("type")
    fields = {}
    groups = {}
    for t in types:
        role, tag = t["role"], t["tag"]
        if role in ("request", "response"):
            if tag is None:
                t.fail(f"a {role} type needs its protocol tag (tag=...)")
            if tag > MAX_TAG:
                t.fail(f"protocol tag {tag} is out of range")
            g = groups.setdefault(tag, {"request": None, "response": None, "declared": None, "first": t})
            if g[role] is not None:
                t.fail(f"tag {tag} already has a {role} type '{g[role].name}' at {g[role].where}")
            g[role] = t
        elif tag is not None:
            t.fail(f"a {role} type has no protocol tag of its own")
        if t.has("push") and role != "request":
            t.fail("only a request type is pushed by the server")
        if t["responds"] is not None and role != "record":
            t.fail("only a record is declared as the unregistered response of a protocol class")
        last = -1
        fs = []
        for position, f in enumerate(t.items):
            if f["tag"] <= last:
                f.fail(f"field tags must ascend: {f['tag']} follows {last}")
            if f["tag"] > MAX_TAG:
                f.fail(f"field tag {f['tag']} is out of range")
            last = f["tag"]
            fs.append(_Field(f, position, schema))
        fields[t.name] = fs
    for t in types:
        tag = t["responds"]
        if tag is None:
            continue
        g = groups.get(tag)
        if g is None:
            t.fail(f"no protocol class of tag {tag} to respond to")
        if g["response"] is not None or g["declared"] is not None:
            t.fail(f"tag {tag} already has a response type")
        g["declared"] = t
    _check_cycles(types, fields)
    return types, fields, groups


def _check_cycles(types, fields):
    # A type that holds itself, directly or through others, could be nested in itself.
    by_name = {t.name: t for t in types}
    state = {}

    def visit(name, path):
        state[name] = 1
        for f in fields[name]:
            if f.message is None:
                continue
            if state.get(f.message) == 1:
                f.node.fail("types hold each other in a cycle: " + " -> ".join(path + [f.message]))
            if f.message not in state:
                visit(f.message, path + [f.message])
        state[name] = 2

    for name in by_name:
        if name not in state:
            visit(name, [name])


def _field_count(fs):
    return fs[-1].tag + 1 if fs else 0


def emit(schema, ctx):
    types, fields, groups = _check(schema)
    ns = ctx.option("namespace")
    if sb.script_mode(ctx):
        _emit_script(ctx, ns, types, fields, groups)
        return

    h = cpp.Writer()
    h.preamble(ctx.banner(), ["<cstdint>", "<memory>", "<optional>", "<span>", "<string>", "<string_view>", "<vector>"],
               ["net/lobby/TaggedMessage.h"], pragma_once=True, namespace=ns)
    h.line()
    for t in types:
        h.line(f"class {t.name};")
    for t in types:
        fs = fields[t.name]
        h.line()
        doc = t["doc"] or f"Lobby {t['role']}" + (f" of tag {t['tag']}" if t["tag"] is not None else "") + "."
        h.line(f"/// {doc}")
        with h.block(f"class {t.name} final : public TaggedMessage", "};"):
            h.line(" public:")
            h.line(f"static constexpr int FieldCount = {_field_count(fs)};")
            if t["tag"] is not None:
                h.line(f"static constexpr int Tag = {t['tag']};")
            h.line()
            h.line(f"{t.name}();")
            h.line("/// Decodes the bytes at once; a malformed body raises TaggedFormatError.")
            h.line(f"explicit {t.name}(std::span<std::uint8_t> bytes);")
            for f in fs:
                h.line()
                if f.node["doc"]:
                    h.line(f"/// {f.node['doc']}")
                h.line(f"{f.getter_type()} GetField{f.tag}() const {{ return {f.member}; }}")
                value = "value" if f.by_value() else "std::move(value)"
                h.line(f"void SetField{f.tag}({f.setter_type()} value) {{")
                h.line(f"  HasBits().Set({f.position}, true);")
                h.line(f"  {f.member} = {value};")
                h.line("}")
                h.line(f"bool HasField{f.tag}() const {{ return HasBits().Get({f.position}); }}")
            h.line()
            h.line("std::string ToString() const override;")
            h.line("int Encode(TaggedStream& stream) override;")
            h.line("void Decode() override;")
            h.line("void MakeFresh() override;")
            if fs:
                h.line()
                h.line(" private:")
                for f in fs:
                    h.line(f"{f.storage()} {f.member}{_DEFAULTS.get(f.kind, '')};")
    h.line()
    h.line("// Protocol classes: the request and response types of each tag.")
    for tag, g in groups.items():
        h.line()
        with h.block(f"class Lobby{tag}", "};"):
            h.line(" public:")
            h.line(f"static constexpr int Tag = {tag};")
            if g["request"] is not None:
                h.line(f"using Request = {g['request'].name};")
            response = g["response"] or g["declared"]
            if response is not None:
                h.line(f"using Response = {response.name};")
    h.line()
    h.line("enum class LobbyRole { Request, Response, Record, Header };")
    h.line()
    h.line("enum class LobbyFieldKind { Int64, Bool, String, Bytes, Int64List, StringList, Message, MessageList };")
    h.line()
    h.line("/// One field of a generated type; its has-bit is its index in the type's field list.")
    with h.block("struct LobbyFieldInfo", "};"):
        h.line("int tag;")
        h.line("LobbyFieldKind kind;")
        h.line("const char* element;  ///< the nested type's name, null for other kinds")
    h.line()
    h.line("/// One generated type: its name, protocol tag (-1 for none), role, fields and a factory.")
    with h.block("struct LobbyTypeInfo", "};"):
        h.line("const char* name;")
        h.line("int tag;")
        h.line("LobbyRole role;")
        h.line("bool push;  ///< a request type that the server sends unasked")
        h.line("int fieldCount;")
        h.line("std::span<const LobbyFieldInfo> fields;")
        h.line("std::unique_ptr<TaggedMessage> (*create)();")
    h.line()
    h.line("/// Every generated type, in catalogue order.")
    h.line("std::span<const LobbyTypeInfo> LobbyTypes();")
    h.line("/// The type of that name, or null.")
    h.line("const LobbyTypeInfo* FindLobbyType(std::string_view name);")
    h.line().lines(cpp.namespace_close(ns))
    ctx.write("lobby.gen.h", h.text())

    c = cpp.Writer()
    c.preamble(ctx.banner(), [ctx.option("header")], ["<utility>"], namespace=ns)
    for t in types:
        fs = fields[t.name]
        n = t.name
        c.line()
        c.line(f"{n}::{n}() : TaggedMessage(FieldCount) {{}}")
        c.line()
        c.line(f"{n}::{n}(std::span<std::uint8_t> bytes) : TaggedMessage(FieldCount) {{ DecodeFrom(bytes, 0); }}")
        c.line()
        with c.block(f"int {n}::Encode(TaggedStream& stream)"):
            c.line("TaggedWriter& w = Writer();")
            c.line("w.Open(stream);")
            for f in fs:
                c.line(f"if (HasBits().Get({f.position})) {f.write()}")
            c.line("return w.Close();")
        c.line()
        with c.block(f"void {n}::Decode()"):
            c.line("TaggedReader& r = Reader();")
            if not fs:
                c.line("while (r.ReadTag() != -1) r.Skip();")
            else:
                with c.block("for (int tag; (tag = r.ReadTag()) != -1;)"):
                    with c.block("switch (tag)"):
                        for f in fs:
                            c.line(f"case {f.tag}: SetField{f.tag}({f.read()}); break;")
                        c.line("default: r.Skip(); break;")
        c.line()
        with c.block(f"std::string {n}::ToString() const"):
            if not fs:
                c.line(f"return {cpp.string_literal(n + '{}')};")
            else:
                c.line(f"std::string text = {cpp.string_literal(n + '{')};")
                for i, f in enumerate(fs):
                    sep = ", " if i else ""
                    c.line(f"text += {cpp.string_literal(f'{sep}{f.tag}=')};")
                    c.line(f"text += {f.text()};")
                c.line('text += "}";')
                c.line("return text;")
        c.line()
        with c.block(f"void {n}::MakeFresh()"):
            for f in fs:
                c.line(f.fresh())
            c.line("Clear();")
    c.line()
    c.line("namespace {").line()
    c.line("template <class T>")
    c.line("std::unique_ptr<TaggedMessage> Make() { return std::make_unique<T>(); }")
    c.line()
    for t in types:
        fs = fields[t.name]
        if not fs:
            continue
        with c.block(f"constexpr LobbyFieldInfo kFields{t.name}[] =", "};"):
            for f in fs:
                element = cpp.string_literal(f.message) if f.message is not None else "nullptr"
                c.line(f"{{{f.tag}, LobbyFieldKind::{f.info_kind()}, {element}}},")
    c.line()
    roles = {"request": "Request", "response": "Response", "record": "Record", "header": "Header"}
    with c.block("const LobbyTypeInfo kTypes[] =", "};"):
        for t in types:
            tag = t["tag"] if t["tag"] is not None else -1
            span = f"kFields{t.name}" if fields[t.name] else "{}"
            push = "true" if t.has("push") else "false"
            c.line(f"{{{cpp.string_literal(t.name)}, {tag}, LobbyRole::{roles[t['role']]}, {push}, "
                   f"{t.name}::FieldCount, {span}, &Make<{t.name}>}},")
        if not types:
            c.line('{"", -1, LobbyRole::Record, false, 0, {}, nullptr},')
    c.line().line("}  // namespace").line()
    count = len(types)
    c.line(f"std::span<const LobbyTypeInfo> LobbyTypes() {{ return {{kTypes, {count}}}; }}")
    c.line()
    with c.block("const LobbyTypeInfo* FindLobbyType(std::string_view name)"):
        c.line(f"for (size_t i = 0; i < {count}; ++i) if (name == kTypes[i].name) return &kTypes[i];")
        c.line("return nullptr;")
    c.line().lines(cpp.namespace_close(ns))
    ctx.write("lobby.gen.cpp", c.text())
    _emit_descriptions(ctx, ns, types, fields)


# ---------------------------------------------------------------- type descriptions

# kind -> the value type's name in the descriptions (and the C++ type a setter takes)
_DESCRIBED = {"int64": ("int64", "std::int64_t"), "bool": ("bool", "bool"), "string": ("string", "std::string"),
              "bytes": ("bytes", None), "int64[]": ("int64[]", None), "string[]": ("string[]", None)}


def _described_name(t):
    """Full name and simple name: a protocol's types nest in their protocol class."""
    if t["role"] in ("request", "response"):
        simple = "Request" if t["role"] == "request" else "Response"
        return f"lobby.Lobby{t['tag']}+{simple}", simple
    return f"lobby.{t.name}", t.name


def _emit_descriptions(ctx, ns, types, fields):
    header = ctx.option("header")
    desc_header = os.path.join(os.path.dirname(header), "lobby_descriptions.gen.h")
    ctx.write("lobby_descriptions.gen.h", cpp.description_header(ctx.banner(), ns, [
        "Every lobby type, in catalogue order, in namespace \"lobby\": the request and",
        "response types of a tag as \"lobby.Lobby<tag>+Request\" and \"+Response\", the others",
        "by their own names. Properties FieldN (fillable when int64, bool or string) and HasFieldN."],
        "LobbyTypeDescriptions"))

    c = cpp.Writer()
    c.preamble(ctx.banner(), [desc_header], ["<memory>", "<string>", "<variant>"],
               ["core/TypeDescription.h", header], namespace=ns)
    c.line()
    c.line("namespace {").line()
    c.line("template <class T>")
    c.line("std::shared_ptr<void> New() { return std::static_pointer_cast<TaggedMessage>(std::make_shared<T>()); }")
    c.line()
    c.line("template <class T, class V, void (T::*Set)(V)>")
    with c.block("bool Assign(void* object, const TextValue& value)"):
        c.line("const V* v = std::get_if<V>(&value);")
        c.line("if (v == nullptr) return false;")
        c.line("(static_cast<T*>(static_cast<TaggedMessage*>(object))->*Set)(*v);")
        c.line("return true;")
    for t in types:
        fs = fields[t.name]
        if not fs:
            continue
        c.line()
        with c.block(f"const MemberDescription kProperties{t.name}[] =", "};"):
            for f in fs:
                if f.message is not None:
                    type_name = f.message + ("[]" if f.is_list else "")
                    setter = None
                else:
                    type_name, setter = _DESCRIBED[f.kind]
                assign = f"&Assign<{t.name}, {setter}, &{t.name}::SetField{f.tag}>" if setter else "nullptr"
                c.line(f"{{\"Field{f.tag}\", {cpp.string_literal(type_name)}, false, {assign}}},")
                c.line(f"{{\"HasField{f.tag}\", \"bool\"}},")
    c.line()
    with c.block("const TypeDescription kDescriptions[] =", "};"):
        for t in types:
            full, simple = _described_name(t)
            props = f"kProperties{t.name}" if fields[t.name] else "{}"
            c.line(f"{{\"lobby\", {cpp.string_literal(full)}, {cpp.string_literal(simple)}, TypeShape::Class, {{}}, "
                   f"{props}, {{}}, &New<{t.name}>}},")
        if not types:
            c.line('{"lobby", "", "", TypeShape::Class, {}, {}, {}, nullptr},')
    c.line().line("}  // namespace").line()
    c.line(f"std::span<const TypeDescription> LobbyTypeDescriptions() {{ return {{kDescriptions, {len(types)}}}; }}")
    c.line().lines(cpp.namespace_close(ns))
    ctx.write("lobby_descriptions.gen.cpp", c.text())


# ---------------------------------------------------------------- script binding

_SCRIPT = {  # kind -> (reader, name in messages)
    "int64": ("ReadInt64", "integer"),
    "bool": ("ReadBool", "boolean"),
    "string": ("ReadString", "string"),
    "bytes": ("ReadBytes", "string"),
    "int64[]": ("ReadInt64List", "table of integer"),
    "string[]": ("ReadStringList", "table of string"),
}


def _script_part_fn(n):
    return f"OpenLobbyScriptPart{n}"


def _emit_script(ctx, ns, types, fields, groups):
    parts = _script_parts(ctx)
    ctx.write("lobby_script.gen.h", sb.header(
        ctx, "OpenLobbyScript", "Registers every lobby message type and protocol class with a script state "
        "(after the TaggedMessage base class)."))
    # Contiguous runs keep catalogue order within each part.
    size = -(-len(types) // parts) if types else 0
    chunks = [types[n * size:(n + 1) * size] for n in range(parts)]
    for n, chunk in enumerate(chunks):
        w = cpp.Writer()
        w.preamble(ctx.banner(), [ctx.option("header"), "script/exports/MessageMembers.h"],
                   namespace="kestrel::script::exports")
        w.line()
        w.line(f"void {_script_part_fn(n)}(lua_State* L);")
        w.line()
        with w.block(f"void {_script_part_fn(n)}(lua_State* L)"):
            if not chunk:
                w.line("(void)L;")
            for t in chunk:
                _script_type(w, ns, t, fields[t.name])
        w.lines(cpp.namespace_close("kestrel::script::exports"))
        ctx.write(f"lobby_script_{n}.gen.cpp", w.text())

    w = cpp.Writer()
    w.preamble(ctx.banner(), [f"{ctx.option('script_dir')}/lobby_script.gen.h"], ["script/exports/MessageMembers.h"],
               namespace="kestrel::script::exports")
    w.line()
    for n in range(parts):
        w.line(f"void {_script_part_fn(n)}(lua_State* L);")
    w.line()
    with w.block("void OpenLobbyScript(lua_State* L)"):
        for n in range(parts):
            w.line(f"{_script_part_fn(n)}(L);")
        for tag, g in groups.items():
            response = g["response"] or g["declared"]
            req = cpp.string_literal("Lobby." + g["request"].name) if g["request"] is not None else "nullptr"
            res = cpp.string_literal("Lobby." + response.name) if response is not None else "nullptr"
            w.line(f"ProtocolTable(L, {cpp.string_literal(f'Lobby.Lobby{tag}')}, {tag}, {req}, {res});")
    w.lines(cpp.namespace_close("kestrel::script::exports"))
    ctx.write("lobby_script.gen.cpp", w.text())


def _script_type(w, ns, t, fs):
    m = f"{ns}::{t.name}"
    w.line(f"binding::Class<{m}, {ns}::TaggedMessage>(L, {cpp.string_literal('Lobby.' + t.name)});")
    w.line(f"Members(L, &binding::InfoOf<{m}>())")
    w._level += 1
    w.line(f".Static(\"New\", 0, {sb.raw(f'PushShared(L, std::make_shared<{m}>()); return 1;')})")
    w.line(f".Static(\"Decode\", 1, {sb.raw(f'PushShared(L, DecodeMessage<{m}>(L, i, c)); return 1;')}, "
           f"\"string\")")
    w.line(f".Constant(\"FieldCount\", {m}::FieldCount)")
    if t["tag"] is not None:
        w.line(f".Constant(\"Tag\", {m}::Tag)")
    for f in fs:
        get = f"self.GetField{f.tag}()"
        if f.message is None:
            read, name = _SCRIPT[f.kind]
            w.line(f".Method(\"GetField{f.tag}\", 0, {sb.getter(m, get)})")
            value = f"{read}(L, i, c)"
        else:
            sub = f"{ns}::{f.message}"
            name = ("table of " if f.is_list else "") + f.message
            if f.is_list:
                w.line(f".Method(\"GetField{f.tag}\", 0, {sb.getter(m, get, f'PushMessageList<{sub}>')})")
                value = f"ReadMessageList<{sub}>(L, i, c)"
            else:
                w.line(f".Method(\"GetField{f.tag}\", 0, {sb.getter(m, get, 'PushShared')})")
                value = f"ReadMessage<{sub}>(L, i, c)"
        w.line(f".Method(\"SetField{f.tag}\", 1, {sb.setter(m, f'self.SetField{f.tag}({value})')}, "
               f"{cpp.string_literal(name)})")
        w.line(f".Method(\"HasField{f.tag}\", 0, {sb.getter(m, f'self.HasField{f.tag}()')})")
    w.line(";")
    w._level -= 1
