// The placed devices: the status device is idle until its key 26 is set and
// tells its removal once, the anchored device on every removal and picks its
// anchor by side and motion state, previews need a local agent, and the area
// device's zone lives from its addition to its removal, replays included.

#include <gtest/gtest.h>

#include <memory>

#include "battle/BattleContext.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/volumes/TriggerZoneSet.h"
#include "core/StateRegistry.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "support/LogCapture.h"
#include "world/queries/PhysicsQuery.h"
#include "world/scene_objects/Devices.h"
#include "world/scene_objects/SceneObjectCommands.h"
#include "world/scene_objects/SceneObjectFixture.h"

namespace kestrel::world::testing {
namespace {

// Makes devices through the object factory on the fixture's battle, then drives them directly or
// through the battle context and compares what they report. The steps follow a device's life: it
// is made, added, viewed, removed, and in one test taken back and forth over its removal by a
// rewind. Zone builder, device tuning, local player and local proxy are shared beyond a single
// device, so a test that changes one has to think of the tests after it.
class Devices : public SceneObjectTest {
 protected:
  template <class T>
  T* Make(uint32_t kind, uint32_t value = 1) {
    // The cast gives null when the factory builds another type for this kind. EXPECT_NE only
    // records that and still returns the null, so callers assert on the pointer before they use
    // it.
    auto* object = dynamic_cast<T*>(ObjectFactory::Create(Id(kind, value), {1, 0, 1},
                                                          engine::Quaternion::identity(), kPlain, 1));
    EXPECT_NE(object, nullptr);
    return object;
  }
};

TEST_F(Devices, AStatusDeviceIsIdleUntilKey26AndTellsItsRemovalOnceTheAnchoredOneEveryTime) {
  LiveAt(1);
  auto* status = Make<StatusDevice>(7);
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->IsIdle());
  status->SetStatus(StatusDevice::kIdleKey, 2);
  EXPECT_FALSE(status->IsIdle());
  // The fallback passed here is 0, so a 2 can only be the value set above.
  EXPECT_EQ(status->GetStatus(StatusDevice::kIdleKey, 0), 2);

