/*
 * Drives a battle context through set-up and teardown, alive counts, phases, events, object
 * registries, the selection ring, part entities and the services that run along with a battle. The
 * fixture holds one context, and the tests hand it small fakes by pointer, so a fake has to
 * outlive its use by the context. Results are read back through getters, through handlers that
 * append to a list or string, and through the number of logged errors. Some of the state is
 * process-wide, such as the session info, the command pools, the hint hook and the row overrides,
 * so several tests take a starting value first or reset what they touched.
 */
#include "battle/BattleContext.h"

#include "battle/BattleManager.h"
#include "battle/ParticipantInfo.h"
#include "battle/buffs/BuffSet.h"
#include "battle/commands/OneOffCommands.h"
#include "battle/commands/ValueCommands.h"
#include "battle/context/LocalControlService.h"
#include "core/ListPool.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/Focus.h"
#include "ecs/ComponentTypes.h"
#include "ecs/EntityWorldHost.h"
#include "engine/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <map>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "config/SampleTables.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/PackedIdUtil.h"
#include "engine/EngineFixture.h"
#include "net/lobby/ConnectionHolder.h"
#include "render/mesh/MeshCopies.h"
#include "render/quality/QualityManager.h"
#include "settings/QualityEntityService.h"
#include "settings/RowOverrideCache.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

// Stands in for a player's character in the recount. The fields are public so that a test can kill
// a character after its record was published.
struct FakeCharacter : IBattleCharacter {
  uint64_t id;
  int team;
  bool dead;
  // The packed id combines kind 10 with the owner number, so id is not the bare number:
  // FakeCharacter(6, 2) is still the one that UpdateAliveCounts(6) leaves out.
  FakeCharacter(uint32_t owner, int t, bool d = false) : id(PackedIdUtil::ComposeKindOwner(10, owner)), team(t), dead(d) {}
  uint64_t GetPackedId() const override { return id; }
  int GetTeamId() const override { return team; }
  bool IsDead() const override { return dead; }
};

// Gives each test a fresh context, with the session's own team set to 1 and shown hints collected
// in a list. The session info comes from a singleton and survives from test to test, so a test
// that depends on another session value, such as the mode, sets it itself.
class BattleContextTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    auto& holder = net::ConnectionHolder::GetInstance();
    // Init runs just for the first test that finds no session info; later tests reuse what is
    // there, which is why the team is set again below.
    if (holder.GetSessionInfo() == nullptr) holder.Init();
    info = holder.GetSessionInfo();
    ASSERT_NE(info, nullptr);
    info->SetTeamId(1);
    // The hook is static but captures this fixture, so it must be cleared in TearDown; left in
    // place, it would write into the hints of a destroyed object.
    BattleContext::SetAliveHintHook([this](int own, int enemy) { hints.emplace_back(own, enemy); });
  }
  void TearDown() override { BattleContext::SetAliveHintHook(nullptr); }
  // Stores a heap copy of the character and a record that points at it. The id and team are copied
  // into the record, while death stays with the character and is seen by a later recount.
  void Add(FakeCharacter c) {
    chars.push_back(std::make_unique<FakeCharacter>(c));
    auto record = std::make_shared<ParticipantInfo>(nullptr);
    record->SetObjectId(chars.back()->id);
    record->SetTeamId(chars.back()->team);
    record->SetCharacter(chars.back().get());
    summaries.push_back(std::move(record));
  }
  BattleSessionInfo* info = nullptr;
  BattleContext context;
  // Held through unique_ptr because the records keep raw pointers: growing the vector moves the
  // pointers but leaves the characters where they are.
  std::vector<std::unique_ptr<FakeCharacter>> chars;
  std::vector<std::shared_ptr<ParticipantInfo>> summaries;
  std::vector<std::pair<int, int>> hints;
};

