/*
 * Turns plain functions into script-visible class members and carries values across the Lua stack
 * for them. The registration calls of Members wrap a RawFn in a RawMember and file it in one of
 * the class's part tables. When a script calls it, Invoke checks the argument count and the
 * object, then hands the stack position to the RawFn. The Read and Push overloads convert the
 * arguments and results such functions deal with.
 */
#include "script/exports/SchemaMembers.h"

namespace kestrel::script::exports {
namespace {

using binding::detail::ArgError;
using binding::detail::ObjStatus;
using binding::detail::RaiseError;

// One callable for methods, statics and property accessors alike, told apart by `method`. The
// class info is borrowed, so it must outlive the member.
class RawMember final : public binding::detail::Callable {
 public:
  RawMember(std::string qualified, const binding::ClassInfo* cls, bool isMethod, int argc, RawFn fn,
            std::string signature)
      : cls_(cls), argc_(argc), fn_(fn), signature_(std::move(signature)) {
    name = std::move(qualified);
    method = isMethod;
  }

  // Judges by count alone, and a method's count includes self: obj:Name(a) arrives as two
  // arguments and matches an argc_ of 1. Types are left to the RawFn.
  bool Matches(lua_State*, int, int argc) const override { return argc == argc_ + (method ? 1 : 0); }

  int Invoke(lua_State* L, int base) override {
    // Self is left out of the count. With base 2, top 4 and a method, 4 - 2 + 1 - 1 gives 2
    // arguments.
    int got = lua_gettop(L) - base + 1 - (method ? 1 : 0);
    // Checked before self, so obj.Name(1) written with a dot on a one-argument method reports
    // "expects 1 argument, got 0" rather than a wrong object.
    if (got != argc_) {
      RaiseError(L, "'" + name + "' expects " + std::to_string(argc_) + " argument" + (argc_ == 1 ? "" : "s") +
                        ", got " + std::to_string(got));
    }
    ArgCtx ctx{name.c_str(), base, method};
    void* self = nullptr;
    if (method) {
      ObjStatus status;
      self = binding::detail::ToObject(L, base, cls_, &status);
      if (!self) {
        std::string what = cls_->name;
        // A destroyed object gets its own wording, so the script's author can tell it from a value
        // of the wrong class.
        if (status == ObjStatus::Dead) what += " (the object has been destroyed)";
        ArgError(L, base, ctx, what.c_str());
      }
      // Self is skipped here, so for methods and statics alike the RawFn finds its first argument
      // at the index it is given.
      return fn_(L, self, base + 1, ctx);
    }
    return fn_(L, nullptr, base, ctx);
  }

  std::string Signature() const override { return "(" + signature_ + ")"; }

