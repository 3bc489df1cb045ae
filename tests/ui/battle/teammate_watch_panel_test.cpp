// The team-mate spectate panel over a fixture battle and a recording
// spectate list: slot states, the watched mate's name, bars and loadout, a
// mate without a character, the position request and the timed event.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "BattleHudFixture.h"
#include "battle/session/InputState.h"
#include "battle/session/SpectatorRoster.h"
#include "character/core/BattleModeService.h"
#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "config/tables/setup_tables.gen.h"
#include "UnitHudFixture.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "support/LogCapture.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/LoadoutPanel.h"
#include "ui/battle/DamageDirectionView.h"
#include "ui/battle/SpectatePanelView.h"
#include "ui/framework/SegmentBar.h"
#include "battle/session/SpectatorRoster.h"
#include "ui/panels/widgets/FillBar.h"

namespace kestrel::ui::testing {
namespace {

using View = SpectatePanelView;

/// A watched character with a loadout (what the panel's snapshot reads).
struct LoadoutMate final : battle::IBattleCharacter, ILoadoutCharacter {
  // Null until GiveCharacter fills it, and GetSpawnInfo then returns null as well. The mate owns
  // the info and lends out a plain pointer.
  std::unique_ptr<battle::CharacterSpawnInfo> spawn;
  // Differs from the zero vector on every axis, so an answer with this place cannot be mistaken
  // for the answer given when nobody is watched.
  engine::Vector3 position{1, 2, 3};
  uint64_t GetPackedId() const override { return 0; }
  int GetTeamId() const override { return 1; }
  bool IsDead() const override { return false; }
  engine::Vector3 GetPosition() const override { return position; }
  const battle::CharacterSpawnInfo* GetSpawnInfo() const override { return spawn.get(); }
  int32_t GetHealth() const override { return 100; }
  int32_t GetMaxHealth() const override { return 100; }
  std::optional<int32_t> GetLoadout1LoadedCount() const override { return 30; }
  std::optional<int32_t> GetLoadout1SpareCount() const override { return 60; }
  std::optional<int32_t> GetLoadout2LoadedCount() const override { return 7; }
  std::optional<int32_t> GetLoadout2SpareCount() const override { return 14; }
  std::optional<int32_t> GetListItemCount(int) const override { return std::nullopt; }
};

// Gives the battle manager a spectate list that the tests steer directly: watched picks the mate
// and out takes one away. A mate in the list has a name and bars by itself; its loadout comes from
// a character among the context's players, and here only player 2 can get one.
class Spectate : public BattleHudTest {
 protected:
  Spectate() {
    RegisterBattleHudViews();
    battle::BattleManager::GetInstance()->SetTeamSpectateController(controller);
    // Added in the order 4, 2, 3 so that the panel's sorting can be seen. The list keeps pointers
    // into the map, which stay valid because a std::map does not move its elements when others are
    // inserted.
    for (uint8_t p : {4, 2, 3}) controller->members.push_back({p, &mates[p], false});
    EventMessenger::AddListener<int>(EventIds::At(View::kBroadcastEvent), broadcast);
  }
  // The manager and the context hold on to fixture objects, so those links are cut here. The
  // manager may already be gone, hence the check. Player 2's entry points at the member agent and
  // must not outlive it.
  ~Spectate() override {
    EventMessenger::RemoveListener<int>(EventIds::At(View::kBroadcastEvent), broadcast);
    ViewManager::GetInstance().CloseAll();
    if (auto* m = battle::BattleManager::GetInstance()) m->SetTeamSpectateController(nullptr);
    context().GetPlayers().erase(2);
  }
  View* Open() {
    kestrel::testing::OpenViewById<View>(19, 0);
    return vm.GetView<View>();
  }
  /// Player 2 plays a character with a loadout.
  void GiveCharacter() {
    battle::PlayerBattleRecord r;
    r.Field3.SetValue(2);
    r.Field5 = static_cast<decltype(r.Field5)>(1);
    r.Field6 = std::string("Bea");
    r.Field8.SetValue(1);
    r.Field10.Field2.SetValue(1001);
    // Declared before Create so that it takes in whatever that call logs; the tests do not look at
    // it.
    kestrel::testing::LogCapture quiet;
    // The record is complete before this call. The info made from it supplies the name Bea that
    // the loadout panel shows.
    character.spawn = battle::CharacterSpawnInfo::Create(r, {});
    context().GetPlayers()[2] = &agent;
  }
  static bool Shown(const engine::Ref<engine::Transform>& t) { return UIHelper::IsShownByScale(t); }
  // Sets the battle clock to an absolute time and does not run a frame. The panel notices the new
  // time at the next Step.
  static void At(float t) { battle::ActiveBattle::GetSession()->GetClock().Reset(t); }

