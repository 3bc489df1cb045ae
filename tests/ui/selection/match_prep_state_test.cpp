// The preparation state applying the lobby server's preparation messages:
// loadout data and changes, roster data, character choices, moves between
// slots and the marked player.
#include <gtest/gtest.h>

#include "PrepChildren.h"

#include <memory>

#include "config/SampleTables.h"
#include "core/BattleSessionInfo.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/lobby.gen.h"
#include "support/LogCapture.h"
#include "ui/selection/prep/MatchPrepState.h"

namespace kestrel::ui {
namespace {

constexpr int64_t kLocal = 7001;

using testing::Option;
using testing::Weapon;

class MatchPrepStateTest : public ::testing::Test {
 protected:
  MatchPrepStateTest() {
    // The timer service has to be in place before Init, which runs with it.
    holder().SetTimerService(&timers);
    // Init is a coroutine and does its work only while it is stepped, so the loop runs it to the
    // end. The session info is used right after.
    for (engine::EnumeratorPtr e = holder().Init(); e && e->MoveNext();) {
    }
    // This id decides who the local player is in all the checks on slots, choices and marks.
    holder().GetSessionInfo()->SetPlayerId(kLocal);
    for (int slot : {0, 1}) {
      auto entry = std::make_shared<SlotEntry>();
      entry->sideKind = 1;
      entry->slotIndex = slot;
      state.slots.entries.push_back(entry);
    }
    // Both players start in slot 0 with the local one first, so members[0] is the local player and
    // members[1] is 8002.
    Member(0, kLocal);
    Member(0, 8002);
  }
  ~MatchPrepStateTest() override {
    // Release comes before the timer service is removed, and both before the `timers` member is
    // destroyed.
    holder().Release();
    holder().SetTimerService(nullptr);
  }
  static net::ConnectionHolder& holder() { return net::ConnectionHolder::GetInstance(); }
  // `entry` is a position in the list. The member takes its slot index from that entry, so the two
  // agree from the start.
  std::shared_ptr<SlotMember> Member(size_t entry, int player) {
    auto m = std::make_shared<SlotMember>();
    m->playerId = player;
    m->slotIndex = state.slots.entries[entry]->slotIndex;
    state.slots.entries[entry]->AddMember(m);
    return m;
  }
  // The result is true when the selection stayed where it was, which also covers a refused change,
  // and false when it moved.
  bool Change(bool accepted, int64_t part, int64_t id, std::vector<std::shared_ptr<net::LobbyRecord103>> options = {}) {
    net::Lobby1025Request m;
    m.SetField0(accepted);
    m.SetField1(part);
    m.SetField2(id);
    m.SetField3(std::move(options));
    return state.ApplyLoadoutChange(m);
  }