 private:
  const binding::ClassInfo* cls_;
  int argc_;
  RawFn fn_;
  std::string signature_;
};

// Files one callable under `key` in the chosen part table and leaves the stack as it was.
void Set(lua_State* L, const binding::ClassInfo* cls, binding::detail::Part part, const char* key,
         binding::detail::CallablePtr c) {
  binding::detail::PushPart(L, cls, part);
  binding::detail::SetCallable(L, -1, key, std::move(c));
  lua_pop(L, 1);
}

template <class T>
T Get(lua_State* L, int i, const ArgCtx& ctx) {
  return binding::Stack<T>::Get(L, i, ctx);
}

// Builds a sequence with keys from 1; an empty span gives an empty table, not nil. The element
// type picks the Push overload, which must be declared before this template because built-in types
// bring no lookup of their own.
template <class T>
void PushSequence(lua_State* L, std::span<const T> values) {
  lua_createtable(L, static_cast<int>(values.size()), 0);
  lua_Integer k = 1;
  for (const auto& v : values) {
    Push(L, v);
    lua_rawseti(L, -2, k++);
  }
}

}  // namespace

Members& Members::Method(const char* name, int argc, RawFn fn, const char* signature) {
  Set(L_, cls_, binding::detail::Part::Methods, name,
      std::make_shared<RawMember>(cls_->name + "." + name, cls_, true, argc, fn, signature));
  return *this;
}

Members& Members::Static(const char* name, int argc, RawFn fn, const char* signature) {
  Set(L_, cls_, binding::detail::Part::Statics, name,
      std::make_shared<RawMember>(cls_->name + "." + name, cls_, false, argc, fn, signature));
  return *this;
}

// The getter is a method of no arguments and the setter a method of one, so both take the object
// as self. One getter object is shared by the property, the method table and the optional getter
// name, which keeps obj.name and obj:getter() from drifting apart. Without `set` no setter is
// filed, and a setter name is then ignored.
Members& Members::Property(const char* name, RawFn get, RawFn set, const char* valueName, const char* getter,
                           const char* setter) {
  using binding::detail::Part;
  binding::detail::EnableProperties(L_, cls_);
  auto g = std::make_shared<RawMember>(cls_->name + "." + name, cls_, true, 0, get, "");
  Set(L_, cls_, Part::Getters, name, g);
  binding::detail::AddGetterToMethods(L_, cls_, name, g);
  if (getter) Set(L_, cls_, Part::Methods, getter, g);
  if (set) {
    auto s = std::make_shared<RawMember>(cls_->name + "." + name, cls_, true, 1, set, valueName);
    Set(L_, cls_, Part::Setters, name, s);
    if (setter) Set(L_, cls_, Part::Methods, setter, s);
  }
  return *this;
}

// Stored as a bare integer among the statics, so scripts read Class.Name without calling it.
Members& Members::Constant(const char* name, int64_t value) {
  binding::detail::PushPart(L_, cls_, binding::detail::Part::Statics);
  lua_pushinteger(L_, static_cast<lua_Integer>(value));
  lua_setfield(L_, -2, name);
  lua_pop(L_, 1);
  return *this;
}

void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
void Push(lua_State* L, int32_t v) { lua_pushinteger(L, v); }
void Push(lua_State* L, int64_t v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
// Widening keeps the float's exact value, so with double as lua_Number 0.1f shows up as roughly
// 0.10000000149.
void Push(lua_State* L, float v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
// Pushed by length, so zero bytes inside the text survive.
void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
void Push(lua_State* L, const config::IntArray& v) { PushSequence(L, v.Values()); }
void Push(lua_State* L, const config::FloatArray& v) { PushSequence(L, v.Values()); }
void Push(lua_State* L, const config::StringArray& v) { PushSequence(L, v.Values()); }
void Push(lua_State* L, const std::vector<int64_t>& v) { PushSequence(L, std::span(v)); }
void Push(lua_State* L, const std::vector<std::string>& v) { PushSequence(L, std::span(v)); }

// Absent and empty stay distinct: no vector gives nil, an empty vector gives "". ReadBytes keeps
// the same distinction on the way back.
void Push(lua_State* L, const std::optional<std::vector<uint8_t>>& v) {
  if (v)
    lua_pushlstring(L, reinterpret_cast<const char*>(v->data()), v->size());
  else
    lua_pushnil(L);
}

// The alternative held by the cell selects the overload, so each type a CellValue can hold needs a
// Push of its own.
void Push(lua_State* L, const std::optional<config::CellValue>& v) {
  if (!v) {
    lua_pushnil(L);
    return;
  }
  std::visit([L](const auto& cell) { Push(L, cell); }, *v);
}

bool ReadBool(lua_State* L, int i, const ArgCtx& ctx) { return Get<bool>(L, i, ctx); }
int32_t ReadInt32(lua_State* L, int i, const ArgCtx& ctx) { return Get<int32_t>(L, i, ctx); }
int64_t ReadInt64(lua_State* L, int i, const ArgCtx& ctx) { return Get<int64_t>(L, i, ctx); }
float ReadFloat(lua_State* L, int i, const ArgCtx& ctx) { return Get<float>(L, i, ctx); }
std::string ReadString(lua_State* L, int i, const ArgCtx& ctx) { return Get<std::string>(L, i, ctx); }
// The three array readers take a plain vector from the binding layer and let the cell type convert
// from it on return.
config::IntArray ReadIntArray(lua_State* L, int i, const ArgCtx& ctx) { return Get<std::vector<int32_t>>(L, i, ctx); }
config::FloatArray ReadFloatArray(lua_State* L, int i, const ArgCtx& ctx) { return Get<std::vector<float>>(L, i, ctx); }
config::StringArray ReadStringArray(lua_State* L, int i, const ArgCtx& ctx) {
  return Get<std::vector<std::string>>(L, i, ctx);
}
std::vector<int64_t> ReadInt64List(lua_State* L, int i, const ArgCtx& ctx) { return Get<std::vector<int64_t>>(L, i, ctx); }
std::vector<std::string> ReadStringList(lua_State* L, int i, const ArgCtx& ctx) {
  return Get<std::vector<std::string>>(L, i, ctx);
}

// Nil has to be tested first, since the string read below is not meant for it. The bytes are
// copied out, so the result does not depend on Lua keeping the string alive.
std::optional<std::vector<uint8_t>> ReadBytes(lua_State* L, int i, const ArgCtx& ctx) {
  if (lua_isnil(L, i)) return std::nullopt;
  std::string_view s = Get<std::string_view>(L, i, ctx);
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace kestrel::script::exports
