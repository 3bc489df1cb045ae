// The forced level of detail: the level of the quality option on every
// target, later ones in their first frame, a change once, and groups that are
// hidden or gone.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"
#include "engine/GameObject.h"
#include "engine/LODGroup.h"
#include "engine/Player.h"
#include "render/quality/QualityManager.h"
#include "battle/features/LodForcing.h"

namespace kestrel::settings {
namespace {

// Drives LodForcing through whole frames of the entity world. The fixture builds entities that
// reference three-level groups, sets the quality option before Init, and reads forcedLOD after a
// world update. Systems are registered once, during static initialisation, while the forcing
// itself is a singleton whose state would reach the next test if the fixture did not release it.
const bool kSystemsRegistered = (LodForcing::RegisterSystems(), true);

class LodForcingTest : public ::testing::Test {
 protected:
  ~LodForcingTest() override {
    // Entities go before the objects whose groups they reference, and the liveness check allows
    // for one a test has already removed.
    for (const ecs::EntityId& e : entities_) {
      if (ecs::EntityWorldHost::IsAlive(e)) ecs::EntityWorldHost::GetWorld().DestroyEntity(e);
    }
    for (auto& o : objects_) engine::Object::DestroyImmediate(o.get());
    LodForcing::GetInstance().Release();
  }
  // Targets are stored in call order, so entities_[0] belongs to the first group returned. The
  // result is a borrowed pointer.
  engine::LODGroup* Target() {
    engine::Ref<engine::GameObject> view = engine::GameObject::Create("view");
    objects_.push_back(view);
    engine::Ref<engine::LODGroup> group = view->AddComponent<engine::LODGroup>();
    group->SetLODCount(3);
    const ecs::EntityId entity = ecs::EntityWorldHost::GetWorld().CreateEntity();
    auto target = std::make_shared<ecs::LodGroupRef>();
    target->Group = group;
    ecs::EntityWorldHost::AddComponent(entity, target);
    entities_.push_back(entity);
    return group.get();
  }
  static void Frame() { ecs::EntityWorldHost::Instance().Update(); }
  static void Start(int option) {
    render::QualityManager::GetInstance().SetQualityOption(option);
    LodForcing::GetInstance().Init();
  }

  engine::Player player_;
  std::vector<ecs::EntityId> entities_;
  std::vector<engine::Ref<engine::GameObject>> objects_;
};

TEST_F(LodForcingTest, TheQualityOptionsLevelReachesEveryTargetNowAndLater) {
  ASSERT_TRUE(kSystemsRegistered);
  engine::LODGroup* first = Target();
  Start(1);
  Frame();
  EXPECT_EQ(first->forcedLOD(), 1);
  EXPECT_FALSE(LodForcing::IsDirty()) << "the change is done after one frame";
  engine::LODGroup* later = Target();
  Frame();
  EXPECT_EQ(later->forcedLOD(), 1) << "a later target in its first frame";
  // Moves the group off the forced level by hand: had the next frame forced again, it would read 1
  // instead of 2.
  first->ForceLOD(2);
  LodForcing::SetLevel(1);
  EXPECT_FALSE(LodForcing::IsDirty()) << "the same level is no change";
  Frame();
  EXPECT_EQ(first->forcedLOD(), 2) << "nothing forced again";

  LodForcing::GetInstance().Release();
  // The option is not itself the level: option 1 forces level 1, while option 3 forces 0, as
  // option 2 does in the next test.
  Start(3);
  Frame();
  EXPECT_EQ(first->forcedLOD(), 0);
  EXPECT_EQ(later->forcedLOD(), 0);
}

TEST_F(LodForcingTest, AHiddenGroupKeepsItsLevelAndAGoneOneDropsItsMarkerAndRequest) {
  engine::LODGroup* hidden = Target();
  engine::LODGroup* gone = Target();
  Start(2);
  Frame();
  ASSERT_EQ(hidden->forcedLOD(), 0);
  hidden->gameObject()->SetActive(false);
  ecs::EntityWorldHost::AddComponent(entities_[1], std::make_shared<ecs::BehaviourResolveRequest>());
  // The entity outlives its group here, so the systems meet a reference to a destroyed object.
  engine::Object::DestroyImmediate(gone->gameObject().get());
  LodForcing::SetLevel(1);
  Frame();
  EXPECT_EQ(hidden->forcedLOD(), 0) << "an inactive group is not forced";
  EXPECT_FALSE(ecs::EntityWorldHost::HasComponent<ecs::ForcedLod>(entities_[0]))
      << "its request is removed all the same";
  EXPECT_FALSE(ecs::EntityWorldHost::HasComponent<ecs::BehaviourResolveRequest>(entities_[1]))
      << "a destroyed group takes the pending marker off";
  EXPECT_FALSE(ecs::EntityWorldHost::HasComponent<ecs::ForcedLod>(entities_[1])) << "and its request";
  // A second frame shows that the dead group does not get a fresh request while its entity lives
  // on.
  Frame();
  EXPECT_FALSE(ecs::EntityWorldHost::HasComponent<ecs::ForcedLod>(entities_[1])) << "nothing asks again";
}

}  // namespace
}  // namespace kestrel::settings
