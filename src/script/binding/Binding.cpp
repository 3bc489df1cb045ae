#include "script/binding/Binding.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace kestrel::script::binding {
namespace {

constexpr const char* kRuntimeKey = "kestrel.binding";
constexpr const char* kObjectsKey = "kestrel.objects";
constexpr const char* kCallableMeta = "kestrel.callable";
constexpr const char* kCursorKey = "kestrel.sweep";
// How many cached objects a sweep checks for destroyed engine objects, and
// how many ticks apart sweeps run: the cache is only memory (lookups check the
// object anyway), and a sweep every tick cost more than the rest of an idle frame.
constexpr int kSweepPerTick = 64;
constexpr int kTicksPerSweep = 8;
// Marks getter and setter tables, which hold callables rather than closures.
const char kRawTag = 0;

std::mutex& DynamicMutex() {
  static std::mutex m;
  return m;
}
std::map<std::type_index, const ClassInfo*>& DynamicMap() {
  static std::map<std::type_index, const ClassInfo*> m;
  return m;
}

bool PushMeta(lua_State* L, const ClassInfo* cls) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, cls) == LUA_TTABLE) return true;
  lua_pop(L, 1);
  return false;
}

std::string ClassName(const ClassInfo* cls) { return cls && !cls->name.empty() ? cls->name : "object"; }

std::string DescribeArg(lua_State* L, int index) {
  if (Box* b = detail::ToBox(L, index)) {
    return b->Get() ? ClassName(b->cls) : "destroyed " + ClassName(b->cls);
  }
  return luaL_typename(L, index);
}

// The entry of callables without their own (overload groups, hand-written callables).
int Trampoline(lua_State* L) {
  detail::Callable* c = detail::RunningCallable(L);
  try {
    return c->Invoke(L, 1);
  } catch (const std::exception& e) {
    detail::RaiseException(L, *c, e);
  }
}

int CallableGc(lua_State* L) {
  auto* c = static_cast<detail::CallablePtr*>(lua_touserdata(L, 1));
  c->~shared_ptr();
  return 0;
}

detail::Callable* CallableAt(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || lua_rawlen(L, index) != sizeof(detail::CallablePtr)) return nullptr;
  if (!lua_getmetatable(L, index)) return nullptr;
  luaL_getmetatable(L, kCallableMeta);
  bool ours = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  if (!ours) return nullptr;
  return static_cast<detail::CallablePtr*>(lua_touserdata(L, index))->get();
}

void PushCallableData(lua_State* L, detail::CallablePtr c) {
  void* mem = lua_newuserdata(L, sizeof(detail::CallablePtr));
  new (mem) detail::CallablePtr(std::move(c));
  luaL_setmetatable(L, kCallableMeta);
}

class OverloadSet final : public detail::Callable {
 public:
  explicit OverloadSet(std::string n) { name = std::move(n); }
  std::vector<detail::CallablePtr> list;

  bool Matches(lua_State* L, int base, int argc) const override {
    for (const auto& c : list)
      if (c->Matches(L, base, argc)) return true;
    return false;
  }
  int Invoke(lua_State* L, int base) override {
    int argc = lua_gettop(L) - base + 1;
    for (const auto& c : list)
      if (c->Matches(L, base, argc)) return c->Invoke(L, base);
    std::string got = "(";
    int first = base + (method ? 1 : 0);
    for (int i = first; i < base + argc; ++i) {
      if (i > first) got += ", ";
      got += DescribeArg(L, i);
    }
    got += ")";
    std::string msg = "no overload of '";
    msg.append(name).append("' takes ").append(got).append("; candidates:");
    for (const auto& c : list) msg.append(" ").append(c->Signature());
    detail::RaiseError(L, msg);
  }
  std::string Signature() const override {
    std::string s;
    for (const auto& c : list) s += (s.empty() ? "" : " | ") + c->Signature();
    return s;
  }
};

int GcBox(lua_State* L) {
  if (Box* b = detail::ToBox(L, 1)) {
    // Clear the mark first, so that a value resurrected by another finalizer reads as no object.
    uint64_t* magic = &b->magic;
    b->~Box();
    *magic = 0;
  }
  return 0;
}

