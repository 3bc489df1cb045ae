// Area texts and effect paths from the packed sample tables.

#include "settings/ConfigText.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "config/SampleTables.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "engine/Application.h"
#include "render/quality/QualityManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::settings {
namespace {

// The text source answers with the id it was asked for, so a result shows which id a lookup
// reached. The source is shared by the whole program, and the destructor removes it so that later
// tests start without one.
class ConfigTexts : public ::testing::Test {
 protected:
  ConfigTexts() {
    ConfigText::SetTextSource([](int id) { return "text " + std::to_string(id); });
  }
  ~ConfigTexts() override { ConfigText::SetTextSource(nullptr); }
  config::testing::ScopedSampleTables tables;
};

TEST_F(ConfigTexts, NamesComeFromTheLanguageAndTheNoTextIdIsEmptyWithoutALog) {
  auto areas = config::ConfigTables::GetConfigTable53();
  kestrel::testing::LogCapture log;
  EXPECT_EQ(ConfigText::GetNameText(areas.get(), 5301), "text 53010");
  EXPECT_EQ(ConfigText::GetNameText(areas.get(), 5302), "") << "id -1";
  EXPECT_EQ(log.Errors(), 0u);
  EXPECT_EQ(ConfigText::GetNameText(areas.get(), 9999), "");
  EXPECT_EQ(ConfigText::GetNameText(nullptr, 5301), "");
  EXPECT_EQ(log.Count(engine::LogType::Error, "9999"), 1u) << log.Dump();
  // GetTextId gives the bare id without asking the text source, and 0 when the row is missing.
  EXPECT_EQ(ConfigText::GetTextId(areas.get(), 5303), 53030);
  EXPECT_EQ(ConfigText::GetTextId(areas.get(), 9999), 0);
  // The three errors are the missing row and the null table in GetNameText, and the missing row in
  // GetTextId.
  EXPECT_EQ(log.Errors(), 3u);

  EXPECT_EQ(ConfigText::GetRowText(*areas->GetRow(5301)), "text 53010");
  EXPECT_EQ(ConfigText::GetRowSecondText(*areas->GetRow(5302)), "text 53120");
  // The same row gave an empty string through GetNameText. GetRowText does not accept the id -1,
  // so its caller must check the id first.
  EXPECT_THROW(ConfigText::GetRowText(*areas->GetRow(5302)), std::invalid_argument) << "a negative id";

  ConfigText::SetTextSource(nullptr);
  EXPECT_EQ(ConfigText::GetNameText(areas.get(), 5301), "") << "no language yet";
}

TEST_F(ConfigTexts, TheQualityOptionChoosesTheEffectPath) {
  config::EffectRow row;
  row.SetPrefabPathLevel3("high");
  row.SetPrefabPathLevel2("middle");
  row.SetPrefabPathDefault("low");
  kestrel::testing::TempDir dir;  // the option is saved in the preferences
  engine::ApplicationSettings app;
  app.persistentDataPath = dir.path();
  engine::Application::Configure(app);
  auto& quality = render::QualityManager::GetInstance();
  // The quality manager is shared, so the option found here is put back at the end of the test.
  const int before = quality.GetQualityOption();
  // Only 2 and 3 choose a path of their own. Any other option tried, among them the out-of-range
  // 7, gets the default path.
  const std::pair<int, const char*> cases[] = {{0, "low"}, {1, "low"}, {2, "middle"}, {3, "high"}, {7, "low"}};
  for (auto [option, path] : cases) {
    quality.SetQualityOption(option);
    EXPECT_EQ(EffectPaths::GetPrefabPath(row), path) << option;
  }
  quality.SetQualityOption(before);
}

}  // namespace
}  // namespace kestrel::settings
