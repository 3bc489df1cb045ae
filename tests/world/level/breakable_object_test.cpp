// Breakable scene objects: the break's sound, hiding and restoring, and the packed id.

#include <gtest/gtest.h>

#include "core/PackedIdUtil.h"
#include "ecs/PackedIdSource.h"
#include "platform/SoundIds.h"
#include "platform/SoundStandIn.h"
#include "render/props/LevelMarkers.h"
#include "world/level/BreakableSceneObject.h"
#include "world/level/LevelFixture.h"

namespace kestrel::world::testing {
namespace {

class BreakableTest : public LevelTest {
 protected:
  Ref<BreakableSceneObject> Breakable(int id, int soundSwitch) {
    Ref<GameObject> go = GameObject::Create("vase");
    // Inactive while the component is added, so the id and sound switch are already set when
    // activation and the following frame run.
    go->SetActive(false);
    Ref<BreakableSceneObject> b = go->AddComponent<BreakableSceneObject>();
    b->SetId(id);
    b->soundSwitch = soundSwitch;
    go->SetActive(true);
    Frame();
    return b;
  }
};

TEST_F(BreakableTest, ABreakPlaysTheSwitchedSoundHidesAndARestoreShowsAgain) {
  platform::testing::ScopedSoundStandIn sound;
  const uint32_t event = platform::SoundEventIds::Get(BreakableSceneObject::kBreakSoundEvent);
  auto posted = [&] {
    int n = 0;
    for (const auto& p : sound.standIn->posted()) n += p.eventId == event;
    return n;
  };
  Ref<BreakableSceneObject> silent = Breakable(3, 0);
  silent->Break();
  EXPECT_FALSE(silent->gameObject()->activeSelf());
  EXPECT_EQ(posted(), 0) << "switch 0 breaks silently";
  silent->Restore();
  EXPECT_TRUE(silent->gameObject()->activeSelf());

  Ref<BreakableSceneObject> loud = Breakable(4, 5);
  EXPECT_EQ(Context().GetObject<BreakableSceneObject>(4), loud.get()) << "among the battle's scene props";
  loud->gameObject()->AddComponent<render::ObjectTypeTag>()->type = 99;  // a type without debris
  loud->Break();
  EXPECT_EQ(posted(), 1);
  const uint32_t group = platform::SoundSwitchGroups::Get(BreakableSceneObject::kBreakSwitchGroup).Group;
  bool switched = false;
  // State 5 is the sound switch given to this prop; one matching record among all the switches is
  // enough.
  for (const auto& s : sound.standIn->switches()) switched |= s.groupId == group && s.stateId == 5u;
  EXPECT_TRUE(switched);
  EXPECT_FALSE(loud->gameObject()->activeSelf());

  EXPECT_EQ(ecs::PackedIdLookup::FromGameObject(loud->gameObject()), ecs::PackedId(PackedIdUtil::ComposeKindOwner(6, 4)))
      << "what touches its collider finds its id on its object";
  // This lookup lists active props only, unlike Find in the next test, which also returns hidden
  // ones.
  EXPECT_EQ(Context().GetObject<BreakableSceneObject>(4), nullptr) << "hidden, so no longer listed";
}

TEST_F(BreakableTest, AsAHitStateObjectItBreaksOnceAndIsFoundWhileHiddenToBeRestored) {
  platform::testing::ScopedSoundStandIn sound;
  Ref<BreakableSceneObject> vase = Breakable(8, 5);
  auto* state = Context().GetSceneProp<battle::IHitStateObject>(8);
  ASSERT_EQ(state, vase.get());
  state->ApplyHitState();
  EXPECT_FALSE(vase->gameObject()->activeSelf());
  ASSERT_EQ(BreakableSceneObject::Find(8), vase.get()) << "hidden, yet found by its scene id";
  // The sounds are counted after both hits, so a second break would make the total 2.
  BreakableSceneObject::Find(8)->ApplyHitState();
  const uint32_t event = platform::SoundEventIds::Get(BreakableSceneObject::kBreakSoundEvent);
  int breaks = 0;
  for (const auto& p : sound.standIn->posted()) breaks += p.eventId == event;
  EXPECT_EQ(breaks, 1) << "a hidden object takes no second break";
  BreakableSceneObject::Find(8)->RevertHitState();
  EXPECT_TRUE(vase->gameObject()->activeSelf());
  EXPECT_EQ(Context().GetObject<BreakableSceneObject>(8), vase.get()) << "listed again";
  // Destroyed at once, so Find must forget the prop without a frame in between.
  Object::DestroyImmediate(vase->gameObject());
  EXPECT_EQ(BreakableSceneObject::Find(8), nullptr);
}

}  // namespace
}  // namespace kestrel::world::testing
