#pragma once
// Declarative binding of C++ classes to the script environment.
//
//   binding::Class<Door>(L, "Door")
//       .Constructor<int>()
//       .Method("Open", &Door::Open)
//       .Method("Lock", &Door::Lock)            // several Method calls under one
//       .Method("Lock", &Door::LockWithKey)     // name form an overload group
//       .Property("Width", &Door::width)
//       .Property("Locked", &Door::IsLocked)    // read-only
//       .Static("Count", &Door::Count)
//       .Constant("MaxWidth", 4)
//       .Event("Opened", &Door::opened);
//   binding::Class<SlidingDoor, Door>(L, "SlidingDoor");   // after Door
//
// Overloads are tried in registration order; the first whose argument count
// and types match runs. Arguments are checked strictly (a string is not a
// number); a mismatch raises a Lua error naming the class and member. A C++
// exception thrown by a bound function becomes a Lua error with its message.
//
// Objects reach the scripts by value (the script owns a copy), by shared_ptr,
// by raw pointer or reference (borrowed), or by a weak handle (HandleTraits):
// a handle whose object is destroyed pushes nil, is passed to a T* parameter
// as null, and raises a clear error as self or as a T& argument. The same C++
// object pushes the same userdata while the script holds it, so objects work
// as table keys. Register base classes before their subclasses, and a class's
// properties before its subclasses are registered.
//
// This header is for registration code only; it includes the Lua headers.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "script/LuaEnv.h"
#include "script/LuaError.h"
#include "script/LuaRefs.h"
#include "script/LuaValue.h"
#include "script/binding/Event.h"
#include "script/binding/Object.h"

namespace kestrel::script::binding {

/// The remaining arguments of a call, as values; only as the last parameter.
struct Rest {
  LuaArgs values;
};

namespace detail {

/// Names used in argument errors: "Door.Lock", and whether #1 is self.
struct ArgCtx {
  const char* name;
  int base;
  bool method;
};

[[noreturn]] void ArgError(lua_State* L, int index, const ArgCtx& ctx, const char* expected);
[[noreturn]] void RaiseError(lua_State* L, const std::string& message);

/// Sets up the per-state tables (object cache, metatables) once.
void EnsureRuntime(lua_State* L);
/// The box at index, or null when the value is not a bound object.
Box* ToBox(lua_State* L, int index);
enum class ObjStatus { Ok, NotObject, Dead, WrongClass };
/// The object at index as class `target`.
void* ToObject(lua_State* L, int index, const ClassInfo* target, ObjStatus* status);
/// The common case of ToObject, inline: an object pushed as exactly `target`
/// whose holder cannot lose it. Null means "ask ToObject", not "no object".
inline void* FastObject(lua_State* L, int index, const ClassInfo* target) {
  void* ud = lua_touserdata(L, index);
  // Light userdata has no length, so this also tells full userdata apart.
  if (!ud || lua_rawlen(L, index) < sizeof(Box)) return nullptr;
  auto* b = static_cast<Box*>(ud);
  return b->magic == Box::kMagic && b->cls == target ? b->fixed : nullptr;
}
/// Pushes the cached userdata for this object, or returns false.
bool PushCached(lua_State* L, void* identity, const ClassInfo* cls);
/// Gives the new box on top of the stack its class metatable and caches it.
void FinishBox(lua_State* L, Box* box, const ClassInfo* cls, void* identity);
/// Raises unless `cls` is registered in this state.
void RequireRegistered(lua_State* L, const ClassInfo* cls);
/// The most derived registered class of a polymorphic object, or `declared`.
const ClassInfo* DynamicClass(lua_State* L, const std::type_info& type, const ClassInfo* declared);
void RegisterDynamic(const std::type_info& type, const ClassInfo* cls);

template <class BoxT, class... A>
void PushNewBox(lua_State* L, const ClassInfo* declared, const ClassInfo* cls, void* identity, A&&... a) {
  RequireRegistered(L, cls);
  void* mem = lua_newuserdata(L, sizeof(BoxT));
  auto* box = new (mem) BoxT(std::forward<A>(a)...);
  box->declared = declared;
  box->cls = cls;
  FinishBox(L, box, cls, identity);
}

/// A bound function: checks and converts its arguments, calls, pushes results.
struct Callable {
  std::string name;
  /// The first argument is the object (not counted in messages).
  bool method = false;
  virtual ~Callable() = default;
  /// For overload choice: argument count and types fit.
  virtual bool Matches(lua_State* L, int base, int argc) const = 0;
  virtual int Invoke(lua_State* L, int base) = 0;
  /// Runs as a getter on the object at index 1, whatever lies above it.
  virtual int Read(lua_State* L) {
    lua_settop(L, 1);
    return Invoke(L, 1);
  }
  /// "(number, string)" style description of the accepted arguments.
  virtual std::string Signature() const = 0;
  /// A C function that runs this callable from its closure (upvalue 1 the
  /// callable's data), skipping the generic entry; null for the generic one.
  virtual lua_CFunction Entry() const { return nullptr; }
};
using CallablePtr = std::shared_ptr<Callable>;

/// The callable of the running closure made by PushCallable.
inline Callable* RunningCallable(lua_State* L) {
  return static_cast<CallablePtr*>(lua_touserdata(L, lua_upvalueindex(1)))->get();
}
/// Turns a C++ exception from a bound call into a Lua error naming the member.
[[noreturn]] void RaiseException(lua_State* L, const Callable& c, const std::exception& e);

/// Pushes a closure that runs the callable (arguments from stack index 1).
void PushCallable(lua_State* L, CallablePtr c);
/// t[key] = callable, joining an overload group when t[key] is already bound.
void SetCallable(lua_State* L, int table, const char* key, CallablePtr c);
/// A getter placed among the methods too, so that one lookup finds either.
void AddGetterToMethods(lua_State* L, const ClassInfo* info, const char* key, CallablePtr c);

int Invoke(lua_State* L, Callable* c, int base);

template <class T>
constexpr bool kAlwaysFalse = false;

}  // namespace detail

// ---------------------------------------------------------------- conversions

/// Stack<T>: Check (for overload choice), Get (raising argument errors), Push.
/// The primary template handles bound classes by value.
template <class T, class = void>
struct Stack {
  static constexpr bool kObject = true;
  static constexpr const char* Name() { return "object"; }
  static bool Check(lua_State* L, int i) {
    if (detail::FastObject(L, i, &InfoOf<T>())) return true;
    detail::ObjStatus s;
    return detail::ToObject(L, i, &InfoOf<T>(), &s) != nullptr;
  }
  static T& Ref(lua_State* L, int i, const detail::ArgCtx& ctx) {
    if (void* p = detail::FastObject(L, i, &InfoOf<T>())) [[likely]]
      return *static_cast<T*>(p);
    return RefSlow(L, i, ctx);
  }
  static T Get(lua_State* L, int i, const detail::ArgCtx& ctx) { return Ref(L, i, ctx); }
  static void Push(lua_State* L, T v) {
    detail::PushNewBox<ValueBox<T>>(L, &InfoOf<T>(), &InfoOf<T>(), nullptr, std::move(v));
  }