TEST_F(BattleContextTest, AliveCountsSeedWithoutAHintAndHintAtRealChangesOutsideReplays) {
  EXPECT_EQ(context.GetAliveCounts(), nullptr) << "made by the set-up";
  // The two lists go into one id-to-index map: 3 and 4 entries give a count of 7, and id 203 from
  // the second list answers with its index 5.
  context.Setup({{101, 0}, {102, 1}, {103, 2}}, {{201, 3}, {202, 4}, {203, 5}, {204, 6}});
  EXPECT_EQ(context.GetIdIndexMap().GetIndex(203), 5);
  EXPECT_EQ(context.GetIdIndexMap().Count(), 7u);
  ASSERT_NE(context.GetAliveCounts(), nullptr);
  EXPECT_EQ(context.GetAliveCounts()->Get(), (render::IntPair{0, 0}));

  // The first argument is the viewer's team and the pair is stored with the own side first. Team 1
  // with 3 and 4 gives {3, 4}; the same numbers seen from team 2 give {4, 3} below.
  context.SeedAliveCounts(1, 3, 4);
  EXPECT_EQ(context.GetAliveCounts()->Get(), (render::IntPair{3, 4}));
  BattleContext other;
  other.Setup({}, {});
  other.SeedAliveCounts(2, 3, 4);
  EXPECT_EQ(other.GetAliveCounts()->Get(), (render::IntPair{4, 3}));
  EXPECT_TRUE(hints.empty()) << "seeding shows no hint";

  int raised = 0;
  // Counts the raises of the change event: the first Set(2, 4) differs from {3, 4} and raises it,
  // the second one brings the same pair and must stay silent, for listeners and hint alike.
  context.GetAliveCounts()->AliveCountsChanged.Add([&](const int&, const int&) { ++raised; });
  context.GetAliveCounts()->Set(2, 4);
  context.GetAliveCounts()->Set(2, 4);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(hints, (std::vector<std::pair<int, int>>{{2, 4}}));

  // A state other than 0 marks a replay view. The pair {1, 4} is a real change, so only the replay
  // state can be what holds the hint back.
  context.SetReplayViewState(1);
  context.GetAliveCounts()->Set(1, 4);
  EXPECT_EQ(hints.size(), 1u) << "no hint while a replay view shows";
  context.SetReplayViewState(0);

  context.Teardown();
  EXPECT_EQ(context.GetAliveCounts(), nullptr);
}

TEST_F(BattleContextTest, SetupFillsTheCommandPoolsAndTeardownEmptiesThem) {
  // The pool is a process-wide singleton that may already hold commands from earlier code, so
  // growth is measured from this value and not from zero.
  const size_t before = TypePool<SetMotionStateCommand>::GetInstance().Count();
  // Called directly, ahead of Setup, so that the exact growth of one prewarming can be read: 2048
  // more motion commands.
  EXPECT_EQ(BattleContext::PrewarmCommandPools(), BattleContext::kPrewarmedCommands);
  EXPECT_EQ(TypePool<SetMotionStateCommand>::GetInstance().Count(), before + 2048);
  // No starting count was taken for this pool, so just a lower bound can be checked.
  EXPECT_EQ(TypePool<AddBuffCommand>::GetInstance().Count() >= 256, true);
  context.Setup({}, {});
  const ecs::PackedId shape(5);
  // Add reports whether the entry went in. A second entry under the same id is refused without
  // replacing the first, so the lookup further down still yields 1.
  EXPECT_TRUE(context.GetTriggerTable().Add(shape, std::make_shared<int>(1)));
  EXPECT_FALSE(context.GetTriggerTable().Add(shape, std::make_shared<int>(2))) << "the first entry of an id stays";
  EXPECT_TRUE(context.GetObjectTableA().Add(std::make_shared<ThrowableEntry>(shape, 3)));
  EXPECT_EQ(*context.GetTriggerTable().Find<int>(shape), 1);
  context.Teardown();
  // Teardown empties the pool down to 0, not back to the starting count, so commands pooled before
  // this battle go as well.
  EXPECT_EQ(TypePool<SetMotionStateCommand>::GetInstance().Count(), 0u) << "the pools end with the battle";
  EXPECT_EQ(context.GetTriggerTable().Count() + context.GetObjectTableA().Count(), 0u) << "the tables too";
}

TEST_F(BattleContextTest, AliveCountsRecountThePublishedParticipantsWithoutTheNamedPlayer) {
  context.Setup({}, {});
  Add({1, 1});
  Add({2, 1});
  Add({3, 1, true});  // dead
  Add({4, 2});
  Add({5, 2});
  Add({6, 2});
  context.PublishParticipants(summaries);

  // Team 1 has players 1 and 2 alive and 3 dead, which makes 2. Team 2 has 4, 5 and 6, less the
  // excluded 6, which also makes 2. The session's team is 1, so its side comes first.
  context.UpdateAliveCounts(6);  // player 6 is left out
  EXPECT_EQ(context.GetAliveCounts()->Get(), (render::IntPair{2, 2}));
  // The published list is not renewed here. The recount asks the characters again, so this death
  // shows at once: one left on the own side, and with nobody excluded three on the other.
  chars[0]->dead = true;
  context.UpdateAliveCounts(0);
  EXPECT_EQ(context.GetAliveCounts()->Get(), (render::IntPair{1, 3}));
  // A side that would count 0 leaves the previous counts in place.
  chars[1]->dead = true;
  // Players 1, 2 and 3 are now dead, so the own side would count 0 and the whole pair {1, 3} is
  // kept, not just the one side.
  context.UpdateAliveCounts(0);
  EXPECT_EQ(context.GetAliveCounts()->Get(), (render::IntPair{1, 3}));
}

