#pragma once
// Message-typed fields of lobby messages, for the generated registration code.

#include <memory>
#include <vector>

#include "net/lobby/TaggedMessage.h"
#include "script/exports/SchemaMembers.h"

namespace kestrel::script::exports {

namespace detail {
/// The live message at `i` as class `cls`, or null for nil; a value of another
/// kind raises an argument error reported at `reportAt` (0: at `i`).
void* MessageAt(lua_State* L, int i, const ArgCtx& ctx, const binding::ClassInfo* cls, int reportAt = 0);
/// Copies `from` into `to` through its encoding.
void CopyMessage(net::TaggedMessage& from, net::TaggedMessage& to);
/// Decodes the string at `i` into `to`; a malformed body raises TaggedFormatError.
void DecodeInto(lua_State* L, int i, const ArgCtx& ctx, net::TaggedMessage& to);
}  // namespace detail

/// Lobby.<Type>.Decode(bytes): a new message of the decoded body.
template <class M>
std::shared_ptr<M> DecodeMessage(lua_State* L, int i, const ArgCtx& ctx) {
  auto m = std::make_shared<M>();
  detail::DecodeInto(L, i, ctx, *m);
  return m;
}

/// A protocol class as a table at `path`: Tag, and the class tables of its
/// request and response types (null: none).
void ProtocolTable(lua_State* L, const char* path, int tag, const char* request, const char* response);

/// A message for storing in a field: shared with the script when the script
/// owns it, else (a message lent to a listener from the receive pool) a copy,
/// so the field never points at storage its owner reuses.
template <class M>
std::shared_ptr<M> ReadMessage(lua_State* L, int i, const ArgCtx& ctx, int reportAt = 0) {
  auto* p = static_cast<M*>(detail::MessageAt(L, i, ctx, &binding::InfoOf<M>(), reportAt));
  if (!p) return nullptr;
  binding::Box* b = binding::detail::ToBox(L, i);
  if (auto* sb = dynamic_cast<binding::SharedBox<M>*>(b)) return std::shared_ptr<M>(sb->ptr, p);
  if (auto* sb = dynamic_cast<binding::SharedBox<net::TaggedMessage>*>(b)) return std::shared_ptr<M>(sb->ptr, p);
  auto copy = std::make_shared<M>();
  detail::CopyMessage(*p, *copy);
  return copy;
}

template <class M>
std::vector<std::shared_ptr<M>> ReadMessageList(lua_State* L, int i, const ArgCtx& ctx) {
  if (lua_type(L, i) != LUA_TTABLE) binding::detail::ArgError(L, i, ctx, "table");
  i = lua_absindex(L, i);
  std::vector<std::shared_ptr<M>> out;
  lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
  out.reserve(static_cast<size_t>(n));
  for (lua_Integer k = 1; k <= n; ++k) {
    lua_rawgeti(L, i, k);
    std::shared_ptr<M> m = ReadMessage<M>(L, lua_gettop(L), ctx, i);
    if (!m) binding::detail::ArgError(L, i, ctx, ("table of " + binding::InfoOf<M>().name).c_str());
    out.push_back(std::move(m));
    lua_pop(L, 1);
  }
  return out;
}

template <class M>
void PushMessageList(lua_State* L, const std::vector<std::shared_ptr<M>>& list) {
  lua_createtable(L, static_cast<int>(list.size()), 0);
  lua_Integer k = 1;
  for (const auto& m : list) {
    PushShared(L, m);
    lua_rawseti(L, -2, k++);
  }
}

}  // namespace kestrel::script::exports