 private:
  // Kept out of line so that the common path stays small.
  [[gnu::noinline]] static T& RefSlow(lua_State* L, int i, const detail::ArgCtx& ctx) {
    detail::ObjStatus s;
    void* p = detail::ToObject(L, i, &InfoOf<T>(), &s);
    if (!p) {
      std::string what = InfoOf<T>().name.empty() ? std::string("object") : InfoOf<T>().name;
      if (s == detail::ObjStatus::Dead) what += " (the object has been destroyed)";
      detail::ArgError(L, i, ctx, what.c_str());
    }
    return *static_cast<T*>(p);
  }
};

template <>
struct Stack<bool> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "boolean"; }
  static bool Check(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
  static bool Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    if (!Check(L, i)) detail::ArgError(L, i, ctx, Name());
    return lua_toboolean(L, i) != 0;
  }
  static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
};

template <class T>
struct Stack<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "integer"; }
  static bool Check(lua_State* L, int i) {
    if (lua_type(L, i) != LUA_TNUMBER) return false;
    int ok = 0;
    lua_Integer v = lua_tointegerx(L, i, &ok);
    return ok && InRange(v);
  }
  static T Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    int ok = 0;
    lua_Integer v = lua_type(L, i) == LUA_TNUMBER ? lua_tointegerx(L, i, &ok) : 0;
    if (!ok) detail::ArgError(L, i, ctx, Name());
    if (!InRange(v)) detail::ArgError(L, i, ctx, "integer in range");
    return static_cast<T>(v);
  }
  static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }

 private:
  using U = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
  static bool InRange(lua_Integer v) {
    if constexpr (sizeof(U) >= sizeof(lua_Integer)) {
      if constexpr (std::is_unsigned_v<U>) return v >= 0;
      return true;
    } else {
      return v >= static_cast<lua_Integer>(std::numeric_limits<U>::min()) &&
             v <= static_cast<lua_Integer>(std::numeric_limits<U>::max());
    }
  }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "number"; }
  static bool Check(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
  static T Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    if (!Check(L, i)) detail::ArgError(L, i, ctx, Name());
    return static_cast<T>(lua_tonumber(L, i));
  }
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

template <>
struct Stack<std::string> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "string"; }
  static bool Check(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::string Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    if (!Check(L, i)) detail::ArgError(L, i, ctx, Name());
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return std::string(s, n);
  }
  static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};

