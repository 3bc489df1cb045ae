/*
 * Supplies the common ground of the hint tests: a handler that records what it is given, and a
 * fixture that sets up sample tables, one language and a prefab for each hint path. The language
 * manager, asset provider and hint center are process-wide, so the fixture fills them on
 * construction and resets them on destruction. Derived fixtures add their handlers or views on
 * top.
 */
#pragma once
// The sample hint rows, their texts and hint prefabs: each prefab has the
// text children the entities bind, and the scroll slots a template.

#include <memory>
#include <string>
#include <vector>

#include "config/SampleTables.h"
#include "engine/ui/Graphic.h"
#include "session/AssetProvider.h"
#include "support/AssetTableSource.h"
#include "ui/LanguageManager.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/panels/hints/HintPool.h"
#include "../../UiTestBase.h"

namespace kestrel::ui::testing {

/// Records what the hint center hands over.
struct RecordingHints final : HintHandler, DefaultHintHandler {
  // Both Show overloads end in the same push, so shown and forced stay the same length and share
  // their indexes.
  std::vector<std::unique_ptr<HintRequest>> shown;
  std::vector<bool> forced;
  std::vector<int> hidden;
  int releases = 0;
  void Show(const HintRequest& r, bool forceNew) override {
    // The request belongs to the caller and may be a temporary, so a clone is kept. It has the
    // concrete type that Last casts to.
    shown.push_back(r.Clone());
    forced.push_back(forceNew);
  }
  void Show(const HintRequest& r) override { Show(r, false); }
  void Hide(int id) override { hidden.push_back(id); }
  void Release() override { ++releases; }
  template <class R>
  const R& Last() const {
    // Needs at least one recorded request. A request of another type makes the reference cast
    // throw std::bad_cast, which fails the test.
    return dynamic_cast<const R&>(*shown.back());
  }
};

class HintTest : public UiTestBase {
 protected:
  HintTest() {
    // The source is shared by the tests in the process, so the previous test's prefabs are removed
    // first.
    source->assets.clear();
    LanguageManager& lm = LanguageManager::GetInstance();
    lm.Reset();
    lm.SetExpectedFileCount(1);
    // Text 20504 lacks its closing brace and 20520 ends in a marker; tests depend on both, so keep
    // them as they are.
    EXPECT_TRUE(lm.ParseLanguageFile(
        R"({"texts": {"1": "English", "20001": "Small", "20401": "Wait for {0}", "20405": "Held", "20421": "Blocked",
            "20430": "Three", "20501": "First {0}", "20502": "Low", "20503": "Late", "20504": "Kept {0",
            "20510": "Row", "20511": "Row icon", "20520": "Back in|f1", "20601": "Line", "20602": "Kill",
            "20603": "Double", "20076": "Logged"}})"));
    lm.SelectInitialLanguage(1);
    for (const char* name : {"hint_small", "hint_banner", "hint_countdown", "hint_scroll_two_texts",
                             "hint_scroll_icon", "hint_feed_line", "hint_feed_kill", "hint_feed_assist"}) {
      source->assets[std::string(HintPresenterPool::kPrefabFolder) + name] = engine::Ref<engine::Object>(Prefab(name).get());
    }
    session::AssetProvider::GetInstance().SetSource(source);
  }
  ~HintTest() override {
    HintCenter::ClearHandlers();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    LanguageManager::GetInstance().Reset();
  }

  engine::Ref<engine::Text> TextUnder(const engine::Ref<engine::GameObject>& parent, const char* name) {
    return Child(name, parent)->AddComponent<engine::Text>();
  }
  // Inactive templates: instances are activated when placed.
  engine::Ref<engine::GameObject> Prefab(const std::string& name) {
    auto root = engine::GameObject::Create(name);
    engine::RectTransform::Of(root);
    // Every prefab gets the children of all hint kinds, so one builder serves all the names.
    for (const char* text : {"Text", "Label", "Countdown", "Text1", "Text2"}) TextUnder(root, text);
    Child("Icon", root)->AddComponent<engine::Image>();
    return root;
  }
  /// A scroll slot with its item template 30 high at (0, 100).
  engine::Ref<engine::GameObject> ScrollSlot(const engine::Ref<engine::GameObject>& parent, const std::string& name) {
    auto slot = Child(name, parent);
    auto item = Child(HintStack::kTemplate, slot);
    // The height becomes the stack's line spacing and the position its first line: 100, then 70,
    // then 40.
    engine::RectTransform::Of(item)->SetSizeDelta({200, 30});
    engine::RectTransform::Of(item)->SetAnchoredPosition({0, 100});
    return slot;
  }

  config::testing::ScopedSampleTables tables;
  // Kept for the process: atlas images made from the prefabs keep ledgers over it past the test.
  static std::shared_ptr<kestrel::testing::AssetTableSource> SharedSource() {
    // The pointer is never deleted, so the source also survives the destruction of statics at
    // exit.
    static auto* s = new std::shared_ptr<kestrel::testing::AssetTableSource>(
        std::make_shared<kestrel::testing::AssetTableSource>());
    return *s;
  }
  std::shared_ptr<kestrel::testing::AssetTableSource> source = SharedSource();
};

}  // namespace kestrel::ui::testing
