// Party slots, the confirm roster and the result-code hints, as the scripts
// and the lobby pushes use them.
#include <gtest/gtest.h>

#include <algorithm>

#include "SessionFixture.h"
#include "app/boot/RoomData.h"
#include "app/session/ErrorCodeHints.h"
#include "app/session/LobbyDataManagers.h"
#include "battle/match/MatchHandlers.h"
#include "battle/match/PendingReplyList.h"
#include "session/ServerDataManagers.h"
#include "ui/panels/hints/HintCenter.h"
#include "net/lobby/lobby.gen.h"
#include "support/LogCapture.h"

namespace kestrel::app::testing {
namespace {

// Field 0 is the slot number, field 1 the seated member and field 3 what the slot reports as
// ready. The member gets a name made from its id, such as P7 for player 7.
std::shared_ptr<net::LobbyRecord251> Seat(int64_t number, int64_t player, bool flag = false) {
  auto member = std::make_shared<net::LobbyRecord252>();
  member->SetField0(player);
  member->SetField1("P" + std::to_string(player));
  member->SetField2(10);
  auto seat = std::make_shared<net::LobbyRecord251>();
  seat->SetField0(number);
  seat->SetField1(member);
  seat->SetField3(flag);
  return seat;
}

// Gives field 1 ten times the id, so a mix-up of the two fields would show.
std::shared_ptr<net::LobbyRecord249> Member(int64_t id, bool mark = false) {
  auto m = std::make_shared<net::LobbyRecord249>();
  m->SetField0(id);
  m->SetField1(id * 10);
  m->SetField2(mark);
  return m;
}

class PartyRosterTest : public SessionTest {
 protected:
  // Counts the events of one name that the script side recorded in Seen.dispatch. The loop is
  // wrapped in a function called on the spot because ScriptInt evaluates an expression. The name
  // is pasted between single quotes, so it must not contain one.
  static int Dispatched(const std::string& name) {
    return static_cast<int>(ScriptInt("(function() local n = 0 for _, d in ipairs(Seen.dispatch) do if d.name == '" +
                                      name + "' then n = n + 1 end end return n end)()"));
  }
};

TEST_F(PartyRosterTest, PartySlotsLoadTheSeatTableAndGuardTheirNumbers) {
  PartySlots& party = PartySlots::GetInstance();
  session::PlayerData::GetInstance().SetPlayerId(42);
  kestrel::testing::LogCapture log;
  party.SetSlot(1, battle::PartySlot{});  // no party name yet: nothing, not even an error
  EXPECT_EQ(log.Errors(), 0u);
  EXPECT_EQ(Dispatched(SessionNames::kEventSlotChanged), 0);

  net::LobbyRecord250 table;
  table.SetField0("Party");
  // Slot numbers run from 1 to 5. Seats 6 and 0 are refused with one error each while the others
  // still load, which leaves players 7 and 42 as the two occupants.
  table.SetField1({Seat(1, 7), Seat(5, 42, true), Seat(6, 9), Seat(0, 8)});
  table.SetField4(3);
  party.Load(&table);
  EXPECT_EQ(log.Count(engine::LogType::Error, "outside 1 to 5"), 2u) << log.Dump();
  EXPECT_EQ(party.SlotCount(), 5);
  EXPECT_EQ(party.OccupiedCount(), 2);
  EXPECT_EQ(party.GetOwnSlotNumber(), 5);
  EXPECT_EQ(party.GetSlot(5).playerId, 42);
  EXPECT_TRUE(party.GetOwnSlot().ready);
  EXPECT_EQ(Dispatched(SessionNames::kScriptEventNames[7]), 1);  // the second value changed

  log.Clear();
  // Reading outside the range also logs one error per call, but still returns an empty slot with
  // player 0, so callers get something they can read.
  for (int number : {0, 6}) {
    EXPECT_EQ(party.GetSlot(number).playerId, 0) << number;
  }
  EXPECT_EQ(log.Errors(), 2u);

  // The second call changes nothing and therefore sends no second event.
  party.SetActive(true);
  party.SetActive(true);
  EXPECT_EQ(Dispatched(SessionNames::kScriptEventNames[2]), 1);

  // A table that does not seat the local player keeps the slot it had.
  table.SetField1({Seat(2, 7)});
  // Loading empties the slots that the new table does not name. The own slot number stays 5 while
  // slot 5 is empty, so the number alone does not say that the local player is seated.
  party.Load(&table);
  EXPECT_EQ(party.GetOwnSlotNumber(), 5);
  EXPECT_EQ(party.GetSlot(5).playerId, 0);
}

TEST_F(PartyRosterTest, EachSeatKeepsItsFlaggedRecordAndTheScriptsSetThePartysValues) {
  PartySlots& party = PartySlots::GetInstance();
  session::PlayerData::GetInstance().SetPlayerId(42);
  auto own = Seat(3, 42, true);
  // The details hang on the member of seat 3 only. Seat 1 gets none, so the checks below can tell
  // a taken seat without details from an empty one.
  auto details = std::make_shared<net::LobbyRecord003>();
  details->SetField0(77);
  own->GetField1()->SetField7(details);
  net::LobbyRecord250 table;
  table.SetField0("Party");
  table.SetField1({Seat(1, 7), own});
  party.Load(&table);
  // The record is built from the seat: the ready flag becomes 1 or 0, the player becomes the Id,
  // and the Payload is the very same details object, since comparing shared pointers compares
  // addresses.
  std::shared_ptr<battle::FlaggedIdRecord> seat = party.GetSeatRecord(3);
  ASSERT_NE(seat, nullptr);
  EXPECT_EQ(seat->Flag, 1);
  EXPECT_EQ(seat->Id, 42);
  EXPECT_EQ(seat->Payload, details);
  ASSERT_NE(party.GetSeatRecord(1), nullptr);
  EXPECT_EQ(party.GetSeatRecord(1)->Flag, 0);
  EXPECT_EQ(party.GetSeatRecord(1)->Payload, nullptr);
  EXPECT_EQ(party.GetSeatRecord(2), nullptr) << "an empty seat";
  EXPECT_EQ(ScriptInt("PartySlots.GetSeatRecord(3).Id"), 42);
  EXPECT_EQ(ScriptInt("PartySlots.GetSeatRecord(3).Payload:GetField0()"), 77);
  // The room's members for the team models follow the seats: up to the last taken one, empty seats empty.
  RoomData& room = RoomData::GetInstance();
  // Members are numbered from 1 like the seats, and the count is the highest taken seat, here 3,
  // not the number of players, which is 2. Member 1 is null as well: its seat is taken but carries
  // no details.
  ASSERT_EQ(room.GetMemberCount(), 3);
  EXPECT_EQ(room.GetMember(1), nullptr);
  EXPECT_EQ(room.GetMember(2), nullptr);
  EXPECT_EQ(room.GetMember(3), details);

  // Each value gets its own decimal digit: 1 + 20 + 300 + 4000 + 50000 + 600000 = 654321. A setter
  // or getter wired to the wrong value would change a digit.
  EXPECT_EQ(ScriptInt("(function() PartySlots.SetValueA(1) PartySlots.SetValueB(2) PartySlots.SetValueC(3) "
                      "PartySlots.SetValueD(4) PartySlots.SetValueE(5) PartySlots.SetActiveValue(6) "
                      "return PartySlots.GetValueA() + PartySlots.GetValueB() * 10 + PartySlots.GetValueC() * 100 + "
                      "PartySlots.GetValueD() * 1000 + PartySlots.GetValueE() * 10000 + "
                      "PartySlots.GetActiveValue() * 100000 end)()"),
            654321);
  party.Reset();
  // Sets the five values back for later tests, as the singleton outlives this one. SetActiveValue
  // is not among them, so the zero checked below comes from Reset.
  for (auto set : {&PartySlots::SetValueA, &PartySlots::SetValueB, &PartySlots::SetValueC, &PartySlots::SetValueD,
                   &PartySlots::SetValueE}) {
    (party.*set)(0);
  }
  EXPECT_EQ(party.GetSeatRecord(3), nullptr) << "a reset forgets the seats";
  EXPECT_EQ(room.GetMemberCount(), 0) << "and the room's members";
  EXPECT_EQ(party.GetActiveValue(), 0);
}

TEST_F(PartyRosterTest, TheRosterTakesTheSideOfTheLocalPlayerAndCountsEachMarkOnce) {
  ConfirmRoster& roster = ConfirmRoster::GetInstance();
  session::PlayerData::GetInstance().SetPlayerId(42);
  net::Lobby411Request message;
  message.SetField0(9);
  message.SetField1({Member(1), Member(2)});
  // The local player 42 is in the second list, so that list becomes the own side and the first one
  // the other side.
  message.SetField2({Member(5), Member(6), Member(42)});
  roster.Load(&message);
  ASSERT_EQ(roster.OwnCount(), 3);
  EXPECT_EQ(roster.GetAt(0, true)->playerId, 42);
  // The local player trades places with the first member: 5, 6, 42 becomes 42, 6, 5. Shifting the
  // others back would have left 6 at index 2.
  EXPECT_EQ(roster.GetAt(2, true)->playerId, 5);
  EXPECT_EQ(roster.GetAt(0, false)->playerId, 1);
  EXPECT_EQ(message.GetField2()[0]->GetField0(), 5) << "the received message is not reordered";
  // An index below zero or as large as the count gives null, not an error entry, so callers must
  // check the result.
  EXPECT_EQ(roster.GetAt(-1, true), nullptr);
  EXPECT_EQ(roster.GetAt(roster.Count(), true), nullptr);
  // Loading the roster also opens its view for the scripts.
  EXPECT_EQ(ScriptText("Seen.views[#Seen.views].key"), SessionNames::kScriptViewKeys[1]);

  // Player 2 is on the other side, so marks count for both sides. The repeated mark neither raises
  // the count nor sends a second event.
  roster.MarkConfirmed(2);
  roster.MarkConfirmed(2);
  EXPECT_EQ(roster.GetConfirmedCount(), 1);
  EXPECT_EQ(Dispatched(SessionNames::kScriptEventNames[1]), 1);
  kestrel::testing::LogCapture log;
  // An id that is on neither side leaves the count alone and logs one error.
  roster.MarkConfirmed(77);
  EXPECT_EQ(roster.GetConfirmedCount(), 1);
  EXPECT_EQ(log.Errors(), 1u);
}

// Stands in for a real hint presenter: it keeps the ids in the order shown and ignores the second
// argument.
struct RecordingHints : ui::HintHandler {
  std::vector<int> shown;
  void Show(const ui::HintRequest& request, bool) override { shown.push_back(request.Id); }
};

TEST_F(PartyRosterTest, ResultCodesShowTheHintOfTheirRow) {
  // The hint rows come from the packed tables of the test data, so these must be loaded before the
  // first code is looked up.
  config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
  config::ConfigTables::LoadAllTables();
  // The sample lists 401 twice (hints 7 and 9, the later row wins) and 403 with hint 0.
  EXPECT_TRUE(ErrorCodeHints::Show(401));
  // A row with hint 0 and a code without a row give the same answer: false, and no hint.
  EXPECT_FALSE(ErrorCodeHints::Show(403));
  EXPECT_FALSE(ErrorCodeHints::Show(999));
  // Counted after the calls above, so the comparison covers the next call alone.
  const int64_t views = ScriptInt("#Seen.views");
  EXPECT_FALSE(ErrorCodeHints::Show(403));
  EXPECT_EQ(ScriptInt("#Seen.views"), views) << "only 1318 opens a view";
  // 1318 has no row, yet its view opens.
  EXPECT_FALSE(ErrorCodeHints::Show(ErrorCodeHints::kViewCode));
  EXPECT_EQ(ScriptText("Seen.views[#Seen.views].key"), SessionNames::kScriptViewKeys[6]);
  EXPECT_EQ(ScriptInt("Seen.views[#Seen.views].layer"), ErrorCodeHints::kViewLayer);
}

// In the lobby only the hint list presents hints (type 1): a result code's hint of another type
// would go nowhere there.
TEST_F(PartyRosterTest, ResultCodeHintsReachTheLobbysHintList) {
  config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
  config::ConfigTables::LoadAllTables();
  auto list = std::make_shared<RecordingHints>();
  // Registered for type 1 only, so the recorded hint 8 proves that the row of code 402 leads to a
  // hint of that type. The handlers are kept outside the test, which is why they are cleared at
  // the end.
  ui::HintCenter::RegisterHandler(list, 1, false);
  EXPECT_TRUE(ErrorCodeHints::Show(402));
  EXPECT_EQ(list->shown, std::vector<int>{8});
  ui::HintCenter::ClearHandlers();
}

TEST_F(PartyRosterTest, PartyRequestsGoOutQueuedAndTheirAnswersReachSlotsRosterAndHints) {
  config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
  config::ConfigTables::LoadAllTables();
  auto hints = std::make_shared<RecordingHints>();
  // One recorder takes types 0 to 15, so a hint of any of these types is seen and the later checks
  // for an empty list mean something.
  for (int type = 0; type < 16; ++type) ui::HintCenter::RegisterHandler(hints, type, false);
  PartyRequests& party = PartyRequests::GetInstance();
  // The selected value travels in field 0 of the 401 request that SendKind2 makes; its field 1 is
  // the kind, 2.
  session::ServerDataManagerB::GetInstance().SetSelected(3);
  party.ToggleReady();  // not in a party: the own slot is not ready
  party.SendKind2();
  battle::PendingReplyList& pending = battle::PendingReplyList::GetInstance();
  // Entries from earlier tests would upset the counts below, so the list starts empty and gets
  // just 55 and 56.
  pending.Clear();
  pending.Set(55, {}, 0);
  pending.Set(56, {}, 0);
  // Called before there is a connection, like the two requests above. They have to wait until the
  // sign-in is through and are looked for at the peer afterwards.
  party.Send304(55, 1);
  peer_.EnableSignIn({});
  Login().SetToken("t");
  Connect();
  // Waits for 304 because it is the last request made before connecting.
  ASSERT_TRUE(PumpUntil([this] {
    const std::vector<int> sent = Sent();
    return std::find(sent.begin(), sent.end(), 304) != sent.end();
  }));
  EXPECT_EQ(ScriptText("Seen.views[#Seen.views].key"), SessionNames::kScriptViewKeys[9]);
  // The peer also records other traffic, such as the sign-in. The cast gives null for every other
  // message type, so each check sees only its own request.
  for (const auto& r : peer_.Requests()) {
    if (auto* m = dynamic_cast<net::Lobby404Request*>(r.body.get())) EXPECT_TRUE(m->GetField0());
    if (auto* m = dynamic_cast<net::Lobby401Request*>(r.body.get())) {
      EXPECT_EQ(m->GetField0(), 3);
      EXPECT_EQ(m->GetField1(), 2);
    }
    if (auto* m = dynamic_cast<net::Lobby304Request*>(r.body.get())) {
      EXPECT_EQ(m->GetField0(), 55);
      EXPECT_TRUE(m->GetField1());
    }
  }
  // The answered request left the list; answering all empties it.
  ASSERT_EQ(pending.Count(), 1);
  EXPECT_EQ(pending.GetAt(0)->GetId(), 56);
  party.Send304ForAll();
  EXPECT_EQ(pending.Count(), 0);

  // In a party with the own seat ready, the toggle asks for not ready.
  net::LobbyRecord250 table;
  table.SetField0("Party");
  // The peer's sign-in gave the local player the id 1001, so seat 2 becomes the own slot and is
  // ready.
  table.SetField1({Seat(2, 1001, true)});
  PartySlots::GetInstance().Load(&table);
  // The first toggle is already among the recorded requests. Searching from this size on keeps it
  // from being taken for the new one.
  const size_t before = peer_.Requests().size();
  party.ToggleReady();
  ASSERT_TRUE(PumpUntil([&] { return LastRequest(404, before) != nullptr; }));
  // Kept in a variable because the pointer cast from it below is only valid while the body is
  // held.
  const auto body = LastRequest(404, before);
  auto* toggle = dynamic_cast<net::Lobby404Request*>(body.get());
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(toggle->GetField0());

  // 415 activates, 413 marks, a 416 for an unknown player deactivates and logs, for a known one it also hints.
  net::Lobby415Request activate;
  activate.SetField0(8);
  peer_.Push(415, &activate);
  ASSERT_TRUE(PumpUntil([] { return PartySlots::GetInstance().IsActive(); }));
  kestrel::testing::LogCapture log;
  net::Lobby416Request left;
  left.SetField0(77);
  peer_.Push(416, &left);
  ASSERT_TRUE(PumpUntil([] { return !PartySlots::GetInstance().IsActive(); }));
  // By now the slots are inactive, so the push was handled; the missing player info leads to the
  // log line and no hint.
  EXPECT_EQ(log.Count("No player 77"), 1);
  EXPECT_TRUE(hints->shown.empty());
  // With player 78 in the info cache the same push can show its hint. The slots are inactive
  // already, so the wait below is on the hint instead.
  session::PlayerInfoCache::Set(78, "Friend", 0, 1, "", "", 0);
  left.SetField0(78);
  peer_.Push(416, &left);
  ASSERT_TRUE(PumpUntil([&] { return !hints->shown.empty(); }));
  EXPECT_EQ(hints->shown, std::vector<int>{PartyRequests::kLeftHint});

  // A 404 answer with code 0 shows nothing; after the handlers go, 415 no longer reaches the slots.
  auto answer = std::make_unique<net::Lobby404Response>();
  answer->SetField0(0);
  // The message can only be moved, so it sits behind a shared pointer to keep the responder
  // copyable. The responder moves it out, which means that only the first 404 gets this answer.
  auto held = std::make_shared<std::unique_ptr<net::TaggedMessage>>(std::move(answer));
  peer_.SetResponder(404, [held](const peers::LobbyPeer::Request&) { return std::move(*held); });
  // Counts answers rather than requests: the check that no hint came is only worth something once
  // the answer has been handled.
  const int answers = party.ReceivedCount(404);
  party.ToggleReady();
  ASSERT_TRUE(PumpUntil([&] { return party.ReceivedCount(404) == answers + 1; }));
  EXPECT_EQ(hints->shown.size(), 1u);
  party.RemoveLobbyHandlers();
  peer_.Push(415, &activate);
  // There is no event to wait for when nothing should happen, so a fixed number of frames gives
  // the push time to arrive.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_FALSE(PartySlots::GetInstance().IsActive());
  // PartyRequests is shared by the whole process, so its handlers go back in. The hint handlers,
  // cache, selection and slots are cleared for the same reason.
  party.AddLobbyHandlers();
  ui::HintCenter::ClearHandlers();
  session::PlayerInfoCache::GetInstance().Clear();
  session::ServerDataManagerB::GetInstance().SetSelected(0);
  PartySlots::GetInstance().Reset();
}

}  // namespace
}  // namespace kestrel::app::testing