/// Views and C strings point into the script's string, valid for the call.
template <>
struct Stack<std::string_view> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "string"; }
  static bool Check(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::string_view Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    if (!Check(L, i)) detail::ArgError(L, i, ctx, Name());
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return std::string_view(s, n);
  }
  static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct Stack<const char*> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "string"; }
  static bool Check(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static const char* Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    if (!Check(L, i)) detail::ArgError(L, i, ctx, Name());
    return lua_tostring(L, i);
  }
  static void Push(lua_State* L, const char* v) {
    if (v)
      lua_pushstring(L, v);
    else
      lua_pushnil(L);
  }
};

template <>
struct Stack<LuaValue> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "value"; }
  static bool Check(lua_State*, int) { return true; }
  static LuaValue Get(lua_State* L, int i, const detail::ArgCtx&) { return LuaValue::FromStack(L, i); }
  static void Push(lua_State* L, const LuaValue& v) { v.Push(L); }
};

template <>
struct Stack<LuaRef> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "value"; }
  static bool Check(lua_State*, int) { return true; }
  static LuaRef Get(lua_State* L, int i, const detail::ArgCtx&) { return LuaRef::FromStack(L, i); }
  static void Push(lua_State* L, const LuaRef& v) { v.Push(L); }
};

/// Script tables and functions reach C++ as the host's references (nil gives one holding nothing).
template <class R, int Type>
struct RefStack {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return Type == LUA_TTABLE ? "table" : "function"; }
  static bool Check(lua_State* L, int i) { return lua_type(L, i) == Type || lua_isnoneornil(L, i); }
  static R Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    if (!Check(L, i)) detail::ArgError(L, i, ctx, Name());
    return R(LuaRef::FromStack(L, i));
  }
};
template <>
struct Stack<LuaTableRef> : RefStack<LuaTableRef, LUA_TTABLE> {
  static void Push(lua_State* L, const LuaTableRef& v) { v.RawTable().Push(L); }
};
template <>
struct Stack<LuaFunctionRef> : RefStack<LuaFunctionRef, LUA_TFUNCTION> {
  static void Push(lua_State* L, const LuaFunctionRef& v) { v.Raw().Push(L); }
};
template <class R>
struct Stack<std::shared_ptr<R>, std::enable_if_t<std::is_same_v<R, LuaTableRef> || std::is_same_v<R, LuaFunctionRef>>> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return Stack<R>::Name(); }
  static bool Check(lua_State* L, int i) { return Stack<R>::Check(L, i); }
  static std::shared_ptr<R> Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    return std::make_shared<R>(Stack<R>::Get(L, i, ctx));
  }
  static void Push(lua_State* L, const std::shared_ptr<R>& v) {
    if (v)
      Stack<R>::Push(L, *v);
    else
      lua_pushnil(L);
  }
};

template <class T>
struct Stack<std::optional<T>> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return Stack<T>::Name(); }
  static bool Check(lua_State* L, int i) { return lua_isnoneornil(L, i) || Stack<T>::Check(L, i); }
  static std::optional<T> Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    if (lua_isnoneornil(L, i)) return std::nullopt;
    return Stack<T>::Get(L, i, ctx);
  }
  static void Push(lua_State* L, const std::optional<T>& v) {
    if (v)
      Stack<T>::Push(L, *v);
    else
      lua_pushnil(L);
  }
};

/// Arrays: a sequence table (1..n) both ways.
template <class T>
struct Stack<std::vector<T>> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "table"; }
  static bool Check(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static std::vector<T> Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    if (!Check(L, i)) detail::ArgError(L, i, ctx, Name());
    i = lua_absindex(L, i);
    std::vector<T> out;
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
    out.reserve(static_cast<size_t>(n));
    for (lua_Integer k = 1; k <= n; ++k) {
      lua_rawgeti(L, i, k);
      if (!Stack<T>::Check(L, -1)) detail::ArgError(L, i, ctx, (std::string("table of ") + Stack<T>::Name()).c_str());
      out.push_back(Stack<T>::Get(L, -1, ctx));
      lua_pop(L, 1);
    }
    return out;
  }
  static void Push(lua_State* L, const std::vector<T>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    lua_Integer k = 1;
    for (const auto& e : v) {
      Stack<T>::Push(L, e);
      lua_rawseti(L, -2, k++);
    }
  }
};

/// Dictionaries keyed by text: a table of key -> value, from C++ only.
template <class T>
struct Stack<std::map<std::string, T>> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "table"; }
  static void Push(lua_State* L, const std::map<std::string, T>& m) {
    lua_createtable(L, 0, static_cast<int>(m.size()));
    for (const auto& [k, v] : m) {
      Stack<T>::Push(L, v);
      lua_setfield(L, -2, k.c_str());
    }
  }
};

