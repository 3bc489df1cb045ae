/*
 * Steps a spectator through the scene props of a battle and checks which prop is viewed, using
 * stub props, a stub character and a stub agent. The fixture files three props with the battle
 * context and makes its own agent the local one; a default-built list then takes its entries from
 * that context. The tests change flags on the stubs after the list exists, so they also show that
 * usability is read at the moment of a call. The viewed prop comes from the local character's
 * camera prop, or from the watched player's while a spectator roster is the focus.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/BattleFixture.h"
#include "battle/BattleManager.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/InputState.h"
#include "battle/session/SpectateList.h"
#include "battle/session/SpectatorRoster.h"

namespace kestrel::battle {
namespace {

using testing::BattleFixture;

struct Prop final : IViewingProp {
  Prop(int32_t id, std::string name) : id(id), name(std::move(name)) {}
  int32_t GetPropId() const override { return id; }
  bool IsDestroyed() const override { return destroyed; }
  bool IsLive() const override { return live; }
  IBattleCharacter* GetOwnerCharacter() const override { return owner; }
  int32_t id;
  std::string name;
  bool destroyed = false;
  bool live = true;
  IBattleCharacter* owner = nullptr;
};

struct Viewer final : IBattleCharacter {
  uint64_t GetPackedId() const override { return 1; }
  int GetTeamId() const override { return 2; }
  bool IsDead() const override { return false; }
  IViewingProp* GetCameraAnchorProp() const override { return prop; }
  IViewingProp* prop = nullptr;
};

struct Agent final : IBattleAgent {
  explicit Agent(IBattleCharacter* c) : character(c) {}
  void Tick() override {}
  void Teardown() override {}
  IBattleCharacter* GetCharacter() override { return character; }
  IBattleCharacter* character;
};

// The downcast holds because the tests hand out no other kind of prop. Null becomes a word, so a
// missing result can be compared and printed like a name.
std::string Name(const IViewingProp* p) { return p ? static_cast<const Prop*>(p)->name : "null"; }

class SpectateListTest : public BattleFixture {
 protected:
  SpectateListTest() {
    // Filed in another order than their ids: the list sorts by id.
    for (Prop* p : {&c, &a, &b}) Context().AddSceneProp(p);
    Context().SetLocalAgent(&localAgent);
  }
  // The body runs before the members are destroyed and while the base fixture still exists, so the
  // props leave the context before their storage ends.
  ~SpectateListTest() override {
    for (Prop* p : {&a, &b, &c}) Context().RemoveSceneProp(p);
  }
  Prop a{1, "A"}, b{2, "B"}, c{3, "C"};
  Viewer local;
  Agent localAgent{&local};
};

TEST_F(SpectateListTest, StepsWrapBothWaysAndSkipDestroyedOrGoneProps) {
  SpectateList list;
  ASSERT_EQ(list.GetEntries().size(), 3u);
  EXPECT_EQ(list.GetKind(), TeamList::kSpectate);
  b.destroyed = true;
  // Never filed with the context, so it has no position in the list and a step from it starts as
  // if from null.
  Prop foreign{9, "X"};
  struct Case {
    IViewingProp* current;
    std::string next, previous;
  };
  // With B destroyed, A's next passes B and gives C, and A's previous wraps to C. Without a usable
  // start, next begins at the front (A) and previous at the back (C).
  for (const Case& k : {Case{&a, "C", "C"}, Case{&c, "A", "A"}, Case{nullptr, "A", "C"}, Case{&foreign, "A", "C"}}) {
    SCOPED_TRACE(Name(k.current));
    EXPECT_EQ(Name(list.SelectNext(k.current)), k.next);
    EXPECT_EQ(Name(list.SelectPrevious(k.current)), k.previous);
  }
  EXPECT_EQ(list.CountAvailable(), 2);
  c.live = false;  // a gone object is skipped, and as the current one counts as none
  EXPECT_EQ(Name(list.SelectNext(&a)), "A") << "the only usable prop, visited last";
  EXPECT_EQ(Name(list.SelectNext(&c)), "A");

  a.destroyed = c.destroyed = true;
  EXPECT_EQ(list.SelectNext(nullptr), nullptr);
  EXPECT_EQ(list.SelectPrevious(&a), nullptr);
  EXPECT_EQ(list.CountAvailable(), 0);
  EXPECT_EQ(SpectateList(std::vector<IViewingProp*>{}).SelectNext(nullptr), nullptr);
}

TEST_F(SpectateListTest, HasNextAndTheViewedPropFollowTheCameraProp) {
  SpectateList list;
  EXPECT_TRUE(list.HasNext()) << "no camera prop: any usable prop differs";
  local.prop = &a;
  EXPECT_TRUE(list.HasNext());
  // The next usable prop is now A itself, which is also the camera prop, so there is nothing else
  // to switch to.
  b.destroyed = c.destroyed = true;
  EXPECT_FALSE(list.HasNext());
  EXPECT_FALSE(list.HasPrevious());

  EXPECT_EQ(SpectateList::GetViewedPropId(), ecs::PackedId::FromInt64(1));
  EXPECT_EQ(SpectateList::GetViewedPropOwnerId(), 0) << "no owner";
  EXPECT_FALSE(SpectateList::IsViewingOwnProp());
  a.owner = &local;
  EXPECT_TRUE(SpectateList::IsViewingOwnProp());

  // While the roster is the focus the watched player's prop is the viewed one.
  Viewer watched;
  watched.prop = &c;
  Agent watchedAgent(&watched);
  // The map key 5 is the watched player's id; the prop ids are unrelated to it.
  auto roster = std::make_shared<SpectatorRoster>(std::map<int, IBattleAgent*>{{5, &watchedAgent}}, &watchedAgent);
  BattleManager::GetInstance()->SetSpectatorRoster(roster);
  Session().SetFocus(roster.get());
  EXPECT_EQ(SpectateList::GetViewedPropId(), ecs::PackedId()) << "destroyed";
  c.destroyed = false;
  EXPECT_EQ(SpectateList::GetViewedPropId(), ecs::PackedId::FromInt64(3));
  // The roster refers to agents on this test's stack, so it stops being the focus before they go
  // out of scope.
  Session().SetFocus(nullptr);
}

TEST_F(SpectateListTest, RequestsSetTheInputFlags) {
  InputState& input = InputState::GetInstance();
  // The input state is shared by the whole process: resetting first rules out flags set earlier,
  // and resetting last keeps these three from later tests.
  input.ResetFrame();
  SpectateList::RequestNext();
  SpectateList::RequestPrevious();
  SpectateList::RequestExit();
  EXPECT_TRUE(input.NextViewRequested && input.PreviousViewRequested && input.LeaveViewRequested);
  input.ResetFrame();
}

}  // namespace
}  // namespace kestrel::battle