TEST_F(BattleContextTest, FinishingRaisesOnceAndPhaseTimesFollowTheSessionClock) {
  int finished = 0;
  context.BattleFinished.Add([&] { ++finished; });
  context.FinishBattle();
  // A second finish is allowed and changes nothing; the flag keeps the event from being raised
  // again.
  context.FinishBattle();
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(context.IsBattleFinished());

  // Without a session the end time stays as it is and is the remaining time.
  std::vector<std::pair<std::optional<int32_t>, std::optional<int32_t>>> phases;
  // Records what GetPhase answers while the listener runs, which shows whether the new phase is
  // already stored at that moment.
  std::vector<std::optional<int32_t>> storedWhenRaised;
  context.AddPhaseChangedListener([&](const std::optional<int32_t>& a, const std::optional<int32_t>& b) {
    phases.emplace_back(a, b);
    storedWhenRaised.push_back(context.GetPhase());
  });
  int timers = 0;
  context.AddPhaseTimerListener([&] { ++timers; });
  // The times are given in milliseconds and read in seconds: 9000 becomes a duration of 9. With no
  // session there is no clock to add the 5000 to, so the end time stays at 0.
  context.SetPhase(1, 5000, 9000);
  EXPECT_FLOAT_EQ(context.GetRemainingTime(), 0.0f);
  EXPECT_FLOAT_EQ(context.GetPhaseDuration(), 9.0f);

  BattleSession session(&context);
  session.GetClock().Reset(100);
  // The manager is given a pointer to a local session, so End has to run before this scope closes.
  BattleManager::Begin().SetSession(&session);
  // At clock time 100 the remaining 30000 ms give an end time of 130. The third argument is the
  // full length of the phase and does not move the end.
  context.SetPhase(2, 30000, 60000);
  EXPECT_FLOAT_EQ(context.GetPhaseEndTime(), 130.0f);
  EXPECT_FLOAT_EQ(context.GetPhaseDuration(), 60.0f);
  EXPECT_FLOAT_EQ(context.GetRemainingTime(), 30.0f);
  // 130 less 140 would be -10; the remaining time is held at 0 instead of going negative.
  session.GetClock().SetTime(140);
  EXPECT_FLOAT_EQ(context.GetRemainingTime(), 0.0f);
  // The end is set on the real clock, read against the session's now: a replay that puts now back shows
  // the time that was left then (in live play now and the real clock agree).
  session.GetClock().SetTime(110);
  EXPECT_FLOAT_EQ(context.GetRemainingTime(), 20.0f);
  BattleManager::End();

  using P = std::pair<std::optional<int32_t>, std::optional<int32_t>>;
  // A listener gets the old phase and then the new one. The first change has no old phase, hence
  // the nullopt; it is distinct from a phase numbered 0.
  EXPECT_EQ(phases, (std::vector<P>{{std::nullopt, 1}, {1, 2}}));
  EXPECT_EQ(storedWhenRaised, (std::vector<std::optional<int32_t>>{std::nullopt, 1})) << "raised before storing";
  // Raised once for each of the two SetPhase calls; moving the clock in between raised nothing.
  EXPECT_EQ(timers, 2);
}

TEST_F(BattleContextTest, RootTransformStaysCachedWhileItLives) {
  auto first = engine::GameObject::Create("root A");
  auto second = engine::GameObject::Create("root B");
  EXPECT_FALSE(context.GetRootTransform());
  // The first read after this fills the cache, which is what the swap to the second root is
  // checked against.
  context.SetRootObject(first);
  EXPECT_EQ(context.GetRootTransform(), first->transform());
  context.SetRootObject(second);
  EXPECT_EQ(context.GetRootTransform(), first->transform()) << "the cache survives a new root";
  // Destroying the object makes the cached transform invalid, and the next read then takes it from
  // the current root. DestroyImmediate is used so that this holds without waiting for a frame.
  engine::Object::DestroyImmediate(first);
  EXPECT_EQ(context.GetRootTransform(), second->transform());
}

// Just its address matters to the tests: it is passed through the focus events as a non-null
// target.
struct Focus : IFocusTarget {
  ICameraTarget* GetCameraTarget() override { return nullptr; }
};

