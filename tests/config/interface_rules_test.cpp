// Portrait assets and the settings panels' slider defaults over the packed
// sample tables and small tables made in place.

#include <gtest/gtest.h>

#include <cmath>

#include "SampleTables.h"
#include "UnitChecks.h"
#include "config/ConfigTables.h"
#include "config/tables/InterfaceRules.h"
#include "config/tables/interface_tables.gen.h"
#include "support/LogCapture.h"

namespace kestrel::config {
namespace {

// Tests on this fixture read the tables loaded once for the whole suite. Tests that bring their
// own small tables use plain TEST under another suite name, so they run without any load.
class InterfaceTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::LoadSampleTables(); }
};

// Builds a factor and default table by hand. Rows keep the order of the list and nothing here
// sorts them; the lists in this file all ascend by id.
ConfigTable75 Sliders(std::initializer_list<std::pair<int32_t, float>> values) {
  std::vector<ConfigRow75> rows;
  for (auto [id, v] : values) {
    rows.emplace_back();
    rows.back().SetId(id);
    rows.back().SetValue(v);
  }
  ConfigTable75 table;
  table.SetRows(std::move(rows));
  return table;
}

// At counts positions while GetRow goes by id, so the first check of row 2100 pins the order of
// the rows and the later ones pin their contents.
TEST_F(InterfaceTables, SampleRowsLoad) {
  testing::ExpectLookups(ConfigTables::GetConfigTable63(), 3);
  testing::ExpectLookups(ConfigTables::GetConfigTable48(), 0);
  testing::ExpectLookups(ConfigTables::GetConfigTable75(), 2150);
  testing::ExpectLookups(ConfigTables::GetConfigTable79(), 7);
  testing::ExpectLookups(ConfigTables::GetConfigTable65(), 9);
  EXPECT_EQ(ConfigTables::GetConfigTable75()->At(0).GetId(), 2100) << "the factors come before the defaults";
  EXPECT_EQ(ConfigTables::GetConfigTable63()->GetRow(2)->GetIconName(), "icon_wren");
  EXPECT_EQ(ConfigTables::GetConfigTable48()->GetRow(3)->GetFramePrefabName(), "frame_gold");
  const ConfigRow65& blur = *ConfigTables::GetConfigTable65()->GetRow(2);
  EXPECT_EQ(blur.GetBank(), 1);
  EXPECT_EQ(blur.GetSlot(), 3);
  EXPECT_EQ(blur.GetPriority(), 5);
  EXPECT_FLOAT_EQ(blur.GetRenderScale(), 0.5f);
  EXPECT_EQ(blur.GetShaderPass(), 1);
}

TEST(PortraitAddress, WebImagesAreHttpOrHttps) {
  for (const char* yes : {"http://a/b.png", "https://cdn.example/p", "HTTPS://X"}) EXPECT_TRUE(IsWebImageAddress(yes)) << yes;
  // The near misses matter here: a bare scheme with nothing after it, a single slash, and a
  // leading space, which is not trimmed away.
  for (const char* no : {"", "http://", "https:/x", "ftp://a", "icon_rook", " http://a", "file:///p"}) {
    EXPECT_FALSE(IsWebImageAddress(no)) << no;
  }
}

TEST_F(InterfaceTables, PortraitAssets) {
  const ConfigTable63* icons = ConfigTables::GetConfigTable63().get();
  const ConfigTable48* frames = ConfigTables::GetConfigTable48().get();
  auto p = ResolvePortrait(1, 2, "", icons, frames);
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->WebImage);
  EXPECT_EQ(p->IconPath, std::string(kPortraitIconFolder) + "icon_rook");
  EXPECT_EQ(p->FramePath, std::string(kPortraitFrameFolder) + "frame_silver");

  // Id 0 means "none" and still gives a result with empty paths. An id without a row gives no
  // result at all, as the last checks show.
  p = ResolvePortrait(0, 0, "", icons, frames);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->IconPath, "") << "no icon: the icon image is switched off";
  EXPECT_EQ(p->FramePath, "") << "frame 0 empties the frame holder";

  // Icon 999 has no row and would refuse the portrait by itself. The web address takes the icon
  // out of play, while the frame is still looked up.
  p = ResolvePortrait(999, 1, "https://cdn.example/me.png", icons, frames);
  ASSERT_TRUE(p) << "the web image stands in for the icon, which is not looked up";
  EXPECT_TRUE(p->WebImage);
  EXPECT_EQ(p->IconPath, "");
  EXPECT_EQ(p->FramePath, std::string(kPortraitFrameFolder) + "frame_basic");

  EXPECT_EQ(ResolvePortrait(999, 1, "", icons, frames), std::nullopt) << "a missing icon row changes nothing";
  EXPECT_EQ(ResolvePortrait(1, 999, "", icons, frames), std::nullopt);
  // Frame 0 needs no row, so it is the missing icon table alone that refuses the portrait.
  EXPECT_EQ(ResolvePortrait(1, 0, "", nullptr, frames), std::nullopt);
}

