/*
 * Turns received messages into small shared objects that hold their own values, so a script can
 * keep one after the message is gone. Kinds with two integers share the Pair helper, and player
 * records go through PlayerSummary, which builds the script's view and fills the player info cache
 * in separate steps. A converter that wants both has to call both.
 */
#include "battle/match/LobbyPayloads.h"

#include "net/battle/messages/data.gen.h"
#include "net/lobby/lobby.gen.h"
#include "session/ServerDataManagers.h"

namespace kestrel::battle {

namespace {
// Fits payloads whose Data is a PayloadPair. Data can be written at once because the payload's
// member initialiser has already allocated it. The caller chooses which tag comes first.
template <class P>
std::shared_ptr<P> Pair(int64_t first, int64_t second) {
  auto payload = std::make_shared<P>();
  payload->Data->First = first;
  payload->Data->Second = second;
  return payload;
}

// A null record gives a null entry, so for the reader it looks the same as a list that is too
// short.
std::shared_ptr<LobbyPayload1059::Entry> Entry1059(const std::shared_ptr<net::LobbyRecord168>& record) {
  if (!record) return nullptr;
  auto entry = std::make_shared<LobbyPayload1059::Entry>();
  entry->Field0 = record->GetField0();
  entry->Field2 = record->GetField2();
  entry->Field1 = record->GetField1();
  return entry;
}
}  // namespace

// Leaves the cache alone, and the record's field 6 is not carried over; that one goes only to the
// cache through CacheRecord.
std::shared_ptr<PlayerSummary> PlayerSummary::FromRecord(const net::LobbyRecord112& r) {
  auto summary = std::make_shared<PlayerSummary>();
  summary->Id = r.GetField0();
  summary->Name = r.GetField1();
  summary->Field4 = r.GetField4();
  summary->Field5 = r.GetField5();
  summary->Field3 = r.GetField3();
  summary->Field7 = r.GetField7();
  summary->Field2 = r.GetField2();
  return summary;
}

void PlayerSummary::CacheRecord(const net::LobbyRecord112& r) {
  // The arguments are positional and skip fields 4 and 5, which only the summary carries.
  session::PlayerInfoCache::Set(r.GetField0(), r.GetField1(), r.GetField2(), r.GetField3(), r.GetField7(),
                                std::string(), r.GetField6());
}

// Takes only tags 2 and 3; LobbyPushHub::OnMatchStart reads other fields straight from the
// message.
std::shared_ptr<LobbyPayload1029> LobbyPayload1029::FromMessage(const net::Lobby1029Request& m) {
  auto payload = std::make_shared<LobbyPayload1029>();
  payload->Data->Field2 = m.GetField2();
  payload->Data->Field3 = m.GetField3();
  return payload;
}

std::shared_ptr<LobbyPayload1011> LobbyPayload1011::FromMessage() { return std::make_shared<LobbyPayload1011>(); }

std::shared_ptr<LobbyPayload1010> LobbyPayload1010::FromMessage(const net::Lobby1010Request& m) {
  return Pair<LobbyPayload1010>(m.GetField0(), m.GetField1());
}

// The order is swapped compared with 1010, 1033 and 1007: a message with field 0 = 5 and field 1 =
// 9 gives First = 9 and Second = 5.
std::shared_ptr<LobbyPayload1037> LobbyPayload1037::FromMessage(const net::Lobby1037Request& m) {
  return Pair<LobbyPayload1037>(m.GetField1(), m.GetField0());
}

std::shared_ptr<PlayerRecordPayload> PlayerRecordPayload::FromMessage(const net::BattleData1& record) {
  return Pair<PlayerRecordPayload>(record.Field2.value, record.Field4.value);
}

std::shared_ptr<LobbyPayload1027> LobbyPayload1027::FromMessage(const net::Lobby1027Request& m) {
  auto payload = std::make_shared<LobbyPayload1027>();
  // The sense is inverted: 0 gives true, and 1 or another non-zero value gives false.
  payload->Data->Flag = m.GetField0() == 0;
  return payload;
}

std::shared_ptr<LobbyPayload1033> LobbyPayload1033::FromMessage(const net::Lobby1033Request& m) {
  return Pair<LobbyPayload1033>(m.GetField0(), m.GetField1());
}

std::shared_ptr<LobbyPayload1059> LobbyPayload1059::FromMessage(const net::Lobby1059Request& m) {
  auto payload = std::make_shared<LobbyPayload1059>();
  const auto& list = m.GetField0();
  // The size checks guard the indexing, so an empty list gives two null entries here. With three
  // records the third is ignored.
  if (!list.empty()) payload->First = Entry1059(list[0]);
  if (list.size() >= 2) payload->Second = Entry1059(list[1]);
  return payload;
}

std::shared_ptr<LobbyPayload1035> LobbyPayload1035::FromMessage(const net::Lobby1035Request& m) {
  auto payload = std::make_shared<LobbyPayload1035>();
  payload->Data->Text = m.GetField0();
  return payload;
}

std::shared_ptr<LobbyPayload118> LobbyPayload118::FromMessage(const net::Lobby118Response& m) {
  auto payload = std::make_shared<LobbyPayload118>();
  payload->Data->Field0 = m.GetField0();
  payload->Data->Field1 = m.GetField1();
  payload->Data->Field2 = m.GetField2();
  return payload;
}

std::shared_ptr<LobbyPayload1004> LobbyPayload1004::FromMessage(const net::Lobby1004Request& m) {
  auto payload = std::make_shared<LobbyPayload1004>();
  payload->Data->Field0 = m.GetField0();
  payload->Data->Field1 = m.GetField1();
  payload->Data->Field4 = m.GetField4();
  payload->Data->Field5 = m.GetField5();
  for (const auto& record : m.GetField2()) {
    // Null records are skipped, so Players can be shorter than the list and positions need not
    // match: three records with a null in the middle give two players.
    if (!record) continue;
    payload->Data->Players.push_back(PlayerSummary::FromRecord(*record));
    PlayerSummary::CacheRecord(*record);
  }
  return payload;
}

std::shared_ptr<LobbyPayload1008> LobbyPayload1008::FromMessage(const net::Lobby1008Request& m) {
  auto payload = std::make_shared<LobbyPayload1008>();
  payload->Data->Field0 = m.GetField0();
  return payload;
}

std::shared_ptr<LobbyPayload1005> LobbyPayload1005::FromMessage(const net::Lobby1005Request& m) {
  auto payload = std::make_shared<LobbyPayload1005>();
  // Without a record, Player stays the default object and not null, and the cache is not touched.
  if (const auto& record = m.GetField0()) {
    payload->Data->Player = PlayerSummary::FromRecord(*record);
    PlayerSummary::CacheRecord(*record);
  }
  return payload;
}

std::shared_ptr<LobbyPayload1007> LobbyPayload1007::FromMessage(const net::Lobby1007Request& m) {
  return Pair<LobbyPayload1007>(m.GetField0(), m.GetField1());
}

}  // namespace kestrel::battle