TEST_F(BattleContextTest, EventsCallHandlersInOrderAndTeardownKeepsOnlyTheirListedHandlers) {
  std::string calls;
  // Kept in named variables because Remove needs the same handler that was added; a lambda passed
  // straight to Add could not be named again.
  ContextEvent<int32_t>::HandlerType a([&](const int32_t& v) { calls += "a" + std::to_string(v); });
  ContextEvent<int32_t>::HandlerType b([&](const int32_t& v) { calls += "b" + std::to_string(v); });
  context.BattleClosed.Remove(a);  // never added: nothing changes
  context.BattleClosed.Add(a);
  context.BattleClosed.Add(b);
  // The same handler may be added twice and then runs twice, in the order of adding, which gives
  // a, b, a.
  context.BattleClosed.Add(a);
  context.RaiseBattleClosed(3);
  EXPECT_EQ(calls, "a3b3a3");
  // One Remove takes away one registration, so a needs two calls before the event can be empty.
  context.BattleClosed.Remove(a);
  context.BattleClosed.Remove(a);
  context.BattleClosed.Remove(b);
  EXPECT_TRUE(context.BattleClosed.Empty());
  context.RaiseBattleClosed(4);  // no handler: nothing

  // Publishing stores the value also without a handler.
  context.PublishParticipants({nullptr});
  EXPECT_EQ(context.GetPublishedParticipants().size(), 1u);

  int focusCalls = 0;
  int finished = 0;
  int entered = 0;
  context.FocusChanged.Add([&](IFocusTarget* const&, IFocusTarget* const&) { ++focusCalls; });
  context.BattleFinished.Add([&] { ++finished; });
  context.FocusEntered.Add([&](IFocusTarget* const&) { ++entered; });
  // Shares its counter with the focus handler on purpose: after Teardown a single unchanged number
  // shows that both events lost their handlers.
  context.PlayerKilled.Add([&](const BattleContext::Message&) { ++focusCalls; });
  Focus f;
  context.RaiseFocusChanged(nullptr, &f);
  EXPECT_EQ(focusCalls, 1);
  EXPECT_EQ(context.FocusChanged.Count(), 2u) << "the shared no-op and ours";

  // Splits the events into two groups. FocusChanged and PlayerKilled drop the handlers added from
  // outside, while BattleFinished and FocusEntered go on calling theirs, so whoever adds to the
  // latter has to remove the handler or outlive the context.
  context.Teardown();
  EXPECT_EQ(context.FocusChanged.Count(), 1u) << "only the no-op is left";
  context.RaiseFocusChanged(nullptr, &f);
  context.RaisePlayerKilled(nullptr);
  EXPECT_EQ(focusCalls, 1);
  context.FinishBattle();
  context.RaiseFocusEntered(&f);
  EXPECT_EQ(finished, 1) << "BattleFinished keeps its handlers";
  EXPECT_EQ(entered, 1) << "FocusEntered keeps its handlers";
}

// ---- registries ----

struct WorldObject : IWorldObject {
  ecs::PackedId id;
  // Points at the test's string, shared by several objects and by the event handler, so the order
  // of calls across all of them can be compared as one text.
  std::string* log;
  WorldObject(uint64_t i, std::string* l) : id(i), log(l) {}
  ecs::PackedId GetId() const override { return id; }
  void OnAdded() override { *log += "added" + id.ToString() + ";"; }
  void Tick() override { *log += "tick" + id.ToString() + ";"; }
  void OnRemoved() override { *log += "removed" + id.ToString() + ";"; }
  void Dispose() override { *log += "disposed" + id.ToString() + ";"; }
};

// Holds its buff set by value, so the pointer handed out is valid just as long as the owner
// itself.
struct Owner : IBattleObject {
  ecs::PackedId id;
  BuffSet buffs;
  explicit Owner(uint64_t i) : id(i) {}
  ecs::PackedId GetId() const override { return id; }
  BuffSet* GetBuffSet() override { return &buffs; }
};

struct PropA : IScenePropKey {
  int32_t id;
  explicit PropA(int32_t i) : id(i) {}
  int32_t GetPropId() const override { return id; }
};
// Derives from PropA, so an instance answers to lookups of both types while a plain PropA does not
// answer to PropB.
struct PropB : PropA {
  using PropA::PropA;
};

struct Interaction : IInteraction {
  ecs::PackedId target;
  explicit Interaction(uint64_t t) : target(t) {}
  ecs::PackedId GetTargetId() const override { return target; }
};

// Notes the id and reason of each release, so a test can tell which objects came back and why.
struct Source : ISourceItem {
  std::vector<std::pair<ecs::PackedId, int32_t>> released;
  void Release(IItemObject* object, int32_t reason) override { released.emplace_back(object->GetId(), reason); }
};
struct ItemObject : IItemObject {
  ecs::PackedId id;
  Source* source;
  ItemObject(uint64_t i, Source* s) : id(i), source(s) {}
  ISourceItem* GetSourceItem() const override { return source; }
  ecs::PackedId GetId() const override { return id; }
};

struct Tracked : ITrackedObject {
  ecs::PackedId id;
  explicit Tracked(uint64_t i) : id(i) {}
  ecs::PackedId GetId() const override { return id; }
};