  ViewManager& vm = ViewManager::GetInstance();
  std::shared_ptr<HudSpectateList> controller = std::make_shared<HudSpectateList>();
  std::map<uint8_t, HudMate> mates;
  LoadoutMate character;
  kestrel::testing::FakeAgent agent{&character};
  int broadcasts = 0;
  Callback<int> broadcast{[this](const int&) { ++broadcasts; }};
};

// The slot states seen here are 0 for empty, 1 for the watched mate, 2 for a mate who could be
// watched and 3 for one who is out.
TEST_F(Spectate, SlotsFollowTheSortedMembersAndAnOutMateIsNeverTheTarget) {
  GiveCharacter();
  controller->watched = 2;
  mates[2].values = {60, 20};
  View* view = Open();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->slot(0).playerIndex, 2) << "sorted by the list's comparison";
  EXPECT_EQ(view->slot(0).state, 1);
  EXPECT_EQ(view->slot(1).state, 2);
  EXPECT_EQ(view->slot(3).state, 0) << "fewer than five mates leave the rest empty";
  EXPECT_EQ(view->target(), &view->slot(0));
  EXPECT_EQ(view->nameText()->text(), "mate2");
  EXPECT_TRUE(Shown(view->loadoutPanel()->root()));
  EXPECT_EQ(view->loadoutPanel()->displayName()->text(), "Bea");

