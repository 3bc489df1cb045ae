#pragma once
// A shared reference into a script environment's registry: the binding
// layer's raw handle on a table, function or other script value.
//
// Copies share one registry slot. The last copy to go hands the slot to the
// environment's release queue (from any thread); the environment's tick
// returns it to the script heap on the main thread. A reference outliving its
// environment is harmless: it reads as nothing.

#include <cstddef>
#include <memory>

struct lua_State;

namespace kestrel::script {

class LuaEnv;
struct RefQueue;

class LuaRef {
 public:
  LuaRef() = default;

  /// A reference to the value at `index` of L's stack, or an empty one for nil.
  static LuaRef FromStack(lua_State* L, int index);

  /// True for an empty reference or one whose environment is gone.
  bool IsNull() const;
  explicit operator bool() const { return !IsNull(); }

  /// The Lua type (LUA_TTABLE, ...) of the referenced value, LUA_TNIL when null.
  int Type() const;
  /// Pushes the value (nil when null) onto L, which must belong to the same environment.
  void Push(lua_State* L) const;
  /// The state the reference lives in, or null.
  lua_State* State() const;
  /// The address of the referenced object, stable for its lifetime.
  const void* Identity() const;

  friend bool operator==(const LuaRef& a, const LuaRef& b);
  friend bool operator!=(const LuaRef& a, const LuaRef& b) { return !(a == b); }
  size_t Hash() const;

 private:
  struct Slot;
  std::shared_ptr<Slot> slot_;
};

}  // namespace kestrel::script

template <>
struct std::hash<kestrel::script::LuaRef> {
  size_t operator()(const kestrel::script::LuaRef& r) const noexcept { return r.Hash(); }
};