  config::testing::ScopedSampleTables tables;
  net::ManualTimerService timers;
  MatchPrepState state;
};

TEST_F(MatchPrepStateTest, LoadoutDataReplacesTheLoadoutAndChangesReportWhetherTheSelectionMoved) {
  // Both values are set beforehand to tell them apart: the character survives ApplyLoadout, while
  // the type 4 id 44 is replaced by 41.
  state.loadout.characterId = 3;
  state.loadout.type4Id = 44;
  net::Lobby1023Request data;
  data.SetField0(11);
  data.SetField1({Weapon(11, {Option(5, 1)}), Weapon(12, {})});
  data.SetField2(21);
  data.SetField3({Weapon(21, {})});
  data.SetField4(41);
  data.SetField5({41, 42});
  data.SetField6(31);
  data.SetField7({31});
  state.ApplyLoadout(data);
  const LoadoutRecord& l = state.loadout;
  EXPECT_EQ(l.characterId, 3) << "kept by the reset";
  EXPECT_EQ(l.selectedType, 1);
  EXPECT_EQ(l.selectedId, 11);
  ASSERT_EQ(l.type1Entries.size(), 2u);
  EXPECT_EQ(l.type1Entries[0].options[0]->GetField0(), 5);
  // The records must be different objects, so that later changes to the loadout do not reach into
  // the message.
  EXPECT_NE(l.type1Entries[0].options[0], data.GetField1()[0]->GetField1()[0]) << "a copy of the records";
  EXPECT_EQ(l.type2Id, 21);
  EXPECT_EQ(l.type3Ids, std::vector<int>{31});
  EXPECT_EQ(l.type4Id, 41);
  EXPECT_EQ(l.type4Ids, (std::vector<int>{41, 42}));

  EXPECT_TRUE((Change(false, 0, 12)));
  EXPECT_EQ(l.selectedId, 11) << "not accepted: nothing changes";
  EXPECT_TRUE((Change(true, 0, 11, {Option(9, 2)}))) << "re-selected";
  // The weapon was selected already, so the call reports no move, but the options sent with it
  // still replace the old ones. The second weapon's list stays empty.
  EXPECT_EQ(l.type1Entries[0].options[0]->GetField0(), 9) << "the options of the weapon replaced";
  EXPECT_EQ(l.type1Entries[1].options.size(), 0u);
  EXPECT_FALSE((Change(true, 0, 12)));
  // The id is 12 as before, but part 1 belongs to type 2, so the selected type moves from 1 to 2
  // and that counts as a move.
  EXPECT_FALSE((Change(true, 1, 12))) << "another part";
  EXPECT_EQ(l.selectedType, 2);
  // 12 is not among the type 2 entries; the id is taken over without looking it up.
  EXPECT_EQ(l.type2Id, 12);
  (Change(true, 2, 43));
  // Parts and types are numbered differently: parts 0, 1, 2 and 3 stand for types 1, 2, 4 and 3.
  EXPECT_EQ(l.type4Id, 43);
  EXPECT_EQ(l.selectedType, 4);
  (Change(true, 3, 33));
  EXPECT_EQ(l.type3Id, 33);
  EXPECT_EQ(l.selectedType, 3);
  EXPECT_FALSE((Change(true, 9, 77))) << "an unknown part still sets the id";
  EXPECT_EQ(l.selectedId, 77);
  EXPECT_EQ(l.selectedType, 3);
}

TEST_F(MatchPrepStateTest, RosterDataFillsOnlyEmptyPartsAndNamesTheMembersCharacters) {
  // Types 1 and 4 are filled beforehand and 2 and 3 left empty, so one message shows both the
  // keeping and the filling.
  state.loadout.type1Entries.push_back({11, {}});
  state.loadout.type1Id = 11;
  state.loadout.type4Ids = {40};
  auto record = std::make_shared<net::LobbyRecord110>();
  // 99 must not turn up in the result, because the loadout already has type 1 entries.
  record->SetField0(99);
  record->SetField1({Weapon(99, {})});
  record->SetField2(21);
  record->SetField3({Weapon(21, {})});
  record->SetField4(41);
  record->SetField5({41});
  record->SetField6(31);
  record->SetField7({31, 32});
  auto local = std::make_shared<net::LobbyRecord114>();
  local->SetField0(kLocal);
  local->SetField1(5);
  auto stranger = std::make_shared<net::LobbyRecord114>();
  stranger->SetField0(9999);
  stranger->SetField1(6);
  net::Lobby1044Request roster;
  roster.SetField0({local, stranger});
  roster.SetField1(record);
  kestrel::testing::LogCapture log;
  state.ApplyRosterData(roster);
  // Player 9999 is in no slot. That costs one error, and the rest of the roster is still applied.
  EXPECT_EQ(log.Errors(), 1u) << "a player in no slot";
  // The local player's character is written to two places, the loadout and the slot member, and
  // both have to agree.
  EXPECT_EQ(state.loadout.characterId, 5);
  EXPECT_EQ(state.slots.entries[0]->members[0]->characterId, 5);
  EXPECT_EQ(state.loadout.type1Id, 11) << "kept";
  EXPECT_EQ(state.loadout.type2Id, 21);
  EXPECT_EQ(state.loadout.type3Ids, (std::vector<int>{31, 32}));
  EXPECT_EQ(state.loadout.type4Ids, std::vector<int>{40}) << "kept";

  net::Lobby1021Request choice;
  choice.SetField0(kLocal);
  choice.SetField1(8);
  // For the local player the choice also brings the type 1 weapon that goes with it.
  choice.SetField2(13);
  state.ApplyCharacterChoice(choice);
  EXPECT_EQ(state.loadout.characterId, 8);
  EXPECT_EQ(state.loadout.type1Id, 13);
  // The message is reused with another player. Only that player's slot member changes, and the
  // local loadout keeps character 8.
  choice.SetField0(8002);
  choice.SetField1(4);
  state.ApplyCharacterChoice(choice);
  EXPECT_EQ(state.loadout.characterId, 8) << "another player's choice";
  EXPECT_EQ(state.slots.entries[0]->members[1]->characterId, 4);
  net::Lobby1044Request empty;
  state.ApplyRosterData(empty);
  EXPECT_EQ(state.loadout.type2Id, 21) << "no record: nothing to fill";
}

TEST_F(MatchPrepStateTest, MovesMarksAndTheKindZeroOption) {
  EXPECT_EQ(state.slots.FindLocalSlot(), 0);
  // A move takes the member out of the old entry, adds it to the new one and rewrites its slot
  // index. If one step were left out, the player would be in two slots or carry the wrong index.
  state.MoveMember(kLocal, 1);
  EXPECT_EQ(state.slots.FindLocalSlot(), 1);
  EXPECT_EQ(state.slots.entries[0]->members.size(), 1u);
  EXPECT_EQ(state.slots.entries[1]->members[0]->slotIndex, 1);
  // Moving to the slot the player is in already must not add a second copy.
  state.MoveMember(kLocal, 1);
  EXPECT_EQ(state.slots.entries[1]->members.size(), 1u) << "the same slot";
  kestrel::testing::LogCapture log;
  state.MoveMember(4242, 0);
  // The target is checked before the member is taken out: slot 7 does not exist, and the player is
  // still in slot 1 afterwards.
  state.MoveMember(kLocal, 7);
  EXPECT_EQ(log.Errors(), 2u) << "an unknown player or slot is logged and ignored";
  EXPECT_EQ(state.slots.FindLocalSlot(), 1);

  net::Lobby1072Request mark;
  // Field 0 is a mode: 0 sets the mark to the player in field 1, 1 clears it and 2 leaves it
  // alone.
  mark.SetField0(0);
  mark.SetField1(kLocal);
  state.ApplyMarkedPlayer(mark);
  EXPECT_TRUE(state.markedPlayer.IsLocalPlayer());
  mark.SetField0(2);
  mark.SetField1(5);
  state.ApplyMarkedPlayer(mark);
  EXPECT_EQ(state.markedPlayer.GetValue(), kLocal) << "mode 2 keeps the mark";
  // Field 1 still holds 5 here, but clearing does not look at it.
  mark.SetField0(1);
  state.ApplyMarkedPlayer(mark);
  EXPECT_FALSE(state.markedPlayer.HasValue());

  std::vector<std::shared_ptr<net::LobbyRecord103>> options;
  // An empty list gets one record with id 0 and kind 0.
  MatchPrepState::EnsureKindZero(options);
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options[0]->GetField0(), 0);
  EXPECT_EQ(options[0]->GetField1(), 0);
  // The second record is of kind 0 already, so nothing is added and its id 6 stays.
  options = {Option(4, 2), Option(6, 0)};
  MatchPrepState::EnsureKindZero(options);
  EXPECT_EQ(options.size(), 2u);

  SlotEntry entry;
  // The lock depends on side and mode together: side two is locked in mode 1 and free in mode 2,
  // while side one is free even in mode 1.
  entry.sideKind = 2;
  entry.SetMode(2);
  EXPECT_FALSE(entry.IsLocked()) << "mode 2 lets side two choose";
  entry.SetMode(1);
  EXPECT_TRUE(entry.IsLocked());
  entry.sideKind = 1;
  EXPECT_FALSE(entry.IsLocked());
}

}  // namespace
}  // namespace kestrel::ui
