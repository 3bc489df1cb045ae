// The spectator's order and steps: highest id first, every other player
// examined once from after the last step, those out of play skipped, and the
// watched agent told when watching starts and stops.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/ParticipantInfo.h"
#include "battle/context/BattleParticipant.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/Focus.h"
#include "battle/session/ReplayFocus.h"
#include "battle/session/SpectatorRoster.h"
#include "core/PackedIdUtil.h"
#include "settings/BattleSettings.h"
#include "support/ViewStage.h"
#include "ui/BaseView.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"

namespace kestrel::battle {
namespace {

// The tests vary two values: the id, which the log entries use, and blocked, which puts the player
// out of play. The other answers are fixed.
struct Body final : IBattleCharacter {
  int id = 0;
  bool blocked = false;
  uint64_t GetPackedId() const override { return 0; }
  int GetTeamId() const override { return 0; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return id; }
  bool IsBlocked() const override { return blocked; }
};

// The roster is handed plain IBattleAgent pointers, yet the start and stop calls have to arrive
// through the second interface. Both write to one shared log, so their order across agents can be
// compared.
struct Watched final : IBattleAgent, IWatchedAgent {
  Body body;
  // Must be set before the agent can be watched, because both callbacks use it without a check.
  std::vector<std::string>* log = nullptr;
  void Tick() override {}
  void Teardown() override {}
  IBattleCharacter* GetCharacter() override { return &body; }
  void OnWatchStart(SpectatorRoster&) override { log->push_back("start " + std::to_string(body.id)); }
  void OnWatchStop() override { log->push_back("stop " + std::to_string(body.id)); }
};

class SpectatorRosterTest : public ::testing::Test {
 protected:
  /// Agents 7, 12 and 3; the local one is 7.
  SpectatorRosterTest() {
    // The ids are given out of order, so the highest-first order has to come from the roster.
    for (int id : {7, 12, 3}) {
      auto agent = std::make_unique<Watched>();
      agent->body.id = id;
      agent->log = &log_;
      players_[id] = agent.get();
      agents_[id] = std::move(agent);
    }
  }
  // The log is cleared after construction, so a test sees just the calls caused by its own steps,
  // whatever the constructor reported.
  std::unique_ptr<SpectatorRoster> Make() {
    auto roster = std::make_unique<SpectatorRoster>(players_, agents_[7].get());
    log_.clear();
    return roster;
  }
  // Declared first and so destroyed last: the agents keep a pointer to it, and players_ in turn
  // points at the agents.
  std::vector<std::string> log_;
  std::map<int, std::unique_ptr<Watched>> agents_;
  std::map<int, IBattleAgent*> players_;
};

TEST_F(SpectatorRosterTest, TheOrderIsHighestFirstAndTheLocalAgentIsWatched) {
  auto roster = Make();
  ASSERT_EQ(roster->GetOrder().size(), 3u);
  EXPECT_EQ(roster->GetOrder()[0], agents_[12].get());
  EXPECT_EQ(roster->GetOrder()[1], agents_[7].get());
  EXPECT_EQ(roster->GetOrder()[2], agents_[3].get());
  EXPECT_EQ(roster->GetWatchedId(), 7);
  // The index belongs to the last step, not to the watched agent: 7 stands at position 1, but no
  // step has been made yet.
  EXPECT_EQ(roster->GetIndex(), -1);
  EXPECT_TRUE(roster->IsFollowing(7));
  // The object id combines a kind with an owner. Kind 10 with owner 7 is the followed object; kind
  // 9 with the same owner is not.
  EXPECT_TRUE(roster->IsFollowedObject(ecs::PackedId(PackedIdUtil::ComposeKindOwner(10, 7))));
  EXPECT_FALSE(roster->IsFollowedObject(ecs::PackedId(PackedIdUtil::ComposeKindOwner(9, 7))));
  roster->SetTarget(agents_[7].get());
  EXPECT_TRUE(log_.empty()) << "the watched agent again calls nothing";
  roster->SetTarget(agents_[3].get());
  // The old agent is told to stop before the new one is told to start.
  EXPECT_EQ(log_, (std::vector<std::string>{"stop 7", "start 3"}));
  // Ids that are not among the players, such as 0 and 99, count as out of play.
  EXPECT_TRUE(roster->IsOutOfPlay(0));
  EXPECT_TRUE(roster->IsOutOfPlay(99));
  agents_[12]->body.blocked = true;
  EXPECT_TRUE(roster->IsOutOfPlay(12));
  EXPECT_FALSE(roster->IsOutOfPlay(7));
}

TEST_F(SpectatorRosterTest, StepsExamineEveryOtherPositionOnceFromAfterTheLastStep) {
  auto roster = Make();
  // From -1 the positions 0, 1, 2 are examined: 12 and 7 (watched) are passed over when 12 is out.
  agents_[12]->body.blocked = true;
  roster->Next();
  EXPECT_EQ(roster->GetWatchedId(), 3);
  EXPECT_EQ(roster->GetIndex(), 2);
  // Nothing is rebuilt here; the next step reads the flag again and finds 12 usable.
  agents_[12]->body.blocked = false;
  roster->Next();
  EXPECT_EQ(roster->GetWatchedId(), 12) << "wrapped round to position 0";
  roster->Next();  // from position 0: 7 at position 1
  EXPECT_EQ(roster->GetWatchedId(), 7);
  EXPECT_EQ(roster->GetIndex(), 1);
  agents_[3]->body.blocked = true;
  roster->Next();  // from position 1: 2 (out of play), then 0
  EXPECT_EQ(roster->GetWatchedId(), 12);
  EXPECT_EQ(roster->GetIndex(), 0);

  roster->Previous();
  EXPECT_EQ(roster->GetWatchedId(), 7) << "backwards from position 0 wraps to 2 (out), then 1";
  agents_[12]->body.blocked = true;
  log_.clear();
  // With 12 and 3 both out, the steps find no candidate. No target is set, so no stop and start
  // pair reaches the log.
  roster->Next();
  roster->Previous();
  EXPECT_EQ(roster->GetWatchedId(), 7) << "everyone else out of play keeps the watched agent";
  EXPECT_TRUE(log_.empty());
}

TEST_F(SpectatorRosterTest, EnteringTheViewStepsOnFromAWatchedPlayerOutOfPlay) {
  auto roster = Make();
  roster->EnterView();
  EXPECT_EQ(roster->GetWatchedId(), 7) << "the watched player is in play";
  // On entry the step works like Next from index -1: position 0 holds 12, which is in play.
  agents_[7]->body.blocked = true;
  roster->EnterView();
  EXPECT_EQ(roster->GetWatchedId(), 12);
  // Static, because the state it ends does not belong to one roster; called here so that the view
  // does not stay entered after the test.
  SpectatorRoster::LeaveView();
}

TEST_F(SpectatorRosterTest, EnteringTheViewSetsTheContextsObservingFlag) {
  ActiveBattle::SetContext(std::make_unique<BattleContext>());
  auto roster = Make();
  EXPECT_FALSE(ActiveBattle::GetContext()->IsObserving());
  roster->EnterView();
  EXPECT_TRUE(ActiveBattle::GetContext()->IsObserving());
  // Leaves while the context still exists; Clear then removes the context, so later tests begin
  // without a battle.
  SpectatorRoster::LeaveView();
  ActiveBattle::Clear();
}

TEST(SpectatorModeValue, TheFocusChoosesTheSharedGroupsValue) {
  auto& values = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).SharedGroupA.Values;
  // The settings are one shared instance, so the test keeps a copy (auto drops the reference) and
  // writes it back at the end.
  const auto saved = values;
  // Three different numbers show which entry was read: 5 for a device, 6 for the death camera and
  // 4 for the remaining cases.
  values[4] = 50, values[5] = 60, values[6] = 70;
  DeviceFocus device({}, engine::Quaternion::identity(), 0, nullptr);
  DeathCamera death;
  ReplayDirector replay;
  // A proxy that stands for no view falls back to entry 4.
  ViewProxyFocus other(nullptr);
  EXPECT_EQ(SpectatorRoster::ModeValueFor(&device), 60) << "through a device";
  EXPECT_EQ(SpectatorRoster::ModeValueFor(&death), 70) << "on the death camera";
  EXPECT_EQ(SpectatorRoster::ModeValueFor(&other), 50);
  // A proxy goes by the view it stands for; the view of a replay has ended with it.
  const struct {
    ICameraTarget* view;
    int value;
  } proxies[] = {{&device, 60}, {&death, 70}, {&replay, 50}};
  for (const auto& c : proxies) {
    ViewProxyFocus proxy(c.view);
    EXPECT_EQ(proxy.GetView(), c.view);
    EXPECT_EQ(SpectatorRoster::ModeValueFor(&proxy), c.value);
  }
  EXPECT_EQ(SpectatorRoster::ModeValueFor(nullptr), 50) << "no focus";
  // No value at all, unlike the proxy for the same replay above, which gave 50.
  EXPECT_EQ(SpectatorRoster::ModeValueFor(&replay), std::nullopt) << "a kill replay opens no view";
  values = saved;
}

// The packed id is what pairs a listener with a player entry; the other getters return neutral
// values.
struct Listener final : IBattleParticipant {
  explicit Listener(uint64_t id) : id(id) {}
  ecs::PackedId GetPackedId() const override { return ecs::PackedId(id); }
  std::string GetDisplayName() const override { return {}; }
  int32_t GetCharacterId() const override { return 0; }
  int32_t GetSide() const override { return 1; }
  std::pair<int32_t, int32_t> GetValues() const override { return {0, 0}; }
  int32_t GetValueMaximum() const override { return 0; }
  bool IsGone() const override { return false; }
  int32_t GetStateCode() const override { return 0; }
  engine::Vector3 GetPosition() const override { return {}; }
  uint64_t id;
};

// Views are bound and registered by type, so each id needs a type of its own.
template <int Id>
struct OtherView final : ui::BaseView {};

TEST_F(SpectatorRosterTest, PlayerEntriesShowAnExcludedPlayerWithoutItsCharacterAndListener) {
  // Runs before the context is set: without a battle the result is an empty list, not a failure.
  EXPECT_TRUE(SpectatorRoster::BuildPlayerEntries().empty()) << "no battle";
  ActiveBattle::SetContext(std::make_unique<BattleContext>());
  BattleContext& context = *ActiveBattle::GetContext();
  auto playing = std::make_shared<ParticipantInfo>(nullptr);
  playing->SetCharacter(&agents_[12]->body);
  playing->SetObjectId(ParticipantInfo::ComposeObjectId(12));
  auto watching = std::make_shared<ParticipantInfo>(nullptr);
  // The entries come out in the published order. The second participant has neither a character
  // nor an object id, and is the one expected to be excluded.
  context.PublishParticipants({playing, watching});
  Listener other(ParticipantInfo::ComposeObjectId(3)), own(ParticipantInfo::ComposeObjectId(12));
  // The unrelated listener for 3 stands first, so taking the front element instead of matching the
  // id for 12 would fail.
  context.GetListenerList() = {&other, &own};

  const std::vector<SpectatorPlayerEntry> entries = SpectatorRoster::BuildPlayerEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_FALSE(entries[0].excluded);
  EXPECT_EQ(entries[0].characterId, 12);
  EXPECT_EQ(entries[0].listener, &own);
  EXPECT_TRUE(entries[1].excluded);
  EXPECT_EQ(entries[1].listener, nullptr);

  // Entering the spectating view hands it the entries.
  struct SpectateView final : ui::BaseView {
    void OnShow(const std::any& data) override {
      // The pointer form of any_cast gives null when the data holds another type, so a mismatch
      // leaves shown empty instead of throwing. The held type has to match exactly.
      if (const auto* e = std::any_cast<std::vector<SpectatorPlayerEntry>>(&data)) shown = *e;
    }
    std::vector<SpectatorPlayerEntry> shown;
  };
  {
    kestrel::testing::ViewStage stage;
    ui::ViewManager& views = ui::ViewManager::GetInstance();
    // The type map is static, so bindings from elsewhere are dropped before the test adds its own.
    ui::ViewTypeMap::Clear();
    ui::ViewTypeMap::Bind<SpectateView>(19);  // the view-id table's entry 20
    ui::ViewTypeMap::Bind<OtherView<5>>(5);      // and the ones it refreshes or hides
    ui::ViewTypeMap::Bind<OtherView<12>>(12);
    ui::ViewTypeMap::Bind<OtherView<16>>(16);
    ui::ViewTypeMap::Bind<OtherView<25>>(25);
    views.RegisterView<SpectateView>("Spectate");
    views.RegisterView<OtherView<5>>("Mode");
    views.RegisterView<OtherView<12>>("Hidden12");
    views.RegisterView<OtherView<16>>("Hidden16");
    views.RegisterView<OtherView<25>>("Hidden25");
    // EnterView has no reference to the view manager; the spectating view is reached through this
    // shared command target, which must therefore be set before the call.
    ui::ViewCommands::SetTarget(std::make_shared<ui::ViewCommandTarget>(&views));
    // The roster lives for this one statement. The view has copied the entries, so they can still
    // be checked afterwards.
    Make()->EnterView();
    const SpectateView* view = views.GetView<SpectateView>();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->shown.size(), 2u);
    EXPECT_EQ(view->shown[0].listener, &own);
    EXPECT_TRUE(view->shown[1].excluded);
    views.CloseAll(nullptr);
    ui::ViewCommands::SetTarget(nullptr);
    ui::ViewTypeMap::Clear();
  }
  // The list holds pointers to listeners on this test's stack, so it is emptied before they are
  // destroyed.
  context.GetListenerList().clear();
  ActiveBattle::Clear();
}

TEST_F(SpectatorRosterTest, ANoticeReachesItsSubscribers) {
  auto roster = Make();
  SpectatorRoster::Notice seen;
  int calls = 0;
  const ContextEvent<SpectatorRoster::Notice>::HandlerType h([&](const SpectatorRoster::Notice& n) {
    seen = n;
    ++calls;
  });
  // Without subscribers a notice does nothing, and it is not kept for h, which is added
  // afterwards.
  roster->Notify(1, 2, 3);  // nobody listens yet
  roster->Noticed.Add(h);
  roster->Notify(4, 5, 6);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen.C, 6);
  // Removal is given the same handler object as Add, which is why the lambda is held in h.
  roster->Noticed.Remove(h);
  roster->Notify(7, 8, 9);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace kestrel::battle