/// Borrowed pointers: nil gives null, and so does a destroyed object.
template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T> && Stack<std::remove_cv_t<T>>::kObject>> {
  using U = std::remove_cv_t<T>;
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "object"; }
  static bool Check(lua_State* L, int i) {
    if (detail::FastObject(L, i, &InfoOf<U>())) return true;
    if (lua_isnoneornil(L, i)) return true;
    detail::ObjStatus s;
    return detail::ToObject(L, i, &InfoOf<U>(), &s) || s == detail::ObjStatus::Dead;
  }
  static T* Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    if (void* p = detail::FastObject(L, i, &InfoOf<U>())) return static_cast<T*>(p);
    if (lua_isnoneornil(L, i)) return nullptr;
    detail::ObjStatus s;
    void* p = detail::ToObject(L, i, &InfoOf<U>(), &s);
    if (!p && s != detail::ObjStatus::Dead) detail::ArgError(L, i, ctx, InfoOf<U>().name.c_str());
    return static_cast<T*>(p);
  }
  static void Push(lua_State* L, T* p) {
    if (!p) {
      lua_pushnil(L);
      return;
    }
    U* u = const_cast<U*>(p);
    const ClassInfo* cls = &InfoOf<U>();
    if constexpr (std::is_polymorphic_v<U>) cls = detail::DynamicClass(L, typeid(*u), cls);
    if (detail::PushCached(L, static_cast<void*>(u), &InfoOf<U>())) return;
    detail::PushNewBox<PointerBox<U>>(L, &InfoOf<U>(), cls, static_cast<void*>(u), u);
  }
};

/// References: non-object types read as their values; objects must be alive.
template <class T>
struct Stack<T&> {
  using U = std::remove_cv_t<T>;
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return Stack<U>::Name(); }
  static bool Check(lua_State* L, int i) { return Stack<U>::Check(L, i); }
  static decltype(auto) Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    if constexpr (Stack<U>::kObject) {
      return static_cast<T&>(Stack<U>::Ref(L, i, ctx));
    } else {
      static_assert(std::is_const_v<T>, "only const references to plain values can be bound");
      return Stack<U>::Get(L, i, ctx);
    }
  }
  static void Push(lua_State* L, T& v) {
    if constexpr (Stack<U>::kObject)
      Stack<U*>::Push(L, const_cast<U*>(&v));
    else
      Stack<U>::Push(L, v);
  }
};

template <class T>
struct Stack<std::shared_ptr<T>, std::enable_if_t<Stack<std::remove_cv_t<T>>::kObject>> {
  using U = std::remove_cv_t<T>;
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "object"; }
  static bool Check(lua_State* L, int i) { return Stack<U*>::Check(L, i); }
  static std::shared_ptr<T> Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    T* p = Stack<U*>::Get(L, i, ctx);
    if (!p) return nullptr;
    // Share ownership with the script's holder when it has one, also when the
    // holder was made for a derived class (a handler made by its own class and
    // passed where its base is taken would otherwise dangle once collected).
    if (Box* b = detail::ToBox(L, i)) {
      if (std::shared_ptr<const void> owner = b->Owner()) return std::shared_ptr<T>(owner, p);
    }
    // A value or borrowed object: the userdata keeps it; the pointer does not own it.
    return std::shared_ptr<T>(std::shared_ptr<T>(), p);
  }
  static void Push(lua_State* L, std::shared_ptr<T> p) {
    if (!p) {
      lua_pushnil(L);
      return;
    }
    U* u = const_cast<U*>(p.get());
    const ClassInfo* cls = &InfoOf<U>();
    if constexpr (std::is_polymorphic_v<U>) cls = detail::DynamicClass(L, typeid(*u), cls);
    if (detail::PushCached(L, static_cast<void*>(u), &InfoOf<U>())) return;
    detail::PushNewBox<SharedBox<U>>(L, &InfoOf<U>(), cls, static_cast<void*>(u),
                                     std::const_pointer_cast<U>(std::move(p)));
  }
};

/// Weak handles: a destroyed object pushes nil and reads as null.
template <class H>
struct Stack<H, std::enable_if_t<IsHandle<H>::value>> {
  using U = std::remove_cv_t<typename HandleTraits<H>::Type>;
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "object"; }
  static bool Check(lua_State* L, int i) { return Stack<U*>::Check(L, i); }
  static H Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    if (Box* b = detail::ToBox(L, i)) {
      if (auto* hb = dynamic_cast<HandleBox<H>*>(b)) return hb->handle;
    }
    return HandleTraits<H>::FromPointer(Stack<U*>::Get(L, i, ctx));
  }
  static void Push(lua_State* L, const H& h) {
    U* u = const_cast<U*>(HandleTraits<H>::Resolve(h));
    if (!u) {
      lua_pushnil(L);
      return;
    }
    const ClassInfo* cls = &InfoOf<U>();
    if constexpr (std::is_polymorphic_v<U>) cls = detail::DynamicClass(L, typeid(*u), cls);
    if (detail::PushCached(L, static_cast<void*>(u), &InfoOf<U>())) return;
    detail::PushNewBox<HandleBox<H>>(L, &InfoOf<U>(), cls, static_cast<void*>(u), h);
  }
};

