/*
 * Drives small display widgets on real game objects and compares what they put on images, sliders
 * and child objects. The fixture loads the packed config tables, serves one character sprite and
 * captures the log, so a lookup can be followed from a character id to the shown sprite or to the
 * logged error. Battery readings come from a process-wide level that the tests set by hand, while
 * Frame moves time on for widgets that poll. The slider test at the end needs none of this and
 * runs without the fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/ConfigTables.h"
#include "engine/SystemInfo.h"
#include "engine/ui/Slider.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"
#include "ui/UIHelper.h"
#include "ui/panels/widgets/DisplayWidgets.h"
#include "../UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

class DisplayWidgets : public UiTestBase {
 protected:
  DisplayWidgets() {
    // The icon test relies on these tables: character 1 must name icon_rook, and 998 and 999 must
    // have no row.
    config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    config::ConfigTables::LoadAllTables();
    sprite_ = std::make_unique<engine::Sprite>("rook");
    source_->assets[std::string(UIHelper::kCharacterSpriteFolder) + "icon_rook"] = engine::Ref<engine::Object>(sprite_.get());
    session::AssetProvider::GetInstance().SetSource(source_);
    // A level of -1 means no reading. The level is global, so it is set here and again in the
    // destructor to keep one test's battery from leaking into the next.
    engine::SystemInfo::SetBatteryLevel(-1);
  }
  ~DisplayWidgets() override {
    engine::Object::DestroyImmediate(canvas.get());  // holders give back while the source lives
    session::AssetProvider::GetInstance().SetSource(nullptr);
    engine::SystemInfo::SetBatteryLevel(-1);
  }

  // Declared before source_, so on destruction the fixture lets go of the table that refers to
  // this sprite before the sprite itself is freed.
  std::unique_ptr<engine::Sprite> sprite_;
  std::shared_ptr<kestrel::testing::AssetTableSource> source_ = std::make_shared<kestrel::testing::AssetTableSource>();
  kestrel::testing::LogCapture log_;
};

TEST_F(DisplayWidgets, AConfigIconShowsTheCharactersPortrait) {
  auto go = Child("Portrait");
  auto icon = go->AddComponent<ConfigIcon>();
  icon->SetIconId(0);  // the initial id: nothing, not even an image
  EXPECT_FALSE(go->GetComponent<engine::Image>());
  icon->SetIconId(1);
  auto image = go->GetComponent<engine::Image>();
  ASSERT_TRUE(image) << "added when missing";
  EXPECT_EQ(image->sprite().get(), sprite_.get());
  // Asked twice to show that an id without a row is logged once, not on every call.
  icon->SetIconId(999);
  icon->SetIconId(999);
  EXPECT_EQ(log_.Count(std::string(ConfigIcon::kNoCharacter) + "999"), 1u);
  EXPECT_EQ(image->sprite().get(), sprite_.get()) << "the previous sprite stays";
  icon->SetIconId(1);
  // Both requests for id 1 count, because 999 came between them and made the second a change
  // again; 0 and 999 add nothing.
  EXPECT_EQ(icon->LoadedCount(), 2);

  // The helper finds or adds the icon of a component's object.
  auto other = Child("Other");
  UIHelper::SetConfigIcon(other->transform(), 1);
  ASSERT_TRUE(other->GetComponent<ConfigIcon>());
  EXPECT_EQ(other->GetComponent<ConfigIcon>()->iconId(), 1);
  EXPECT_EQ(UIHelper::GetCharacterSpriteName(1), std::string(UIHelper::kCharacterSpriteFolder) + "icon_rook");
  EXPECT_FALSE(UIHelper::GetCharacterSpriteName(998));
  EXPECT_TRUE(log_.Contains(std::string(UIHelper::kNoCharacter) + "998"));
}

TEST_F(DisplayWidgets, TheBatteryBarFollowsTheDeviceLevel) {
  auto go = Child("Battery");
  auto source = go->AddComponent<BatteryLevelSource>();
  auto indicator = go->AddComponent<BatteryIndicator>();
  indicator->slider = Child("Bar", go)->AddComponent<engine::Slider>();
  indicator->graphic = Child("Fill", go)->AddComponent<engine::Image>();
  std::vector<float> raised;
  // This listener is the link between source and indicator, so raised holds just the levels that
  // came through the event.
  source->levelEvent().AddListener([&](float level) {
    raised.push_back(level);
    indicator->OnLevelChanged(level);
  });
  engine::SystemInfo::SetBatteryLevel(-1);
  Frame(0.25);  // starts: no reading counts as full, which it already was
  EXPECT_TRUE(raised.empty());

  engine::SystemInfo::SetBatteryLevel(0.2f);
  // 0.25 is exact in binary, so forty frames add up to exactly 10 s and land on the boundary
  // itself. The comparison is strict, hence the further frames before the event is expected.
  for (int i = 0; i < 40; ++i) Frame(0.25);  // 10 s: not yet more than the interval
  EXPECT_TRUE(raised.empty());
  Frame(0.25);
  Frame(0.25);
  EXPECT_EQ(raised, std::vector<float>{0.2f});
  EXPECT_EQ(indicator->slider->value(), 0.2f);
  EXPECT_EQ(indicator->graphic->color(), indicator->middle);

  struct Case {
    // 0.2 still counts as middle and 0.19 is low, which pins the lower bound; 0.7 already counts
    // as high.
    float level;
    engine::Color colour;
  } cases[] = {{0.7f, indicator->high}, {0.2f, indicator->middle}, {0.19f, indicator->low}, {1.0f, indicator->high}};
  for (const Case& c : cases) {
    // Called directly, past the source, so raised keeps its single entry and the size of 2 checked
    // further down stays meaningful.
    indicator->OnLevelChanged(c.level);
    EXPECT_EQ(indicator->graphic->color(), c.colour) << c.level;
  }
  engine::SystemInfo::SetBatteryLevel(-1);
  source->Refresh();
  EXPECT_EQ(raised.back(), 1.0f) << "no reading shows as full";
  source->Refresh();
  EXPECT_EQ(raised.size(), 2u) << "raised only on a change";

  auto bare = Child("Bare")->AddComponent<BatteryIndicator>();
  bare->graphic = Child("G")->AddComponent<engine::Image>();
  // 0.1 would give the low colour, so an image that is still white shows that the call ended
  // before colouring.
  bare->OnLevelChanged(0.1f);  // no slider: nothing
  EXPECT_EQ(bare->graphic->color(), engine::Color::white());
}

TEST_F(DisplayWidgets, TheSignSwitchAndTheDimToggle) {
  auto go = Child("Sign");
  auto sign = go->AddComponent<AnimatorSignSwitch>();
  sign->value = 3;
  // No Apply call here: the frame itself has to pick up the new value.
  Frame(0.25);
  EXPECT_EQ(sign->lastApplied, 3);
  sign->Apply();  // unchanged: nothing
  sign->value = 0;
  sign->Apply();
  EXPECT_EQ(sign->lastApplied, 0) << "applied without an animator too";

  auto dim = Child("Dim")->AddComponent<DimToggleWidget>();
  dim->image = Child("Img", dim->gameObject())->AddComponent<engine::Image>();
  dim->group = dim->gameObject()->AddComponent<engine::CanvasGroup>();
  dim->onObject = Child("On", dim->gameObject());
  dim->offObject = Child("Off", dim->gameObject());
  // The second argument forces the update. Both objects start active, so an on object that is
  // still active after switching off proves that nothing was touched.
  dim->SetOn(false, false);  // unchanged: the objects stay as they are
  EXPECT_TRUE(dim->onObject->activeSelf());
  dim->SetOn(false, true);
  EXPECT_FALSE(dim->onObject->activeSelf());
  EXPECT_TRUE(dim->offObject->activeSelf());
  dim->SetOn(true, false);
  EXPECT_TRUE(dim->onObject->activeSelf());
  EXPECT_FALSE(dim->offObject->activeSelf());
  // The look is separate from the on state: it sets the image's alpha to 0.5 or 1 and the group's
  // to 0 or 1.
  dim->SetLook(false);
  EXPECT_EQ(dim->image->color(), engine::Color(1, 1, 1, 0.5f));
  EXPECT_EQ(dim->group->alpha(), 0);
  dim->SetLook(true);
  EXPECT_EQ(dim->image->color(), engine::Color::white());
  EXPECT_EQ(dim->group->alpha(), 1);
}

TEST(SliderTest, TheValueStaysInRangeAndEveryChangeNotifies) {
  auto go = engine::GameObject::Create("Slider");
  auto slider = go->AddComponent<engine::Slider>();
  std::vector<float> seen;
  slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  slider->SetValue(0.5f);
  slider->SetValue(0.5f);
  slider->SetValue(2);
  slider->SetMaxValue(10);  // the value already fits
  slider->SetValue(7.4f);
  slider->SetWholeNumbers(true);
  slider->SetMinValue(8);
  slider->SetValueWithoutNotify(-3);
  // The repeated 0.5 is silent, 2 is clamped to the initial maximum of 1, and raising the maximum
  // changes nothing. 7.4 is then rounded to 7 by whole numbers and lifted to 8 by the new minimum.
  // The last call clamps -3 to 8 without notifying.
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1, 7.4f, 7, 8}));
  EXPECT_EQ(slider->value(), 8);
  // The range is now 8 to 10, so the value 8 sits at its start.
  EXPECT_EQ(slider->normalizedValue(), 0);
  engine::Object::DestroyImmediate(go.get());
}

}  // namespace
}  // namespace kestrel::ui::testing
