#pragma once
// The game's disposable references to script functions and tables. The owner
// disposes them; a reference holding nothing (a missing global, or one
// already disposed) refuses calls and lookups with the errors below.

#include <cstddef>
#include <memory>
#include <string_view>

#include "script/LuaRef.h"
#include "script/LuaValue.h"

namespace kestrel::script {

class LuaFunctionRef;

class ILuaCallable {
 public:
  virtual ~ILuaCallable() = default;
  /// Calls with the arguments in order; the function's results.
  virtual LuaArgs Call(const LuaArgs& args) = 0;
};

class ILuaTable {
 public:
  virtual ~ILuaTable() = default;
  /// The underlying script table (empty when the reference holds none).
  virtual LuaRef RawTable() const = 0;
  virtual std::shared_ptr<LuaFunctionRef> GetFunction(std::string_view name) = 0;
};

class LuaFunctionRef : public ILuaCallable {
 public:
  LuaFunctionRef() = default;
  /// Keeps `function` when it is a function; anything else is held as nothing.
  explicit LuaFunctionRef(LuaRef function);

  /// NullReferenceError when the reference holds nothing.
  LuaArgs Call(const LuaArgs& args) override;
  /// NullReferenceError when the reference holds nothing (so twice fails).
  void Dispose();

  bool IsNull() const { return function_.IsNull(); }
  const LuaRef& Raw() const { return function_; }

  friend bool operator==(const LuaFunctionRef& a, const LuaFunctionRef& b) { return a.function_ == b.function_; }
  size_t Hash() const { return function_.Hash(); }

 private:
  LuaRef function_;
};

class LuaTableRef : public ILuaTable {
 public:
  static constexpr const char* kDisposedLookup = "function lookup in a script table reference that holds no table";
  static constexpr const char* kDisposedTwice = "script table reference disposed when it holds no table";

  LuaTableRef() = default;
  /// Keeps `table` when it is a table; anything else is held as nothing.
  explicit LuaTableRef(LuaRef table);

  LuaRef RawTable() const override { return table_; }
  /// The member `name` as a function (holding nothing when missing or not a
  /// function); InvalidOperationError when this reference holds no table.
  std::shared_ptr<LuaFunctionRef> GetFunction(std::string_view name) override;
  /// InvalidOperationError when the reference holds no table (so twice fails).
  void Dispose();

  bool IsNull() const { return table_.IsNull(); }

  friend bool operator==(const LuaTableRef& a, const LuaTableRef& b) { return a.table_ == b.table_; }
  size_t Hash() const { return table_.Hash(); }

 private:
  LuaRef table_;
};

}  // namespace kestrel::script

template <>
struct std::hash<kestrel::script::LuaFunctionRef> {
  size_t operator()(const kestrel::script::LuaFunctionRef& r) const noexcept { return r.Hash(); }
};
template <>
struct std::hash<kestrel::script::LuaTableRef> {
  size_t operator()(const kestrel::script::LuaTableRef& r) const noexcept { return r.Hash(); }
};
