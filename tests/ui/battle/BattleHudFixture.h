#pragma once
// The heads-up views' test battle: the shared battle of tests/support with
// spawn records (named players of the sample character rows), the sample
// hint rows with recording handlers, and the views' prefabs (the sample
// data's where it has one) and assets.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/SampleTables.h"
#include "engine/ui/UiComponents.h"
#include "support/HudBattle.h"
#include "support/LogCapture.h"
#include "support/ViewById.h"
#include "support/ViewStage.h"
#include "ui/LanguageManager.h"
#include "ui/ViewManager.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/panels/hints/HintFixture.h"

namespace kestrel::ui::testing {

using kestrel::testing::FakeCharacter;
using kestrel::testing::FakeUnit;

/// The type-0 handler's record: what was shown, the groups hidden, the clears.
struct HudHints final : HintHandler {
  std::vector<std::unique_ptr<HintRequest>> shown;
  std::vector<int> hiddenGroups;
  int clears = 0;
  void Show(const HintRequest& r, bool) override { shown.push_back(r.Clone()); }
  void HideGroup(int group) override { hiddenGroups.push_back(group); }
  void Clear() override { ++clears; }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const auto& r : shown) ids.push_back(r->Id);
    return ids;
  }
};

class BattleHudTest : public UiTestBase {
 protected:
  static constexpr uint8_t kLocal = kestrel::testing::HudBattle::kLocal;

  BattleHudTest() {
    LanguageManager& lm = LanguageManager::GetInstance();
    lm.Reset();
    lm.SetExpectedFileCount(1);
    EXPECT_TRUE(lm.ParseLanguageFile(
        R"({"texts": {"1": "English", "20001": "Line", "20520": "Ends in|f1", "60001": "Rook unit", "60002": "Wren unit", "15200": "wait {0} s"}})"));
    lm.SelectInitialLanguage(1);
    HintCenter::RegisterHandler(hints, 0, false);
    HintCenter::SetDefaultHandler(feed);
    session::AssetProvider::GetInstance().SetSource(kestrel::testing::HudAssets());
    // The shipped prefab where the sample data has one, and every view id bound, as the program opens views.
    kestrel::testing::UseShippedViews(stage, kestrel::testing::HudPrefab);
  }
  ~BattleHudTest() override {
    ViewManager::GetInstance().CloseAll();
    HintCenter::ClearHandlers();
    HintCenter::RemoveDefaultHandler();
    LanguageManager::GetInstance().Reset();
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }

  static BattleSessionInfo& info() { return kestrel::testing::HudBattle::Info(); }
  static battle::BattleContext& context() { return kestrel::testing::HudBattle::Context(); }
  engine::Ref<engine::Camera>& camera = battle.camera;

  /// A remote player of the team, named `name`, playing character config `config`.
  FakeCharacter& AddPlayer(uint8_t id, int team, const std::string& name, engine::Vector3 position = {},
                           int config = 1) {
    battle::PlayerBattleRecord r;
    r.Field3.SetValue(id);
    r.Field5 = static_cast<decltype(r.Field5)>(team);
    r.Field6 = name;
    r.Field8.SetValue(config);
    kestrel::testing::LogCapture quiet;
    return battle.AddPlayer(id, team, position, battle::CharacterSpawnInfo::Create(r, {}));
  }
  /// The local player's character.
  FakeCharacter& AddLocal(int team, const std::string& name) { return battle.MakeLocal(AddPlayer(kLocal, team, name)); }

  /// One frame: the clock, the views' update passes, the delayed calls.
  void Step(double seconds = 0.1) {
    Frame(seconds);
    ViewManager::GetInstance().EarlyUpdate();
    ViewManager::GetInstance().LateUpdate();
    battle::DelayedCall::Tick();
  }
  /// Game time in frames of `step` seconds.
  void Run(double seconds, double step = 0.1) {
    for (int i = 0; i < static_cast<int>(seconds / step + 0.5); ++i) Step(step);
  }

  config::testing::ScopedSampleTables tables;
  kestrel::testing::HudBattle battle;
  kestrel::testing::ViewStage stage;
  std::shared_ptr<HudHints> hints = std::make_shared<HudHints>();
  std::shared_ptr<RecordingHints> feed = std::make_shared<RecordingHints>();
};

}  // namespace kestrel::ui::testing
