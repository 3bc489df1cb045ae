/*
 * Builds lobby requests in which some fields are computed or left absent instead of copied from
 * the arguments. The builders only return the message; the last function alone passes a tag to
 * NetSend. Both kinds of tag 1024 request end in one helper that translates the kind and
 * guarantees a slot-0 pair, and both fill their list with fresh pairs, so the caller's shared
 * records never end up in a message.
 */
#include "net/lobby/LobbyRequestBuilders.h"

#include <utility>

#include "core/Log.h"
#include "net/lobby/NetSend.h"

namespace kestrel::net {

namespace {

std::shared_ptr<LobbyRecord103> Pair(int64_t id, int64_t slot) {
  auto pair = std::make_shared<LobbyRecord103>();
  pair->SetField0(id);
  pair->SetField1(slot);
  return pair;
}

// The list is taken by value, so the slot-0 pair is appended to this copy. A kind without a code
// leaves field 0 absent; sending 0 instead would mean kind 1.
std::shared_ptr<Lobby1024Request> Entry(int kind, int64_t entryId, LobbySlotList slots) {
  auto request = std::make_shared<Lobby1024Request>();
  if (std::optional<int64_t> code = Lobby1024KindCode(kind)) request->SetField0(*code);
  request->SetField1(entryId);
  EnsureSlotZero(slots);
  request->SetField2(std::move(slots));
  return request;
}

}  // namespace

Lobby1012Rotation& Lobby1012Rotation::Shared() {
  static Lobby1012Rotation rotation;
  return rotation;
}

std::shared_ptr<Lobby1012Request> Lobby1012Rotation::Next(int64_t argument) {
  if (position_ < 0 || position_ > 5) position_ = 0;
  const auto& table = argument == 1 ? FirstTable : SecondTable;
  auto request = std::make_shared<Lobby1012Request>();
  request->SetField0(table[static_cast<size_t>(position_)]);
  // Both tables advance together: from position 0, argument 1 gives 3, and argument 2 after it
  // gives 6, not 4.
  position_ = position_ == 5 ? 0 : position_ + 1;
  return request;
}

std::shared_ptr<Lobby1002Request> MakeLobby1002Request(int64_t number, int64_t selectedKey) {
  auto request = std::make_shared<Lobby1002Request>();
  request->SetField1(selectedKey);
  if (number != 0) request->SetField0(number);
  return request;
}

std::shared_ptr<Lobby1036Request> MakeLobby1036Request(int64_t value, bool flag) {
  auto request = std::make_shared<Lobby1036Request>();
  // A false flag does not clear the bit: 5 with the flag becomes 7, while 6 stays 6 either way.
  request->SetField0(flag ? (value | 2) : value);
  return request;
}

std::shared_ptr<Lobby419Request> MakeLobby419Request(int64_t number) {
  auto request = std::make_shared<Lobby419Request>();
  if (number != 0) request->SetField0(std::to_string(number));
  return request;
}

std::shared_ptr<Lobby301Request> MakeLobby301Request(int64_t id, int64_t code, std::string text) {
  auto request = std::make_shared<Lobby301Request>();
  request->SetField0(id);
  request->SetField1(code == 4 ? 2 : 1);
  request->SetField2(std::move(text));
  request->SetField3(code);
  return request;
}

std::optional<int64_t> Lobby1024KindCode(int kind) {
  switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 3;
    case 4: return 2;
    default: return std::nullopt;
  }
}

void EnsureSlotZero(LobbySlotList& slots) {
  for (const auto& pair : slots) {
    if (pair && pair->GetField1() == 0) return;
  }
  slots.push_back(Pair(0, 0));
}

std::shared_ptr<Lobby1024Request> MakeLobby1024SlotChange(int kind, int64_t entryId, const LobbySlotList& slots,
                                                          int64_t slot, int64_t newId, int64_t shownId) {
  // Tested before the kind, so an unchanged choice on kind 3 or 4 returns null without logging an
  // error.
  if (newId == shownId) return nullptr;
  if (kind == 3 || kind == 4) {
    Log::ErrorFormat("Slots of an entry of kind {0} cannot be changed (entry {1})", kind, entryId);
    return nullptr;
  }
  LobbySlotList changed;
  bool found = false;
  for (const auto& pair : slots) {
    if (!pair) continue;
    if (pair->GetField1() != slot) {
      changed.push_back(Pair(pair->GetField0(), pair->GetField1()));
      continue;
    }
    found = true;
    // For slots (10,1) and (20,2), putting 30 into slot 2 sends (10,1), (30,2), (0,0); with -1 it
    // sends (10,1), (0,0). Clearing slot 0 itself drops its pair, and Entry then puts (0,0) back.
    if (newId != -1) changed.push_back(Pair(newId, slot));
  }
  // A slot without a pair gets one, so that the choice is not lost.
  if (!found && newId != -1) changed.push_back(Pair(newId, slot));
  return Entry(kind, entryId, std::move(changed));
}

std::shared_ptr<Lobby1024Request> MakeLobby1024Entry(int kind, int64_t entryId, const LobbySlotList& slots) {
  LobbySlotList copy;
  // For other kinds the given slots are ignored and the request carries just (0,0).
  if (kind == 1 || kind == 2) {
    for (const auto& pair : slots) {
      if (pair) copy.push_back(Pair(pair->GetField0(), pair->GetField1()));
    }
  }
  return Entry(kind, entryId, std::move(copy));
}

void SendLobbyTagWithoutBody(int tag) { NetSend::Send(tag, nullptr, true); }

}  // namespace kestrel::net