TEST_F(BattleContextTest, WorldObjectsKeepTheFirstOfAnIdAndDespawnBeforeRemoval) {
  std::string log;
  WorldObject first(7, &log), second(7, &log), other(8, &log);
  context.ObjectDespawned.Add([&](const ecs::PackedId& id) { log += "despawned" + id.ToString() + ";"; });
  kestrel::testing::LogCapture capture;
  // The registry stores plain pointers to these locals. Of the four calls two are refused with an
  // error each, the doubled id 7 and the null, and a refused object gets no OnAdded.
  context.AddWorldObject(&first);
  context.AddWorldObject(&second);
  context.AddWorldObject(&other);
  context.AddWorldObject(nullptr);
  EXPECT_EQ(capture.Errors(), 2u);
  EXPECT_EQ(log, "added7;added8;") << "no OnAdded for the doubled id";
  EXPECT_EQ(context.FindWorldObject(ecs::PackedId(7)), &first);

  log.clear();
  context.Tick();
  // Searched for one by one because the order in which objects tick is not part of what is
  // promised here.
  EXPECT_NE(log.find("tick7;"), std::string::npos);
  EXPECT_NE(log.find("tick8;"), std::string::npos);

  log.clear();
  EXPECT_EQ(context.RemoveWorldObject(ecs::PackedId(99)), nullptr);
  EXPECT_EQ(log, "") << "an unknown id raises nothing";
  // The removed object is returned to the caller. The despawn event comes first, so its handlers
  // run before the object has had OnRemoved and Dispose.
  EXPECT_EQ(context.RemoveWorldObject(ecs::PackedId(7)), &first);
  EXPECT_EQ(log, "despawned7;removed7;disposed7;");
  EXPECT_EQ(context.WorldObjectCount(), 1);
}

TEST_F(BattleContextTest, BuffOwnersTrackedObjectsAndInteractions) {
  Owner a(1), a2(1), b(2);
  std::vector<std::string> events;
  context.BuffOwnerAdded.Add([&](IBattleObject* const& o) { events.push_back("+" + o->GetId().ToString()); });
  context.BuffOwnerRemoved.Add([&](const ecs::PackedId& id) { events.push_back("-" + id.ToString()); });
  kestrel::testing::LogCapture capture;
  context.AddBuffOwner(&a);
  // Has the same id as a, so it is logged and raises no event. Together with the null and the
  // unknown removal that makes the 3 errors expected below.
  context.AddBuffOwner(&a2);
  context.AddBuffOwner(&b);
  context.AddBuffOwner(nullptr);
  context.RemoveBuffOwner(ecs::PackedId(2));
  // Differs from RemoveWorldObject, which stays silent for an unknown id: here listeners must
  // expect removals of ids they never saw added.
  context.RemoveBuffOwner(ecs::PackedId(5));  // unknown: logged, still raised
  EXPECT_EQ(events, (std::vector<std::string>{"+1", "+2", "-2", "-5"}));
  EXPECT_EQ(context.FindBuffOwner(ecs::PackedId(1)), &a);
  EXPECT_EQ(capture.Errors(), 3u);

  // The owners' tick runs for every owner; a replaced one is used as it is.
  std::vector<IBattleObject*> ticked;
  // Runs the owner tick that is in place by default, before the test replaces it.
  context.TickBuffOwners();
  // The getter returns a reference, so assigning to it swaps the function that Tick uses. Just a
  // is left by now, since a2 was refused and b removed.
  context.GetOwnerTick() = [&](IBattleObject* o) { ticked.push_back(o); };
  context.Tick();
  EXPECT_EQ(ticked, (std::vector<IBattleObject*>{&a}));

  Tracked t1(3), t1b(3);
  context.AddTrackedObject(&t1);
  context.AddTrackedObject(&t1b);
  EXPECT_EQ(context.FindTrackedObject(ecs::PackedId(3)), &t1);
  EXPECT_TRUE(context.RemoveTrackedObject(ecs::PackedId(3)));
  EXPECT_FALSE(context.RemoveTrackedObject(ecs::PackedId(3)));

  // Taken as a new baseline so that the interaction checks do not depend on what the calls above
  // logged.
  const size_t errors = capture.Errors();
  Interaction i1(9), i2(9);
  context.AddInteraction(&i1);
  context.AddInteraction(&i2);
  EXPECT_EQ(context.FindInteraction(ecs::PackedId(9)), &i1) << "the first interaction of a target stays";
  EXPECT_EQ(capture.Errors(), errors) << "silently";
  // Removal goes by target id and not by object: i2 was never stored, yet passing it takes out i1,
  // which has the same target 9.
  context.RemoveInteractionOf(&i2);
  EXPECT_EQ(context.FindInteraction(ecs::PackedId(9)), nullptr);
  context.AddInteraction(nullptr);
  context.RemoveInteractionOf(nullptr);
  // The two null calls above log one error between them.
  EXPECT_EQ(capture.Errors(), errors + 1);

  context.Teardown();
  EXPECT_EQ(context.BuffOwnerCount(), 0);
}

