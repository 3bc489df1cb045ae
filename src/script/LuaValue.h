#pragma once
// One script value as the game sees it: the "object" of call argument and
// result arrays. Tables, functions and userdata are held by LuaRef.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "script/LuaRef.h"

namespace kestrel::script {

class LuaValue {
 public:
  enum class Kind { Nil, Boolean, Integer, Number, String, Table, Function, Userdata, Other };

  LuaValue() = default;
  LuaValue(std::nullptr_t) {}
  LuaValue(bool b) : v_(b) {}
  LuaValue(int i) : v_(int64_t{i}) {}
  LuaValue(int64_t i) : v_(i) {}
  LuaValue(double d) : v_(d) {}
  LuaValue(const char* s) : v_(std::string(s)) {}
  LuaValue(std::string s) : v_(std::move(s)) {}
  LuaValue(std::string_view s) : v_(std::string(s)) {}
  /// A table, function or other reference (its kind follows the value's type).
  LuaValue(LuaRef r);

  Kind kind() const;
  bool IsNil() const { return kind() == Kind::Nil; }
  bool IsBoolean() const { return std::holds_alternative<bool>(v_); }
  bool IsInteger() const { return std::holds_alternative<int64_t>(v_); }
  /// An integer or a float.
  bool IsNumber() const { return IsInteger() || std::holds_alternative<double>(v_); }
  bool IsString() const { return std::holds_alternative<std::string>(v_); }
  bool IsTable() const { return kind() == Kind::Table; }
  bool IsFunction() const { return kind() == Kind::Function; }

  /// Lua truth: everything but nil and false.
  bool Truthy() const;
  /// Typed reads; an invalid-cast error when the value is of another kind.
  bool AsBoolean() const;
  int64_t AsInteger() const;
  double AsNumber() const;
  const std::string& AsString() const;
  const LuaRef& AsRef() const;

  /// The value pushed onto L (references must belong to L's environment).
  void Push(lua_State* L) const;
  static LuaValue FromStack(lua_State* L, int index);

  friend bool operator==(const LuaValue& a, const LuaValue& b) { return a.v_ == b.v_; }
  /// A short description for messages: "nil", "true", "42", "table".
  std::string Describe() const;

 private:
  std::variant<std::monostate, bool, int64_t, double, std::string, LuaRef> v_;
};

using LuaArgs = std::vector<LuaValue>;

}  // namespace kestrel::script
