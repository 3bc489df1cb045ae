// The sound entity systems of the default entity world, the listener entity
// and the ambient zones, over the sound engine stand-in.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/audio/AudioServices.h"
#include "battle/audio/SoundListenerHolder.h"
#include "battle/session/ActiveBattle.h"
#include "character/battle_audio/AmbientZones.h"
#include "character/battle_audio/SoundEntitySystems.h"
#include "ecs/EntityWorldHost.h"
#include "engine/Transform.h"
#include "platform/SoundComponents.h"
#include "platform/SoundEngine.h"
#include "platform/SoundIds.h"
#include "platform/SoundStandIn.h"
#include "support/FrameDriver.h"

namespace kestrel::character {
namespace {

// Registration runs during static initialisation, before the first test, and the comma expression
// only gives the constant a value. The first test asserts it.
const bool kRegistered = (RegisterSoundEntitySystems(), true);

using engine::Vector3;
using World = ecs::EntityWorldHost;

// Fixture around the shared entity world: entities made through Entity are remembered for
// clean-up, and Frame advances the engine and then the world's systems.
class SoundEntitySystemsTest : public ::testing::Test {
 protected:
  SoundEntitySystemsTest() { driver.NewPlayer(); }
  ~SoundEntitySystemsTest() override {
    // Many requests make a system destroy their entity, so only those still alive are removed. The
    // world outlasts the test, and a leftover entity would be processed in the next one.
    for (const ecs::EntityId& e : entities_)
      if (World::IsAlive(e)) World::GetWorld().DestroyEntity(e);
    battle::DefaultEmitterHolder::GetInstance().Release();
  }
  ecs::EntityId Entity() {
    entities_.push_back(World::GetWorld().CreateEntity());
    return entities_.back();
  }
  // Gives an entity the game object on which its sound requests are carried out.
  static void Link(const ecs::EntityId& e, engine::Ref<engine::GameObject> object) {
    auto link = std::make_shared<ecs::GameObjectRef>();
    link->Object = std::move(object);
    World::AddComponent(e, link);
  }
  void Frame() {
    // Engine time moves first, so the systems run with the new frame's time and count.
    driver.Frame(0.1);
    World::Instance().Update();
  }
  std::vector<uint32_t> Posted() const {
    std::vector<uint32_t> out;
    for (const auto& p : engine.posted()) out.push_back(p.eventId);
    return out;
  }

