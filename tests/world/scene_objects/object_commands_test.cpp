// The scene-object timeline commands undo what they did, a rewind over a
// model's removal brings it back where it was, and the wrappers register,
// sync and release as their rows and bodies say.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "ecs/EntityWorldHost.h"
#include "engine/Time.h"
#include "support/LogCapture.h"
#include "battle/commands/PooledObjectCommands.h"
#include "battle/volumes/TriggerZoneSet.h"
#include "config/tables/scene_object_tables.gen.h"
#include "world/scene_objects/SceneObjectCommands.h"
#include "world/scene_objects/SceneObjectFixture.h"

namespace kestrel::world::testing {
namespace {

// Checks that timeline commands undo themselves, that wrappers and models follow a rewind, and
// that pooled objects are made and removed by the same rules. Commands are mostly driven by hand:
// Get and Init fill one, Execute does the work, PrepareReplay takes it back and Dispose ends its
// use. The rewind test goes through the fixture's timeline instead, moving its clock forward and
// back. Results are read from the battle's object tables, trigger zones and pooled-object
// registry. The zone builder, config table and event listeners are shared, so the tests that set
// them also clear them.
struct IntTarget final : IIntState, IFloatProperties {
  int32_t state = 4;
  float floats[2] = {1, 2};
  int32_t GetIntState() const override { return state; }
  void SetIntState(int32_t v) override { state = v; }
  float GetFloat(int i) const override { return floats[i]; }
  void SetFloat(int i, float v) override { floats[i] = v; }
};

using ObjectCommands = SceneObjectTest;

TEST_F(ObjectCommands, ExecuteThenPrepareReplayGivesBackTheStateBefore) {
  ViewedSceneObject model(Id(30), Row(kPlain), 1);
  IntTarget target;
  const ecs::PackedId id = Id(30, 9);
  // Gives the remove command something to remove. The add command uses value 8 instead of 9, so
  // the two do not meet on one id.
  Context().GetObjectTableA().Add(std::make_shared<battle::ThrowableEntry>(id, 5));
  AddTriggerZoneCommand::SetBuilder(
      [](int32_t, engine::Vector3, engine::Quaternion) { return std::make_unique<battle::CompositeVolume>(); });
  struct Case {
    std::string name;
    battle::ITimelineCommand* command;
    std::function<std::string()> state;
  };
  // Three counts in one string, entries, models and zones. Adding an entry raises the first number
  // by one, and undoing it must give back the very same text.
  auto table = [&] {
    return std::to_string(Context().GetObjectTableA().Count()) + "/" +
           std::to_string(Context().GetObjectTableB().Count()) + "/" +
           std::to_string(Context().GetTriggerRegistry().Count());
  };
  // A missing component and a flag of 0 read the same, so the undo may either drop the component
  // or write 0.
  auto flag = [&] {
    bool has = false;
    const TriggeredFlag& f = ecs::EntityWorldHost::TryGetComponentValue<TriggeredFlag>(model.GetEntityRef(), has);
    return std::to_string(has ? f.Value : 0);
  };
  // Every command is filled here before the first one runs. That works because each is undone
  // before the next executes, so they all meet the same starting state.
  const std::vector<Case> cases{
      {"add entry", AddThrowableEntryCommand::Get()->Init(Id(30, 8), 5), table},
      {"remove entry", RemoveThrowableEntryCommand::Get()->Init(id), table},
      {"add zone", AddTriggerZoneCommand::Get()->Init(id, {}, engine::Quaternion::identity(), 3), table},
      {"spawn model", SpawnModelCommand::Get()->Init(&model, {1, 0, 0}, engine::Quaternion::identity()),
       [&] { return table() + (model.IsSpawned() ? " spawned" : ""); }},
      {"entity flag", SetEntityFlagCommand::Get()->Init(model.GetEntityRef()), flag},
      {"int state", SetIntStateCommand::Get()->Init(&target, 9), [&] { return std::to_string(target.state); }},
      {"float", SetObjectFloatCommand::Get()->Init(&target, 1, 7.0f), [&] { return std::to_string(target.floats[1]); }},
  };
  for (const Case& c : cases) {
    // Read right before Execute. The state must first differ from it and then match it again;
    // without the first check a command that does nothing would pass.
    const std::string before = c.state();
    c.command->Execute();
    EXPECT_NE(c.state(), before) << c.name << " changes something";
    c.command->PrepareReplay();
    EXPECT_EQ(c.state(), before) << c.name;
    c.command->Dispose();
  }
  AddTriggerZoneCommand::SetBuilder({});
}

TEST_F(ObjectCommands, AZoneAddedByItsCommandBlocksSightLinesUntilRemovedAndNeedsARadius) {
  // Zone 10 has a radius of 1 and zone 11 has none, which is the case tried at the end.
  std::vector<config::ConfigRow68> rows(2);
  rows[0].SetZoneId(10);
  rows[0].SetRadii({1});
  rows[1].SetZoneId(11);
  auto zoneTable = std::make_shared<config::ConfigTable68>();
  zoneTable->SetRows(std::move(rows));
  config::ConfigTables::SetConfigTable68(zoneTable);
  // The battle's own volume builder, since this test depends on the radii in the rows.
  AddTriggerZoneCommand::SetBuilder(&battle::TriggerZoneSet::CreateVolume);
  battle::TriggerZoneSet& zones = Context().GetTriggerRegistry();
  // The line runs at height 0.5 past a sphere of radius 1 at the origin, so it comes within 0.5 of
  // the centre and hits. The line at z 3 stays about 3.04 away and misses.
  const engine::Vector3 from{-5, 0.5f, 0}, to{5, 0.5f, 0};
  const engine::Quaternion none = engine::Quaternion::identity();

  auto* add = AddTriggerZoneCommand::Get()->Init(Id(30, 9), {0, 0, 0}, none, 10);
  add->Execute();
  EXPECT_TRUE(zones.AnyZoneHit(from, to)) << "the line runs through the zone's sphere";
  EXPECT_FALSE(zones.AnyZoneHit({-5, 0.5f, 3}, {5, 0.5f, 3})) << "a line beside it";
  auto* remove = RemoveTriggerZoneCommand::Get()->Init(Id(30, 9), {0, 0, 0}, none, 10);
  remove->Execute();
  EXPECT_FALSE(zones.AnyZoneHit(from, to));
  // The same object removed twice: undone newest first, the second removal found nothing and gives
  // nothing back, and the first builds the zone once.
  auto* again = RemoveTriggerZoneCommand::Get()->Init(Id(30, 9), {0, 0, 0}, none, 10);
  // The zone is already gone, so this command has nothing to remember.
  again->Execute();
  {
    kestrel::testing::LogCapture quiet;
    // Order matters: this undo must add nothing, and the next one builds the zone. A zone from
    // both would show in the count below.
    again->PrepareReplay();
    remove->PrepareReplay();
    EXPECT_EQ(quiet.Errors(), 0u) << quiet.Dump();
  }
  EXPECT_TRUE(zones.AnyZoneHit(from, to)) << "the undone removal builds the zone again";
  EXPECT_EQ(zones.Count(), 1u);
  // Takes out the zone that the undone removal has just built, not the one this command made; the
  // two share the object's id.
  add->PrepareReplay();
  EXPECT_EQ(zones.Count(), 0u);
  again->Dispose();

  // A fresh capture, so only errors from the zone without a radius are counted.
  kestrel::testing::LogCapture log;
  auto* bare = AddTriggerZoneCommand::Get()->Init(Id(30, 10), {0, 0, 0}, none, 11);
  bare->Execute();
  EXPECT_EQ(zones.Count(), 0u) << "a zone config without a radius builds no zone";
  EXPECT_GE(log.Errors(), 1u);
  for (battle::ITimelineCommand* c : std::initializer_list<battle::ITimelineCommand*>{add, remove, bare}) c->Dispose();
  AddTriggerZoneCommand::SetBuilder({});
  config::ConfigTables::SetConfigTable68(nullptr);
}

TEST_F(ObjectCommands, TheEntryRemovalCachesOnceAndTheIntStateKeepsItsFirstValue) {
  const ecs::PackedId id = Id(30, 9);
  auto entry = std::make_shared<battle::ThrowableEntry>(id, 5);
  Context().GetObjectTableA().Add(entry);
  auto* removal = RemoveThrowableEntryCommand::Get()->Init(id);
  removal->Execute();
  removal->PrepareReplay();
  // The second run must leave the command able to give the entry back. The check below compares
  // shared pointers, so an equal copy would not do.
  removal->Execute();  // replayed
  removal->PrepareReplay();
  EXPECT_EQ(Context().GetObjectTableA().Find(id), entry) << "the same entry comes back";
  removal->Dispose();

  IntTarget target;
  auto* set = SetIntStateCommand::Get()->Init(&target, 9);
  set->Execute();
  // The first Execute saved 4 and wrote 9. This 11 is there to be overwritten: if the second
  // Execute saved again, the undo would give 11 instead of 4.
  target.state = 11;
  set->Execute();  // replayed
  set->PrepareReplay();
  EXPECT_EQ(target.state, 4) << "the value before the first execution";
  set->Dispose();
  auto* unsaved = SetIntStateCommand::Get()->Init(&target, 1);
  kestrel::testing::LogCapture log;
  // This command was never executed, so it holds nothing to give back. It logs that and leaves the
  // state at 4.
  unsaved->PrepareReplay();
  EXPECT_TRUE(log.Contains("no earlier state"));
  EXPECT_EQ(target.state, 4);
  unsaved->Dispose();
}

TEST_F(ObjectCommands, ARewindOverAModelsRemovalBringsItBackAtItsPose) {
  LiveAt(1);
  // Kept as the factory keeps it: the timeline points at it until the battle ends.
  auto& wrapper = static_cast<SceneObjectWrapper&>(*SceneObjectStore::Keep(
      std::make_unique<SceneObjectWrapper>(std::make_unique<ViewedSceneObject>(Id(30), Row(kPlain), 1))));
  // Submitted while the clock stands at 1 and followed by the removal at 2, so the rewind to 1.5
  // falls between them and keeps the spawn.
  wrapper.SubmitSpawn({1, 2, 3}, engine::Quaternion::Euler(0, 90, 0));
  ViewedSceneObject* model = wrapper.GetViewedModel();
  ASSERT_TRUE(model->IsSpawned());
  LiveAt(2);
  wrapper.SubmitRemove();
  EXPECT_FALSE(model->IsSpawned());
  // The removal takes the model out of the table as well as despawning it, and the rewind has to
  // bring back both.
  EXPECT_EQ(Context().GetObjectTableB().Find(model->GetId()), nullptr);

  Rewind(1.5f);
  EXPECT_TRUE(model->IsSpawned()) << "the removal was taken back";
  EXPECT_EQ(model->GetPosition(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(Context().GetObjectTableB().Find(model->GetId()), model);
  ASSERT_NE(model->GetView(), nullptr);
  // Passing 2 again carries out the recorded removal without a new submit.
  PlayTo(2.5f);
  EXPECT_FALSE(model->IsSpawned()) << "and replayed";
}

// Makes the pose sync visible: it opens SetPhysicsBody to the test, always agrees to sync and
// records each pose instead of sending it.
class TestThrowable final : public ThrowableObjectWrapper {
 public:
  using ThrowableObjectWrapper::ThrowableObjectWrapper;
  std::vector<BodySnapshot> sent;
  using ThrowableObjectWrapper::SetPhysicsBody;

 protected:
  bool ShouldSyncPose() const override { return true; }
  void SendPose(engine::Vector3 p, engine::Vector3 e, engine::Vector3 v) override { sent.push_back({p, e, v}); }
};

TEST_F(ObjectCommands, OnlyAChangedBodyPoseIsSentAndThenWhole) {
  TestThrowable wrapper(std::make_unique<ViewedSceneObject>(Id(30), Row(kPlain), 1), kPlain);
  engine::Ref<engine::GameObject> go = Object("Body", {0, 1, 0});
  engine::Ref<engine::Rigidbody> rigid = go->AddComponent<engine::Rigidbody>();
  // Without gravity, and with no frame run in this test, the body changes only where the test
  // writes to it.
  rigid->SetUseGravity(false);
  wrapper.SetPhysicsBody(go->AddComponent<PhysicsObjectBody>());
  rigid->SetVelocity({1, 0, 0});
  wrapper.SyncBodyPose();
  // Nothing changed since the first call, so this one must add nothing to sent.
  wrapper.SyncBodyPose();
  ASSERT_EQ(wrapper.sent.size(), 1u) << "an unchanged pose sends nothing";
  // Only the velocity changes, yet the snapshot checked below carries the position too.
  rigid->SetVelocity({2, 0, 0});
  wrapper.SyncBodyPose();
  ASSERT_EQ(wrapper.sent.size(), 2u);
  EXPECT_EQ(wrapper.sent[1].position, (engine::Vector3{0, 1, 0})) << "the whole snapshot goes";
  EXPECT_EQ(wrapper.sent[1].velocity, (engine::Vector3{2, 0, 0}));
  // Frozen before it is moved. The position then differs from the last one sent, so the unchanged
  // count comes from the kinematic state and not from an equal pose.
  rigid->SetIsKinematic(true);
  rigid->SetPosition({5, 5, 5});
  wrapper.SyncBodyPose();
  EXPECT_EQ(wrapper.sent.size(), 2u) << "a frozen body is not synced";
}

TEST_F(ObjectCommands, ReleaseWithoutABodyStillRemovesTheEntry) {
  LiveAt(1);
  TestThrowable wrapper(std::make_unique<ViewedSceneObject>(Id(30), Row(kPlain), 1), kPlain);
  // Filed by hand under the wrapper's own id. The wrapper is given no body, so Release has to find
  // the entry without one.
  Context().GetObjectTableA().Add(std::make_shared<battle::ThrowableEntry>(wrapper.GetId(), kPlain));
  wrapper.Release();
  EXPECT_EQ(wrapper.GetModel(), nullptr);
  // The wrapper still answers for its id after the model has gone.
  EXPECT_EQ(Context().GetObjectTableA().Find(wrapper.GetId()), nullptr);
}

TEST_F(ObjectCommands, TheRowDecidesTheTrackedRegistrationWhileEvents35And36AlwaysGo) {
  std::vector<std::string> heard;
  // Turns each event into its sign and id, so one vector records both kinds of event and their
  // order.
  Callback<int32_t, std::string> added([&](int32_t id, std::string) { heard.push_back("+" + std::to_string(id)); });
  Callback<int32_t, std::string> removed([&](int32_t id, std::string) { heard.push_back("-" + std::to_string(id)); });
  EventMessenger::AddListener(EventIds::At(SceneObjectWrapper::kAddedEvent), added);
  EventMessenger::AddListener(EventIds::At(SceneObjectWrapper::kRemovedEvent), removed);
  SceneObjectWrapper plain(std::make_unique<ViewedSceneObject>(Id(30, 1), Row(kPlain), 1));
  SceneObjectWrapper system(std::make_unique<ViewedSceneObject>(Id(30, 2), Row(kMarked), 1));
  // The rows differ, kPlain against kMarked, but the calls are the same. Only the marked object
  // can be found among the tracked ones, while both raise their events.
  plain.OnAdded();
  system.OnAdded();
  EXPECT_EQ(Context().FindTrackedObject(plain.GetId()), nullptr) << "column 10 at 0 never registers";
  EXPECT_EQ(Context().FindTrackedObject(system.GetId()), &system);
  plain.OnRemoved();
  system.OnRemoved();
  EXPECT_EQ(Context().FindTrackedObject(system.GetId()), nullptr);
  // The number in the event is the object's own value, 1 or 2, without its kind.
  EXPECT_EQ(heard, (std::vector<std::string>{"+1", "+2", "-1", "-2"}));
  // The listeners write into locals of this test, so they are taken off before it returns.
  EventMessenger::RemoveListener(EventIds::At(SceneObjectWrapper::kAddedEvent), added);
  EventMessenger::RemoveListener(EventIds::At(SceneObjectWrapper::kRemovedEvent), removed);
}

TEST_F(ObjectCommands, TheFollowerSpeedsUpAndStopsExactlyOnItsTarget) {
  // The target comes first and the start second: it moves from x 0 to x 10.
  PoseFollower follower({10, 0, 0}, {0, 0, 0});
  float last = 0;
  float lastSpeed = follower.GetSpeed();
  // Four frames are few enough that the follower is still on its way, so position and speed must
  // both rise with every step.
  for (int i = 0; i < 4; ++i) {
    Frame();
    const float x = follower.Step().x;
    EXPECT_GT(x - last, 0);
    EXPECT_GT(follower.GetSpeed(), lastSpeed) << "it keeps accelerating";
    lastSpeed = follower.GetSpeed();
    last = x;
  }
  // More frames than the rest of the way needs. The equality below is exact, so the follower must
  // land on the target without overshooting and stay there on the spare steps.
  for (int i = 0; i < 40; ++i) {
    Frame();
    follower.Step();
  }
  EXPECT_EQ(follower.GetCurrent(), (engine::Vector3{10, 0, 0})) << "exactly on the target, and it stays";
}

}  // namespace
}  // namespace kestrel::world::testing

namespace kestrel::world::testing {
namespace {

using PooledObjects = SceneObjectTest;

TEST_F(PooledObjects, CreateAndRemoveTakeThemselvesBackAndRemovalNeedsTheKind) {
  const std::string asset = std::string(PhysicsObjectUtil::kPrefabFolder) + kViewPath;
  battle::PooledObjectRegistry& registry = *battle::PooledObjectRegistry::ForActiveBattle();
  const ecs::PackedId id = Id(12, 4);
  // Kind 3 and value 17. The removals below are matched on the kind, and the value and position
  // show whether a remade object got its whole record back.
  battle::PooledObjectRecord record{3, asset, 17, {1, 2, 3}, engine::Quaternion::Euler(0, 90, 0)};

  auto* create = battle::CreatePooledObjectCommand::Get()->Init(id, record);
  create->Execute();
  ASSERT_NE(registry.GetInstance(id), nullptr);
  EXPECT_EQ(registry.GetInstance(id)->transform()->position(), engine::Vector3(1, 2, 3));

  // Another kind, or an unknown id, leaves everything as it is.
  auto* wrongKind = battle::RemovePooledObjectCommand::Get()->Init(id, 4);
  auto* unknown = battle::RemovePooledObjectCommand::Get()->Init(Id(12, 5), 3);
  // One asks for the right id with kind 4, the other for an id that was never filed. Neither may
  // remove the object of kind 3.
  wrongKind->Execute();
  unknown->Execute();
  EXPECT_EQ(registry.Count(), 1u);
  // Having removed nothing it saved nothing, so undoing it could not make an object.
  EXPECT_FALSE(wrongKind->GetSaved());

  auto* remove = battle::RemovePooledObjectCommand::Get()->Init(id, 3);
  remove->Execute();
  EXPECT_EQ(registry.Count(), 0u);
  remove->PrepareReplay();  // made again from what it saved
  ASSERT_NE(registry.Find(id), nullptr);
  EXPECT_EQ(registry.Find(id)->value, 17);
  EXPECT_EQ(registry.GetInstance(id)->transform()->position(), engine::Vector3(1, 2, 3));

  // Undone newest first. The object it takes out is the one the undone removal made, found again
  // by its id.
  create->PrepareReplay();
  EXPECT_EQ(registry.Count(), 0u);
  for (battle::ITimelineCommand* c : std::initializer_list<battle::ITimelineCommand*>{create, wrongKind, unknown, remove}) {
    c->Dispose();
  }
}

TEST_F(PooledObjects, ATakenIdOrAnAssetWithoutPrefabFilesNothing) {
  kestrel::testing::LogCapture log;
  battle::PooledObjectRegistry& registry = *battle::PooledObjectRegistry::ForActiveBattle();
  const std::string asset = std::string(PhysicsObjectUtil::kPrefabFolder) + kViewPath;
  EXPECT_TRUE(registry.Create(Id(12, 1), {1, asset}));
  // Kept so the refused second Create can be shown to leave the first instance in place, rather
  // than swap it for a new one.
  const auto first = registry.GetInstance(Id(12, 1));
  EXPECT_FALSE(registry.Create(Id(12, 1), {1, asset}));
  EXPECT_EQ(registry.GetInstance(Id(12, 1)), first);
  EXPECT_FALSE(registry.Create(Id(12, 2), {1, "Prefabs/Nowhere"}));
  EXPECT_FALSE(registry.Create(Id(12, 3), {1, ""}));
  EXPECT_EQ(registry.Count(), 1u);
  // Three calls were refused, the taken id and the two bad assets, and each must log at least one
  // error.
  EXPECT_GE(log.Errors(), 3u);
  registry.Clear();
  EXPECT_EQ(registry.Count(), 0u);
}

}  // namespace
}  // namespace kestrel::world::testing
