// The waiting replies with their view events, the callback that waits for the
// answer to request 108, and the marked players.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "battle/match/CurrentMatchHolder.h"
#include "battle/match/PendingReplyList.h"
#include "net/lobby/lobby.gen.h"
#include "core/EventIds.h"
#include "session/ServerDataManagers.h"
#include "session/SessionHolders.h"

namespace kestrel::app::testing {
namespace {

using battle::PendingReplyList;

// Drives the session and battle holders from Lua and checks them from C++, and in places the other
// way round. Scripts put results in a global such as Got, while the view commands a holder sends
// are read from Seen.commands. The holders are singletons that keep their state between tests, so
// TearDown empties four of them before the base fixture goes; the match holder is reset by the one
// test that uses it.
class SessionHoldersTest : public SessionTest {
 protected:
  void TearDown() override {
    PendingReplyList::GetInstance().Clear();
    session::LobbyCallbackHolder::GetInstance().Reset();
    session::MarkedPlayerSet::GetInstance().Clear();
    session::ServerDataManagerB::GetInstance().Reset();
    SessionTest::TearDown();
  }
  static void Run(const char* code) { script::LuaHost::GetInstance().DoString(code, "test"); }
};

TEST_F(SessionHoldersTest, ScriptsReadTheRegionsAndChangeTheChoice) {
  // Sets the stored choice to a known state first, since the manager is shared; the script turns
  // automatic selection on later.
  session::ServerDataManagerB::GetInstance().SetRaw(false, 0);
  session::ServerDataManagerB::GetInstance().Fill({{"127.0.0.1:7", 3, 1, -1, "east"}, {"127.0.0.1:8", 4, 1, -1, "west"}});
  Run(R"(
    local ids = RegionList.GetIds()
    RegionList.SetValue(4, 40)
    RegionList.SetValue(3, 60)
    RegionList.SetAutoSelect(true)
    local seen = {}
    RegionList.ForEachRegion(function(region) seen[#seen + 1] = region.ReportText end)
    Got = { count = RegionList.GetCount(), first = ids[1], selected = RegionList.GetStoredInt(),
            endpoint = RegionList.GetRegion(3).Endpoint, missing = RegionList.GetRegion(9) == nil,
            order = table.concat(seen, ","), value = RegionList.GetValue(9) }
  )");
  EXPECT_EQ(ScriptInt("Got.count"), 2);
  EXPECT_EQ(ScriptInt("Got.first"), 3);
  // Region 4 has 40 against 60 for region 3. It is neither the first in the list nor the last one
  // set, so only the comparison of values can pick it.
  EXPECT_EQ(ScriptInt("Got.selected"), 4) << "the lowest positive latency";
  EXPECT_EQ(ScriptText("Got.endpoint"), "127.0.0.1:7");
  EXPECT_EQ(ScriptInt("Got.missing and 1 or 0"), 1);
  EXPECT_EQ(ScriptText("Got.order"), "east,west");
  // An unknown id reads as -1, whereas GetRegion returns nil for it.
  EXPECT_EQ(ScriptInt("Got.value"), -1);
}

TEST_F(SessionHoldersTest, PendingRepliesKeepTheirOrderAndTellTheViewOfEachChange) {
  // Seen.commands is emptied after Clear, so a notice from clearing cannot enter the count. GetAt
  // counts from 0, unlike Lua tables, so GetAt(1) is the entry for 8, whose payload is a Lua table
  // that must come back with its fields intact.
  Run(R"(
    PendingReplyList.Clear()
    Seen.commands = {}
    PendingReplyList.Set(7, "first", 1)
    PendingReplyList.Set(8, { kind = 2 }, 2)
    PendingReplyList.Set(7, "again", 3)
    Got = { count = PendingReplyList.Count(), first = PendingReplyList.GetAt(0).Id,
            payload = PendingReplyList.TryGet(7).Payload, value = PendingReplyList.TryGet(7).Value,
            kind = PendingReplyList.GetAt(1).Payload.kind, missing = PendingReplyList.Remove(9),
            outside = not pcall(PendingReplyList.GetAt, 5) }
  )");
  EXPECT_EQ(ScriptInt("Got.count"), 2);
  EXPECT_EQ(ScriptInt("Got.first"), 7);  // updating kept its place
  EXPECT_EQ(ScriptText("Got.payload"), "again");
  EXPECT_EQ(ScriptInt("Got.value"), 3);
  EXPECT_EQ(ScriptInt("Got.kind"), 2);
  EXPECT_EQ(ScriptInt("Got.missing and 1 or 0"), 0);
  // An index past the end raises an error, which pcall turns into false and the script negates; a
  // missing id in Remove just returns false.
  EXPECT_EQ(ScriptInt("Got.outside and 1 or 0"), 1);
  // Two additions, then one update; the failed removal told nothing.
  EXPECT_EQ(ScriptInt("#Seen.commands"), 3);
  EXPECT_EQ(ScriptText("Seen.commands[1].key"), PendingReplyList::kViewKey);
  EXPECT_EQ(ScriptText("Seen.commands[2].name"), PendingReplyList::kListChanged);
  EXPECT_EQ(ScriptText("Seen.commands[3].name"), PendingReplyList::kEntryUpdated);

  // The lobby connection closing empties the list with one notice.
  Run("Seen.commands = {}");
  // Two entries are still held here, so a single command afterwards shows that the notice is sent
  // per clearing and not per entry.
  EventMessenger::Broadcast(EventIds::At(1));
  EXPECT_EQ(PendingReplyList::GetInstance().Count(), 0);
  EXPECT_EQ(ScriptInt("#Seen.commands"), 1);
  EXPECT_EQ(ScriptText("Seen.commands[1].name"), PendingReplyList::kListChanged);
}

TEST_F(SessionHoldersTest, TheWaitingCallbackRunsOnceAndMarkingTwiceTellsOnce) {
  Run(R"(
    Ran = 0
    LoginManager.Send108(5, function() Ran = Ran + 1 end)
    LobbyCallbackHolder.RunPending()
    LobbyCallbackHolder.RunPending()
    LobbyCallbackHolder.SetValue(4)
  )");
  // The script calls RunPending itself instead of waiting for an answer. The first call uses the
  // callback up, so the second finds nothing to run.
  EXPECT_EQ(ScriptInt("Ran"), 1);
  EXPECT_EQ(session::LobbyCallbackHolder::GetInstance().GetValue(), 4);

  int heard = 0;
  // The callback captures heard by reference, so it has to be removed before this test returns;
  // the same object is handed to RemoveListener.
  Callback<> count([&] { ++heard; });
  EventMessenger::AddListener(session::MarkedPlayerSet::ChangedEvent(), count);
  Run(R"(
    MarkedPlayerSet.Add(31)
    MarkedPlayerSet.Add(31)
    MarkedPlayerSet.SetSelectedId(31)
    Marked = MarkedPlayerSet.Contains(31) and 1 or 0
  )");
  // Three calls were made, but only the first Add changes the set. The repeated Add and the new
  // selection stay silent on this event.
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(ScriptInt("Marked"), 1);
  EXPECT_EQ(session::MarkedPlayerSet::GetInstance().GetSelectedId(), 31);
  EventMessenger::RemoveListener(session::MarkedPlayerSet::ChangedEvent(), count);
}

TEST_F(SessionHoldersTest, ScriptsReachTheCurrentMatchThroughItsHolder) {
  net::Lobby1014Request push;
  push.SetField1(2);
  // Builds one record per side, with keys 70 and 71 and a single member each: 1001 named "me" on
  // the first side and 2002 on the second.
  for (int side = 0; side < 2; ++side) {
    auto record = std::make_shared<net::LobbyRecord105>();
    record->SetField2(side + 70);
    auto member = std::make_shared<net::LobbyRecord108>();
    member->SetField0(side == 0 ? 1001 : 2002);
    member->SetField2(side == 0 ? "me" : "them");
    record->SetField3({member});
    if (side == 0) push.SetField5(record); else push.SetField6(record);
  }
  // The match must be set before the script runs, because the script looks up both members by id.
  battle::CurrentObjectHolder::GetInstance().SetMatch(1001, push);
  // The results are copied into Got before DropReport, since FindEntry finds nobody after it.
  Run(R"(
    CurrentObjectHolder.SetReady(1001)
    CurrentObjectHolder.SetEntryHighlight(2002)
    local me = CurrentObjectHolder.FindEntry(1001)
    Got = { kind = CurrentObjectHolder.GetMatchKind(), ready = me.StateFlag and 1 or 0, name = me.Name,
            lit = CurrentObjectHolder.IsEntryHighlighted(2002) and 1 or 0,
            second = CurrentObjectHolder.GetSecondSideKey() }
    CurrentObjectHolder.DropReport()
    Got.none = CurrentObjectHolder.FindEntry(1001) == nil and 1 or 0
  )");
  EXPECT_EQ(ScriptInt("Got.kind"), 2);
  EXPECT_EQ(ScriptInt("Got.ready"), 1);
  EXPECT_EQ(ScriptText("Got.name"), "me");
  EXPECT_EQ(ScriptInt("Got.lit"), 1);
  // The second side's key is 1 + 70 = 71, taken from the record stored in field 6.
  EXPECT_EQ(ScriptInt("Got.second"), 71);
  EXPECT_EQ(ScriptInt("Got.none"), 1);
  battle::CurrentObjectHolder::GetInstance().Reset();
}

}  // namespace
}  // namespace kestrel::app::testing
