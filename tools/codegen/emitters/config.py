"""The config family: table units and the registry's slot list.

A `table` block describes one table unit: its row type, and one `column` item
per known column in column order (name in the files, type, key flag, getter).
Each block becomes a table class and a row class with the shape every unit
shares (Count, At, Rows, Load, GetEnumerator, GetRow; per column a getter and
a setter; by-name column access for overrides and scripts; a shallow Clone).
The key form follows from the key columns: one int, two ints, or one string.

`slot` blocks give the registry's load order. A table with a slot gets a typed
getter and setter in ConfigTables; a slot without a unit stays empty; a table
marked `unloaded` has no slot and loads only when asked.

    slot 27 EquipmentControllerTable
    table EquipmentControllerTable row=EquipmentControllerRow
      column id int key getter=GetColumn0
      column name string getter=GetColumn1

Outputs: for each schema file with tables, `<stem>.gen.h` and `<stem>.gen.cpp`;
`tables_fwd.gen.h` (forward declarations), `registry.gen.inc` (the typed
accessors, included inside ConfigTables) and `registry.gen.cpp` (the slots).

With the option outputs=script the family gives the script binding instead,
for a library above both config and the binding layer: `<stem>.script.gen.cpp`
per schema file (rows and tables under `Config.`, columns as properties by
their file names and as their getter and setter methods) and
`config_script.gen.h/.cpp` (OpenConfigScript, and the registry's typed
getters as `ConfigTables.Get<Table>()`).
"""

import os
import sys

from framework import IDENT, STR, TYPEREF, UINT, Arg, Block, Grammar, Item, cpp

_HERE = os.path.dirname(os.path.abspath(__file__))
if _HERE not in sys.path:  # tools that load this emitter directly (tablepack) lack its folder
    sys.path.insert(0, _HERE)
import _script_binding as sb  # noqa: E402

GRAMMAR = Grammar(blocks=[
    Block("table", args=[Arg("name", IDENT)],
          attrs=[Arg("row", IDENT), Arg("file", STR, None), Arg("doc", STR, "")],
          flags=["unloaded"],
          min_items=1,
          items=[Item("column", args=[Arg("name", IDENT), Arg("type", TYPEREF)],
                      attrs=[Arg("getter", IDENT, None), Arg("doc", STR, "")],
                      flags=["key"],
                      unique=["name", "getter"],
                      doc="a known column: name in the files, type (int, float, string, int[], float[], "
                          "string[]); `key` marks a key column; getter defaults to GetColumn<index>")],
          doc="a config table unit"),
    Block("slot", args=[Arg("position", UINT), Arg("table", IDENT)],
          flags=["constants"], key="table",
          doc="a registry slot in load order; `constants`: derive the constants after this load"),
])

# registry=false: units only (for units of a test or a tool, beside the real registry).
# outputs=script: the script binding outputs only; script_dir: where they are generated.
OPTIONS = {"namespace": "kestrel::config", "include_dir": "config/tables", "registry": "true",
           "outputs": "types", "script_dir": "script/exports"}

# type -> (storage, getter result, setter parameter, the parser's statement for {field}, type code)
_TYPES = {
    "int": ("std::int32_t", "std::int32_t", "std::int32_t", "{field} = TableReader::ReadNullableInt(s);", 0x01),
    "float": ("float", "float", "float", "{field} = TableReader::ReadNullableFloat(s);", 0x02),
    # Text goes straight into the field: no string in between.
    "string": ("std::string", "const std::string&", "std::string", "ReadStringCell(s, {field});", 0x03),
    "int[]": ("IntArray", "const IntArray&", "IntArray", "{field} = store.ReadIntArray(s);", 0x41),
    "float[]": ("FloatArray", "const FloatArray&", "FloatArray", "{field} = store.ReadFloatArray(s);", 0x42),
    "string[]": ("StringArray", "const StringArray&", "StringArray", "{field} = store.ReadStringArray(s);", 0x43),
}
_DEFAULTS = {"int": " = 0", "float": " = 0.0f"}


