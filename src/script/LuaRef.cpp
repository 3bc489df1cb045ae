/*
 * Keeps script values alive by storing them in the Lua registry under a number that all copies
 * share through one Slot. FromStack fills the slot, and the readers ask IsNull first, which turns
 * true for every copy at once when the environment's queue closes. Equality goes by object address
 * where there is one, otherwise by the pushed values.
 */
#include "script/LuaRef.h"

#include <lua.hpp>

#include <functional>

#include "script/LuaEnv.h"

namespace kestrel::script {

struct LuaRef::Slot {
  std::shared_ptr<RefQueue> queue;
  lua_State* L = nullptr;
  int ref = LUA_NOREF;
  int type = LUA_TNIL;
  const void* identity = nullptr;
  // The last copy can go on any thread, where touching the Lua state would race, so the number is
  // only queued. The shared queue pointer keeps the queue valid even after the environment is
  // gone.
  ~Slot() { queue->Release(ref); }
};

LuaRef LuaRef::FromStack(lua_State* L, int index) {
  LuaRef r;
  int type = lua_type(L, index);
  if (type == LUA_TNIL || type == LUA_TNONE) return r;
  LuaEnv* env = LuaEnv::FromState(L);
  if (!env) return r;
  auto slot = std::make_shared<Slot>();
  slot->queue = env->Queue();
  // The environment's state is kept instead of L, which can be a coroutine that is collected
  // before the reference goes.
  slot->L = env->State();
  slot->type = type;
  slot->identity = lua_topointer(L, index);
  lua_pushvalue(L, index);
  // luaL_ref pops the copy pushed above, so the caller's stack ends as it began.
  slot->ref = luaL_ref(L, LUA_REGISTRYINDEX);
  r.slot_ = std::move(slot);
  return r;
}

bool LuaRef::IsNull() const { return !slot_ || slot_->queue->Closed(); }

int LuaRef::Type() const { return IsNull() ? LUA_TNIL : slot_->type; }

void LuaRef::Push(lua_State* L) const {
  if (IsNull()) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, slot_->ref);
}

lua_State* LuaRef::State() const { return IsNull() ? nullptr : slot_->L; }

const void* LuaRef::Identity() const { return IsNull() ? nullptr : slot_->identity; }

bool operator==(const LuaRef& a, const LuaRef& b) {
  if (a.slot_ == b.slot_) return true;
  bool an = a.IsNull(), bn = b.IsNull();
  if (an || bn) return an && bn;
  if (a.slot_->L != b.slot_->L || a.slot_->type != b.slot_->type) return false;
  if (a.slot_->identity || b.slot_->identity) return a.slot_->identity == b.slot_->identity;
  // Strings and numbers have no address: compare the values themselves.
  lua_State* L = a.slot_->L;
  a.Push(L);
  b.Push(L);
  bool eq = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return eq;
}

size_t LuaRef::Hash() const {
  if (IsNull()) return 0;
  if (slot_->identity) return std::hash<const void*>{}(slot_->identity);
  lua_State* L = slot_->L;
  Push(L);
  size_t h;
  if (slot_->type == LUA_TSTRING) {
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    h = std::hash<std::string_view>{}(std::string_view(s, len));
  } else {
    // Numbers all share one hash, which stays consistent with equality: 1 and 1.0 are raw-equal in
    // Lua.
    h = std::hash<int>{}(slot_->type);
  }
  lua_pop(L, 1);
  return h;
}

}  // namespace kestrel::script
