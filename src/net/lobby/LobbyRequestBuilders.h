#pragma once
// Lobby requests whose field values follow rules of the client, not only the
// caller's arguments. The builders make the message; callers send it with
// NetSend (queued unless their flow says otherwise).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/lobby/lobby.gen.h"

namespace kestrel::net {

/// Tag 1012 carries no value of the caller: field 0 is the next entry of one
/// of two fixed six-entry tables, the first for argument 1 and the second for
/// any other, at one position shared by both tables that advances on every
/// request and starts again at 0 after position 5.
class Lobby1012Rotation {
 public:
  static constexpr std::array<int64_t, 6> FirstTable = {3, 5, 7, 11, 13, 17};
  static constexpr std::array<int64_t, 6> SecondTable = {4, 6, 8, 10, 12, 14};

  /// The one rotation of the process; it lives as long as the process and is never reset.
  static Lobby1012Rotation& Shared();

  std::shared_ptr<Lobby1012Request> Next(int64_t argument);
  /// The position the next request reads, 0 to 5.
  int Position() const { return position_; }

 private:
  int position_ = 0;
};

/// Tag 1002: field 0 is the number only when it is not 0; field 1 the selected key.
std::shared_ptr<Lobby1002Request> MakeLobby1002Request(int64_t number, int64_t selectedKey);
/// Tag 1036: the value with the bit of value 2 set when the flag is true.
std::shared_ptr<Lobby1036Request> MakeLobby1036Request(int64_t value, bool flag);
/// Tag 419: field 0 is the number as decimal text (a minus sign when negative),
/// absent for 0.
std::shared_ptr<Lobby419Request> MakeLobby419Request(int64_t number);
/// Tag 301: field 0 the id, field 1 is 2 for code 4 and 1 for any other code,
/// field 2 the text, field 3 the code.
std::shared_ptr<Lobby301Request> MakeLobby301Request(int64_t id, int64_t code, std::string text);

/// A slot list of tag 1024: pairs of (id in the slot, slot number).
using LobbySlotList = std::vector<std::shared_ptr<LobbyRecord103>>;

/// The wire code of an entry kind in tag 1024 field 0: kind 1 is 0, 2 is 1,
/// 3 is 3 and 4 is 2; none outside 1 to 4 (the field then stays absent).
std::optional<int64_t> Lobby1024KindCode(int kind);
/// Appends the pair (id 0, slot 0) when no pair of the list has slot 0.
void EnsureSlotZero(LobbySlotList& slots);

/// A request that puts newId into one slot of an entry: the entry's slot list
/// with that slot's pair carrying newId, the pair dropped for newId -1, a new
/// pair when the slot has none, then the slot-0 pair when missing. The entry's
/// own list is not changed. Null when newId is the id the slot shows already
/// (nothing to send), and for kinds 3 and 4, whose slots are not edited (logged).
std::shared_ptr<Lobby1024Request> MakeLobby1024SlotChange(int kind, int64_t entryId, const LobbySlotList& slots,
                                                          int64_t slot, int64_t newId, int64_t shownId);
/// A request that sends an entry unchanged: its slot list for kinds 1 and 2,
/// an empty list for every other kind, then the slot-0 pair when missing.
std::shared_ptr<Lobby1024Request> MakeLobby1024Entry(int kind, int64_t entryId, const LobbySlotList& slots);

/// Tags the client sends with the package header alone: their packet ends after
/// the header, where an empty message of the type would add its field count.
inline constexpr int kLobbyMatchStartHandledTag = 1030;
inline constexpr int kLobbySessionCheckTag = 1043;
/// Queues the tag with no message (see the tags above).
void SendLobbyTagWithoutBody(int tag);

}  // namespace kestrel::net