TEST_F(BattleContextTest, ScenePropsByIdAndType) {
  PropA a(1), a2(1);
  PropB b(2);
  kestrel::testing::LogCapture capture;
  context.AddSceneProp(&a);
  context.AddSceneProp(&a2);
  context.AddSceneProp(&b);
  context.AddSceneProp(nullptr);
  EXPECT_EQ(capture.Errors(), 2u);
  EXPECT_EQ(context.GetSceneProp<PropA>(1), &a);
  // The id exists but holds a plain PropA, so the typed lookup answers null and logs nothing.
  // GetObject, used below, does the same but logs the mismatch as the third error.
  EXPECT_EQ(context.GetSceneProp<PropB>(1), nullptr) << "of another type";
  EXPECT_EQ(context.GetSceneProp<PropA>(2), &b);
  EXPECT_EQ(context.GetSceneProp<PropA>(3), nullptr);
  EXPECT_EQ(context.GetObject<PropB>(2), &b);
  EXPECT_EQ(context.GetObject<PropB>(1), nullptr);
  EXPECT_EQ(capture.Errors(), 3u) << "the strict lookup logs the wrong type";
  // Filters by actual type, derived ones included: PropB finds b alone, PropA finds a and b.
  EXPECT_EQ(context.GetAll<PropB>(), (std::vector<PropB*>{&b}));
  EXPECT_EQ(context.GetAll<PropA>().size(), 2u);

  context.RemoveSceneProp(&a2);  // a2's id is a's: a goes
  EXPECT_EQ(context.GetSceneProp<PropA>(1), nullptr);
  context.RemoveSceneProp(nullptr);
}

TEST_F(BattleContextTest, ItemObjectsRaiseTheirEventsAndGoBackToTheirSource) {
  Source source;
  // x2 repeats the id of x and is refused, so of the two with id 11 just x is stored and later
  // released.
  ItemObject x(11, &source), y(12, &source), x2(11, &source);
  std::vector<std::string> events;
  context.ItemObjectAdded.Add([&](IItemObject* const& o) { events.push_back("+" + o->GetId().ToString()); });
  context.ObjectDespawned.Add([&](const ecs::PackedId& id) { events.push_back("-" + id.ToString()); });
  kestrel::testing::LogCapture capture;
  context.AddItemObject(&x);
  context.AddItemObject(&y);
  context.AddItemObject(&x2);
  context.AddItemObject(nullptr);
  context.RemoveItemObject(ecs::PackedId(40));  // unknown: logged, still raised
  EXPECT_EQ(capture.Errors(), 3u);
  EXPECT_EQ(context.FindItemObject(ecs::PackedId(11)), &x);

  // Hands the two stored objects back to their source with reason 5, raises the despawn event for
  // them and leaves the registry empty.
  context.ReleaseAllItemObjects();
  EXPECT_EQ(context.ItemObjectCount(), 0);
  EXPECT_EQ(source.released.size(), 2u);
  for (const auto& r : source.released) EXPECT_EQ(r.second, 5);
  // The first three events have a fixed order. The two releases may come in either order, so just
  // that tail is sorted before the comparison.
  std::sort(events.begin() + 3, events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"+11", "+12", "-40", "-11", "-12"}));
}

struct Item : ISceneItem {
  ecs::PackedId id;
  bool destroyed = false;
  bool interactable = true;
  explicit Item(uint64_t i) : id(i) {}
  ecs::PackedId GetId() const override { return id; }
  bool IsInteractable() const override { return interactable; }
  bool IsDestroyed() const override { return destroyed; }
};

TEST_F(BattleContextTest, SelectableRingSkipsUnusableItems) {
  // A default id doubles as the answer for nothing to select, as an empty ring shows at once.
  const ecs::PackedId zero;
  EXPECT_EQ(context.SelectNextItem(zero), zero);
  Item i30(30), i10(10), i20(20);
  // Added out of order and once twice: the ring keeps its ids ascending and each once, whatever
  // the order of adding.
  context.AddSelectableItem(&i30);
  context.AddSelectableItem(&i10);
  context.AddSelectableItem(&i20);
  context.AddSelectableItem(&i20);
  EXPECT_EQ(context.GetSelectableIds(), (std::vector<ecs::PackedId>{ecs::PackedId(10), ecs::PackedId(20), ecs::PackedId(30)}));
  i20.destroyed = true;
  // Each case is a start id and step, then the expected id; the last 0 is filler. Item 20 is
  // destroyed, so 10 step 1 goes on to 30, and 30 step 1 wraps to 10. An id that is not in the
  // ring, such as 77 or 0, enters at the first item going forward and at the last going back.
  const std::pair<uint64_t, int> cases[][2] = {
      {{10, 1}, {30, 0}}, {{30, 1}, {10, 0}}, {{10, -1}, {30, 0}}, {{77, 1}, {10, 0}}, {{77, -1}, {30, 0}}, {{0, -1}, {30, 0}}};
  for (const auto& c : cases) {
    EXPECT_EQ(context.SelectItem(ecs::PackedId(c[0].first), c[0].second), ecs::PackedId(c[1].first))
        << c[0].first << " step " << c[0].second;
  }
  i30.interactable = false;
  // 20 is destroyed and 30 not interactable, so the search goes round the whole ring and ends at
  // its start, 10, which is still usable. Once 10 is destroyed too, the answer is the zero id.
  EXPECT_EQ(context.SelectNextItem(ecs::PackedId(10)), ecs::PackedId(10)) << "the current item comes last";
  i10.destroyed = true;
  EXPECT_EQ(context.SelectNextItem(ecs::PackedId(10)), zero);
  context.RemoveSelectableItem(&i20);
  // Unusable items stay in the ring until they are removed, so 10 and 30 are still listed.
  EXPECT_EQ(context.GetSelectableIds().size(), 2u);
  EXPECT_EQ(context.FindSelectableItem(ecs::PackedId(20)), nullptr);
  kestrel::testing::LogCapture capture;
  context.AddSelectableItem(nullptr);
  context.RemoveSelectableItem(nullptr);
  // Adding null is not treated like removing it: the pair of calls logs a single error.
  EXPECT_EQ(capture.Errors(), 1u);
}

