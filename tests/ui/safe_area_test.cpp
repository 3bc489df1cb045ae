/*
 * Runs the safe area manager on texts served from memory: settings, a table of devices and a list
 * of rect names. A test writes the texts, sets the screen, safe area and device model, and calls
 * Init, which reads everything afresh; it then checks the insets or applies them to a rect. The
 * manager, the screen, the device model and the asset source are shared by the whole process, so
 * the fixture puts them back after each test. The last test covers a separate scaler that shrinks
 * rects on screens narrower than 16:9.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "engine/Transform.h"
#include "session/AssetProvider.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/ViewStage.h"
#include "ui/SafeArea.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::Ref;
using engine::Vector2;

/// Packaged texts by path; each holder load makes a fresh text asset.
class TextSource final : public session::IAssetSource {
 public:
  // Tests change this map between calls to Init; a path that is absent loads as nothing.
  std::map<std::string, std::string> texts;

  // Direct loads give nothing, so texts can be reached only through a holder.
  Ref<engine::Object> Load(const std::string&, const std::type_info&) override { return nullptr; }
  bool IsLoaded(const std::string&, const std::type_info&) override { return false; }
  Ref<engine::Object> LoadResource(const std::string&, const std::type_info&) override { return nullptr; }
  void Record(const std::string&, const std::type_info&, Ref<engine::Object>) override {}
  std::unique_ptr<session::IAssetHolder> CreateHolder() override { return std::make_unique<Ledger>(*this); }

 private:
  // Owns the text assets it hands out: a returned reference is good until ReleaseAll or the end of
  // the holder. It also keeps a reference to its source, which has to outlive it.
  class Ledger final : public session::IAssetHolder {
   public:
    explicit Ledger(TextSource& source) : source_(source) {}
    Ref<engine::Object> Load(const std::string& path, const std::type_info&) override {
      auto it = source_.texts.find(path);
      if (it == source_.texts.end()) return nullptr;
      // The asset is made from the text as it is at this moment, so a later edit of the map shows
      // only in the next load.
      owned_.push_back(std::make_unique<engine::TextAsset>(path, it->second));
      return Ref<engine::Object>(owned_.back().get());
    }
    bool Has(const std::string&, const std::type_info&) const override { return false; }
    void ReleaseAll() override { owned_.clear(); }
    int Count() const override { return static_cast<int>(owned_.size()); }

   private:
    TextSource& source_;
    std::vector<std::unique_ptr<engine::TextAsset>> owned_;
  };
};

// Serves an enabled configuration with a margin of 19 and one adapted name, Hud, on a 1920 x 1080
// screen. Tests override what they need before calling Init.
class SafeArea : public UiTestBase {
 protected:
  // The device model is saved before a test can change it, so the destructor can restore it.
  SafeArea() : source(std::make_shared<TextSource>()), model(engine::SystemInfo::deviceModel()) {
    session::AssetProvider::GetInstance().SetSource(source);
    engine::Screen::SetResolution(1920, 1080);
    source->texts[SafeAreaManager::kConfigPath] = R"({"enabled": true, "margin": 19})";
    source->texts[SafeAreaManager::kNamesPath] = R"(["Hud"])";
  }
  ~SafeArea() override {
    session::AssetProvider::GetInstance().SetSource(nullptr);
    manager.Reset();
    // No value means that the safe area is the whole screen.
    engine::Screen::SetSafeArea(std::nullopt);
    engine::Screen::SetResolution(1920, 1080);
    engine::SystemInfo::SetDeviceModel(model);
  }
  /// A 1920 x 1080 parent with a stretched child named Hud.
  Ref<engine::RectTransform> Hud() {
    auto parent = Child("Layer");
    engine::RectTransform::Of(parent)->SetSizeDelta({1920, 1080});
    auto rect = engine::RectTransform::Of(Child("Hud", parent));
    // Stretched anchors make the offsets distances from the parent's edges, so an inset appears
    // directly in them: positive on the left, negative on the right.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
    return rect;
  }

  std::shared_ptr<TextSource> source;
  std::string model;
  SafeAreaManager& manager = SafeAreaManager::Instance();
};

TEST_F(SafeArea, TheEnginesAreaGivesInsetsLessTheMarginAndAFullScreenAreaNone) {
  engine::Screen::SetSafeArea(engine::Rect(132, 0, 1656, 1080));
  manager.Init();
  ASSERT_TRUE(manager.IsComputed());
  // The area leaves 132 on the left and 1920 - 132 - 1656 = 132 on the right; less the margin of
  // 19, that is 113 each.
  EXPECT_FLOAT_EQ(manager.GetLeft(), 113);
  EXPECT_FLOAT_EQ(manager.GetRight(), 113);
  EXPECT_TRUE(manager.IsAdapted("Hud"));
  EXPECT_FALSE(manager.IsAdapted("hud")) << "names match exactly";

  auto rect = Hud();
  manager.Apply(rect, false);
  EXPECT_EQ(rect->offsetMin(), Vector2(113, 0));
  EXPECT_EQ(rect->offsetMax(), Vector2(-113, 0));
  // Without scaling the offsets are set, not added to, so repeating the call is harmless.
  manager.Apply(rect, false);  // unscaled: the same again
  EXPECT_EQ(rect->offsetMin(), Vector2(113, 0));

  engine::Screen::SetSafeArea(std::nullopt);  // the whole screen
  manager.Init();
  EXPECT_FALSE(manager.IsComputed());
  rect->SetOffsetMin({0, 0});
  manager.Apply(rect, false);
  EXPECT_EQ(rect->offsetMin(), Vector2(0, 0));

  // The same cut-off area as at the start, but with the setting that ignores it nothing is
  // computed.
  source->texts[SafeAreaManager::kConfigPath] = R"({"enabled": true, "ignoreSystemSafeArea": true})";
  engine::Screen::SetSafeArea(engine::Rect(132, 0, 1656, 1080));
  manager.Init();
  EXPECT_FALSE(manager.IsComputed());
}

TEST_F(SafeArea, AListedDeviceIgnoresTheEngineAndARowWithoutItsFiguresDisables) {
  // The rows cover a full entry, one without insets, one not enabled, and two that share a model
  // in different case, the first of them with an empty model and short lists.
  source->texts[SafeAreaManager::kDeviceTablePath] = R"([
    {"models": ["Notch,1"], "screenSize": [2400, 1000], "insets": [0, 0, 100, 60], "enabled": true},
    {"models": ["Bare,1"], "screenSize": [2400, 1000], "enabled": true},
    {"models": ["Off,1"], "screenSize": [2400, 1000], "insets": [0, 0, 100, 60]},
    {"models": ["Late,1", ""], "screenSize": [2400], "insets": [0, 0, 10], "enabled": true},
    {"models": ["late,1"], "screenSize": [1920], "insets": [0, 0, 40, 20], "enabled": true}
  ])";
  engine::Screen::SetSafeArea(engine::Rect(132, 0, 1656, 1080));
  engine::SystemInfo::SetDeviceModel("NOTCH,1");  // models match in any case
  manager.Init();
  ASSERT_TRUE(manager.IsComputed());
  EXPECT_EQ(manager.GetScreenSize(), Vector2(2400, 1000));
  // The margin is given for a width of 1920 and grows with the device's: 19 * 2400 / 1920 = 23.75,
  // leaving 76.25 on the left and 36.25 on the right.
  EXPECT_FLOAT_EQ(manager.GetLeft(), 100 - 19 * 2400 / 1920.0f);
  EXPECT_FLOAT_EQ(manager.GetRight(), 60 - 19 * 2400 / 1920.0f);
  // Notch, Bare and Late remain: the two Late rows share one entry because case is ignored, and
  // the Off row lacks the enabled flag.
  EXPECT_EQ(manager.DeviceCount(), 3u) << "disabled rows and empty models are skipped";

  manager.Compute("Late,1");  // the later row wins; a short size list takes the screen's height
  EXPECT_EQ(manager.GetScreenSize(), Vector2(1920, 1080));
  // At a width of 1920 the margin stays 19, so 40 and 20 become 21 and 1.
  EXPECT_FLOAT_EQ(manager.GetLeft(), 21);
  EXPECT_FLOAT_EQ(manager.GetRight(), 1);

  // A row without insets still claims its device, so the engine's area set above is not used as a
  // fallback.
  engine::SystemInfo::SetDeviceModel("Bare,1");
  manager.Init();
  EXPECT_FALSE(manager.IsComputed()) << "the engine's notch is not consulted";

  // Clearing drops the device table and the adapted names together.
  manager.Clear();
  EXPECT_EQ(manager.DeviceCount(), 0u);
  EXPECT_FALSE(manager.IsAdapted("Hud"));
}

TEST_F(SafeArea, ScaledRectsTakeTheInsetsThroughTheirScaleAndAccumulate) {
  engine::Screen::SetSafeArea(engine::Rect(132, 0, 1656, 1080));
  manager.Init();
  auto rect = Hud();
  rect->transform()->SetLocalScale({0.5f, 1, 1});
  manager.Apply(rect, true);
  // The left inset is divided by the x scale, 113 / 0.5 = 226, while the right one is applied as
  // it is.
  EXPECT_EQ(rect->offsetMin(), Vector2(226, 0));
  EXPECT_EQ(rect->offsetMax(), Vector2(-113, 0));
  // With scaling the left inset is added to the current offset, 226 + 226 = 452, so callers must
  // apply it once per layout.
  manager.Apply(rect, true);
  EXPECT_EQ(rect->offsetMin(), Vector2(452, 0)) << "adapted twice, moved twice";

  rect->SetOffsetMin({5, 0});
  rect->SetOffsetMax({0, 0});
  // A zero x scale cannot be divided by: the left offset keeps its 5 and only the right one
  // changes.
  rect->transform()->SetLocalScale({0, 1, 1});
  manager.Apply(rect, true);
  EXPECT_EQ(rect->offsetMin(), Vector2(5, 0));
  EXPECT_EQ(rect->offsetMax(), Vector2(-113, 0));
}

// Each row spoils exactly one of the three texts, which must cost one logged error and leave the
// other texts in use.
TEST_F(SafeArea, UnreadableTextsAreLoggedAndLeaveTheirPartEmpty) {
  struct Case {
    const char* config;
    const char* table;
    const char* names;
    bool enabled;
  };
  // The first three rows spoil the settings, by syntax, by a text where a flag belongs and by a
  // fractional margin, so adaptation ends up off. The next three spoil the table, the last with a
  // number too big for 32 bits, and the final two spoil the names.
  const Case cases[] = {
      {"{not json", "[]", R"(["Hud"])", false},
      {R"({"enabled": "yes"})", "[]", R"(["Hud"])", false},
      {R"({"enabled": true, "margin": 1.5})", "[]", R"(["Hud"])", false},
      {R"({"enabled": true})", R"({"models": []})", R"(["Hud"])", true},
      {R"({"enabled": true})", R"([{"models": ["A", 3], "enabled": true}])", R"(["Hud"])", true},
      {R"({"enabled": true})", R"([{"insets": [0, 0, 99999999999], "enabled": true}])", R"(["Hud"])", true},
      {R"({"enabled": true})", "[]", R"(["Hud", 7])", true},
      {R"({"enabled": true})", "[]", R"("Hud")", true},
  };
  for (const Case& c : cases) {
    source->texts[SafeAreaManager::kConfigPath] = c.config;
    source->texts[SafeAreaManager::kDeviceTablePath] = c.table;
    source->texts[SafeAreaManager::kNamesPath] = c.names;
    // A new capture for each case, so that the count of one error belongs to this Init alone.
    kestrel::testing::LogCapture log;
    manager.Init();
    EXPECT_EQ(log.Errors(), 1u) << c.config << " " << c.table << " " << c.names;
    EXPECT_EQ(manager.IsEnabled(), c.enabled) << c.config;
    EXPECT_EQ(manager.DeviceCount(), 0u);
  }
  // Checked after the last case, where the names text is a plain string instead of a list; the
  // names read in earlier cases must be gone too.
  EXPECT_EQ(manager.NameCount(), 0u);

  source->texts.clear();  // nothing packaged: no settings, adaptation off
  kestrel::testing::LogCapture log;
  manager.Init();
  EXPECT_FALSE(manager.IsEnabled());
  EXPECT_EQ(manager.Margin(), 0);
  EXPECT_GE(log.Errors(), 1u);
}

// Reads the real packaged files from the source tree, so a mistake in the data fails here and not
// only in a running game.
TEST_F(SafeArea, ThePackagedTextsRead) {
  auto folder = kestrel::testing::SourceDir() / "data" / "Resources";
  for (const char* path : {SafeAreaManager::kConfigPath, SafeAreaManager::kDeviceTablePath, SafeAreaManager::kNamesPath}) {
    std::ifstream in(folder / (std::string(path) + ".json"));
    ASSERT_TRUE(in) << path;
    source->texts[path] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  kestrel::testing::LogCapture log;
  // The screen width matters for the margin: 19 * 2436 / 1920 is about 24.1, leaving about 107.9
  // of the 132.
  engine::Screen::SetResolution(2436, 1125);
  engine::SystemInfo::SetDeviceModel("KestrelPhone10,6");
  manager.Init();
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  EXPECT_TRUE(manager.IsEnabled());
  EXPECT_EQ(manager.DeviceCount(), 2u);
  EXPECT_GT(manager.NameCount(), 0u);
  // The fixture sets no engine safe area for this test, so the insets can only come from the
  // packaged device row.
  EXPECT_TRUE(manager.IsComputed());
  EXPECT_FLOAT_EQ(manager.GetLeft(), 132 - 19 * 2436 / 1920.0f);
}

TEST_F(SafeArea, TheScalerShrinksRectsOnNarrowScreensOnly) {
  ::kestrel::testing::ViewStage stage;
  ASSERT_TRUE(stage.root->GetCanvas());
  // The scale factor is fixed before the root size is read, because the expected offsets are
  // worked out from that size.
  stage.root->GetCanvas()->scaleFactor = 1;
  Vector2 size = stage.root->GetRootSize();
  auto rect = engine::RectTransform::Of(Child("Wide"));
  auto scaler = rect->gameObject()->AddComponent<WideScreenScaler>();

  engine::Screen::SetResolution(1920, 1080);
  // Exactly 16:9 counts as wide enough: Apply reports no change and the scale stays 1.
  EXPECT_FALSE(scaler->Apply());
  EXPECT_EQ(rect->transform()->localScale(), engine::Vector3(1, 1, 1));

  engine::Screen::SetResolution(1440, 1080);
  EXPECT_TRUE(scaler->Apply());
  // The ratio compares aspects: 1440 / 1080 over 1920 / 1080 is 0.75.
  EXPECT_FLOAT_EQ(scaler->GetWidthRatio(), 0.75f);
  EXPECT_EQ(rect->transform()->localScale(), engine::Vector3(0.75f, 0.75f, 0.75f));
  // 0.25 is what the ratio leaves of 1, and 1.5 is twice the ratio, so each side moves in by a
  // sixth of the root width; the vertical offset stays 0.
  EXPECT_FLOAT_EQ(rect->offsetMin().x, 0.25f * size.x / 1.5f);
  EXPECT_FLOAT_EQ(rect->offsetMax().x, -0.25f * size.x / 1.5f);
  EXPECT_FLOAT_EQ(rect->offsetMin().y, 0);

  rect->transform()->SetLocalScale({0, 0, 0});  // hidden by scale
  // The screen is still narrow, but a rect at zero scale is left alone; giving it a scale of 0.75
  // would bring it back into view.
  EXPECT_FALSE(scaler->Apply());
}

}  // namespace
}  // namespace kestrel::ui::testing
