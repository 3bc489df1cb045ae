/*
 * Checks a text bubble that sizes itself, a selector that turns a group of toggles into an index,
 * and the choice of sound bank folder. The bubble and selector tests build small object trees in
 * the UI fixture and read the results back from the components. The folder test works on static
 * state alone and clears the name it set.
 */
#include <gtest/gtest.h>

#include "UiTestBase.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"
#include "platform/SoundBankPlatform.h"
#include "support/LogCapture.h"
#include "ui/AutoSizeText.h"
#include "ui/ToggleIndexSelector.h"

namespace kestrel::ui {
namespace {

using Fit = engine::ContentSizeFitter::FitMode;

class SmallWidgetsTest : public testing::UiTestBase {};

TEST_F(SmallWidgetsTest, TheBubbleStaysOnOneLineUpToItsWidthAndWrapsBeyond) {
  auto bubble = Child("Bubble");
  auto parentFitter = bubble->AddComponent<engine::ContentSizeFitter>();
  parentFitter->horizontalFit = Fit::PreferredSize;
  auto textObject = Child("Text", bubble);
  engine::RectTransform::Of(textObject)->SetSizeDelta({0, 30});
  // The text and its fitter are added before AutoSizeText, which works on both.
  textObject->AddComponent<engine::Text>();  // 14 points: 7 units a character
  auto fitter = textObject->AddComponent<engine::ContentSizeFitter>();
  auto text = textObject->AddComponent<AutoSizeText>();
  EXPECT_FLOAT_EQ(text->GetLineHeight(), 10);
  // Until this call the line height is the default 10; the call takes it from the object, whose
  // height was set to 30 above.
  text->CaptureHeight();
  EXPECT_FLOAT_EQ(text->GetLineHeight(), 30);

  // Ten characters at 7 units make 70. A width equal to the maximum still counts as one line, so
  // the text keeps its preferred width.
  text->SetText("abcdefghij", 70);  // exactly as wide as the maximum
  EXPECT_EQ(fitter->horizontalFit, Fit::PreferredSize);
  EXPECT_EQ(fitter->verticalFit, Fit::Unconstrained);
  EXPECT_FLOAT_EQ(engine::RectTransform::Of(textObject)->sizeDelta().x, 70);
  EXPECT_FLOAT_EQ(engine::RectTransform::Of(textObject)->sizeDelta().y, 35);

  // Eleven characters make 77, over the maximum of 70. The width is now fixed at 70 and the height
  // is left to the fitter, so the text wraps.
  text->SetText("abcdefghijk", 70);
  EXPECT_EQ(fitter->horizontalFit, Fit::Unconstrained);
  EXPECT_EQ(fitter->verticalFit, Fit::PreferredSize);
  EXPECT_FLOAT_EQ(engine::RectTransform::Of(textObject)->sizeDelta().x, 70) << "wraps at the maximum";
}

// Fixture with three toggles in one group, the first of them on, and a listener that collects the
// raised indices.
class ToggleIndexSelectorTest : public testing::UiTestBase {
 protected:
  ToggleIndexSelectorTest() {
    auto go = Child("Selector");
    auto group = go->AddComponent<engine::ToggleGroup>();
    selector = go->AddComponent<ToggleIndexSelector>();
    for (int i = 0; i < 3; ++i) {
      auto toggle = Child("T" + std::to_string(i), go)->AddComponent<engine::Toggle>();
      // The state is set without notice and before the toggle joins the group, so building the
      // group raises nothing and starts with exactly one toggle on.
      toggle->SetIsOnWithoutNotify(i == 0);
      toggle->SetGroup(group);
      selector->toggles.push_back(toggle);
    }
    selector->Selected->AddListener([this](int index) { raised.push_back(index); });
    // The frame runs after the toggles are listed and the listener is added, so the selector meets
    // a complete setup.
    Frame();
  }
  engine::Ref<ToggleIndexSelector> selector;
  std::vector<int> raised;
};

TEST_F(ToggleIndexSelectorTest, SelectingRaisesOnlyOnAChangeAndOutsideIndicesAreLogged) {
  selector->Select(0);
  EXPECT_TRUE(raised.empty()) << "already selected";
  selector->Select(2);
  EXPECT_TRUE(selector->toggles[2]->isOn());
  EXPECT_EQ(selector->GetSelectedIndex(), 2);
  selector->toggles[1]->SetIsOn(true);  // by hand
  // Only index 1 was raised. Select(2) changed the toggles and the index silently, while the
  // toggle switched on by hand raised its index once; toggle 2 going off added nothing.
  EXPECT_EQ(raised, std::vector<int>{1});

  kestrel::testing::LogCapture log;
  // Valid indices are 0 to 2, so -1 and 3 lie just outside at either end. Each logs one error and
  // leaves the selection at 1.
  selector->Select(-1);
  selector->Select(3);
  EXPECT_EQ(log.Errors(), 2u);
  EXPECT_TRUE(log.Contains("3"));
  EXPECT_EQ(selector->GetSelectedIndex(), 1);
}

TEST(SoundBankPlatform, AnUnsetOrEmptyNameGivesTheEnginesOwnFolder) {
  // This needs the name to be unset on entry, which is why the test ends by resetting it to no
  // value.
  EXPECT_FALSE(platform::SoundBankPlatform::Name().has_value());
  EXPECT_EQ(platform::SoundBankPlatform::FolderName(), platform::SoundBankPlatform::kDefaultFolder);
  platform::SoundBankPlatform::SetName("");
  EXPECT_EQ(platform::SoundBankPlatform::FolderName(), platform::SoundBankPlatform::kDefaultFolder);
  platform::SoundBankPlatform::SetName("Custom");
  platform::SoundEngine::Install(nullptr);
  EXPECT_EQ(platform::SoundEngine::StandIn()->bankFolder(), "Custom");
  platform::SoundBankPlatform::SetName(std::nullopt);
}

}  // namespace
}  // namespace kestrel::ui