template <>
struct Stack<Rest> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "..."; }
  static bool Check(lua_State*, int) { return true; }
  static Rest Get(lua_State* L, int i, const detail::ArgCtx&) {
    Rest r;
    for (int top = lua_gettop(L); i <= top; ++i) r.values.push_back(LuaValue::FromStack(L, i));
    return r;
  }
};

// ------------------------------------------------------------ function traits

namespace detail {

template <class... P>
struct TypeList {
  static constexpr size_t size = sizeof...(P);
};

template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  using Params = TypeList<A...>;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> {
  using Result = R;
  using Params = TypeList<C&, A...>;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> {
  using Result = R;
  using Params = TypeList<const C&, A...>;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...) const> {};
// Lambdas and functors: their call operator without the closure object.
template <class F>
struct LambdaSig;
template <class R, class C, class... A>
struct LambdaSig<R (C::*)(A...) const> {
  using Result = R;
  using Params = TypeList<A...>;
};
template <class R, class C, class... A>
struct LambdaSig<R (C::*)(A...)> : LambdaSig<R (C::*)(A...) const> {};
template <class R, class C, class... A>
struct LambdaSig<R (C::*)(A...) const noexcept> : LambdaSig<R (C::*)(A...) const> {};
template <class F, bool = std::is_class_v<F>>
struct CallableSig : Signature<F> {};
template <class F>
struct CallableSig<F, true> : LambdaSig<decltype(&F::operator())> {};
template <class R, class... A>
struct CallableSig<std::function<R(A...)>, true> {
  using Result = R;
  using Params = TypeList<A...>;
};

template <class P>
using Param = std::conditional_t<std::is_rvalue_reference_v<P>, std::remove_reference_t<P>, P>;

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;
// How many parameters at the end a caller may leave out (they arrive as empty optionals).
template <class... P>
constexpr size_t TrailingOptionals() {
  constexpr bool optional[] = {false, kIsOptional<std::decay_t<P>>...};
  size_t n = 0;
  for (size_t i = sizeof...(P); i > 0 && optional[i]; --i) ++n;
  return n;
}

template <class F, class R, class... P>
class Bound final : public Callable {
 public:
  Bound(std::string n, F f, bool isMethod) : f_(std::move(f)), method_(isMethod) {
    name = std::move(n);
    method = isMethod;
  }

  bool Matches(lua_State* L, int base, int argc) const override {
    if (!ArgcFits(argc)) return false;
    return MatchAll(L, base, std::index_sequence_for<P...>());
  }

  int Invoke(lua_State* L, int base) override {
    int argc = lua_gettop(L) - base + 1;
    if (!ArgcFits(argc)) {
      int shown = method_ ? static_cast<int>(kFixed) - 1 : static_cast<int>(kFixed);
      int least = shown - static_cast<int>(kOptional);
      int got = method_ ? argc - 1 : argc;
      std::string range = least < shown ? std::to_string(least) + " to " + std::to_string(shown)
                                        : (kVariadic ? "at least " : "") + std::to_string(shown);
      RaiseError(L, "'" + name + "' expects " + range + " argument" + (shown == 1 ? "" : "s") + ", got " +
                        std::to_string(got));
    }
    ArgCtx ctx{name.c_str(), base, method_};
    return CallWith(L, ctx, std::index_sequence_for<P...>());
  }

  int Read(lua_State* L) override {
    if constexpr (sizeof...(P) == 1 && !kVariadic) {
      // A getter takes the object alone; the key and the getter above it are ignored.
      ArgCtx ctx{name.c_str(), 1, method_};
      return CallWith(L, ctx, std::index_sequence_for<P...>());
    } else {
      return Callable::Read(L);
    }
  }

  lua_CFunction Entry() const override { return &Bound::Call; }

  std::string Signature() const override {
    std::string s = "(";
    bool first = true;
    size_t index = 0;
    ((AppendName<P>(s, first, index++)), ...);
    (void)first;
    (void)index;
    return s + ")";
  }

 private:
  static constexpr bool kVariadic = (sizeof...(P) > 0) && (std::is_same_v<std::decay_t<P>, Rest> || ...);
  static constexpr size_t kFixed = sizeof...(P) - (kVariadic ? 1 : 0);
  static constexpr size_t kOptional = kVariadic ? 0 : TrailingOptionals<P...>();

  // A member bound alone under its name runs straight from its closure.
  static int Call(lua_State* L) {
    auto* self = static_cast<Bound*>(RunningCallable(L));
    try {
      return self->Bound::Invoke(L, 1);
    } catch (const std::exception& e) {
      RaiseException(L, *self, e);
    }
  }

  static bool ArgcFits(int argc) {
    if (kVariadic) return argc >= static_cast<int>(kFixed);
    return argc <= static_cast<int>(kFixed) && argc >= static_cast<int>(kFixed - kOptional);
  }
  template <size_t... I>
  static bool MatchAll([[maybe_unused]] lua_State* L, [[maybe_unused]] int base, std::index_sequence<I...>) {
    return (Stack<Param<P>>::Check(L, base + static_cast<int>(I)) && ...);
  }
  template <class Q>
  void AppendName(std::string& s, bool& first, size_t index) const {
    if (method_ && index == 0) return;
    if (!first) s += ", ";
    first = false;
    s += Stack<Param<Q>>::Name();
  }
  template <size_t... I>
  int CallWith([[maybe_unused]] lua_State* L, const ArgCtx& ctx, std::index_sequence<I...>) {
    // Arguments are converted in order, so a bad one is reported first.
    std::tuple<decltype(Stack<Param<P>>::Get(L, 0, ctx))...> args{
        Stack<Param<P>>::Get(L, ctx.base + static_cast<int>(I), ctx)...};
    if constexpr (std::is_void_v<R>) {
      std::invoke(f_, static_cast<P&&>(std::get<I>(args))...);
      return 0;
    } else if constexpr (std::is_lvalue_reference_v<R>) {
      R r = std::invoke(f_, static_cast<P&&>(std::get<I>(args))...);
      Stack<R>::Push(L, r);
      return 1;
    } else {
      auto r = std::invoke(f_, static_cast<P&&>(std::get<I>(args))...);
      Stack<std::decay_t<R>>::Push(L, std::move(r));
      return 1;
    }
  }

  F f_;
  bool method_;
};

template <class F, class R, class... P>
CallablePtr MakeBoundImpl(std::string name, F f, bool method, TypeList<P...>) {
  return std::make_shared<Bound<F, R, P...>>(std::move(name), std::move(f), method);
}

template <class F>
CallablePtr MakeBound(std::string name, F f, bool method) {
  using S = CallableSig<F>;
  return MakeBoundImpl<F, typename S::Result>(std::move(name), std::move(f), method, typename S::Params());
}

/// Calls a script function from C++ with converted arguments.
template <class R, class... A>
R CallScript(const LuaRef& fn, A... args) {
  LuaEnv* env = LuaEnv::FromState(fn.State());
  if (!env) {
    if constexpr (std::is_void_v<R>)
      return;
    else
      throw NullReferenceError("call of a script function whose environment is gone");
  }
  std::optional<std::conditional_t<std::is_void_v<R>, int, R>> result;
  env->Protected([&](lua_State* L) {
    fn.Push(L);
    (Stack<std::decay_t<A>>::Push(L, args), ...);
    lua_call(L, static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1);
    if constexpr (!std::is_void_v<R>) {
      ArgCtx ctx{"script callback result", lua_gettop(L), false};
      result.emplace(Stack<R>::Get(L, -1, ctx));
    }
  });
  if constexpr (!std::is_void_v<R>) return std::move(*result);
}

}  // namespace detail

/// Script functions become std::function (their errors throw LuaError);
/// C++ delegates become callable script values.
template <class R, class... A>
struct Stack<std::function<R(A...)>> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "function"; }
  static bool Check(lua_State* L, int i) { return lua_isfunction(L, i) || lua_isnoneornil(L, i); }
  static std::function<R(A...)> Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    if (lua_isnoneornil(L, i)) return {};
    if (!lua_isfunction(L, i)) detail::ArgError(L, i, ctx, Name());
    LuaRef ref = LuaRef::FromStack(L, i);
    return [ref](A... a) -> R { return detail::CallScript<R, A...>(ref, std::forward<A>(a)...); };
  }
  static void Push(lua_State* L, std::function<R(A...)> f) {
    if (!f) {
      lua_pushnil(L);
      return;
    }
    detail::PushCallable(L, detail::MakeBound("delegate", std::move(f), false));
  }
};

