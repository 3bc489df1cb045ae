"""The sample family: enums and plain records, with text forms and a name registry.

It exists to show and test the framework; real families (config tables, lobby
and battle messages) follow the same shape.
"""

from framework import IDENT, INT, STR, TYPEREF, UINT, WORD, Arg, Block, Grammar, Item, cpp

GRAMMAR = Grammar(blocks=[
    Block("enum", args=[Arg("name", IDENT)], attrs=[Arg("doc", STR, "")], min_items=1,
          items=[Item("value", args=[Arg("name", IDENT), Arg("number", INT)],
                      unique=["name", "number"])],
          doc="an enumeration"),
    Block("record", args=[Arg("name", IDENT)], attrs=[Arg("id", UINT), Arg("doc", STR, "")],
          items=[Item("field", args=[Arg("name", IDENT), Arg("type", TYPEREF)],
                      attrs=[Arg("default", WORD, None), Arg("doc", STR, "")],
                      unique=["name"])],
          doc="a plain record with a registry id"),
])

OPTIONS = {"namespace": "kestrel::sample", "header": "sample.gen.h"}

_SCALARS = {"int32": "std::int32_t", "int64": "std::int64_t", "float": "float",
            "bool": "bool", "string": "std::string"}


def outputs(ctx):
    return ["sample.gen.h", "sample.gen.cpp", "sample_registry.gen.cpp"]


def _check(schema):
    ids = {}
    for rec in schema.of("record"):
        if rec["id"] in ids:
            rec.fail(f"record id {rec['id']} is already used by '{ids[rec['id']].name}' at {ids[rec['id']].where}")
        ids[rec["id"]] = rec
        for f in rec.items:
            base = f["type"].removesuffix("[]")
            if base not in _SCALARS and not schema.find("enum", base) and not schema.find("record", base):
                f.fail(f"unknown type '{base}' (int32, int64, float, bool, string, or an enum or record of the family)")
            if f.has("default"):
                if f["type"].endswith("[]") or schema.find("record", base):
                    f.fail("only scalar and enum fields take a default")
                _default(schema, f)
    _check_cycles(schema)


def _check_cycles(schema):
    # A record that holds itself by value, directly or through others, has no finite size.
    state = {}

    def visit(rec, path):
        state[rec.name] = 1
        for f in rec.items:
            t = f["type"]
            target = None if t.endswith("[]") else schema.find("record", t)
            if target is None:
                continue
            if state.get(target.name) == 1:
                f.fail("records hold each other by value in a cycle: " + " -> ".join(path + [target.name]))
            if target.name not in state:
                visit(target, path + [target.name])
        state[rec.name] = 2

    for rec in schema.of("record"):
        if rec.name not in state:
            visit(rec, [rec.name])


def _default(schema, f):
    t, text = f["type"], str(f["default"])
    try:
        if t in ("int32", "int64"):
            value = int(text, 0)
            bits = 31 if t == "int32" else 63
            if not -(1 << bits) <= value < (1 << bits):
                raise ValueError
            return str(value) if value != -(1 << 63) else "INT64_MIN"
        if t == "float":
            return repr(float(text)) + "f"
        if t == "bool":
            if text not in ("true", "false"):
                raise ValueError
            return text
        if t == "string":
            return cpp.string_literal(text)
    except ValueError:
        f.fail(f"default '{text}' does not fit the type {t}")
    enum = schema.find("enum", t)
    if not any(v.name == text for v in enum.items):
        f.fail(f"default '{text}' is not a value of {t}")
    return f"{t}::{text}"


def _cpp_type(schema, t):
    if t.endswith("[]"):
        return f"std::vector<{_cpp_type(schema, t[:-2])}>"
    return _SCALARS.get(t, t)