// Group 2 is not spelled out here. The next test pins it by count: 16 ids less 6, 6 and 2 leave it
// two.
TEST(SettingsDefaults, SectionOrderAndGroups) {
  auto group0 = FirstPanelGroupIds(0);
  EXPECT_EQ(std::vector<int32_t>(group0.begin(), group0.end()), (std::vector<int32_t>{2200, 2201, 2202, 2203, 2212, 2213}));
  auto group1 = FirstPanelGroupIds(1);
  EXPECT_EQ(std::vector<int32_t>(group1.begin(), group1.end()),
            (std::vector<int32_t>{2204, 2205, 2206, 2207, 2214, 2215}));
  auto group3 = FirstPanelGroupIds(3);
  EXPECT_EQ(std::vector<int32_t>(group3.begin(), group3.end()), (std::vector<int32_t>{2210, 2211}));
  // An index outside 0 to 3 gives an empty group, so a caller can loop over it without a range
  // check.
  EXPECT_TRUE(FirstPanelGroupIds(4).empty());
  EXPECT_TRUE(FirstPanelGroupIds(-1).empty());
  EXPECT_EQ(SecondPanelDefaultIds().size(), 6u);
}

TEST_F(InterfaceTables, SampleDefaultsInSectionOrder) {
  std::vector<float> first = FirstPanelDefaults(ConfigTables::GetConfigTable75().get());
  std::vector<int32_t> ids;
  // begin and end come from separate calls, so FirstPanelGroupIds has to return views of one
  // lasting array; fresh containers would make the pair of iterators invalid.
  for (int g = 0; g < 4; ++g) ids.insert(ids.end(), FirstPanelGroupIds(g).begin(), FirstPanelGroupIds(g).end());
  ASSERT_EQ(first.size(), 16u);
  ASSERT_EQ(ids.size(), 16u) << "the groups hold every id once, in section order";
  for (size_t i = 0; i < first.size(); ++i) {
    // Section order is not id order: after 2203 comes 2212, so first[4] is the value of row 2212
    // and not of 2204.
    EXPECT_EQ(first[i], ConfigTables::GetConfigTable75()->GetRow(ids[i])->GetValue()) << i;
  }
  EXPECT_EQ(SecondPanelDefaults(ConfigTables::GetConfigTable79().get()),
            (std::vector<float>{80, 80, 60, 60, 50, 100}));
}

TEST(SettingsDefaults, ModeFactorsClampToTheSliderRange) {
  struct Case {
    float value, factor;
    int mode;
    std::optional<float> want;
  } cases[] = {
      {150, 3, 1, 300.0f},     {150, 0.001f, 1, 1.0f}, {150, 3, 2, 300.0f}, {100, 1.5f, 2, 150.0f},
      {150, 3, 0, 150.0f},     {400, 1, 0, 300.0f},    {150, 3, 3, std::nullopt}, {150, 3, -1, std::nullopt},
      {150, -2, 1, 1.0f},
  };
  // With 150 and factor 3 the product 450 stops at 300, and 150 x 0.001 = 0.15 rises to 1. Mode 0
  // ignores the factor but still clamps, so 400 becomes 300. An unknown mode gives no value.
  for (const Case& c : cases) {
    // Both factor rows hold the same number, so these cases can't tell mode 1 from mode 2; the
    // pair 3 and 0.5 further down does.
    ConfigTable75 t = Sliders({{2100, c.factor}, {2101, c.factor}, {2200, c.value}});
    EXPECT_EQ(SliderValueForMode(&t, FirstPanelDefault(&t, 2200), c.mode), c.want)
        << c.value << " x " << c.factor << " mode " << c.mode;
  }
  // A slider of the second panel keeps to its own limits and default.
  ConfigTable75 t = Sliders({{2100, 3}, {2101, 0.5f}});
  // 80 x 3 = 240 is cut to 100 with the factor of row 2100; mode 2 takes row 2101, and 80 x 0.5 =
  // 40 fits.
  EXPECT_EQ(SliderValueForMode(&t, 80, 1, kSecondPanelMin, kSecondPanelMax), 100.0f);
  EXPECT_EQ(SliderValueForMode(&t, 80, 2, kSecondPanelMin, kSecondPanelMax), 40.0f);
  EXPECT_EQ(SliderValueForMode(&t, 0, 0, kSecondPanelMin, kSecondPanelMax), 0.0f) << "0 is inside 0..100";
  // Every ordering test against NaN is false, so a clamp that asks only "below?" and "above?"
  // would let it through.
  EXPECT_EQ(SliderValueForMode(&t, std::nanf(""), 0, 0, 100), 0.0f) << "not a number ends at the lower end";
}

TEST(SettingsDefaults, MissingRowsGiveTheMidpointAndAnError) {
  kestrel::testing::LogCapture log;
  ConfigTable75 t = Sliders({{2200, 40}});
  // The midpoint of 1..300 is 150.5 and that of 0..100 is 50. A null table is treated like a
  // missing row.
  EXPECT_FLOAT_EQ(FirstPanelDefault(&t, 2201), 150.5f);
  EXPECT_FLOAT_EQ(SecondPanelDefault(nullptr, 3), 50.0f);
  EXPECT_EQ(GroupModeFactor(&t, 1), 1.0f) << "a missing factor counts as 1";
  EXPECT_EQ(SliderValueForMode(&t, FirstPanelDefault(&t, 2200), 2), 40.0f);
  EXPECT_EQ(log.Count(engine::LogType::Error, "no row 2201"), 1u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "no row 3"), 1u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "factor row 2100"), 1u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "factor row 2101"), 1u) << log.Dump();
  // This call meets the missing row 2201 again, so it has to come after the error counts above.
  std::vector<float> section = FirstPanelDefaults(&t);
  EXPECT_EQ(section[0], 40.0f);
  EXPECT_EQ(section[1], 150.5f);
}

}  // namespace
}  // namespace kestrel::config