// ---------------------------------------------------------------------- events

namespace detail {

/// What a script sees of an event: Add, Remove, RemoveAll, Invoke, Count.
template <class... A>
struct EventProxy {
  Event<A...>* event = nullptr;
  LuaRef owner;  // keeps the owning object's userdata alive; its death ends the proxy

  Event<A...>& Target() const {
    if (owner && owner.Type() == LUA_TUSERDATA) {
      lua_State* L = owner.State();
      owner.Push(L);
      Box* b = ToBox(L, -1);
      bool dead = b && !b->Get();
      lua_pop(L, 1);
      if (dead) throw InvalidOperationError("the event's object has been destroyed");
    }
    return *event;
  }
};

template <class... A>
void RegisterEventProxy(lua_State* L);

/// The object and its userdata, for members that must keep their owner alive.
template <class T>
struct WithOwner {
  T* object;
  LuaRef owner;
};

}  // namespace detail

template <class T>
struct Stack<detail::WithOwner<T>> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return Stack<T&>::Name(); }
  static bool Check(lua_State* L, int i) { return Stack<T>::Check(L, i); }
  static detail::WithOwner<T> Get(lua_State* L, int i, const detail::ArgCtx& ctx) {
    T& obj = Stack<T>::Ref(L, i, ctx);
    return detail::WithOwner<T>{&obj, LuaRef::FromStack(L, i)};
  }
};

