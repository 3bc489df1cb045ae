#pragma once
// Lobby values as script values for the events the session code sends: numbers
// and texts as they are, a lobby message as a script-owned copy of its type
// (made by the scripts' Lobby.<Type>.Decode), lists as script arrays. Without
// a script environment every value is nil.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "script/LuaValue.h"

namespace kestrel::net {
class TaggedMessage;
}

namespace kestrel::script {

LuaValue ScriptMessage(const net::TaggedMessage* message);
LuaValue ScriptIntegers(const std::vector<int64_t>& values);
LuaValue ScriptMessageArray(const std::vector<const net::TaggedMessage*>& messages);
/// A script array of integers as its values; none for anything else (another element kind included).
std::optional<std::vector<int64_t>> IntegersOf(const LuaValue& value);

template <class T>
LuaValue ScriptMessages(const std::vector<std::shared_ptr<T>>& list) {
  std::vector<const net::TaggedMessage*> messages;
  messages.reserve(list.size());
  for (const auto& m : list) messages.push_back(m.get());
  return ScriptMessageArray(messages);
}

}  // namespace kestrel::script