def _unit_files(ctx):
    return [f for f in ctx.schema_files if os.path.basename(f) != "registry.schema"]


def _stem(path):
    return os.path.splitext(os.path.basename(path))[0]


def outputs(ctx):
    if sb.script_mode(ctx):
        return [f"{_stem(f)}.script.gen.cpp" for f in _unit_files(ctx)] + ["config_script.gen.h",
                                                                            "config_script.gen.cpp"]
    out = []
    for f in _unit_files(ctx):
        out += [f"{_stem(f)}.gen.h", f"{_stem(f)}.gen.cpp"]
    if _with_registry(ctx):
        out += ["tables_fwd.gen.h", "registry.gen.inc", "registry.gen.cpp"]
    return out


def _with_registry(ctx):
    return ctx.options.get("registry", "true") == "true"


def _columns(table):
    cols = []
    for i, c in enumerate(table.children("column")):
        t = c["type"]
        if t not in _TYPES:
            c.fail(f"unknown column type '{t}' (int, float, string, int[], float[], string[])")
        getter = c.get("getter") or f"GetColumn{i}"
        if not getter.startswith("Get") or len(getter) < 4:
            c.fail(f"getter '{getter}' must be Get<Something>")
        cols.append({"node": c, "index": i, "name": c.name, "type": t, "key": c.has("key"),
                     "getter": getter, "setter": "Set" + getter[3:], "field": cpp.identifier(c.name) + "_"})
    return cols


def _key_form(table, cols):
    keys = [c for c in cols if c["key"]]
    types = [c["type"] for c in keys]
    if types not in (["int"], ["int", "int"], ["string"]):
        table.fail("a table needs one int key, two int keys or one string key; it has: "
                   + (", ".join(f"{c['name']} {c['type']}" for c in keys) or "none"))
    return keys


def _check(schema):
    slots = {}
    for s in schema.of("slot"):
        if s["position"] == 0:
            s.fail("slot positions count from 1")
        if s["position"] in slots:
            s.fail(f"slot {s['position']} is already taken by {slots[s['position']]['table']}")
        slots[s["position"]] = s
    for i, p in enumerate(sorted(slots)):
        if p != i + 1:
            slots[p].fail(f"slot positions must run 1, 2, 3... without gaps; {i + 1} is missing")
    slotted = {s["table"] for s in schema.of("slot")}
    rows = {}
    for t in schema.of("table"):
        if t["row"] in rows or schema.find("table", t["row"]):
            t.fail(f"row type name '{t['row']}' is already used")
        rows[t["row"]] = t
        if t.has("unloaded") and t.name in slotted:
            t.fail(f"'{t.name}' is marked unloaded but has a registry slot")
        if not t.has("unloaded") and t.name not in slotted:
            t.fail(f"'{t.name}' has no registry slot (give it one, or mark it unloaded)")


def emit(schema, ctx):
    _check(schema)
    ns = ctx.option("namespace")
    inc = ctx.option("include_dir")
    if sb.script_mode(ctx):
        _emit_script(schema, ctx, ns, inc)
        return
    for f in _unit_files(ctx):
        tables = [b for b in schema.blocks_in(f) if b.kind == "table"]
        units = [(t, _columns(t)) for t in tables]
        units = [(t, cols, _key_form(t, cols)) for t, cols in units]
        ctx.write(f"{_stem(f)}.gen.h", _header(ctx, ns, units))
        ctx.write(f"{_stem(f)}.gen.cpp", _source(ctx, ns, inc, _stem(f), units))
    if _with_registry(ctx):
        ctx.write("tables_fwd.gen.h", _fwd(ctx, ns, schema))
        ctx.write("registry.gen.inc", _registry_inc(ctx, schema))
        ctx.write("registry.gen.cpp", _registry_cpp(ctx, ns, inc, schema))
    elif schema.of("slot"):
        schema.of("slot")[0].fail("slots need the registry (option registry=true)")