// --------------------------------------------------------------- class builder

namespace detail {
/// Prepares the metatable, member tables and class table of a class.
/// Leaves nothing on the stack; the tables are found by class afterwards.
void OpenClass(lua_State* L, ClassInfo* info, const ClassInfo* parent, std::string_view name);
/// Pushes the methods, getters, setters or class (statics) table of a class.
enum class Part { Methods, Getters, Setters, Statics };
void PushPart(lua_State* L, const ClassInfo* info, Part part);
/// Switches a class's __index to the property-aware dispatcher.
void EnableProperties(lua_State* L, const ClassInfo* info);
/// Pushes (creating) the table at a dotted global path.
void PushPath(lua_State* L, std::string_view path);
}  // namespace detail

template <class T, class Base = void>
class Class {
 public:
  Class(lua_State* L, std::string_view name) : L_(L) {
    ClassInfo& info = InfoOf<T>();
    size_t dot = name.rfind('.');
    std::string_view shortName = dot == std::string_view::npos ? name : name.substr(dot + 1);
    if (info.name.empty()) info.name = std::string(shortName);
    const ClassInfo* parent = nullptr;
    if constexpr (!std::is_void_v<Base>) {
      static_assert(std::is_base_of_v<Base, T>, "Base must be a base class of T");
      info.parent = &InfoOf<Base>();
      info.toParent = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
      info.fromParent = [](void* p) -> void* { return static_cast<T*>(static_cast<Base*>(p)); };
      parent = info.parent;
    }
    if constexpr (std::is_polymorphic_v<T>) detail::RegisterDynamic(typeid(T), &info);
    detail::OpenClass(L, &info, parent, name);
  }

  /// A constructor taking these argument types; several form an overload group.
  template <class... A>
  Class& Constructor() {
    // Built in place behind a shared_ptr, so classes need not be movable.
    auto f = [](A... a) { return std::make_shared<T>(std::forward<A>(a)...); };
    AddStatic("New", detail::MakeBound(Qualified("New"), f, false));
    return *this;
  }
  /// A factory (returning T, T* or shared_ptr<T>) used as a constructor.
  template <class F>
  Class& Factory(F f) {
    AddStatic("New", detail::MakeBound(Qualified("New"), std::move(f), false));
    return *this;
  }

  /// A member function, or a callable whose first parameter is T& / const T& / T*.
  template <class F>
  Class& Method(const char* name, F f) {
    detail::PushPart(L_, &InfoOf<T>(), detail::Part::Methods);
    detail::SetCallable(L_, -1, name, detail::MakeBound(Qualified(name), std::move(f), true));
    lua_pop(L_, 1);
    return *this;
  }

  template <class F>
  Class& Static(const char* name, F f) {
    AddStatic(name, detail::MakeBound(Qualified(name), std::move(f), false));
    return *this;
  }

  /// A data member, read and written.
  template <class M>
  Class& Property(const char* name, M T::*member) {
    if constexpr (std::is_member_function_pointer_v<M T::*>) {
      AddGetter(name, member);
    } else {
      // Object-typed members read as copies, so no script value points into another's storage.
      AddGetter(name, [member](const T& self) -> std::remove_cv_t<M> { return self.*member; });
      if constexpr (!std::is_const_v<M>) AddSetter(name, [member](T& self, M v) { self.*member = std::move(v); });
    }
    return *this;
  }
  /// A read-only property from a getter (member function or callable taking the object).
  template <class G>
  Class& Property(const char* name, G getter) {
    AddGetter(name, std::move(getter));
    return *this;
  }
  template <class G, class S>
  Class& Property(const char* name, G getter, S setter) {
    AddGetter(name, std::move(getter));
    AddSetter(name, std::move(setter));
    return *this;
  }

