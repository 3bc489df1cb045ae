// The battle button wrapper's colour states and show flags, the dropdown that
// turns its arrow, and the depth texture switch.

#include "ui/misc/HudWidgets.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Camera.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::Color;

// Compares channel by channel with a few units of float rounding allowed, which suits products
// such as an alpha times unavailableAlpha.
void ExpectColor(Color actual, Color expected) {
  EXPECT_FLOAT_EQ(actual.r, expected.r);
  EXPECT_FLOAT_EQ(actual.g, expected.g);
  EXPECT_FLOAT_EQ(actual.b, expected.b);
  EXPECT_FLOAT_EQ(actual.a, expected.a);
}

class HudButtonTest : public UiTestBase {
 protected:
  HudButtonTest() {
    auto panel = Child("Panel");
    auto root = Child("Fire", panel);
    background = root->AddComponent<engine::Image>();
    icon = Child("Icon", root)->AddComponent<engine::Image>();
    label = Child("Label", root)->AddComponent<engine::Text>();
    glow = Child("Glow", root)->AddComponent<engine::Image>();
    // Both alphas are set before Create, which collects them: 0.5 is what the normal state later
    // gives back. Flash is named in the exclusion list, so its 0.8 has to survive the states.
    glow->SetColor({1, 1, 1, 0.5f});
    skipped = Child("Flash", root)->AddComponent<engine::Image>();
    skipped->SetColor({1, 1, 1, 0.8f});
    button = HudButton::Create(panel->transform(), "Fire", nullptr, {"Flash"});
  }
  // Expected colours are read from the live settings, so the tests hold whatever palette is
  // configured.
  const settings::HudSlotColors& c = settings::BattleSettings::GetInstance().InterfaceSettings.SlotColors;
  engine::Ref<engine::Image> background, icon, glow, skipped;
  engine::Ref<engine::Text> label;
  std::unique_ptr<HudButton> button;
};

TEST_F(HudButtonTest, StatesColourBackgroundAndIconAndDimTheRest) {
  ASSERT_TRUE(button);
  button->SetState(3);
  ExpectColor(background->color(), {c.unavailableBackground.r, c.unavailableBackground.g, c.unavailableBackground.b,
                                    c.unavailableBackground.a * c.unavailableAlpha});
  EXPECT_FLOAT_EQ(glow->color().a, 0.5f * c.unavailableAlpha) << "the collected alpha, dimmed";
  EXPECT_FLOAT_EQ(skipped->color().a, 0.8f) << "an excluded graphic is left alone";

  // State 1 follows state 3 directly, so the glow still carries the dimming from before; state 0
  // is what undoes it below.
  button->SetState(1);
  ExpectColor(background->color(), c.currentBackground);
  ExpectColor(icon->color(), c.currentForeground);
  EXPECT_FLOAT_EQ(glow->color().a, 0.5f * c.unavailableAlpha) << "highlight touches only background and icon";

  button->SetState(0);
  ExpectColor(background->color(), c.switchableBackground);
  EXPECT_FLOAT_EQ(glow->color().a, 0.5f) << "normal gives back the collected alpha";

  glow->SetColor({1, 1, 1, 0.1f});
  button->SetState(0);
  EXPECT_FLOAT_EQ(glow->color().a, 0.1f) << "the same state without force changes nothing";
  // Forcing reapplies the alpha stored at creation, 0.5, and not the 0.1 set from outside in
  // between.
  button->SetState(0, true);
  EXPECT_FLOAT_EQ(glow->color().a, 0.5f);
  button->SetState(2);
  EXPECT_EQ(button->GetState(), 2);
  EXPECT_FLOAT_EQ(glow->color().a, 0.5f);
  button->SetLabel("Reload");
  EXPECT_EQ(label->text(), "Reload");
}

// Both flags are combined, so a single false one hides the button. Hiding is read from the local
// scale, 0 or 1 on x.
TEST_F(HudButtonTest, ItShowsOnlyWhileBothFlagsAreSetAndAMissingChildGivesNone) {
  button->SetShownPrimary(false);
  button->SetShownSecondary(true);
  EXPECT_EQ(button->GetGameObject()->transform()->localScale().x, 0) << "still hidden";
  button->SetShownPrimary(true);
  EXPECT_EQ(button->GetGameObject()->transform()->localScale().x, 1);
  kestrel::testing::LogCapture capture;
  // A name with no matching child gives a null button and one logged error instead of an
  // exception.
  EXPECT_EQ(HudButton::Create(canvas->transform(), "Nothing", nullptr), nullptr);
  EXPECT_EQ(capture.Errors(), 1u);
}

TEST_F(HudButtonTest, TheArrowTurnsWhileTheListIsOpenAndTheEventTellsEvenWithoutArrow) {
  auto list = Child("List");
  auto dropdown = list->AddComponent<ArrowDropdown>();
  dropdown->AddOptions(std::vector<std::string>{"a", "b"});
  std::vector<bool> told;
  // Arrow is left unset for this part, so the events and the blocker are seen to work without it.
  dropdown->GetOpenChanged() = Callback<bool>([&](bool open) { told.push_back(open); });
  dropdown->Show();
  ASSERT_TRUE(dropdown->blocker());
  dropdown->Hide();
  EXPECT_FALSE(dropdown->blocker());
  EXPECT_EQ(told, (std::vector<bool>{true, false}));

  dropdown->Arrow = Child("Arrow", list)->transform();
  dropdown->Show();
  EXPECT_NEAR(dropdown->Arrow->localEulerAngles().z, 180, 1e-3f);
  EXPECT_TRUE(dropdown->Select(1)) << "a pick closes the list";
  // Taken modulo 360, so a turn back that ends at 360 instead of 0 also passes.
  EXPECT_NEAR(std::fmod(dropdown->Arrow->localEulerAngles().z, 360.0f), 0, 1e-3f);

  // Replacing the callback also drops the one that refers to told. The exception does not leave
  // Show: it becomes a single logged error, and the blocker is there afterwards.
  dropdown->GetOpenChanged() = Callback<bool>([](bool) { throw std::runtime_error("listener"); });
  kestrel::testing::LogCapture capture;
  dropdown->Show();
  EXPECT_TRUE(dropdown->blocker()) << "a failing listener never stops the blocker";
  EXPECT_EQ(capture.Errors(), 1u);
}

TEST_F(HudButtonTest, TheDepthSwitchTurnsDepthOnOnlyWhereNoTextureRuns) {
  auto plain = Child("Plain")->AddComponent<engine::Camera>();
  auto normals = Child("Normals")->AddComponent<engine::Camera>();
  // This camera already has a mode, which Apply must leave at 2; the other one keeps its starting
  // mode and is given depth.
  normals->SetDepthTextureMode(2);
  plain->gameObject()->AddComponent<DepthTextureEnabler>()->Apply();
  normals->gameObject()->AddComponent<DepthTextureEnabler>()->Apply();
  EXPECT_EQ(plain->depthTextureMode(), engine::Camera::kDepthTextureDepth);
  EXPECT_EQ(normals->depthTextureMode(), 2);
}

}  // namespace
}  // namespace kestrel::ui::testing