# ---------------------------------------------------------------- unit header

def _key_params(keys):
    return ", ".join(("std::string_view" if k["type"] == "string" else "std::int32_t") + f" key{i}"
                     for i, k in enumerate(keys))


def _header(ctx, ns, units):
    w = cpp.Writer()
    w.preamble(ctx.banner(), ["<cstdint>", "<memory>", "<optional>", "<span>", "<string>", "<string_view>", "<vector>"],
               ["config/TableUnit.h"], pragma_once=True, namespace=ns)
    for t, cols, keys in units:
        row, name = t["row"], t.name
        w.line()
        w.line(f"/// A row of {name}.")
        w.line(f"class {row} final {{")
        w.line(" public:")
        w._level += 1
        w.line(f"static constexpr std::size_t kColumnCount = {len(cols)};")
        w.line("/// The fixed description of this row type: known columns, key list, parsers.")
        w.line("static const RowLayout& Layout();")
        w.line()
        w.line(f"{row}() = default;")
        w.line("/// Reads one row: runs each file column's parser, in file column order.")
        w.line(f"{row}(ByteStream& s, std::span<const CellSlot> parsers, CellStore& store) {{")
        w.line("  for (const CellSlot& p : parsers) p.Run(this, s, store);")
        w.line("}")
        w.line("/// Matches the file's columns to this row type's; false when they contradict it.")
        w.line("static bool BuildParsers(const std::vector<TableColumnInfo>& header, std::vector<CellSlot>& parsers) {")
        w.line("  return config::BuildParsers(Layout(), header, parsers, nullptr);")
        w.line("}")
        w.line("/// A shallow copy: arrays are shared with this row.")
        w.line(f"{row} Clone() const {{ return *this; }}")
        w.line()
        for c in cols:
            storage, result, param, _, _ = _TYPES[c["type"]]
            w.line(f"{result} {c['getter']}() const {{ return {c['field']}; }}")
            move = f"std::move(v)" if c["type"] not in ("int", "float") else "v"
            w.line(f"void {c['setter']}({param} v) {{ {c['field']} = {move}; }}")
        w.line()
        w.line("/// A column's value by its name in the files, or nothing for an unknown name.")
        w.line("std::optional<CellValue> GetByName(std::string_view column) const;")
        w.line("/// Sets a column by name; false when no column has the name or the value's type differs.")
        w.line("bool SetByName(std::string_view column, const CellValue& value);")
        w.line("/// An int column by name, or nothing when no int column bears the name.")
        w.line("std::optional<std::int32_t> GetIntByName(std::string_view column) const;")
        w._level -= 1
        w.line()
        w.line(" private:")
        w._level += 1
        for c in cols:
            storage = _TYPES[c["type"]][0]
            w.line(f"{storage} {c['field']}{_DEFAULTS.get(c['type'], '')};")
        w._level -= 1
        w.line("};")
        w.line()
        if t["doc"]:
            w.line(f"/// {t['doc']}")
        w.line(f"class {name} final {{")
        w.line(" public:")
        w._level += 1
        w.line(f"using Row = {row};")
        w.line(f"static constexpr const char* kName = {cpp.string_literal(name)};")
        w.line()
        w.line(f"{name}() = default;")
        w.line("int Count() const { return static_cast<int>(rows_.size()); }")
        w.line("/// Raises std::out_of_range outside 0..Count()-1.")
        w.line("Row& At(int index);")
        w.line("const Row& At(int index) const;")
        w.line("std::vector<Row>& Rows() { return rows_; }")
        w.line("const std::vector<Row>& Rows() const { return rows_; }")
        w.line("void SetRows(std::vector<Row> rows) { rows_ = std::move(rows); }")
        w.line("/// The table, or null when the file is refused (the reason goes into `report`).")
        w.line("/// An unknown column type code raises InvalidColumnTypeError.")
        w.line(f"static std::shared_ptr<{name}> Load(std::span<const std::uint8_t> bytes, "
               "LoadReport* report = nullptr);")
        w.line("/// The rows in file order.")
        w.line("std::span<Row> GetEnumerator() { return rows_; }")
        w.line("std::span<const Row> GetEnumerator() const { return rows_; }")
        w.line("auto begin() { return rows_.begin(); }")
        w.line("auto end() { return rows_.end(); }")
        w.line("auto begin() const { return rows_.begin(); }")
        w.line("auto end() const { return rows_.end(); }")
        w.line("/// Binary search over the rows (stored in key order); null when no row has the key.")
        w.line(f"Row* GetRow({_key_params(keys)});")
        w.line(f"const Row* GetRow({_key_params(keys)}) const;")
        w._level -= 1
        w.line()
        w.line(" private:")
        w.line("  std::vector<Row> rows_;")
        w.line("};")
    w.line()
    w.lines(cpp.namespace_close(ns))
    return w.text()


