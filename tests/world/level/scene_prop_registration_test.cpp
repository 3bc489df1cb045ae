// Numbered scene props are found by id in the battle context exactly while enabled.

#include <gtest/gtest.h>

#include "battle/context/BattleObjects.h"
#include "render/props/SceneProp.h"
#include "support/LogCapture.h"
#include "world/level/BreakableSceneObject.h"
#include "world/level/LevelFixture.h"

namespace kestrel::world::testing {
namespace {

// Checks that a numbered prop can be looked up by type and id in the battle context while it is
// enabled, and not otherwise. Marker is a minimal prop with a key: it passes its own id on as the
// prop id. Prop() sets that id before activating the object, since enabling is what files the
// prop. The tests then toggle, destroy or duplicate props and look them up again.
class Marker final : public render::ScenePropBase, public battle::IScenePropKey {
 public:
  int32_t GetPropId() const override { return GetId(); }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Marker>(*this); }
};

class ScenePropRegistrationTest : public LevelTest {
 protected:
  /// A prop whose id is set before it is enabled, as in a level.
  template <class T = Marker>
  Ref<T> Prop(int32_t id) {
    Ref<GameObject> go = GameObject::Create("prop" + std::to_string(id));
    go->SetActive(false);
    Ref<T> prop = go->AddComponent<T>();
    prop->SetId(id);
    go->SetActive(true);
    return prop;
  }
};

TEST_F(ScenePropRegistrationTest, APropIsListedWhileEnabledAndGoesWhenDisabledOrDestroyed) {
  Ref<Marker> prop = Prop(5);
  EXPECT_EQ(Context().GetSceneProp<Marker>(5), prop.get()) << "listed on enable, before its start";
  prop->SetEnabled(false);
  EXPECT_EQ(Context().GetSceneProp<Marker>(5), nullptr);
  prop->SetEnabled(true);
  EXPECT_EQ(Context().GetSceneProp<Marker>(5), prop.get());
  prop->gameObject()->SetActive(false);
  EXPECT_EQ(Context().GetSceneProp<Marker>(5), nullptr);
  // Made active again first, so that the destruction itself has a listed prop to take out.
  // Destroy() is deferred, hence the frame before the check.
  prop->gameObject()->SetActive(true);
  engine::Object::Destroy(prop->gameObject());
  Frame();
  EXPECT_EQ(Context().GetSceneProp<Marker>(5), nullptr);
}

TEST_F(ScenePropRegistrationTest, IdZeroIsNeverListed) {
  Ref<Marker> prop = Prop(0);
  EXPECT_EQ(Context().GetSceneProp<Marker>(0), nullptr);
  // Enabling a second time must not file the prop either.
  prop->SetEnabled(false);
  prop->SetEnabled(true);
  EXPECT_EQ(Context().GetSceneProp<Marker>(0), nullptr);
}

TEST_F(ScenePropRegistrationTest, ASecondPropWithATakenIdIsKeptOutAndLeavesTheFirstListed) {
  Ref<Marker> first = Prop(9);
  // Capturing begins after the first prop is filed, so the single error belongs to the second.
  kestrel::testing::LogCapture log;
  Ref<Marker> second = Prop(9);
  EXPECT_EQ(Context().GetSceneProp<Marker>(9), first.get());
  EXPECT_EQ(log.Count(engine::LogType::Error, "with id 9"), 1u) << log.Dump();
  EXPECT_TRUE(log.Contains("Marker")) << "names the type: " << log.Dump();
  // Both props carry id 9, so removal by id alone would drop the first one here.
  second->SetEnabled(false);
  EXPECT_EQ(Context().GetSceneProp<Marker>(9), first.get()) << "the kept-out prop's disable takes nothing";
}

TEST_F(ScenePropRegistrationTest, WithoutABattleContextEnablingAndDisablingDoNothing) {
  battle::BattleManager::End();
  battle::ActiveBattle::Clear();
  // The prop is enabled twice with no context to file it in. The context made afterwards does not
  // pick it up, although the prop is still enabled.
  Ref<Marker> prop = Prop(3);
  prop->SetEnabled(false);
  prop->SetEnabled(true);
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  EXPECT_EQ(Context().GetSceneProp<Marker>(3), nullptr) << "listed only by an enable while a context exists";
}

TEST_F(ScenePropRegistrationTest, ALevelPropLeavesTheListWhenDisabled) {
  Ref<BreakableSceneObject> vase = Prop<BreakableSceneObject>(21);
  Frame();
  EXPECT_EQ(Context().GetSceneProp<BreakableSceneObject>(21), vase.get());
  vase->SetEnabled(false);
  EXPECT_EQ(Context().GetSceneProp<BreakableSceneObject>(21), nullptr);
}

}  // namespace
}  // namespace kestrel::world::testing
