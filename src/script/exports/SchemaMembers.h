#pragma once
// Members of schema-generated types, bound without a template per member.
//
// The generated registration code binds hundreds of columns and fields. The
// binding layer's templates would instantiate a callable class per member;
// here every member is one plain function of the same signature, kept in one
// non-template callable, so the generated code compiles quickly. Values cross
// through the overloads of Push and the Read functions below.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/TableUnit.h"
#include "script/binding/Binding.h"

namespace kestrel::script::exports {

using binding::detail::ArgCtx;

/// A bound member: `self` is the object (null for statics), the arguments
/// start at `base` (after self for methods); returns the number of results.
using RawFn = int (*)(lua_State* L, void* self, int base, const ArgCtx& ctx);

/// Adds members to a class opened with binding::Class<T>.
class Members {
 public:
  Members(lua_State* L, const binding::ClassInfo* cls) : L_(L), cls_(cls) {}

  /// obj:Name(...) with exactly `argc` arguments; `signature` describes them in errors.
  Members& Method(const char* name, int argc, RawFn fn, const char* signature = "");
  /// Class.Name(...) with exactly `argc` arguments.
  Members& Static(const char* name, int argc, RawFn fn, const char* signature = "");
  /// obj.name, read and (with `set`) written; the same callables also answer
  /// to the method names `getter` and `setter` when given.
  Members& Property(const char* name, RawFn get, RawFn set, const char* valueName, const char* getter = nullptr,
                    const char* setter = nullptr);
  Members& Constant(const char* name, int64_t value);

 private:
  lua_State* L_;
  const binding::ClassInfo* cls_;
};

// ------------------------------------------------------------ values out

void Push(lua_State* L, bool v);
void Push(lua_State* L, int32_t v);
void Push(lua_State* L, int64_t v);
void Push(lua_State* L, float v);
void Push(lua_State* L, const std::string& v);
/// Array cells as sequence tables (a cell without a value gives an empty table).
void Push(lua_State* L, const config::IntArray& v);
void Push(lua_State* L, const config::FloatArray& v);
void Push(lua_State* L, const config::StringArray& v);
/// Byte fields as strings; nil when absent.
void Push(lua_State* L, const std::optional<std::vector<uint8_t>>& v);
void Push(lua_State* L, const std::vector<int64_t>& v);
void Push(lua_State* L, const std::vector<std::string>& v);
/// A cell read by column name; nil for an unknown column.
void Push(lua_State* L, const std::optional<config::CellValue>& v);

// ------------------------------------------------------------- values in
// Each raises a Lua argument error naming the member when the value does not fit.

bool ReadBool(lua_State* L, int i, const ArgCtx& ctx);
int32_t ReadInt32(lua_State* L, int i, const ArgCtx& ctx);
int64_t ReadInt64(lua_State* L, int i, const ArgCtx& ctx);
float ReadFloat(lua_State* L, int i, const ArgCtx& ctx);
std::string ReadString(lua_State* L, int i, const ArgCtx& ctx);
config::IntArray ReadIntArray(lua_State* L, int i, const ArgCtx& ctx);
config::FloatArray ReadFloatArray(lua_State* L, int i, const ArgCtx& ctx);
config::StringArray ReadStringArray(lua_State* L, int i, const ArgCtx& ctx);
/// A string, or nil for no bytes.
std::optional<std::vector<uint8_t>> ReadBytes(lua_State* L, int i, const ArgCtx& ctx);
std::vector<int64_t> ReadInt64List(lua_State* L, int i, const ArgCtx& ctx);
std::vector<std::string> ReadStringList(lua_State* L, int i, const ArgCtx& ctx);

/// A row pushed as the script's own copy (arrays are shared, never changed in place),
/// so no script value points into a table that may be replaced or reloaded.
template <class Row>
void PushRow(lua_State* L, const Row* row) {
  if (row)
    binding::Stack<Row>::Push(L, row->Clone());
  else
    lua_pushnil(L);
}

template <class Row, class Rows>
void PushRows(lua_State* L, const Rows& rows) {
  lua_createtable(L, static_cast<int>(rows.size()), 0);
  lua_Integer k = 1;
  for (const Row& r : rows) {
    PushRow(L, &r);
    lua_rawseti(L, -2, k++);
  }
}

/// A shared object of a registered class (a table, a message); nil for null.
template <class T>
void PushShared(lua_State* L, std::shared_ptr<T> p) {
  binding::Stack<std::shared_ptr<T>>::Push(L, std::move(p));
}

}  // namespace kestrel::script::exports