# ---------------------------------------------------------------- unit source

def _compare_expr(keys, side):
    """Code comparing row `r`'s keys with key0.. (negative: the row is smaller)."""
    parts = []
    for i, k in enumerate(keys):
        g = f"{side}.{k['getter']}()"
        if k["type"] == "string":
            parts.append(f"CompareKeyText({g}, key{i})")
        else:
            parts.append(f"({g} < key{i} ? -1 : {g} > key{i} ? 1 : 0)")
    return parts


def _source(ctx, ns, inc, stem, units):
    w = cpp.Writer()
    w.preamble(ctx.banner(), [f"{inc}/{stem}.gen.h"], ["<stdexcept>"], ["config/StringCells.h"], namespace=ns)
    for t, cols, keys in units:
        row, name = t["row"], t.name
        w.line()
        w.line(f"// ---- {name}")
        w.line()
        with w.block(f"const RowLayout& {row}::Layout()"):
            with w.block("static const KnownColumn columns[] =", "};"):
                for c in cols:
                    code = _TYPES[c["type"]][4] | (0x80 if c["key"] else 0)
                    w.line(f"{{{cpp.string_literal(c['name'])}, 0x{code:02X}}},")
            with w.block("static const CellParser parsers[] =", "};"):
                for c in cols:
                    store = "CellStore& store" if c["type"].endswith("[]") else "CellStore&"
                    read = _TYPES[c["type"]][3].format(field=f"static_cast<{row}*>(r)->{c['field']}")
                    w.line(f"[](void* r, ByteStream& s, {store}) {{ {read} }},")
            keylist = ", ".join(str(k["index"]) for k in keys)
            w.line(f"static const std::uint8_t keys[] = {{{keylist}}};")
            w.line(f"static const RowLayout layout{{{cpp.string_literal(name)}, columns, parsers, keys}};")
            w.line("return layout;")
        w.line()
        with w.block(f"std::optional<CellValue> {row}::GetByName(std::string_view column) const"):
            for c in cols:
                w.line(f"if (column == {cpp.string_literal(c['name'])}) return CellValue({c['field']});")
            w.line("return std::nullopt;")
        w.line()
        with w.block(f"bool {row}::SetByName(std::string_view column, const CellValue& value)"):
            for c in cols:
                storage = _TYPES[c["type"]][0]
                with w.block(f"if (column == {cpp.string_literal(c['name'])})"):
                    w.line(f"const auto* v = std::get_if<{storage}>(&value);")
                    w.line("if (!v) return false;")
                    w.line(f"{c['field']} = *v;")
                    w.line("return true;")
            w.line("return false;")
        w.line()
        with w.block(f"std::optional<std::int32_t> {row}::GetIntByName(std::string_view column) const"):
            for c in cols:
                if c["type"] == "int":
                    w.line(f"if (column == {cpp.string_literal(c['name'])}) return {c['field']};")
            w.line("(void)column;")
            w.line("return std::nullopt;")
        w.line()
        for const in ("", "const "):
            with w.block(f"{const}{row}& {name}::At(int index) {const}".rstrip()):
                w.line("if (index < 0 || index >= Count()) {")
                w.line(f"  throw std::out_of_range(\"{name}: row index \" + std::to_string(index) + "
                       "\" is outside 0..\" + std::to_string(Count() - 1));")
                w.line("}")
                w.line("return rows_[static_cast<std::size_t>(index)];")
            w.line()
        with w.block(f"std::shared_ptr<{name}> {name}::Load(std::span<const std::uint8_t> bytes, LoadReport* report)"):
            w.line(f"auto table = std::make_shared<{name}>();")
            # Row a stands before row b when a's keys are smaller.
            w.line("auto keyLess = [](const Row& a, const Row& b) {")
            terms = []
            for i, k in enumerate(keys):
                g = k["getter"]
                if k["type"] == "string":
                    terms.append(f"CompareKeyText(a.{g}(), b.{g}())")
                else:
                    terms.append(f"(a.{g}() < b.{g}() ? -1 : a.{g}() > b.{g}() ? 1 : 0)")
            if len(terms) == 1:
                w.line(f"  return {terms[0]} < 0;")
            else:
                w.line(f"  int c = {terms[0]};")
                w.line(f"  return c != 0 ? c < 0 : {terms[1]} < 0;")
            w.line("};")
            w.line("auto keyText = [](const Row& r) {")
            texts = []
            for k in keys:
                g = k["getter"]
                texts.append(f"std::string(\"'\") + r.{g}() + \"'\"" if k["type"] == "string"
                             else f"std::to_string(r.{g}())")
            w.line("  return " + ' + ", " + '.join(texts) + ";")
            w.line("};")
            w.line("if (!detail::LoadRows(Row::Layout(), bytes, table->rows_, report, keyLess, keyText)) "
                   "return nullptr;")
            w.line("return table;")
        w.line()
        for const in ("", "const "):
            with w.block(f"{const}{row}* {name}::GetRow({_key_params(keys)}) {const}".rstrip()):
                w.line("if (rows_.empty()) return nullptr;")
                w.line("std::size_t lo = 0, hi = rows_.size() - 1;")
                with w.block("for (;;)"):
                    w.line("std::size_t mid = (lo + hi) / 2;")
                    w.line(f"const Row& r = rows_[mid];")
                    parts = _compare_expr(keys, "r")
                    if len(parts) == 1:
                        w.line(f"int c = {parts[0]};")
                    else:
                        w.line(f"int c = {parts[0]};")
                        w.line(f"if (c == 0) c = {parts[1]};")
                    w.line("if (c == 0) return &rows_[mid];")
                    with w.block("if (c < 0)"):
                        w.line("if (mid >= hi) return nullptr;")
                        w.line("lo = mid + 1;")
                    with w.block("else"):
                        w.line("if (lo >= mid) return nullptr;")
                        w.line("hi = mid - 1;")
            w.line()
    w.lines(cpp.namespace_close(ns))
    return w.text()