TEST_F(BattleContextTest, PartEntitiesFileAnObjectsPartsAsChildren) {
  auto single = engine::GameObject::Create("single");
  auto singlePart = single->AddComponent<ecs::EntityBehaviour>();
  // The key is an object id and an index; 0 is the index the object's main part is filed under.
  const ecs::IdIndexPair one(ecs::PackedId(5), 0);
  context.AddPartEntity(one, singlePart);
  const ecs::EntityId singleEntity = singlePart->GetEntityRef();
  EXPECT_EQ(context.FindPartEntity(one), singleEntity);
  EXPECT_EQ(context.GetPartEntities().size(), 1u);
  EXPECT_EQ(ecs::EntityWorldHost::TryGetComponent<ecs::EntityChildren>(singleEntity), nullptr)
      << "one part: no children";

  auto root = engine::GameObject::Create("root");
  auto rootPart = root->AddComponent<ecs::EntityBehaviour>();
  auto childA = engine::GameObject::Create("a");
  auto childB = engine::GameObject::Create("b");
  // The parents are set before registration because the parts are collected from the hierarchy
  // when the root is added. Parts attached later are not covered by this test.
  childA->transform()->SetParent(root->transform());
  childB->transform()->SetParent(root->transform());
  auto partA = childA->AddComponent<ecs::EntityBehaviour>();
  auto partB = childB->AddComponent<ecs::EntityBehaviour>();
  partB->SetEnabled(false);  // disabled parts count too
  const ecs::IdIndexPair three(ecs::PackedId(6), 0);
  kestrel::testing::LogCapture capture;
  context.AddPartEntity(three, rootPart);
  EXPECT_EQ(context.FindPartEntity(three), rootPart->GetEntityRef());
  // One call filed three entities: the root under the given index 0, then a under 2 and b under 3.
  EXPECT_EQ(context.FindPartEntity({ecs::PackedId(6), 2}), partA->GetEntityRef());
  EXPECT_EQ(context.FindPartEntity({ecs::PackedId(6), 3}), partB->GetEntityRef());
  // The key is also written to the entity as a component, so entity and map must be kept in step;
  // removal has to clear both.
  EXPECT_EQ(ecs::EntityWorldHost::GetWorld().GetComponentValue<ecs::IdIndexPair>(partB->GetEntityRef()),
            (ecs::IdIndexPair{ecs::PackedId(6), 3}));
  context.AddPartEntity(three, rootPart);
  EXPECT_EQ(capture.Errors(), 1u) << "a doubled key";

  EXPECT_EQ(context.RemovePartEntity(three), rootPart->GetEntityRef());
  // The one key left belongs to the single object, which the teardown below then destroys.
  EXPECT_EQ(context.GetPartEntities().size(), 1u) << "the children's keys went with the parent";
  EXPECT_FALSE(ecs::EntityWorldHost::GetWorld().HasComponent<ecs::IdIndexPair>(partA->GetEntityRef()));
  EXPECT_EQ(context.RemovePartEntity(three), ecs::EntityId{});

  // Teardown destroys the objects of the part entities that remain.
  context.Teardown();
  EXPECT_TRUE(context.GetPartEntities().empty());
  // Destruction takes effect with the frame, so the references are looked at after it. The root
  // survives because its key had been removed before Teardown.
  Frame();
  EXPECT_FALSE(single);
  EXPECT_TRUE(root);
}