  template <class V>
  Class& Constant(const char* name, const V& value) {
    detail::PushPart(L_, &InfoOf<T>(), detail::Part::Statics);
    Stack<V>::Push(L_, value);
    lua_setfield(L_, -2, name);
    lua_pop(L_, 1);
    return *this;
  }

  /// A table of named values in the class table (Class.Name.Value).
  template <class E>
  Class& Enum(const char* name, std::initializer_list<std::pair<const char*, E>> values) {
    detail::PushPart(L_, &InfoOf<T>(), detail::Part::Statics);
    lua_newtable(L_);
    for (const auto& [k, v] : values) {
      Stack<E>::Push(L_, v);
      lua_setfield(L_, -2, k);
    }
    lua_setfield(L_, -2, name);
    lua_pop(L_, 1);
    return *this;
  }

  /// An event member: obj.Name:Add(fn), :Remove(fn), :RemoveAll(), :Invoke(...), :Count().
  template <class... A>
  Class& Event(const char* name, binding::Event<A...> T::*member) {
    detail::RegisterEventProxy<A...>(L_);
    AddGetter(name, [member](detail::WithOwner<T> self) {
      return detail::EventProxy<A...>{&(self.object->*member), std::move(self.owner)};
    });
    return *this;
  }

 private:
  std::string Qualified(const char* member) const { return InfoOf<T>().name + "." + member; }

  void AddStatic(const char* name, detail::CallablePtr c) {
    detail::PushPart(L_, &InfoOf<T>(), detail::Part::Statics);
    detail::SetCallable(L_, -1, name, std::move(c));
    lua_pop(L_, 1);
  }
  template <class G>
  void AddGetter(const char* name, G getter) {
    detail::EnableProperties(L_, &InfoOf<T>());
    auto c = detail::MakeBound(Qualified(name), std::move(getter), true);
    detail::PushPart(L_, &InfoOf<T>(), detail::Part::Getters);
    detail::SetCallable(L_, -1, name, c);
    lua_pop(L_, 1);
    detail::AddGetterToMethods(L_, &InfoOf<T>(), name, std::move(c));
  }
  template <class S>
  void AddSetter(const char* name, S setter) {
    detail::PushPart(L_, &InfoOf<T>(), detail::Part::Setters);
    detail::SetCallable(L_, -1, name, detail::MakeBound(Qualified(name), std::move(setter), true));
    lua_pop(L_, 1);
  }

  lua_State* L_;
};

/// A global function (dotted names create tables: "Game.Util.Log").
template <class F>
void Function(lua_State* L, std::string_view path, F f) {
  size_t dot = path.rfind('.');
  std::string key(dot == std::string_view::npos ? path : path.substr(dot + 1));
  detail::PushPath(L, dot == std::string_view::npos ? std::string_view() : path.substr(0, dot));
  detail::SetCallable(L, -1, key.c_str(), detail::MakeBound(std::string(path), std::move(f), false));
  lua_pop(L, 1);
}

/// A global table of named values.
template <class E>
void Enum(lua_State* L, std::string_view path, std::initializer_list<std::pair<const char*, E>> values) {
  detail::PushPath(L, path);
  for (const auto& [k, v] : values) {
    Stack<E>::Push(L, v);
    lua_setfield(L, -2, k);
  }
  lua_pop(L, 1);
}

/// Registers `open` for every script environment created from now on.
void OnEveryEnv(std::function<void(lua_State*)> open);

namespace detail {

template <class... A>
void RegisterEventProxy(lua_State* L) {
  using P = EventProxy<A...>;
  lua_rawgetp(L, LUA_REGISTRYINDEX, &InfoOf<P>());
  bool known = lua_istable(L, -1);
  lua_pop(L, 1);
  if (known) return;
  Class<P>(L, "kestrel.Event")
      .Method("Add",
              [](P& p, LuaFunctionRef fn) {
                LuaRef ref = fn.Raw();
                if (ref.IsNull()) throw InvalidCastError("a function is needed");
                const void* identity = ref.Identity();
                p.Target().Add([ref](A... a) { CallScript<void, A...>(ref, a...); }, identity);
              })
      .Method("Remove", [](P& p, LuaFunctionRef fn) { return p.Target().RemoveByIdentity(fn.Raw().Identity()); })
      .Method("RemoveAll", [](P& p) { p.Target().RemoveAll(); })
      .Method("Count", [](P& p) { return static_cast<int64_t>(p.Target().Count()); })
      .Method("Invoke", [](P& p, A... a) { p.Target().Invoke(a...); });
}

}  // namespace detail
}  // namespace kestrel::script::binding