# ---------------------------------------------------------------- registry

def _fwd(ctx, ns, schema):
    w = cpp.Writer()
    w.preamble(ctx.banner(), pragma_once=True, namespace=ns)
    for t in schema.of("table"):
        w.line(f"class {t.name};")
        w.line(f"class {t['row']};")
    w.lines(cpp.namespace_close(ns))
    return w.text()


def _loaded(schema):
    slots = sorted(schema.of("slot"), key=lambda s: s["position"])
    return [(s, schema.find("table", s["table"])) for s in slots]


def _registry_inc(ctx, schema):
    w = cpp.Writer()
    w.lines(ctx.banner())
    w.line("// Included inside class ConfigTables: one typed accessor pair per registered unit.")
    for s, t in _loaded(schema):
        if t is None:
            continue
        w.line(f"static std::shared_ptr<{t.name}> Get{t.name}();")
        w.line(f"static void Set{t.name}(std::shared_ptr<{t.name}> table);")
    return w.text()


def _unit_headers(files, schema, inc):
    """The generated headers of the schema files that declare tables."""
    return [f"{inc}/{_stem(f)}.gen.h" for f in files if any(b.kind == "table" for b in schema.blocks_in(f))]


def _registry_cpp(ctx, ns, inc, schema):
    w = cpp.Writer()
    w.preamble(ctx.banner(), ["config/ConfigTables.h"], _unit_headers(_unit_files(ctx), schema, inc), namespace=ns)
    w.line()
    w.line("namespace {")
    w.line("template <class T>")
    w.line("std::shared_ptr<void> LoadAs(std::span<const std::uint8_t> bytes, LoadReport* report) {")
    w.line("  return T::Load(bytes, report);")
    w.line("}")
    w.line("template <class T>")
    w.line("const RowLayout* LayoutOf() {")
    w.line("  return &T::Row::Layout();")
    w.line("}")
    w.line("}  // namespace")
    w.line()
    with w.block("std::span<const detail::TableSlot> detail::RegistrySlots()"):
        with w.block("static const TableSlot slots[] =", "};"):
            for s, t in _loaded(schema):
                fname = (t.get("file") if t is not None else None) or s["table"]
                loader = f"&LoadAs<{t.name}>, &LayoutOf<{t.name}>" if t is not None else "nullptr, nullptr"
                const = "true" if s.has("constants") else "false"
                w.line(f"{{{s['position']}, {cpp.string_literal(s['table'])}, {cpp.string_literal(fname)}, "
                       f"{loader}, {const}}},")
        w.line("return slots;")
    w.line()
    for s, t in _loaded(schema):
        if t is None:
            continue
        w.line(f"std::shared_ptr<{t.name}> ConfigTables::Get{t.name}() {{")
        w.line(f"  return std::static_pointer_cast<{t.name}>(detail::SlotRef({s['position']}));")
        w.line("}")
        w.line(f"void ConfigTables::Set{t.name}(std::shared_ptr<{t.name}> table) {{")
        w.line(f"  detail::SlotRef({s['position']}) = std::move(table);")
        w.line("}")
    w.lines(cpp.namespace_close(ns))
    return w.text()