  auto* anchored = Make<AnchoredDevice>(8);
  ASSERT_NE(anchored, nullptr);
  int statusRemovals = 0, anchoredRemovals = 0;
  status->Removed.Add([&] { ++statusRemovals; });
  anchored->Removed.Add([&] { ++anchoredRemovals; });
  // Both devices get the same two calls, so the counts of 1 and 2 come from the devices and not
  // from the loop.
  for (int i = 0; i < 2; ++i) {
    status->OnRemoved();
    anchored->OnRemoved();
  }
  EXPECT_EQ(statusRemovals, 1);
  EXPECT_EQ(anchoredRemovals, 2);
}

TEST_F(Devices, AViewsEntityAnswersForTheObjectItIsBoundToAndAGivenBackAnchoredDeviceHidesAtOnce) {
  LiveAt(1);
  auto* first = Make<AnchoredDevice>(8, 1);
  auto* second = Make<AnchoredDevice>(8, 2);
  ASSERT_TRUE(first && second && first->GetViewedModel() && second->GetViewedModel());
  // A view whose entity carries the id component the interaction steps read: the prefab cannot know the id,
  // and a pooled view is bound to one object after another.
  auto object = engine::GameObject::Create("IdView");
  object->AddComponent<ecs::EcsValueBehaviour<ecs::ObjectId>>();
  object->AddComponent<ecs::EntityBehaviour>();
  engine::Ref<SmoothedObjectView> idView = object->AddComponent<SmoothedObjectView>();
  // One view is bound to both devices in turn. They were made with values 1 and 2, so an id left
  // over from the first binding would fail the second pass.
  for (AnchoredDevice* device : {first, second}) {
    idView->Bind(device->GetViewedModel());
    ASSERT_TRUE(ecs::EntityWorldHost::HasComponent<ecs::ObjectId>(idView->GetEntityRef()));
    EXPECT_EQ(ecs::EntityWorldHost::GetComponentValue<ecs::ObjectId>(idView->GetEntityRef()).Id, device->GetId());
  }
  // Unbound before its object is destroyed, so the view does not go away while still bound to the
  // second device's model.
  idView->Bind(nullptr);
  engine::Object::DestroyImmediate(object);

  auto* view = dynamic_cast<PhysicsObjectView*>(first->GetViewedModel()->GetView());
  ASSERT_NE(view, nullptr);
  // Shown first, so that the hidden state checked below has to come from Remove.
  view->SetActive(true);
  kestrel::testing::LogCapture log;
  battle::IRemovableObject& removable = *first;
  removable.Remove();
  EXPECT_FALSE(view->IsShown()) << "the given-back device goes from the screen before its removal";
  EXPECT_EQ(log.Errors(), 0u);
}

TEST_F(Devices, TheAnchoredPreviewPicksItsAnchorBySideAndMotionState) {
  DeviceTuning& tuning = GetDeviceTuning();
  // The tuning is reached by reference and changed in place. This copy is written back once the
  // cases have run; the checks in between are EXPECTs, which do not leave the test early.
  const DeviceTuning saved = tuning;
  tuning.anchorPreview.indexFront = 2;
  tuning.anchorPreview.indexBehind = 3;
  tuning.anchorPreview.extraFirstFront = 11;
  tuning.anchorPreview.extraFirstBehind = 12;
  tuning.anchorPreview.extraSecondFront = 21;
  tuning.anchorPreview.extraSecondBehind = 22;
  // The index follows the side alone, while the extra also follows the motion state: 1 and 2 use
  // the first pair, 3 the second, 0 and 4 give 0. So behind with motion 2 gives index 3 and extra
  // 12. The tuning values all differ, which makes a mixed-up field visible.
  struct Case {
    bool behind;
    int32_t motion;
    int32_t index;
    int32_t extra;
  } cases[] = {{false, 0, 2, 0}, {true, 0, 3, 0}, {false, 1, 2, 11}, {true, 2, 3, 12},
               {false, 3, 2, 21}, {true, 3, 3, 22}, {true, 4, 3, 0}};
  for (const Case& c : cases) {
    const auto [index, extra] = AnchoredDevice::SelectAnchorValues(c.behind, c.motion);
    EXPECT_EQ(index, c.index) << c.behind << " " << c.motion;
    EXPECT_EQ(extra, c.extra) << c.behind << " " << c.motion;
  }
  tuning = saved;

  // Behind is strictly behind the anchor's facing; a point on its plane is neither side.
  auto anchor = engine::GameObject::Create("Anchor");
  auto set = anchor->AddComponent<AnchorSet>();
  // The anchor is neither moved nor turned and faces +z, so z -1 lies behind it and z 1 does not.
  // The point {1, 0, 0} is at a right angle to the facing and must fail both tests.
  EXPECT_TRUE(PhysicsQuery::IsPointBehind(*set, {0, 0, -1}));
  EXPECT_FALSE(PhysicsQuery::IsPointBehind(*set, {0, 0, 1}));
  EXPECT_FALSE(PhysicsQuery::IsPointBehind(*set, {1, 0, 0}));
  EXPECT_FALSE(PhysicsQuery::IsPointInFront(*set, {1, 0, 0}));
  engine::Object::DestroyImmediate(anchor);
}

TEST_F(Devices, APreviewWithoutALocalAgentIsTheZeroRecordAndALog) {
  LiveAt(1);
  auto* status = Make<StatusDevice>(7);
  auto* anchored = Make<AnchoredDevice>(8);
  ASSERT_TRUE(status && anchored);
  // A point other than zero, so the zero devicePoint expected below cannot be the device's own.
  status->SetDevicePoint({5, 5, 5});
  kestrel::testing::LogCapture log;
  const ThrowPreviewArgs a = status->GetPreview();
  const ThrowPreviewArgs b = anchored->GetPreview();
  // One log for each of the two previews.
  EXPECT_EQ(log.Count("has no local agent"), 2u);
  for (const ThrowPreviewArgs& r : {a, b}) {
    EXPECT_EQ(r.devicePoint, engine::Vector3());
    EXPECT_EQ(r.launchPoint, engine::Vector3());
    EXPECT_EQ(r.previewObject, nullptr);
  }
}

TEST_F(Devices, TheAreaDevicesZoneLivesFromItsAdditionToItsRemovalAndComesBackInAReplay) {
  int built = 0;
  // The lambda holds built by reference and the builder is static, so it is replaced by an empty
  // one at the end of the test.
  AddTriggerZoneCommand::SetBuilder([&](int32_t, engine::Vector3, engine::Quaternion) {
    ++built;
    return std::make_unique<battle::CompositeVolume>();
  });
  LiveAt(1);
  auto* area = Make<AreaDevice>(32);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(Context().GetTriggerRegistry().Count(), 0u) << "not before it is added";
  Context().AddWorldObject(area);
  EXPECT_EQ(Context().GetTriggerRegistry().Count(), 1u);
  LiveAt(2);
  Context().RemoveWorldObject(area->GetId());
  EXPECT_EQ(Context().GetTriggerRegistry().Count(), 0u);

  // The zone was added at 1 and taken out at 2. Going back to 1.5 undoes just the removal, and
  // playing on to 2.5 carries it out again.
  Rewind(1.5f);
  EXPECT_EQ(Context().GetTriggerRegistry().Count(), 1u) << "the removal was taken back";
  PlayTo(2.5f);
  EXPECT_EQ(Context().GetTriggerRegistry().Count(), 0u);
  // Once for the addition and once more when the removal is undone.
  EXPECT_GE(built, 2);
  AddTriggerZoneCommand::SetBuilder({});
}

TEST_F(Devices, TheAreaModelFilesItsTriggerAreaWhileSpawnedAndKeepsWhatIsInside) {
  LiveAt(1);
  auto* area = Make<AreaDevice>(32);
  ASSERT_NE(area, nullptr);
  auto* model = dynamic_cast<AreaDeviceModel*>(area->GetViewedModel());
  ASSERT_NE(model, nullptr);
  TriggerAreaEntry* entry = model->GetTriggerArea();
  ASSERT_NE(entry, nullptr) << "filed on spawn";
  EXPECT_EQ(Context().FindInteraction(area->GetId()), entry);
  model->Spawn({1, 0, 1}, engine::Quaternion::identity());
  EXPECT_EQ(model->GetTriggerArea(), entry) << "a second spawn keeps the first area";

  auto go = engine::GameObject::Create("Visitor");
  auto collider = go->AddComponent<engine::BoxCollider>();
  entry->Enter(collider);
  // The same collider entering twice counts as one occupant, so the single Exit below is enough to
  // empty the area.
  entry->Enter(collider);
  EXPECT_EQ(model->GetOccupants().size(), 1u);
  entry->Exit(collider);
  EXPECT_TRUE(model->GetOccupants().empty());

  model->Despawn();
  EXPECT_EQ(model->GetTriggerArea(), nullptr);
  EXPECT_EQ(Context().FindInteraction(area->GetId()), nullptr);
  engine::Object::DestroyImmediate(go);
}

// The character a down player's stand-in shows, as the session's local proxy.
struct ShownCharacter final : battle::IBattleCharacter {
  uint64_t GetPackedId() const override { return 0; }
  int GetTeamId() const override { return 1; }
  bool IsDead() const override { return false; }
  // The same id as the player who placed the device; this match decides ownership while the
  // session's own id is 0.
  int GetCharacterId() const override { return 3; }
};
struct StandIn final : battle::IBattleAgent {
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return &shown; }
  ShownCharacter shown;
};

TEST_F(Devices, TheAreaDeviceStaysTheClientsOwnWhileItsPlayerIsDownAndIsNeverAnotherPlayers) {
  LiveAt(1);
  auto* area = Make<AreaDevice>(32);  // placed by player 3
  ASSERT_NE(area, nullptr);
  Session().SetLocalPlayerId(3);
  EXPECT_TRUE(area->IsOwnedByLocalPlayer());
  Session().SetLocalPlayerId(4);
  EXPECT_FALSE(area->IsOwnedByLocalPlayer());

  // Down just after placing it: the session's id is 0 and the stand-in shows player 3.
  StandIn standIn;
  Session().SetLocalPlayerId(0);
  EXPECT_FALSE(area->IsOwnedByLocalPlayer()) << "no player and no stand-in: nobody's";
  Context().SetLocalProxy(&standIn);
  EXPECT_TRUE(area->IsOwnedByLocalPlayer());
  Context().SetLocalProxy(nullptr);
}

}  // namespace
}  // namespace kestrel::world::testing
