#pragma once
// Lobby values as script values for the events the session code sends: numbers
// and texts as they are, a lobby message as a script-owned copy of its type
// (made by the scripts' Lobby.<Type>.Decode), lists as script arrays. Without
// a script environment every value is nil.

#include <cstdint>
#include <memory>
#include <vector>

#include "script/LuaValue.h"

namespace kestrel::net {
class TaggedMessage;
}

namespace kestrel::app {

script::LuaValue ScriptMessage(const net::TaggedMessage* message);
script::LuaValue ScriptIntegers(const std::vector<int64_t>& values);
script::LuaValue ScriptMessageArray(const std::vector<const net::TaggedMessage*>& messages);

template <class T>
script::LuaValue ScriptMessages(const std::vector<std::shared_ptr<T>>& list) {
  std::vector<const net::TaggedMessage*> messages;
  messages.reserve(list.size());
  for (const auto& m : list) messages.push_back(m.get());
  return ScriptMessageArray(messages);
}

}  // namespace kestrel::app
