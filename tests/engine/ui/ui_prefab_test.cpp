// Interface objects from prefab files, and the dropdown control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SerializedAsset.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiComponents.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "UiFixture.h"

namespace kestrel::engine::testing {
namespace {

class UiPrefabTest : public UiTest {
 protected:
  UiPrefabTest() { RegisterUiComponents(); }

  Ref<GameObject> Load(const std::string& json) {
    auto file = dir.Write("Panel.prefab.json", json);
    auto asset = SerializedAsset::ReadFile(file);
    if (!asset) return nullptr;
    auto roots = asset->Instantiate(canvasObject->transform());
    return roots.empty() ? nullptr : roots[0];
  }

  kestrel::testing::TempDir dir;
};

// A button with an image whose label is a child; its target graphic is the
// image on its own object and the label is a later sibling's child.
constexpr const char* kPanel = R"({
  "kind": "prefab", "name": "Panel",
  "root": {"name": "Panel",
    "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [400, 300], "anchoredPosition": [0, 0]}},
      {"type": "CanvasGroup", "fields": {"alpha": 0.5}}],
    "children": [
      {"name": "Ok",
       "components": [
         {"type": "RectTransform", "fields": {"sizeDelta": [120, 40], "anchoredPosition": [50, -20]}},
         {"type": "Image", "fields": {"color": [1, 0, 0], "fillAmount": 2, "type": 3}},
         {"type": "Button", "fields": {"targetGraphic": ".", "interactable": true}}],
       "children": [
         {"name": "Label", "components": [
           {"type": "Text", "fields": {"text": "OK", "fontSize": 20}}]}]},
      {"name": "Mode",
       "components": [
         {"type": "Dropdown", "fields": {"value": 2, "captionText": "../Caption",
                                         "options": ["low", {"text": "mid"}, "high"]}}]},
      {"name": "Caption", "components": [{"type": "Text"}]}]}
})";

TEST_F(UiPrefabTest, PrefabButtonAndTextLoadWithFieldsAndReferences) {
  Ref<GameObject> panel = Load(kPanel);
  ASSERT_TRUE(panel);
  Ref<GameObject> ok = panel->transform()->Find("Ok")->gameObject();
  auto button = ok->GetComponent<Button>();
  auto image = ok->GetComponent<Image>();
  ASSERT_TRUE(button && image);
  EXPECT_EQ(button->targetGraphic.get(), image.get());
  EXPECT_EQ(image->color(), Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);  // clamped
  EXPECT_EQ(image->type, Image::Type::Filled);
  EXPECT_FLOAT_EQ(image->visibleAlpha(), 0.5f);
  EXPECT_EQ(RectTransform::Of(ok)->sizeDelta(), Vector2(120, 40));
  EXPECT_EQ(RectTransform::Of(ok)->anchoredPosition(), Vector2(50, -20));

  auto label = panel->transform()->Find("Ok/Label")->gameObject()->GetComponent<Text>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "OK");
  EXPECT_FLOAT_EQ(label->preferredWidth(), 20.0f);

  // The value comes after the options whatever the file's order, and the
  // caption is a sibling built after the dropdown.
  auto dropdown = panel->transform()->Find("Mode")->gameObject()->GetComponent<Dropdown>();
  ASSERT_TRUE(dropdown);
  ASSERT_EQ(dropdown->options.size(), 3u);
  EXPECT_EQ(dropdown->options[1].text, "mid");
  EXPECT_EQ(dropdown->value(), 2);
  ASSERT_TRUE(dropdown->captionText);
  EXPECT_EQ(dropdown->captionText->text(), "high");
}