TEST_F(BattleContextTest, PooledItemLayoutFollowsTheSessionMode) {
  auto item = engine::GameObject::Create("item");
  // The names matter: the layout function recognises the two children by them.
  auto a = engine::GameObject::Create(ContextFunctions::kFirstLayout);
  auto b = engine::GameObject::Create(ContextFunctions::kSecondLayout);
  a->transform()->SetParent(item->transform());
  b->transform()->SetParent(item->transform());
  // Starts at scale 0 so that mode 2 has to bring it back to 1; with the default scale the check
  // would pass even if nothing were done.
  a->transform()->SetLocalScale({0, 0, 0});
  const auto& layout = ContextFunctions::Get().layoutItem;

  // Mode 2 shows the first layout and mode 1 the second. The other one is hidden by a scale of 0
  // and its object stays in place.
  info->SetMode(2);
  layout(item->transform());
  EXPECT_FLOAT_EQ(a->transform()->localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(b->transform()->localScale().x, 0.0f);
  info->SetMode(1);
  layout(item->transform());
  EXPECT_FLOAT_EQ(a->transform()->localScale().x, 0.0f);
  EXPECT_FLOAT_EQ(b->transform()->localScale().x, 1.0f);
  layout(engine::Ref<engine::Transform>());  // a pooled item already gone is ignored
  // The other shared functions: the identity on ids and the zero answer.
  const ContextFunctions& functions = ContextFunctions::Get();
  for (int64_t id : {int64_t{0}, int64_t{-5}, int64_t{1} << 40}) EXPECT_EQ(functions.identity(id), id);
  EXPECT_EQ(functions.zero(std::any(17)), 0);
  EXPECT_EQ(functions.zero(std::any()), 0);
}

// Runs four battles in a row on one context, so it also shows that a context can be set up again
// after a teardown.
TEST_F(BattleContextTest, TheBattleServicesLiveFromSetupToTeardown) {
  std::vector<float> controls;
  LocalControlService::SetHandler([&](float value) { controls.push_back(value); });
  const int controlEvent = EventIds::At(LocalControlService::kEventIndex);
  struct Case {
    int option;
    int mode;
  };
  // Options 0 and 1 map to mode 1, options 2 and 3 to mode 0.
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 0}, Case{3, 0}}) {
    render::QualityManager::GetInstance().SetQualityOption(c.option);
    context.Setup({}, {});
    // If this second start added another listener, the broadcast below would reach the handler
    // twice and the list at the end would hold doubled values.
    context.Setup({}, {});  // a second start replaces, never doubles
    const ecs::EntityId quality = settings::QualityEntityService::GetEntity();
    ASSERT_TRUE(ecs::EntityWorldHost::IsAlive(quality));
    EXPECT_EQ(ecs::EntityWorldHost::GetComponentValue<settings::QualityModeValue>(quality).mode, c.mode)
        << "option " << c.option;
    EXPECT_EQ(settings::QualityEntityService::GetQualityMode(), c.mode);
    EventMessenger::Broadcast<float>(controlEvent, static_cast<float>(c.option));

    auto source = engine::Mesh::Create("wall");
    // This reference does not keep the mesh alive, which is what lets the test see the copy
    // disappear after Teardown and a frame.
    engine::Ref<engine::Mesh> mesh = render::MeshCopySet::AcquireFor(source, 3).GetMesh();
    ASSERT_TRUE(mesh);

    context.Teardown();
    EXPECT_FALSE(ecs::EntityWorldHost::IsAlive(quality));
    EXPECT_FALSE(LocalControlService::IsListening());
    EXPECT_EQ(render::MeshCopySet::SetCount(), 0u);
    Frame();
    EXPECT_FALSE(mesh) << "mesh copies are destroyed";
    // Sent after the teardown: a listener left behind would put -1 into the list.
    EventMessenger::Broadcast<float>(controlEvent, -1.0f);
  }
  EXPECT_EQ(controls, (std::vector<float>{0, 1, 2, 3})) << "one call per event while a battle runs";
  // The handler is static and writes to a local vector, so it has to go before the test returns.
  LocalControlService::SetHandler(nullptr);
  render::QualityManager::GetInstance().ResetForTests();
}

// Uses no fixture, because the context has to be destroyed in the middle of the test: its
// destructor alone must end the overrides, with no call to Teardown.
TEST(BattleContextTeardown, EndsEveryServerOverride) {
  config::testing::ScopedSampleTables tables;
  config::WeaponRow* rifle = config::ConfigTables::GetWeaponTable()->GetRow(1001);
  // Read before the override is applied, since the override changes the shared table row itself
  // and the loaded value could not be read afterwards.
  const float loaded = rifle->GetColumn67();
  {
    BattleContext context;
    settings::WeaponOverride o;
    o.WeaponId = 1001;
    // Acts as a factor on column 67, so the row reads twice its loaded value while the override
    // holds.
    o.SpreadGrowth = 2;
    settings::RowOverrideCache::GetInstance().ApplyWeaponOverride(o);
    settings::RowOverrideCache::GetInstance().SetFloat(settings::kSlotAimHipA, 4);
    EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded * 2);
  }
  EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded);
  // Checks that the cache itself is gone, along with the slot value set in it, and not just that
  // the row was restored.
  EXPECT_FALSE(settings::RowOverrideCache::HasInstance());
}

}  // namespace
}  // namespace kestrel::battle