# ---------------------------------------------------------------- script binding

_SCRIPT_READ = {"int": "ReadInt32", "float": "ReadFloat", "string": "ReadString", "int[]": "ReadIntArray",
                "float[]": "ReadFloatArray", "string[]": "ReadStringArray"}
_SCRIPT_NAME = {"int": "integer", "float": "number", "string": "string", "int[]": "table of integer",
                "float[]": "table of number", "string[]": "table of string"}


def _script_fn(stem):
    return "OpenConfigScript_" + cpp.identifier(stem)


def _emit_script(schema, ctx, ns, inc):
    files = _unit_files(ctx)
    for f in files:
        tables = [b for b in schema.blocks_in(f) if b.kind == "table"]
        units = [(t, _columns(t)) for t in tables]
        units = [(t, cols, _key_form(t, cols)) for t, cols in units]
        ctx.write(f"{_stem(f)}.script.gen.cpp", _script_unit(ctx, ns, inc, _stem(f), units))
    ctx.write("config_script.gen.h", sb.header(
        ctx, "OpenConfigScript", "Registers the config rows and tables, and the registry's getters, "
        "with a script state (after the binding runtime)."))

    w = cpp.Writer()
    w.preamble(ctx.banner(), [f"{ctx.option('script_dir')}/config_script.gen.h"],
               ["config/ConfigTables.h", *_unit_headers(files, schema, inc), "script/exports/SchemaMembers.h"],
               namespace="kestrel::script::exports")
    w.line()
    for f in files:
        w.line(f"void {_script_fn(_stem(f))}(lua_State* L);")
    w.line()
    with w.block("void OpenConfigScript(lua_State* L)"):
        for f in files:
            w.line(f"{_script_fn(_stem(f))}(L);")
        if _with_registry(ctx):
            w.line(f"binding::Class<{ns}::ConfigTables>(L, \"ConfigTables\");")
            w.line(f"Members(L, &binding::InfoOf<{ns}::ConfigTables>())")
            w._level += 1
            for s, t in _loaded(schema):
                if t is None:
                    continue
                body = f"PushShared(L, {ns}::ConfigTables::Get{t.name}()); return 1;"
                w.line(f".Static({cpp.string_literal('Get' + t.name)}, 0, {sb.raw(body)})")
            w.line(";")
            w._level -= 1
    w.lines(cpp.namespace_close("kestrel::script::exports"))
    ctx.write("config_script.gen.cpp", w.text())


