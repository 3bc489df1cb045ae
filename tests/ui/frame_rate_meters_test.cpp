// The frame-rate meters on a manual clock: the console meters' windows and
// cut rates, counting only in their console mode, the badge's tint, the
// clicks that switch modes, and the stand-alone meter's label.
#include <gtest/gtest.h>

#include "UiTestBase.h"
#include "core/LogConsole.h"
#include "engine/Screen.h"
#include "engine/ui/Selectable.h"
#include "ui/FrameRateMeters.h"

namespace kestrel::ui::testing {
namespace {

class FrameRateMeters : public UiTestBase {
 protected:
  // The order matters: the console is cleared of earlier state, the prefab gets its three named
  // parts, and the loader is set before Show asks for the prefab.
  FrameRateMeters() {
    LogConsole::ResetForTests();
    prefab = engine::GameObject::Create("ConsolePrefab");
    for (const char* name : {LogConsole::kCommonPart, LogConsole::kCompactPart, LogConsole::kExpandedPart}) {
      engine::GameObject::Create(name)->transform()->SetParent(prefab->transform(), false);
    }
    // The lambda captures this, so it must not be called once the fixture is gone. Any other path
    // gets an empty reference.
    LogConsole::SetPrefabLoader([this](std::string_view path) {
      return path == LogConsole::kPrefabPath ? engine::Ref<engine::Object>(prefab) : engine::Ref<engine::Object>();
    });
    LogConsole::Show();
  }
  ~FrameRateMeters() override { LogConsole::ResetForTests(); }
  // The button and the text child are in place before the meter is added. The object is handed
  // back through the parameter so that a test can reach its button.
  template <class T>
  engine::Ref<T> Meter(engine::Ref<engine::GameObject>& object) {
    object = Child("Meter");
    object->AddComponent<engine::Button>();
    Child(ConsoleFpsText::kTextPath, object)->AddComponent<engine::Text>();
    return object->AddComponent<T>();
  }
  engine::Ref<engine::GameObject> prefab;
  /// `frames` frames spread over `seconds`.
  void Frames(int frames, double seconds) {
    // Each frame gets an equal share: 30 frames over 0.5 seconds are about 16.7 ms each.
    for (int i = 0; i < frames; ++i) Frame(seconds / frames);
  }
};

TEST_F(FrameRateMeters, ConsoleMetersCutTheRateAndCountOnlyInTheirMode) {
  engine::Ref<engine::GameObject> object;
  auto meter = Meter<ConsoleFpsText>(object);
  // This meter counts in mode 2, the badge of the next test in mode 1.
  LogConsole::SetMode(2);
  Frame(0.01);  // starts the meter
  meter->OnEnable();
  Frames(30, 0.5);
  EXPECT_EQ(meter->rate(), 60);
  EXPECT_EQ(meter->text()->text(), "60 FPS");
  // 31 / 0.52 is 59.6; rounding would give 60, so the 59 shows that the fraction is dropped.
  Frames(31, 0.52);
  EXPECT_EQ(meter->rate(), 59) << "59.6 cut";
  LogConsole::SetMode(1);
  // These frames run at 10 per second, so a meter that still counted would change its text.
  Frames(10, 1.0);
  EXPECT_EQ(meter->text()->text(), "59 FPS") << "another mode: the last text stays";
  object->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_EQ(LogConsole::Mode(), 1) << "a click on the expanded meter makes the console compact";
}

TEST_F(FrameRateMeters, TheBadgeTintsItsBackgroundWithTheStatusColour) {
  engine::Ref<engine::GameObject> object;
  object = Child("Badge");
  object->AddComponent<engine::Button>();
  auto background = object->AddComponent<engine::Image>();
  Child(ConsoleFpsText::kTextPath, object)->AddComponent<engine::Text>();
  auto badge = object->AddComponent<ConsoleFpsBadge>();
  // Logged before the measured frames, so the status is already red when the badge updates its
  // tint. The badge uses that colour with an alpha of 0.2.
  LogConsole::OnLogMessage("e", "", 0);  // an error: the status colour is red
  LogConsole::SetMode(1);
  Frame(0.01);
  badge->OnEnable();
  Frames(30, 0.5);
  EXPECT_EQ(badge->rate(), 60);
  EXPECT_EQ(background->color(), (engine::Color{1, 0, 0, 0.2f}));
  object->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_EQ(LogConsole::Mode(), 2);
}

TEST_F(FrameRateMeters, TheStandAloneMeterDrawsAtTheTopCentre) {
  engine::Screen::SetResolution(1136, 640);
  auto meter = Child("Fps")->AddComponent<FpsMeter>();
  Frame(0.01);
  Frames(40, 0.6);
  // 40 frames in 0.6 seconds are about 66.7 per second; the margin of 3 allows for where the
  // meter's window begins and ends.
  EXPECT_NEAR(meter->rate(), 40 / 0.6f, 3);
  engine::ImmediateGui::RunPass();
  ASSERT_EQ(engine::ImmediateGui::Labels().size(), 1u);
  const engine::GuiLabel& label = engine::ImmediateGui::Labels()[0];
  // Half of the width 1136 is 568, and the label's rectangle starts 100 to the left of that.
  EXPECT_EQ(label.rect.x, 468);
  EXPECT_EQ(label.rect.y, 10);
  EXPECT_EQ(label.fontSize, 20);
  EXPECT_EQ(label.colour, (engine::Color{0, 1, 0, 1}));
  // rfind with start position 0 can match only at the very beginning, so this tests for the prefix
  // and leaves the number after it open.
  EXPECT_EQ(label.text.rfind(FpsMeter::kPrefix, 0), 0u);
  engine::Object::Destroy(meter->gameObject().get());
  Frame(0.01);
  engine::ImmediateGui::RunPass();
  EXPECT_TRUE(engine::ImmediateGui::Labels().empty()) << "a destroyed meter leaves the pass";
}

}  // namespace
}  // namespace kestrel::ui::testing
