// Layout sizes read from an object's elements, the rebuild pass over layout
// controllers, dirty-layout callbacks and screen points in a rect's space.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "UiFixture.h"

namespace kestrel::engine::testing {
namespace {

class LayoutTest : public UiTest {
 protected:
  LayoutTest() { LayoutRebuilder::Reset(); }
  ~LayoutTest() override { LayoutRebuilder::Reset(); }
};

TEST_F(LayoutTest, SizesComeFromTheHighestPriorityElementWithAnOpinion) {
  auto go = Child("Label");
  auto rect = RectTransform::Of(go);
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(rect), 0) << "no elements";
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(nullptr), 0);

  auto text = go->AddComponent<Text>();
  text->fontSize = 20;
  text->SetText("abcd");  // 40 x 20
  EXPECT_EQ(LayoutUtility::GetMinWidth(rect), 0);
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(rect), 40);
  EXPECT_EQ(LayoutUtility::GetPreferredHeight(rect), 20);

  auto element = go->AddComponent<LayoutElement>();
  element->preferredWidthValue = 15;  // priority 1 beats the text's 0
  element->minHeightValue = 30;
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(rect), 15);
  EXPECT_EQ(LayoutUtility::GetPreferredHeight(rect), 30) << "never below the minimum";
  EXPECT_EQ(LayoutUtility::GetMinHeight(rect), 30);

  auto second = go->AddComponent<LayoutElement>();
  second->preferredWidthValue = 25;  // same priority: the larger wins
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(rect), 25);
  second->SetEnabled(false);
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(rect), 15) << "a disabled element has no say";
  element->SetEnabled(false);
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(rect), 40);
}

TEST_F(LayoutTest, AnImageIsAsLargeAsItsSprite) {
  auto go = Child("Icon");
  auto image = go->AddComponent<Image>();
  EXPECT_EQ(LayoutUtility::GetPreferredSize(RectTransform::Of(go), RectTransform::Axis::Horizontal), 0);
  auto sprite = std::make_unique<Sprite>("icon", Rect{0, 0, 64, 32});
  image->SetSprite(Ref<Sprite>(sprite.get()));
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(RectTransform::Of(go)), 64);
  EXPECT_EQ(LayoutUtility::GetPreferredHeight(RectTransform::Of(go)), 32);
  image->SetSprite(nullptr);
}

// Records the order in which the pass asks it.
class RecordingController final : public Behaviour, public ILayoutController {
 public:
  std::vector<std::string>* log = nullptr;
  void SetLayoutHorizontal() override { log->push_back(name() + ":h"); }
  void SetLayoutVertical() override { log->push_back(name() + ":v"); }
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new RecordingController(*this)); }
};

TEST_F(LayoutTest, ThePassSizesEveryWidthBeforeAnyHeight) {
  std::vector<std::string> log;
  auto parent = Child("Parent");
  auto child = Child("Child", parent);
  parent->AddComponent<RecordingController>()->log = &log;
  child->AddComponent<RecordingController>()->log = &log;
  LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(parent));
  LayoutRebuilder::RebuildMarked();
  EXPECT_EQ(log, (std::vector<std::string>{"Parent:h", "Child:h", "Parent:v", "Child:v"}));
  log.clear();
  LayoutRebuilder::RebuildMarked();
  EXPECT_TRUE(log.empty()) << "the queue is spent";
  LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(child));
  EXPECT_EQ(log, (std::vector<std::string>{"Child:h", "Child:v"}));
}

TEST_F(LayoutTest, AFitterTakesTheMinimumOrPreferredSize) {
  auto go = Child("Label", nullptr, {100, 100});
  auto text = go->AddComponent<Text>();
  text->fontSize = 20;
  text->SetText("abcdef");  // 60 x 20
  auto element = go->AddComponent<LayoutElement>();
  element->minHeightValue = 8;
  element->priority = 0;  // level with the text: each property takes the larger value
  auto fitter = go->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fitter->verticalFit = ContentSizeFitter::FitMode::MinSize;
  fitter->Fit();
  EXPECT_EQ(RectTransform::Of(go)->sizeDelta(), Vector2(60, 8));
  fitter->SetEnabled(false);
  text->SetText("ab");
  fitter->Fit();
  EXPECT_EQ(RectTransform::Of(go)->sizeDelta().x, 60) << "disabled: nothing";
}

TEST_F(LayoutTest, DirtyLayoutCallbacksFollowTextAndSpriteChangesUntilRemoved) {
  auto go = Child("Label");
  auto text = go->AddComponent<Text>();
  int calls = 0;
  const int token = text->RegisterDirtyLayoutCallback([&] { ++calls; });
  text->SetText("a");
  text->SetText("a");
  EXPECT_EQ(calls, 1) << "the same text changes nothing";
  text->SetText("b");
  EXPECT_EQ(calls, 2);

  auto copy = Object::Instantiate(go);
  copy->GetComponent<Text>()->SetText("other");
  EXPECT_EQ(calls, 2) << "a copy starts without callbacks";

  text->UnregisterDirtyLayoutCallback(token);
  text->SetText("c");
  EXPECT_EQ(calls, 2);

  // A callback that removes itself while running leaves the others running.
  int other = 0;
  int self = 0;
  self = text->RegisterDirtyLayoutCallback([&] { text->UnregisterDirtyLayoutCallback(self); });
  text->RegisterDirtyLayoutCallback([&] { ++other; });
  text->SetText("d");
  text->SetText("e");
  EXPECT_EQ(other, 2);

  auto image = Child("Icon")->AddComponent<Image>();
  int imageCalls = 0;
  image->RegisterDirtyLayoutCallback([&] { ++imageCalls; });
  auto sprite = std::make_unique<Sprite>("s");
  image->SetSprite(Ref<Sprite>(sprite.get()));
  image->SetSprite(Ref<Sprite>(sprite.get()));
  EXPECT_EQ(imageCalls, 1);
  image->SetSprite(nullptr);
  EXPECT_EQ(imageCalls, 2);
}

TEST_F(LayoutTest, AScreenPointLandsInTheRectsOwnSpace) {
  // The canvas is 1920 x 1080 centred on the origin's pivot; a 200 x 100 box
  // at (300, 200), scaled by 2.
  auto box = Child("Box", nullptr, {200, 100}, {300, 200});
  box->transform()->SetLocalScale({2, 2, 1});
  auto rect = RectTransform::Of(box);
  const Vector3 centre = box->transform()->position();
  Vector2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {centre.x + 40, centre.y - 20}, &local));
  EXPECT_NEAR(local.x, 20, 1e-4);
  EXPECT_NEAR(local.y, -10, 1e-4);

  Vector2 untouched{7, 7};
  EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, {0, 0}, &untouched));
  box->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
  EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {0, 0}, &untouched)) << "edge-on";
  EXPECT_EQ(untouched, Vector2(7, 7));
}

}  // namespace
}  // namespace kestrel::engine::testing