def _script_unit(ctx, ns, inc, stem, units):
    w = cpp.Writer()
    w.preamble(ctx.banner(), [f"{inc}/{stem}.gen.h", "script/exports/SchemaMembers.h"],
               namespace="kestrel::script::exports")
    w.line()
    w.line(f"void {_script_fn(stem)}(lua_State* L);")
    w.line()
    with w.block(f"void {_script_fn(stem)}(lua_State* L)"):
        for t, cols, keys in units:
            row, name = f"{ns}::{t['row']}", f"{ns}::{t.name}"
            w.line(f"binding::Class<{row}>(L, {cpp.string_literal('Config.' + t['row'])});")
            w.line(f"Members(L, &binding::InfoOf<{row}>())")
            w._level += 1
            for c in cols:
                read = f"self.{c['setter']}({_SCRIPT_READ[c['type']]}(L, i, c))"
                w.line(f".Property({cpp.string_literal(c['name'])},")
                get = "self." + c["getter"] + "()"
                w.line(f"          {sb.getter(row, get)},")
                w.line(f"          {sb.setter(row, read)},")
                w.line(f"          {cpp.string_literal(_SCRIPT_NAME[c['type']])}, "
                       f"{cpp.string_literal(c['getter'])}, {cpp.string_literal(c['setter'])})")
            w.line(f".Method(\"Get\", 1, {sb.getter(row, 'self.GetByName(ReadString(L, i, c))')}, \"string\")")
            w.line(f".Method(\"Clone\", 0, {sb.raw(f'PushRow(L, static_cast<{row}*>(p)); return 1;')})")
            w.line(";")
            w._level -= 1
            w.line(f"binding::Class<{name}>(L, {cpp.string_literal('Config.' + t.name)});")
            w.line(f"Members(L, &binding::InfoOf<{name}>())")
            w._level += 1
            w.line(f".Method(\"Count\", 0, {sb.getter(name, 'self.Count()')})")
            at = f"auto& self = *static_cast<{name}*>(p); PushRow(L, &self.At(ReadInt32(L, i, c))); return 1;"
            w.line(f".Method(\"At\", 1, {sb.raw(at)}, \"integer\")")
            args = ", ".join((f"ReadString(L, i + {k}, c)" if key["type"] == "string" else f"ReadInt32(L, i + {k}, c)")
                             for k, key in enumerate(keys))
            sig = ", ".join("string" if key["type"] == "string" else "integer" for key in keys)
            get = f"auto& self = *static_cast<{name}*>(p); PushRow(L, self.GetRow({args})); return 1;"
            w.line(f".Method(\"GetRow\", {len(keys)}, {sb.raw(get)}, {cpp.string_literal(sig)})")
            rows = f"PushRows<{row}>(L, static_cast<{name}*>(p)->Rows()); return 1;"
            w.line(f".Method(\"Rows\", 0, {sb.raw(rows)})")
            w.line(";")
            w._level -= 1
    w.lines(cpp.namespace_close("kestrel::script::exports"))
    return w.text()