int EqBox(lua_State* L) {
  Box* a = detail::ToBox(L, 1);
  Box* b = detail::ToBox(L, 2);
  lua_pushboolean(L, a && b && a->Get() && a->Get() == b->Get());
  return 1;
}

int ToStringBox(lua_State* L) {
  Box* b = detail::ToBox(L, 1);
  if (!b) {
    lua_pushstring(L, "object");
  } else if (void* p = b->Get()) {
    lua_pushfstring(L, "%s: %p", ClassName(b->cls).c_str(), p);
  } else {
    lua_pushfstring(L, "%s (destroyed)", ClassName(b->cls).c_str());
  }
  return 1;
}

// __index of classes with properties. The methods table holds the getters
// too (as callable data, which scripts never see): one lookup serves both.
int ReadMember(lua_State* L, int type) {
  if (type != LUA_TUSERDATA) return 1;
  auto* getter = static_cast<detail::CallablePtr*>(lua_touserdata(L, -1))->get();
  try {
    return getter->Read(L);
  } catch (const std::exception& e) {
    detail::RaiseException(L, *getter, e);
  }
}

int IndexWithProps(lua_State* L) {
  lua_pushvalue(L, 2);
  return ReadMember(L, lua_rawget(L, lua_upvalueindex(1)));
}

// The same for subclasses: the class's own members first, then up the
// chain of member tables (members added to a base later are found too).
int IndexWithPropsInherited(lua_State* L) {
  lua_pushvalue(L, 2);
  int type = lua_rawget(L, lua_upvalueindex(1));
  if (type == LUA_TNIL) {
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    type = lua_gettable(L, lua_upvalueindex(1));
  }
  return ReadMember(L, type);
}

int NewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(1));
  if (lua_type(L, -1) == LUA_TUSERDATA) {
    detail::Callable* setter = static_cast<detail::CallablePtr*>(lua_touserdata(L, -1))->get();
    lua_settop(L, 3);
    lua_remove(L, 2);
    return detail::Invoke(L, setter, 1);
  }
  lua_pop(L, 1);
  Box* b = detail::ToBox(L, 1);
  std::string cls = ClassName(b ? b->cls : nullptr);
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
  lua_pushvalue(L, 2);
  bool readable = lua_gettable(L, lua_upvalueindex(2)) != LUA_TNIL;
  if (readable) detail::RaiseError(L, "property '" + cls + "." + key + "' is read-only");
  detail::RaiseError(L, "'" + cls + "' has no writable member '" + key + "'");
}

// Class(...) is Class.New(...).
int CallNew(lua_State* L) {
  lua_getfield(L, 1, "New");
  if (lua_isnil(L, -1)) {
    lua_getfield(L, 1, "__name");
    return luaL_error(L, "class has no constructor");
  }
  lua_replace(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

int IsNullFn(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    lua_pushboolean(L, 1);
    return 1;
  }
  Box* b = detail::ToBox(L, 1);
  lua_pushboolean(L, b && !b->Get());
  return 1;
}

void Sweep(LuaEnv& env) {
  try {
    env.Protected([](lua_State* L) {
      lua_getfield(L, LUA_REGISTRYINDEX, kObjectsKey);
      int t = lua_gettop(L);
      lua_getfield(L, LUA_REGISTRYINDEX, kCursorKey);
      bool more = true;
      for (int n = 0; n < kSweepPerTick; ++n) {
        if (!lua_next(L, t)) {
          more = false;
          break;
        }
        Box* b = detail::ToBox(L, -1);
        lua_pop(L, 1);
        if (!b || !b->Get()) {
          lua_pushvalue(L, -1);
          lua_pushnil(L);
          lua_rawset(L, t);
        }
      }
      if (!more) lua_pushnil(L);
      lua_setfield(L, LUA_REGISTRYINDEX, kCursorKey);
    });
  } catch (const LuaError&) {
    // The cursor's entry was collected in between; start over next tick.
    env.Protected([](lua_State* L) {
      lua_pushnil(L);
      lua_setfield(L, LUA_REGISTRYINDEX, kCursorKey);
    });
  }
}

}  // namespace