def emit(schema, ctx):
    _check(schema)
    ns = ctx.option("namespace")
    h = cpp.Writer()
    h.preamble(ctx.banner(), ["<cstdint>", "<string>", "<string_view>", "<vector>"], pragma_once=True, namespace=ns)
    for e in schema.of("enum"):
        h.line()
        if e["doc"]:
            h.line(f"/// {e['doc']}")
        with h.block(f"enum class {e.name} : std::int32_t", "};"):
            for v in e.items:
                h.line(f"{v.name} = {v['number']},")
        h.line(f"const char* ToString({e.name} value);")
    # Records in an order where each one follows the records it holds by value.
    for rec in _ordered_records(schema):
        h.line()
        if rec["doc"]:
            h.line(f"/// {rec['doc']}")
        with h.block(f"struct {rec.name}", "};"):
            h.line(f"static constexpr std::int32_t kTypeId = {rec['id']};")
            h.line(f"static constexpr int kFieldCount = {len(rec.items)};")
            for f in rec.items:
                init = f" = {_default(schema, f)}" if f.has("default") else "{}"
                h.line(f"{_cpp_type(schema, f['type'])} {f.name}{init};")
        h.line(f"std::string Describe(const {rec.name}& value);")
    h.line()
    h.line("/// Registry of record names by id; nullptr or -1 when unknown.")
    h.line("const char* RecordName(std::int32_t typeId);")
    h.line("std::int32_t RecordId(std::string_view name);")
    h.line("int RecordCount();")
    h.line().lines(cpp.namespace_close(ns))
    ctx.write("sample.gen.h", h.text())

    c = cpp.Writer()
    c.preamble(ctx.banner(), [ctx.option("header")], ["<sstream>"], namespace=ns)
    c.line("namespace {").line()
    c.line("// Scalar overloads come first so that the list form below finds them.")
    m = "[[maybe_unused]] "
    c.line(m + 'void Put(std::ostringstream& out, const std::string& s) { out << \'"\' << s << \'"\'; }')
    c.line(m + 'void Put(std::ostringstream& out, bool b) { out << (b ? "true" : "false"); }')
    c.line(m + "void Put(std::ostringstream& out, std::int32_t v) { out << v; }")
    c.line(m + "void Put(std::ostringstream& out, std::int64_t v) { out << v; }")
    c.line(m + "void Put(std::ostringstream& out, float v) { out << v; }")
    for e in schema.of("enum"):
        c.line(m + f"void Put(std::ostringstream& out, {e.name} v) {{ out << ToString(v); }}")
    for rec in schema.of("record"):
        c.line(m + f"void Put(std::ostringstream& out, const {rec.name}& v) {{ out << Describe(v); }}")
    c.line()
    c.line("template <typename T>")
    with c.block("[[maybe_unused]] void Put(std::ostringstream& out, const std::vector<T>& list)"):
        c.line('out << "[";')
        with c.block("for (size_t i = 0; i < list.size(); ++i)"):
            c.line('if (i) out << ", ";')
            c.line("Put(out, list[i]);")
        c.line('out << "]";')
    c.line().line("}  // namespace")
    for e in schema.of("enum"):
        c.line()
        with c.block(f"const char* ToString({e.name} value)"):
            with c.block("switch (value)"):
                seen = set()
                for v in e.items:
                    if v["number"] in seen:
                        continue
                    seen.add(v["number"])
                    c.line(f"case {e.name}::{v.name}: return {cpp.string_literal(v.name)};")
            c.line('return "?";')
    for rec in schema.of("record"):
        c.line()
        with c.block(f"std::string Describe(const {rec.name}& value)"):
            c.line("std::ostringstream out;")
            c.line(f"out << {cpp.string_literal(rec.name + '{')};")
            for i, f in enumerate(rec.items):
                sep = ", " if i else ""
                c.line(f"out << {cpp.string_literal(sep + f.name + '=')};")
                c.line(f"Put(out, value.{f.name});")
            c.line('out << "}";')
            c.line("return out.str();")
    c.line().lines(cpp.namespace_close(ns))
    ctx.write("sample.gen.cpp", c.text())

    r = cpp.Writer()
    r.preamble(ctx.banner(), [ctx.option("header")], ["<iterator>"], namespace=ns)
    r.line("namespace {").line()
    r.line("struct Entry { std::int32_t id; const char* name; };")
    with r.block("constexpr Entry kRecords[] =", "};"):
        for rec in sorted(schema.of("record"), key=lambda n: n["id"]):
            r.line(f"{{{rec.name}::kTypeId, {cpp.string_literal(rec.name)}}},")
        if not schema.of("record"):
            r.line("{-1, nullptr},")
    r.line().line("}  // namespace").line()
    with r.block("const char* RecordName(std::int32_t typeId)"):
        r.line("for (const Entry& e : kRecords) if (e.name && e.id == typeId) return e.name;")
        r.line("return nullptr;")
    r.line()
    with r.block("std::int32_t RecordId(std::string_view name)"):
        r.line("for (const Entry& e : kRecords) if (e.name && name == e.name) return e.id;")
        r.line("return -1;")
    r.line()
    r.line(f"int RecordCount() {{ return {len(schema.of('record'))}; }}")
    r.line().lines(cpp.namespace_close(ns))
    ctx.write("sample_registry.gen.cpp", r.text())


def _ordered_records(schema):
    done, order = set(), []

    def visit(rec):
        if rec.name in done:
            return
        done.add(rec.name)
        for f in rec.items:
            t = f["type"]
            target = None if t.endswith("[]") else schema.find("record", t)
            if target is not None:
                visit(target)
            elif t.endswith("[]") and schema.find("record", t[:-2]):
                visit(schema.find("record", t[:-2]))
        order.append(rec)

    for rec in schema.of("record"):
        visit(rec)
    return order
