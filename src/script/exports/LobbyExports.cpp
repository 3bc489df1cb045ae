/*
 * Binds the lobby messages: first their base class, then the generated types, then a factory that
 * makes a message from its type name. The helpers before that fetch message objects from the Lua
 * stack, fill messages from encoded bytes and link a protocol's table to its request and response.
 */
#include <string>

#include "core/Log.h"
#include "net/lobby/lobby.gen.h"
#include "script/exports/Exports.h"
#include "script/exports/MessageMembers.h"
#include "script/exports/lobby_script.gen.h"

namespace kestrel::script::exports {

namespace detail {

// nil yields null, which the caller has to handle; any other value that is not a live `cls` object
// raises an argument error. A nonzero reportAt replaces i in that error, for a value whose stack
// slot is not the argument's own position.
void* MessageAt(lua_State* L, int i, const ArgCtx& ctx, const binding::ClassInfo* cls, int reportAt) {
  if (lua_isnil(L, i)) return nullptr;
  binding::detail::ObjStatus status;
  void* p = binding::detail::ToObject(L, i, cls, &status);
  if (!p) {
    std::string what = cls->name;
    if (status == binding::detail::ObjStatus::Dead) what += " (the object has been destroyed)";
    binding::detail::ArgError(L, reportAt ? reportAt : i, ctx, what.c_str());
  }
  return p;
}

void CopyMessage(net::TaggedMessage& from, net::TaggedMessage& to) {
  std::vector<uint8_t> bytes = from.EncodeToBytes();
  to.DecodeFrom(std::span<uint8_t>(bytes));
  // The reader would keep pointing into `bytes`.
  to.Release();
}

void DecodeInto(lua_State* L, int i, const ArgCtx& ctx, net::TaggedMessage& to) {
  std::string_view s = binding::Stack<std::string_view>::Get(L, i, ctx);
  // The message decodes a copy: Release wipes what it read, never the script's string.
  std::vector<uint8_t> bytes(s.begin(), s.end());
  to.DecodeFrom(std::span<uint8_t>(bytes));
  to.Release();
}

}  // namespace detail

// A null request or response leaves that field unset. Each lua_setfield pops the value it stores,
// so the protocol table is back on top for the next step and the last pop restores the stack.
void ProtocolTable(lua_State* L, const char* path, int tag, const char* request, const char* response) {
  binding::detail::PushPath(L, path);
  lua_pushinteger(L, tag);
  lua_setfield(L, -2, "Tag");
  if (request) {
    binding::detail::PushPath(L, request);
    lua_setfield(L, -2, "Request");
  }
  if (response) {
    binding::detail::PushPath(L, response);
    lua_setfield(L, -2, "Response");
  }
  lua_pop(L, 1);
}

void OpenLobbyExports(lua_State* L) {
  using net::TaggedMessage;
  binding::Class<TaggedMessage>(L, "Lobby.TaggedMessage")
      .Method("ToString", &TaggedMessage::ToString)
      .Method("Encode",
              [](TaggedMessage& m) {
                std::vector<uint8_t> bytes = m.EncodeToBytes();
                // Built from the iterator range, so zero bytes inside the encoding are kept.
                return std::string(bytes.begin(), bytes.end());
              })
      .Method("Clear", &TaggedMessage::Clear);
  OpenLobbyScript(L);
  // A message by type name, as the protocol registry makes them.
  binding::Function(L, "Lobby.New", [](const std::string& name) -> std::shared_ptr<TaggedMessage> {
    const net::LobbyTypeInfo* type = net::FindLobbyType(name);
    if (!type) {
      Log::Error("Lobby.New: no lobby message type '" + name + "'");
      return nullptr;
    }
    // The shared pointer takes ownership of the newly created message.
    return std::shared_ptr<TaggedMessage>(type->create());
  });
}

}  // namespace kestrel::script::exports