void* DownCast(void* p, const ClassInfo* from, const ClassInfo* to) {
  if (!p || to == from || !to) return p;
  void* up = DownCast(p, from, to->parent);
  return to->fromParent ? to->fromParent(up) : nullptr;
}

void OnEveryEnv(std::function<void(lua_State*)> open) {
  LuaEnv::AddOpener([open = std::move(open)](LuaEnv& env) { open(env.State()); });
}

namespace detail {

void ArgError(lua_State* L, int index, const ArgCtx& ctx, const char* expected) {
  int n = index - ctx.base + 1 - (ctx.method ? 1 : 0);
  std::string got = lua_isnone(L, index) ? "no value" : DescribeArg(L, index);
  std::string msg;
  if (n == 0 && ctx.method)
    msg = std::string("bad self to '") + ctx.name + "' (" + expected + " expected, got " + got + ")";
  else
    msg = "bad argument #" + std::to_string(n) + " to '" + ctx.name + "' (" + expected + " expected, got " + got + ")";
  RaiseError(L, msg);
}

void RaiseError(lua_State* L, const std::string& message) {
  luaL_where(L, 1);
  lua_pushlstring(L, message.data(), message.size());
  lua_concat(L, 2);
  lua_error(L);
  std::abort();  // lua_error does not return
}

int Invoke(lua_State* L, Callable* c, int base) {
  try {
    return c->Invoke(L, base);
  } catch (const std::exception& e) {
    RaiseException(L, *c, e);
  }
}

void RaiseException(lua_State* L, const Callable& c, const std::exception& e) {
  // The message is copied into the state before the Lua error replaces the C++ one.
  RaiseError(L, "'" + c.name + "': " + e.what());
}

void EnsureRuntime(lua_State* L) {
  if (lua_getfield(L, LUA_REGISTRYINDEX, kRuntimeKey) != LUA_TNIL) {
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  lua_pushboolean(L, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, kRuntimeKey);

  lua_newtable(L);
  lua_newtable(L);
  lua_pushstring(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_setfield(L, LUA_REGISTRYINDEX, kObjectsKey);

  luaL_newmetatable(L, kCallableMeta);
  lua_pushcfunction(L, CallableGc);
  lua_setfield(L, -2, "__gc");
  lua_pop(L, 1);

  lua_pushcfunction(L, IsNullFn);
  lua_setglobal(L, "IsNull");

  if (LuaEnv* env = LuaEnv::FromState(L)) {
    env->AddTickHook([env, tick = 0]() mutable {
      if (++tick % kTicksPerSweep == 0) Sweep(*env);
    });
  }
}

Box* ToBox(lua_State* L, int index) {
  void* ud = lua_touserdata(L, index);
  // Light userdata has no length, so this also tells full userdata apart.
  if (!ud || lua_rawlen(L, index) < sizeof(Box)) return nullptr;
  auto* b = static_cast<Box*>(ud);
  return b->magic == Box::kMagic ? b : nullptr;
}

void* ToObject(lua_State* L, int index, const ClassInfo* target, ObjStatus* status) {
  if (void* p = FastObject(L, index, target)) {
    *status = ObjStatus::Ok;
    return p;
  }
  Box* b = ToBox(L, index);
  if (!b) {
    *status = ObjStatus::NotObject;
    return nullptr;
  }
  if (!IsA(b->cls, target)) {
    *status = ObjStatus::WrongClass;
    return nullptr;
  }
  void* p = b->Get();
  if (!p) {
    *status = ObjStatus::Dead;
    return nullptr;
  }
  *status = ObjStatus::Ok;
  return b->cls == target ? p : UpCast(p, b->cls, target);
}

bool PushCached(lua_State* L, void* identity, const ClassInfo* cls) {
  lua_getfield(L, LUA_REGISTRYINDEX, kObjectsKey);
  lua_rawgetp(L, -1, identity);
  Box* b = ToBox(L, -1);
  if (b && IsA(b->cls, cls)) {
    void* p = b->Get();
    if (p && UpCast(p, b->cls, cls) == identity) {
      lua_remove(L, -2);
      return true;
    }
  }
  lua_pop(L, 2);
  return false;
}

void FinishBox(lua_State* L, Box* box, const ClassInfo* cls, void* identity) {
  PushMeta(L, cls);
  lua_setmetatable(L, -2);
  if (box->stable) box->fixed = box->Get();
  if (!identity) identity = box->Get();
  if (!identity) return;
  lua_getfield(L, LUA_REGISTRYINDEX, kObjectsKey);
  lua_pushvalue(L, -2);
  lua_rawsetp(L, -2, identity);
  lua_pop(L, 1);
}

void RequireRegistered(lua_State* L, const ClassInfo* cls) {
  if (PushMeta(L, cls)) {
    lua_pop(L, 1);
    return;
  }
  RaiseError(L, "class '" + ClassName(cls) + "' is not registered with this script environment");
}

const ClassInfo* DynamicClass(lua_State* L, const std::type_info& type, const ClassInfo* declared) {
  const ClassInfo* found = nullptr;
  {
    std::lock_guard<std::mutex> lock(DynamicMutex());
    auto it = DynamicMap().find(std::type_index(type));
    if (it != DynamicMap().end()) found = it->second;
  }
  if (!found || found == declared || !IsA(found, declared)) return declared;
  if (!PushMeta(L, found)) return declared;
  lua_pop(L, 1);
  return found;
}

void RegisterDynamic(const std::type_info& type, const ClassInfo* cls) {
  std::lock_guard<std::mutex> lock(DynamicMutex());
  DynamicMap()[std::type_index(type)] = cls;
}

void PushCallable(lua_State* L, CallablePtr c) {
  EnsureRuntime(L);
  lua_CFunction entry = c->Entry();
  PushCallableData(L, std::move(c));
  lua_pushcclosure(L, entry ? entry : Trampoline, 1);
}

void SetCallable(lua_State* L, int table, const char* key, CallablePtr c) {
  EnsureRuntime(L);
  table = lua_absindex(L, table);
  // Getter and setter tables hold the callables themselves (see IndexWithProps).
  lua_pushlightuserdata(L, const_cast<char*>(&kRawTag));
  bool raw = lua_rawget(L, table) != LUA_TNIL;
  lua_pop(L, 1);
  // Only the class's own entry gathers overloads: an inherited one of the same name is shadowed, so a
  // subclass's member wins on the subclass and the base's stays as it was.
  lua_pushstring(L, key);
  lua_rawget(L, table);
  Callable* existing = nullptr;
  if (raw) {
    existing = nullptr;
  } else if (lua_tocfunction(L, -1) && lua_getupvalue(L, -1, 1)) {
    // Any C closure whose first upvalue is our callable data is a bound member.
    existing = CallableAt(L, -1);
    lua_pop(L, 1);
  }
  if (existing) {
    if (auto* set = dynamic_cast<OverloadSet*>(existing)) {
      set->list.push_back(std::move(c));
      lua_pop(L, 1);
      return;
    }
    lua_getupvalue(L, -1, 1);
    CallablePtr old = *static_cast<CallablePtr*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    auto set = std::make_shared<OverloadSet>(old->name);
    set->method = old->method;
    set->list.push_back(std::move(old));
    set->list.push_back(std::move(c));
    c = std::move(set);
  } else {
    lua_pop(L, 1);
  }
  if (raw)
    PushCallableData(L, std::move(c));
  else
    PushCallable(L, std::move(c));
  lua_setfield(L, table, key);
}

void AddGetterToMethods(lua_State* L, const ClassInfo* info, const char* key, CallablePtr c) {
  PushPart(L, info, Part::Methods);
  PushCallableData(L, std::move(c));
  lua_setfield(L, -2, key);
  lua_pop(L, 1);
}

void PushPath(lua_State* L, std::string_view path) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  while (!path.empty()) {
    size_t dot = path.find('.');
    std::string part(path.substr(0, dot));
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    if (lua_getfield(L, -1, part.c_str()) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setfield(L, -3, part.c_str());
    }
    lua_remove(L, -2);
  }
}

namespace {
const char* PartName(Part part) {
  switch (part) {
    case Part::Methods: return "methods";
    case Part::Getters: return "getters";
    case Part::Setters: return "setters";
    case Part::Statics: return "statics";
  }
  return "methods";
}

// A member table whose lookups fall back to the parent's table of the same part.
void NewPartTable(lua_State* L, int meta, Part part, int parentMeta, bool raw) {
  lua_newtable(L);
  if (raw) {
    lua_pushlightuserdata(L, const_cast<char*>(&kRawTag));
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
  }
  if (parentMeta) {
    lua_newtable(L);
    lua_getfield(L, parentMeta, PartName(part));
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
  }
  lua_setfield(L, meta, PartName(part));
}
}  // namespace

void OpenClass(lua_State* L, ClassInfo* info, const ClassInfo* parent, std::string_view name) {
  EnsureRuntime(L);
  if (PushMeta(L, info)) {
    lua_pop(L, 1);
    return;
  }
  int top = lua_gettop(L);
  int parentMeta = 0;
  if (parent) {
    if (!PushMeta(L, parent))
      throw std::logic_error("register the base class of '" + info->name + "' before it");
    parentMeta = lua_gettop(L);
  }
  lua_newtable(L);
  int meta = lua_gettop(L);
  lua_pushstring(L, info->name.c_str());
  lua_setfield(L, meta, "__name");
  NewPartTable(L, meta, Part::Methods, parentMeta, false);
  NewPartTable(L, meta, Part::Getters, parentMeta, true);
  NewPartTable(L, meta, Part::Setters, parentMeta, true);

  lua_getfield(L, meta, "methods");
  lua_setfield(L, meta, "__index");
  lua_getfield(L, meta, "setters");
  lua_getfield(L, meta, "getters");
  lua_pushcclosure(L, NewIndex, 2);
  lua_setfield(L, meta, "__newindex");
  lua_pushcfunction(L, GcBox);
  lua_setfield(L, meta, "__gc");
  lua_pushcfunction(L, EqBox);
  lua_setfield(L, meta, "__eq");
  lua_pushcfunction(L, ToStringBox);
  lua_setfield(L, meta, "__tostring");

  // The class table: statics, constants, and Class(...) as the constructor.
  PushPath(L, name);
  lua_newtable(L);
  lua_pushcfunction(L, CallNew);
  lua_setfield(L, -2, "__call");
  if (parentMeta) {
    lua_getfield(L, parentMeta, "statics");
    lua_setfield(L, -2, "__index");
  }
  lua_setmetatable(L, -2);
  lua_setfield(L, meta, "statics");

  lua_pushvalue(L, meta);
  lua_rawsetp(L, LUA_REGISTRYINDEX, info);
  bool parentProps = parentMeta && lua_getfield(L, parentMeta, "kestrel.props") != LUA_TNIL;
  lua_settop(L, top);
  if (parentProps) EnableProperties(L, info);
}

void PushPart(lua_State* L, const ClassInfo* info, Part part) {
  if (!PushMeta(L, info)) throw std::logic_error("class '" + ClassName(info) + "' is not open");
  lua_getfield(L, -1, PartName(part));
  lua_remove(L, -2);
}

void EnableProperties(lua_State* L, const ClassInfo* info) {
  if (!PushMeta(L, info)) throw std::logic_error("class '" + ClassName(info) + "' is not open");
  if (lua_getfield(L, -1, "kestrel.props") == LUA_TNIL) {
    lua_pop(L, 1);
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "kestrel.props");
    lua_getfield(L, -1, "methods");
    bool inherited = lua_getmetatable(L, -1) != 0;
    if (inherited) lua_pop(L, 1);
    lua_getfield(L, -2, "getters");
    lua_pushcclosure(L, inherited ? IndexWithPropsInherited : IndexWithProps, 2);
    lua_setfield(L, -2, "__index");
  } else {
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

}  // namespace detail
}  // namespace kestrel::script::binding