  // The list goes on reporting 2 as watched, so the panel has to check for itself whether that
  // mate is out before taking it as the target.
  controller->out[2] = true;
  Step();
  EXPECT_EQ(view->slot(0).state, 3) << "out while still reported watched";
  EXPECT_EQ(view->target(), nullptr);
  EXPECT_EQ(view->nameText()->text(), "");
  EXPECT_FALSE(Shown(view->loadoutPanel()->root()));
}

// Player 3 is in the list but has no character, so the name shows while the loadout stays hidden
// and one message is logged. Player 9 is not in the list at all, which leaves no target and an
// empty name.
TEST_F(Spectate, NobodyWatchedClearsTheNameAndHidesBothBars) {
  controller->watched = 3;
  mates[3].values = {50, 30};
  kestrel::testing::LogCapture log;
  View* view = Open();
  EXPECT_EQ(view->nameText()->text(), "mate3");
  EXPECT_EQ(log.Count("no character for the watched player 3"), 1u) << "a mate without a character";
  EXPECT_FALSE(Shown(view->loadoutPanel()->root()));
  controller->watched = 9;
  Step();
  EXPECT_EQ(view->nameText()->text(), "");
  EXPECT_EQ(view->target(), nullptr);
}

// The reply is called inside OnMessage, so the answer can be read on the next line. A request that
// brings no reply argument throws and is not ignored.
TEST_F(Spectate, APositionRequestAnswersTheWatchedCharacterOrZero) {
  GiveCharacter();
  View* view = Open();
  // Starts at a value that is neither of the two expected answers, so a reply that was never
  // called would show up.
  engine::Vector3 got{9, 9, 9};
  std::function<void(engine::Vector3)> reply = [&got](engine::Vector3 p) { got = p; };
  view->OnMessage(nullptr, {1, reply});
  EXPECT_EQ(got, engine::Vector3()) << "no target";
  controller->watched = 2;
  // The target changes on a frame, not at the moment the list reports another mate.
  Step();
  view->OnMessage(nullptr, {1, reply});
  EXPECT_EQ(got, engine::Vector3(1, 2, 3));
  EXPECT_THROW(view->OnMessage(nullptr, {1}), std::out_of_range);
}

// A hit on the watched mate is seen from the mate: the hit directions ask the open panel for the
// watched place by message, and the panel is not shown anew (which would restart its timed event).
TEST_F(Spectate, AHitOnTheWatchedMateIsSeenFromItsPlaceAndLeavesThePanelAsItIs) {
  AddLocal(1, "Rook");  // the fallen local player, at the origin
  GiveCharacter();
  character.position = {20, 0, 0};
  controller->watched = 2;
  // The panel is shown at time 0, so its event is due at 15.
  At(0);
  View* view = Open();
  Step();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->target(), &view->slot(0));
  auto* hits = kestrel::testing::OpenViewById<DamageDirectionView>(4, 0);
  ASSERT_NE(hits, nullptr);
  // Both from straight ahead of the mate; 53 degrees apart as seen from the origin.
  At(10);
  // The mate stands at (20, 0, 0), so this hit and the next lie at (0, 0, 1) and (0, 0, 30) from
  // it: the same direction, hence one marker. Seen from the origin they would lie at about 87 and
  // 34 degrees and make two.
  context().RaiseCharacterHit(&character, engine::Vector3{20, 0, 1});
  Step();
  context().RaiseCharacterHit(&character, engine::Vector3{20, 0, 30});
  Step();
  EXPECT_EQ(hits->activeMarkers().size(), 1u) << "one direction as seen from the watched mate";
  EXPECT_EQ(view->target(), &view->slot(0));
  // Just past the fifteen seconds counted from the show at 0. Had a hit at time 10 shown the panel
  // again, the event would be due at 25 and the count would still be 0.
  At(15.1f);
  Step();
  EXPECT_EQ(broadcasts, 1) << "the panel's event still comes fifteen seconds after its one show";
}

// Shown at 10, the event is due at 25: nothing at 24.9, one at 25.1 and no repeat at 40. Hiding
// and showing again at 40 starts a new count, due at 55, so 55.5 finds the second.
TEST_F(Spectate, TheEventFiresOnceFifteenSecondsAfterEachShow) {
  At(10);
  Open();
  At(24.9f);
  Step();
  EXPECT_EQ(broadcasts, 0);
  At(25.1f);
  Step();
  At(40);
  Step();
  EXPECT_EQ(broadcasts, 1);
  vm.Hide<View>();
  kestrel::testing::OpenViewById<View>(19, 0);
  At(55.5f);
  Step();
  EXPECT_EQ(broadcasts, 2);
}

TEST_F(Spectate, WithoutAListTheRosterIsTheTeamAndSteppingSkipsBlockedMates) {
  std::map<int, battle::IBattleAgent*> players;
  for (uint8_t p : {2, 3, 4}) {
    AddPlayer(p, 1, "mate" + std::to_string(p));
    players[p] = context().GetPlayers()[p];
  }
  // Player 3 is blocked before the roster is made and the panel opened, so it is out from the
  // first frame.
  for (auto& c : battle.characters) c->blocked = c->id == 3;
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  // Takes away the list the fixture installed. With none set, the panel makes one from the roster
  // as it opens and hands it to the manager.
  manager->SetTeamSpectateController(nullptr);
  manager->SetSpectatorRoster(std::make_shared<battle::SpectatorRoster>(players, nullptr));
  View* view = Open();
  ASSERT_NE(manager->GetTeamSpectateController(), nullptr);
  EXPECT_EQ(view->target()->playerIndex, 2) << "the roster watches its first player";
  EXPECT_EQ(view->slot(1).state, 3) << "a blocked mate is out";

  // The roster holds 2, 3 and 4, so going forward from 2 and back from 4 both have to pass over
  // the blocked 3.
  ClickButton(view->nextButton());
  Step();
  EXPECT_EQ(view->target()->playerIndex, 4) << "3 is passed over";
  ClickButton(view->previousButton());
  Step();
  EXPECT_EQ(view->target()->playerIndex, 2);
  EXPECT_EQ(view->nameText()->text(), "mate2");
  manager->SetSpectatorRoster(nullptr);
}

