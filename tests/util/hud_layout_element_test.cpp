#include "util/HudLayoutElement.h"

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::util {
namespace {

class HudLayoutElementTest : public engine::testing::EngineTest {
 protected:
  HudLayoutElementTest() { HudLayoutStore::GetInstance().Reset(); }
  ~HudLayoutElementTest() override { HudLayoutStore::GetInstance().Reset(); }

  /// A widget scaled (2, 1, 1) at (30, 40) whose group shows alpha 0.5.
  engine::Ref<HudLayoutElement> Widget(int32_t key) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("Widget");
    engine::RectTransform::Of(go)->SetAnchoredPosition({30, 40});
    go->transform()->SetLocalScale({2, 1, 1});
    go->AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
    auto element = go->AddComponent<HudLayoutElement>();
    element->key = key;
    return element;
  }
  static std::shared_ptr<HudLayoutData> Layout(int32_t key, HudLayoutValue value) {
    auto data = std::make_shared<HudLayoutData>();
    data->Set(key, value);
    return data;
  }
  static float Alpha(const engine::Ref<HudLayoutElement>& e) {
    return e->gameObject()->GetComponent<engine::CanvasGroup>()->alpha();
  }
};

TEST_F(HudLayoutElementTest, TheValueMultipliesTheLookAtAwakeUniformlyFromItsStartOn) {
  HudLayoutStore::GetInstance().SetData(Layout(7, {0.5f, 1.0f, {10, -5}}));
  auto element = Widget(7);
  EXPECT_FLOAT_EQ(Alpha(element), 0.5f) << "the initial look until the start";
  Frame();
  ASSERT_TRUE(element->IsStarted());
  EXPECT_FLOAT_EQ(Alpha(element), 0.25f);
  const engine::Vector3 scale = element->transform()->localScale();
  EXPECT_EQ((std::vector<float>{scale.x, scale.y, scale.z}), (std::vector<float>{2, 2, 2}));
  EXPECT_EQ(element->GetRect()->anchoredPosition(), engine::Vector2(40, 35));

  element->ResetToDefault();
  EXPECT_FLOAT_EQ(Alpha(element), 0.5f);
  EXPECT_EQ(element->GetRect()->anchoredPosition(), engine::Vector2(30, 40));
}

TEST_F(HudLayoutElementTest, TheFlagHidesTheLayoutWithoutLosingItAndEveryChangeReachesTheElements) {
  HudLayoutStore& store = HudLayoutStore::GetInstance();
  auto element = Widget(3);
  Frame();
  store.SetEnabled(false);
  store.SetData(Layout(3, {1.0f, 1.5f, {}}));
  EXPECT_FLOAT_EQ(element->transform()->localScale().y, 2) << "nothing visible while the flag is off";
  store.SetEnabled(true);
  EXPECT_FLOAT_EQ(element->transform()->localScale().y, 3);

  // Not yet started: a change is still read and shown.
  auto late = Widget(3);
  store.SetData(Layout(3, {1.0f, 0.5f, {}}));
  EXPECT_FLOAT_EQ(late->transform()->localScale().y, 1);

  engine::Object::DestroyImmediate(engine::Ref<engine::Object>(element->gameObject().get()));
  store.SetData(nullptr);  // a destroyed element no longer listens
  EXPECT_FLOAT_EQ(late->transform()->localScale().y, 2);
}

}  // namespace
}  // namespace kestrel::util