TEST_F(UiPrefabTest, ClickThroughEventSystemReachesHandlerOnceAndNotWhileNotInteractable) {
  Ref<GameObject> panel = Load(kPanel);
  ASSERT_TRUE(panel);
  Ref<GameObject> ok = panel->transform()->Find("Ok")->gameObject();
  auto button = ok->GetComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });

  // A click on the label climbs to the button.
  EventSystem::Click(panel->transform()->Find("Ok/Label")->gameObject());
  EXPECT_EQ(clicks, 1);

  // By position: the button's centre in world space.
  Vector3 corners[4];
  RectTransform::Of(ok)->GetWorldCorners(corners);
  Vector2 centre((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
  EXPECT_TRUE(EventSystem::ClickAt(centre));
  EXPECT_EQ(clicks, 2);

  button->SetInteractable(false);
  EventSystem::Click(ok);
  EventSystem::ClickAt(centre);
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiPrefabTest, BadFieldsAndBrokenReferencesAreLoggedAndTheRestLoads) {
  kestrel::testing::LogCapture log;
  Ref<GameObject> root = Load(R"({"kind": "prefab", "name": "P", "root": {"name": "P", "components": [
      {"type": "Image", "fields": {"type": 9, "color": "red"}},
      {"type": "Button", "fields": {"targetGraphic": "Missing/Child", "interactable": false}},
      {"type": "ScrollRect", "fields": {"content": "..", "viewport": null, "horizontal": false}}]}})");
  ASSERT_TRUE(root);
  auto image = root->GetComponent<Image>();
  auto button = root->GetComponent<Button>();
  ASSERT_TRUE(image && button);
  EXPECT_EQ(image->type, Image::Type::Simple);
  EXPECT_EQ(image->color(), Color::white());
  EXPECT_FALSE(button->targetGraphic);
  EXPECT_FALSE(button->interactable());
  EXPECT_TRUE(log.Contains("Missing/Child"));
  auto scroll = root->GetComponent<ScrollRect>();
  ASSERT_TRUE(scroll);
  EXPECT_FALSE(scroll->horizontal);
  // ".." is the canvas the prefab was placed under.
  EXPECT_EQ(scroll->content.get(), RectTransform::Of(canvasObject).get());
  EXPECT_GE(log.Errors(), 3u);
}

class DropdownTest : public UiTest {
 protected:
  DropdownTest() {
    Ref<GameObject> go = Child("Dropdown");
    dropdown = go->AddComponent<Dropdown>();
    caption = Child("Caption", go)->AddComponent<Text>();
    dropdown->captionText = caption;
    dropdown->onValueChanged.AddListener([this](int v) { changes.push_back(v); });
  }
  Ref<Dropdown> dropdown;
  Ref<Text> caption;
  std::vector<int> changes;
};

TEST_F(DropdownTest, ValueIsClampedAndNotifiesOnlyOnChange) {
  dropdown->AddOptions(std::vector<std::string>{"a", "b", "c"});
  EXPECT_EQ(caption->text(), "a");
  dropdown->SetValue(0);  // unchanged
  dropdown->SetValue(7);
  dropdown->SetValue(-3);
  dropdown->SetValueWithoutNotify(1);
  EXPECT_EQ(changes, (std::vector<int>{2, 0}));
  EXPECT_EQ(dropdown->value(), 1);
  EXPECT_EQ(caption->text(), "b");
  dropdown->ClearOptions();
  EXPECT_EQ(caption->text(), "");
  dropdown->SetValue(5);  // no options: stays where it is
  EXPECT_EQ(dropdown->value(), 1);
}

TEST_F(DropdownTest, ClickOpensTheListAndAPickClosesItWithTheNewValue) {
  dropdown->AddOptions(std::vector<std::string>{"a", "b"});
  EXPECT_FALSE(dropdown->Select(1));  // list not shown
  EventSystem::Click(dropdown->gameObject());
  EXPECT_TRUE(dropdown->IsExpanded());
  EXPECT_FALSE(dropdown->Select(2));
  EXPECT_TRUE(dropdown->Select(1));
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(changes, (std::vector<int>{1}));

  dropdown->SetInteractable(false);
  EventSystem::Click(dropdown->gameObject());
  EXPECT_FALSE(dropdown->IsExpanded());
}

}  // namespace
}  // namespace kestrel::engine::testing