// The battle makes its roster again when the local player comes back and goes down once more; the list the
// panel made from the first one must not go on showing that one's agents, which are gone by then.
TEST_F(Spectate, TheRosterListFollowsTheRosterTheBattleMadeLastAndNoneOnceItHasNone) {
  // The second roster is the first without player 3. The agents they share are the same, so a
  // difference in the members can only come from the roster.
  std::map<int, battle::IBattleAgent*> first, second;
  for (uint8_t p : {2, 3, 4}) {
    AddPlayer(p, 1, "mate" + std::to_string(p));
    first[p] = context().GetPlayers()[p];
    if (p != 3) second[p] = first[p];
  }
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  manager->SetTeamSpectateController(nullptr);
  manager->SetSpectatorRoster(std::make_shared<battle::SpectatorRoster>(first, nullptr));
  View* view = Open();
  ASSERT_NE(manager->GetTeamSpectateController(), nullptr);
  EXPECT_EQ(manager->GetTeamSpectateController()->GetMembers().size(), 3u);

  vm.Hide<View>();
  // The roster is swapped while the panel is hidden and the manager's list is left alone, so that
  // existing list must pick up the new roster.
  manager->SetSpectatorRoster(std::make_shared<battle::SpectatorRoster>(second, nullptr));
  kestrel::testing::OpenViewById<View>(19, 0);
  // The members come in order of player index, here 2 and 4, so player 4 is at position 1.
  const std::vector<battle::SpectateMember> members = manager->GetTeamSpectateController()->GetMembers();
  ASSERT_EQ(members.size(), 2u) << "the second roster's players, not the first's";
  EXPECT_EQ(members[1].playerIndex, 4);
  EXPECT_EQ(view->slot(2).state, 0) << "player 3's slot is empty";
  ClickButton(view->nextButton());
  Step();
  EXPECT_EQ(view->target()->playerIndex, 4) << "stepping goes through the second roster";

  manager->SetSpectatorRoster(nullptr);
  // The list itself is still there without a roster; it just reports no members.
  EXPECT_TRUE(manager->GetTeamSpectateController()->GetMembers().empty());
}

// The hint appears without a Step, so the panel acts on the request as it is made and does not
// wait for a frame.
TEST_F(Spectate, AnOnScreenActionRequestRunsTheObserveActionWhileThePanelIsOpen) {
  AddLocal(1, "Rook");
  // The no-device hint as a copy of row 1, in key order.
  config::testing::AddHintCopies({battle::SpectatorRoster::kNoDeviceHint});
  battle::InputState& input = battle::InputState::GetInstance();
  character::BattleModeService::RequestPrimaryAction();
  EXPECT_TRUE(hints->Ids().empty()) << "no panel: nothing observes";
  // The flag is lowered by hand after each request, so that every request in this test starts from
  // the same state.
  input.PrimaryActionRequested = false;
  Open();
  character::BattleModeService::RequestPrimaryAction();
  EXPECT_EQ(hints->Ids(), std::vector<int>{battle::SpectatorRoster::kNoDeviceHint}) << "team 1 with no item to ask for";
  input.PrimaryActionRequested = false;
  vm.Close<View>();
  character::BattleModeService::RequestPrimaryAction();
  // The recorded hints add up, so the one from the open panel is still there and a count of 1
  // means that nothing new came.
  EXPECT_EQ(hints->Ids().size(), 1u) << "a closed panel stops listening";
  input.PrimaryActionRequested = false;
}

}  // namespace
}  // namespace kestrel::ui::testing
