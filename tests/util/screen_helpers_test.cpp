// The small scene helpers: the screen fitter's widths by aspect, the object
// the restart event destroys, the position publisher and the button gate on
// the entity's script float.
#include <gtest/gtest.h>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/ScriptFloat.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/ui/Selectable.h"
#include "util/misc/InteractableByValue.h"
#include "util/misc/ScreenHelpers.h"

namespace kestrel::util::testing {
namespace {

using engine::Ref;

class ScreenHelpersTest : public engine::testing::EngineTest {
 protected:
  ~ScreenHelpersTest() override {
    engine::Screen::SetResolution(1920, 1080);
    for (auto& o : objects) engine::Object::DestroyImmediate(o.get());
  }
  Ref<engine::GameObject> Make(const std::string& name) {
    Ref<engine::GameObject> go = engine::GameObject::Create(name);
    objects.push_back(go);
    return go;
  }
  std::vector<Ref<engine::GameObject>> objects;
};

TEST_F(ScreenHelpersTest, TheFitterKeepsTheReferenceWidthBetweenTheReferenceAndTheWidestAspect) {
  Ref<engine::GameObject> go = Make("Fit");
  Ref<engine::RectTransform> rect = go->AddComponent<engine::RectTransform>();
  Ref<ScreenFitter> fit = go->AddComponent<ScreenFitter>();
  fit->margin = 120;  // widest: (240 + 1920) / 1080 = 2.0
  struct Case {
    int w, h;
    float width;
  };
  for (const Case& c : {Case{1920, 1080, 1920}, Case{1440, 1080, 1440}, Case{2052, 1080, 1920}, Case{2400, 1080, 2160}}) {
    engine::Screen::SetResolution(c.w, c.h);
    Frame();
    EXPECT_FLOAT_EQ(rect->sizeDelta().x, c.width) << c.w << " x " << c.h;
    EXPECT_FLOAT_EQ(rect->sizeDelta().y, 1080);
  }
  rect->SetSizeDelta({1, 1});
  engine::Screen::SetResolution(2401, 1080);  // 0.0009 wider
  Frame();
  EXPECT_FLOAT_EQ(rect->sizeDelta().x, 1) << "a change of 0.001 or less is ignored";
  fit->ForceApply();
  EXPECT_FLOAT_EQ(rect->sizeDelta().x, 2401 - 240);

  fit->fitByHeight = true;
  fit->scale = 0.5f;
  fit->Apply(4.0f / 3.0f);
  EXPECT_FLOAT_EQ(rect->sizeDelta().x, 720);
  EXPECT_FLOAT_EQ(rect->sizeDelta().y, 540);
}

TEST_F(ScreenHelpersTest, TheRestartEventDestroysTheKeptObject) {
  Ref<engine::GameObject> go = engine::GameObject::Create("Kept");
  go->AddComponent<DestroyOnEvent>();
  EventMessenger::Broadcast(EventIds::At(DestroyOnEvent::kEventIndex));
  Frame();
  EXPECT_FALSE(go);
  EventMessenger::Broadcast(EventIds::At(DestroyOnEvent::kEventIndex));  // no listener left behind
}

TEST_F(ScreenHelpersTest, ThePublisherWritesOnlyWhileOn) {
  PositionPublisher::ResetValue();
  Ref<engine::GameObject> go = Make("Source");
  go->transform()->SetPosition({1, 2, 3});
  Ref<PositionPublisher> p = go->AddComponent<PositionPublisher>();
  p->radius = 4;
  Frame();
  EXPECT_EQ(PositionPublisher::Value(), engine::Vector4());
  p->SetPublishing(true);
  Frame();
  EXPECT_EQ(PositionPublisher::Value(), engine::Vector4(1, 2, 3, 4));

}

TEST_F(ScreenHelpersTest, TheScriptFloatGatesTheButton) {
  Ref<engine::Button> button = Make("Button")->AddComponent<engine::Button>();
  ecs::EntityId entity = ecs::EntityWorldHost::GetWorld().CreateEntity();
  auto holder = std::make_shared<InteractableButton>();
  holder->button = button;
  ecs::EntityWorldHost::AddComponent(entity, holder);
  ecs::EntityWorldHost::AddComponentValue(entity, ecs::ScriptFloat{1.0f});
  InteractableByValue system;
  system.Execute(entity);
  EXPECT_FALSE(button->interactable());
  ecs::EntityWorldHost::GetComponentValue<ecs::ScriptFloat>(entity).value = 0;
  system.Execute(entity);
  EXPECT_TRUE(button->interactable());
  system.Execute(entity);
  EXPECT_TRUE(button->interactable());
  ecs::EntityWorldHost::GetWorld().DestroyEntity(entity);
}

}  // namespace
}  // namespace kestrel::util::testing