  platform::testing::ScopedSoundStandIn sound;
  platform::SoundEngineStandIn& engine = *sound.standIn;
  kestrel::testing::FrameDriver driver;
  std::vector<ecs::EntityId> entities_;
};

/// A source whose provider reads `position` and whose validity reads `valid`.
std::shared_ptr<ecs::SoundSourceA> Source(const Vector3& position, const bool& valid, std::string name = "source") {
  auto source = std::make_shared<ecs::SoundSourceA>(std::move(name));
  // Both lambdas hold references to the caller's variables. Tests move or invalidate a source just
  // by assigning to them, and they must live as long as the source is updated.
  source->IsActive = [&valid] { return valid; };
  source->GetPosition = [&position] { return position; };
  return source;
}

TEST_F(SoundEntitySystemsTest, ASourceGetsItsEmitterOnceAndTheEmitterFollows) {
  ASSERT_TRUE(kRegistered);
  Vector3 at{1, 0, 2};
  bool valid = true;
  const ecs::EntityId e = Entity();
  auto source = Source(at, valid, "footsteps");
  World::AddComponent(e, source);
  Frame();
  ASSERT_EQ(source->State, 1);
  ASSERT_TRUE(source->Emitter);
  EXPECT_EQ(source->Emitter->name(), "footsteps");
  EXPECT_TRUE(source->Emitter->GetComponent<platform::SoundEmitter>());
  ASSERT_TRUE(World::TryGetComponent<ecs::GameObjectRef>(e));
  EXPECT_EQ(World::TryGetComponent<ecs::GameObjectRef>(e)->Object.get(), source->Emitter.get());
  const engine::GameObject* first = source->Emitter.get();
  // Only the provider's value changes here. The next frame must carry it to the existing emitter
  // and to the entity's anchor position without creating a second emitter.
  at = {4, 1, 2};
  Frame();
  EXPECT_EQ(source->Emitter.get(), first);
  EXPECT_EQ(source->Emitter->transform()->position(), at);
  EXPECT_EQ(World::GetComponentValue<ecs::SoundAnchorPosition>(e).position, at);
  engine::Object::DestroyImmediate(source->Emitter.get());
}

TEST_F(SoundEntitySystemsTest, AMovementThatStopsPostsTheStopOfTheKindItStartedWith) {
  Vector3 at{0, 0, 0};
  bool valid = true;
  const ecs::EntityId e = Entity();
  auto source = Source(at, valid);
  World::AddComponent(e, source);
  // Two pairs of events are given so that the posted names reveal which kind was chosen: the
  // focused pair for the local character in focus, the other pair for anyone else.
  auto move = std::make_shared<MovementSound>();
  move->FocusedStart = "focused_start";
  move->FocusedStop = "focused_stop";
  move->OtherStart = "other_start";
  move->OtherStop = "other_stop";
  move->Radius = 2;
  World::AddComponent(e, move);
  Frame();  // attaches
  at = {0, 5, 0};  // a vertical step alone is no movement
  Frame();
  EXPECT_EQ(move->State, 0);
  at = {1, 5, 0};
  Frame();
  EXPECT_EQ(move->State, 2);  // no local character in focus
  // The position did not change since the last frame, so the movement ends and its stop event is
  // posted.
  Frame();
  EXPECT_EQ(move->State, 0);
  EXPECT_EQ(Posted(), (std::vector<uint32_t>{platform::SoundIdFromName("other_start"), platform::SoundIdFromName("other_stop")}));

  // While moving, the step over the radius squared goes to the emitter; invalid stops.
  engine.Clear();
  at = {2, 5, 0};
  Frame();
  // The first step started the movement and this one is measured: 1 m against a radius of 2 gives
  // (1 / 2) squared, or 0.25.
  at = {3, 5, 0};
  Frame();
  ASSERT_FALSE(engine.parameters().empty());
  EXPECT_FLOAT_EQ(engine.parameters().back().value, 0.25f);
  EXPECT_EQ(engine.parameters().back().parameterId, platform::SoundParameterIds::Get(23));
  // No further step is needed to stop: losing validity ends the movement, and the stop still
  // belongs to the pair it started with.
  valid = false;
  Frame();
  EXPECT_EQ(move->State, 0);
  EXPECT_EQ(Posted().back(), platform::SoundIdFromName("other_stop"));
  engine::Object::DestroyImmediate(source->Emitter.get());
}

TEST_F(SoundEntitySystemsTest, APostKeepsItsHandleUnlessFireAndForget) {
  auto emitter = engine::GameObject::Create("emitter");
  const ecs::EntityId kept = Entity();
  Link(kept, emitter);
  World::AddComponentValue(kept, ecs::SoundEventId{77});
  const ecs::EntityId dropped = Entity();
  Link(dropped, emitter);
  World::AddComponentValue(dropped, ecs::SoundEventId{78});
  // The tag is the only difference in kind between the two requests. With it the entity is
  // destroyed after posting; without it the entity stays and receives the playing id.
  World::AddComponentValue(dropped, ecs::FireAndForgetTag{});
  Frame();
  ASSERT_EQ(engine.posted().size(), 2u);
  EXPECT_FALSE(World::IsAlive(dropped));
  ASSERT_TRUE(World::IsAlive(kept));
  ecs::SoundPlayingId* handle = World::TryGetComponent<ecs::SoundPlayingId>(kept);
  ASSERT_TRUE(handle);
  const auto posted = engine.posted();
  // The order in which the two entities are processed is not assumed, so the matching post is
  // found by its event id.
  EXPECT_EQ(static_cast<uint32_t>(handle->PlayingId), posted[0].eventId == 77 ? posted[0].playingId : posted[1].playingId);
  Frame();
  EXPECT_EQ(engine.posted().size(), 2u);  // the request is done
  engine::Object::DestroyImmediate(emitter.get());
}

TEST_F(SoundEntitySystemsTest, PositionSwitchAndParameterRequestsRunOnTheEmitterAndTheEntityGoes) {
  auto emitter = engine::GameObject::Create("emitter");
  const ecs::EntityId e = Entity();
  Link(e, emitter);
  // Three kinds of request share one entity and all must be served in the same frame, before the
  // entity is destroyed. No fire-and-forget tag is needed for that.
  World::AddComponentValue(e, ecs::SoundPosition{{3, 2, 1}});
  World::AddComponentValue(e, ecs::SoundSwitch{5, 6});
  World::AddComponentValue(e, ecs::SoundParameter{9, 0.5f});
  Frame();
  EXPECT_EQ(emitter->transform()->position(), (Vector3{3, 2, 1}));
  EXPECT_EQ(engine.switches(), (std::vector<platform::SwitchSetting>{{5, 6, emitter->GetInstanceID()}}));
  // The parameter is set without a game object, while the switch above carries the emitter's id.
  EXPECT_EQ(engine.parameters(), (std::vector<platform::ParameterSetting>{{9, 0.5f, std::nullopt}}));
  EXPECT_FALSE(World::IsAlive(e));

  // A bare link is no request: the listener's entity stays.
  const ecs::EntityId bare = Entity();
  Link(bare, emitter);
  Frame();
  EXPECT_TRUE(World::IsAlive(bare));
  engine::Object::DestroyImmediate(emitter.get());
}

TEST_F(SoundEntitySystemsTest, AThresholdChoicePostsBOnceOrAWhileTheFlagIsClear) {
  auto emitter = engine::GameObject::Create("emitter");
  struct Case {
    ecs::SoundThresholdChoice choice;
    uint32_t posted;
  };
  // The fields are event A, event B, x, y and the flag. With x = 1 below y = 2 the second event,
  // 22, is posted; with x = 2 and y = 1 it is 11, because the flag is clear.
  for (const Case& c : {Case{{11, 22, 1, 2, false}, 22}, Case{{11, 22, 2, 1, false}, 11}}) {
    engine.Clear();
    const ecs::EntityId e = Entity();
    Link(e, emitter);
    World::AddComponentValue(e, ecs::FireAndForgetTag{});
    World::AddComponentValue(e, c.choice);
    Frame();
    EXPECT_EQ(Posted(), std::vector<uint32_t>{c.posted});
  }
  // Flag set and x not below y: nothing is asked.
  engine.Clear();
  const ecs::EntityId held = Entity();
  World::AddComponentValue(held, ecs::SoundThresholdChoice{11, 22, 2, 1, true});
  Frame();
  EXPECT_TRUE(engine.posted().empty());
  engine::Object::DestroyImmediate(emitter.get());
}

TEST_F(SoundEntitySystemsTest, TheStateSwitchIsSetOnlyWhenTheValueChanges) {
  auto emitter = engine::GameObject::Create("emitter");
  const ecs::EntityId e = Entity();
  Link(e, emitter);
  int32_t value = 1;
  auto source = std::make_shared<ecs::SwitchSource>();
  source->GetValue = [&value] { return value; };
  World::AddComponent(e, source);
  Frame();
  EXPECT_TRUE(engine.switches().empty());  // 1 is the value it starts from
  value = 0;
  // Two frames with the same value must give one switch, so the four frames of this test leave two
  // settings in all.
  Frame();
  Frame();
  value = 1;
  Frame();
  const platform::SoundGroup& group = platform::SoundSwitchGroups::Get(StateSwitchSystem::kSwitchGroup);
  const int64_t id = emitter->GetInstanceID();
  // The mapping is reversed: value 0 selects entry 1 of the group and value 1 selects entry 0.
  EXPECT_EQ(engine.switches(), (std::vector<platform::SwitchSetting>{{group.Group, group.Value(1), id}, {group.Group, group.Value(0), id}}));
  engine::Object::DestroyImmediate(emitter.get());
}

TEST_F(SoundEntitySystemsTest, OneShotsRootLinksAndResetRequests) {
  auto emitter = engine::GameObject::Create("emitter");
  emitter->transform()->SetPosition({5, 0, 0});
  const ecs::EntityId shot = Entity();
  Link(shot, emitter);
  // A one-shot names its event by string, and the posted id is the one derived from that name. The
  // request component is taken off once it has been served.
  World::AddComponent(shot, std::make_shared<OneShotSoundRequest>("door_slam"));
  const ecs::EntityId rooted = Entity();
  // This entity starts with the tag alone; the system has to supply both the root object and the
  // link to it.
  World::AddComponentValue(rooted, EmitterRootTag{});
  const ecs::EntityId reset = Entity();
  World::AddComponent(reset, std::make_shared<ecs::SoundPositionResetRequest>());
  Frame();
  EXPECT_EQ(Posted(), std::vector<uint32_t>{platform::SoundIdFromName("door_slam")});
  EXPECT_FALSE(World::TryGetComponent<OneShotSoundRequest>(shot));
  ecs::GameObjectRef* link = World::TryGetComponent<ecs::GameObjectRef>(rooted);
  ASSERT_TRUE(link && link->Object);
  EXPECT_EQ(link->Object->name(), EmitterRootLinkSystem::kRootName);
  EXPECT_TRUE(link->Object->GetComponent<platform::SoundEmitter>());
  bool exists = false;
  // The reset request is replaced by an ordinary position request, and the out parameter tells
  // whether that component is there.
  World::TryGetComponentValue<ecs::SoundPosition>(reset, exists);
  EXPECT_TRUE(exists);
  EXPECT_FALSE(World::TryGetComponent<ecs::SoundPositionResetRequest>(reset));
  // The root was made by the system, not by the test, so it is reached through the link for
  // removal.
  engine::Object::DestroyImmediate(link->Object.get());
  engine::Object::DestroyImmediate(emitter.get());
}

TEST_F(SoundEntitySystemsTest, TheListenerEntityLinksTheHolderAndDelayedDestroyCountsDown) {
  auto listener = engine::GameObject::Create("listener");
  // The holder has to exist before Init, which looks it up to link the entity to its object.
  listener->AddComponent<battle::SoundListenerHolder>();
  ListenerEntity& entity = ListenerEntity::GetInstance();
  entity.Init();
  const ecs::EntityId first = entity.GetEntity();
  ASSERT_TRUE(World::IsAlive(first));
  EXPECT_EQ(World::TryGetComponent<ecs::GameObjectRef>(first)->Object.get(), listener.get());
  // The old entity must die here; otherwise each set-up would leave another linked entity in the
  // world.
  entity.Init();  // a second set-up replaces the entity
  EXPECT_FALSE(World::IsAlive(first));
  const ecs::EntityId second = entity.GetEntity();
  entity.Release();
  EXPECT_FALSE(World::IsAlive(second));
  engine::Object::DestroyImmediate(listener.get());

  const ecs::EntityId e = Entity();
  // The counter is passed by reference and lowered by each call: 2 becomes 1, then 0, and the call
  // that finds 0 destroys the entity.
  int frames = 2;
  DelayedEntityDestroy(e, frames);
  DelayedEntityDestroy(e, frames);
  EXPECT_TRUE(World::IsAlive(e));
  EXPECT_EQ(frames, 0);
  DelayedEntityDestroy(e, frames);
  EXPECT_FALSE(World::IsAlive(e));
  DelayedEntityDestroy(e, frames);  // gone: nothing
}

class AmbientZoneTest : public SoundEntitySystemsTest {
 protected:
  AmbientZoneTest() {
    // The ambience value is static and outlives any one system, so it is reset both before and
    // after each test.
    AmbientZoneSystem::ResetAmbience();
    listener = engine::GameObject::Create("listener");
  }
  ~AmbientZoneTest() override {
    for (auto& z : zones) engine::Object::DestroyImmediate(z->gameObject().get());
    engine::Object::DestroyImmediate(listener.get());
    AmbientZoneSystem::ResetAmbience();
  }
  AmbientZone* Zone(Vector3 at, uint32_t start, uint32_t stop, uint32_t exit, float ambience) {
    auto go = engine::GameObject::Create("zone");
    go->transform()->SetPosition(at);
    engine::Ref<AmbientZone> z = go->AddComponent<AmbientZone>();
    // A zone reaches 5 m from its centre on each axis: one at x = 0 covers -5 to 5, and one at x =
    // 2 covers -3 to 7.
    z->size = {10, 10, 10};
    z->startEvent = start;
    z->stopEvent = stop;
    z->exitEvent = exit;
    z->ambience = ambience;
    zones.push_back(z);
    return z.get();
  }
  /// Frames until the engine's frame count is even or odd, running the system on each.
  void FrameTo(bool even, AmbientZoneSystem& system) {
    // At least one frame always runs. Asking for an even count while already on one takes two
    // frames, so a repeated call moves on to the next even frame.
    do {
      driver.Frame(0.1);
      system.Update();
    } while ((engine::Time::frameCount() % 2 == 0) != even);
  }
  engine::Ref<engine::GameObject> listener;
  std::vector<engine::Ref<AmbientZone>> zones;
};

TEST_F(AmbientZoneTest, ZonesChangeOnEvenFramesOnceAFrame) {
  AmbientZone* a = Zone({0, 0, 0}, 100, 101, 102, 0.3f);
  // The stop event is 0 here, so this zone has none to post and its sound has to be stopped
  // through the playing handle.
  AmbientZone* b = Zone({2, 0, 0}, 200, 0, 202, 0.7f);
  AmbientZoneSystem system(listener->transform());
  FrameTo(false, system);
  ASSERT_EQ(system.GetCurrent(), nullptr);  // nothing on odd frames
  // The listener stands in both zones, but one even frame brings only one change, so the first
  // zone is entered alone.
  FrameTo(true, system);
  EXPECT_EQ(system.GetCurrent(), a);  // b waits for the next even frame
  EXPECT_EQ(Posted(), std::vector<uint32_t>{100});
  EXPECT_FLOAT_EQ(AmbientZoneSystem::GetAmbience(), 0.3f);
  ASSERT_FALSE(engine.switches().empty());
  EXPECT_EQ(engine.switches().back().groupId, platform::SoundEventIds::Get(AmbientZoneSystem::kZoneGroupEntry));

  FrameTo(false, system);
  FrameTo(true, system);
  EXPECT_EQ(system.GetCurrent(), b);  // a is not exclusive
  EXPECT_EQ(Posted(), (std::vector<uint32_t>{100, 101, 200}));  // a's stop event, b's start
  FrameTo(true, system);
  EXPECT_EQ(system.GetCurrent(), b);  // the zones do not take turns

  // Leaving b clears the current zone (its exit sound stays silent: its set is the
  // active one); a takes over on the next even frame and stops b by its handle.
  listener->transform()->SetPosition({-4, 0, 0});
  engine.Clear();
  FrameTo(true, system);
  EXPECT_EQ(system.GetCurrent(), nullptr);
  EXPECT_TRUE(engine.posted().empty());
  // Leaving and entering take separate even frames: the one before only cleared the current zone,
  // and this one starts a.
  FrameTo(true, system);
  EXPECT_EQ(system.GetCurrent(), a);
  EXPECT_EQ(engine.stopped().size(), 1u);
  EXPECT_EQ(Posted(), std::vector<uint32_t>{100});

  // Leaving a zone whose set is not the active one sounds its exit.
  listener->transform()->SetPosition({50, 0, 0});
  // The listener had already left b, so the flag is set by hand to make the system see b being
  // left again. By now a's set is the active one, which lets b's exit event sound while a leaves
  // in silence.
  b->entered = true;
  engine.Clear();
  FrameTo(true, system);
  EXPECT_EQ(Posted(), std::vector<uint32_t>{202});
}

}  // namespace
}  // namespace kestrel::character
