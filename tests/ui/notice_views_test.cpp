// The notice view's text table and the selection view's slot and callbacks.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/ui/Selectable.h"
#include "engine/Application.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/LanguageManager.h"
#include "ui/NoticeViews.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

class NoticeViews : public UiTestBase {
 protected:
  NoticeViews() {
    engine::ApplicationSettings s;
    s.persistentDataPath = dir / "persistent";  // no saved language: the device's (English)
    engine::Application::Configure(s);
    auto& lm = LanguageManager::GetInstance();
    lm.Reset();
    lm.SetExpectedFileCount(1);
    EXPECT_TRUE(lm.ParseLanguageFile(
        R"({"texts": {"1": "English", "52002": "we attack", "52003": "we defend", "52006": "seven", "52009": "nine"}})"));
    lm.SelectInitialLanguage(1);
  }
  ~NoticeViews() override {
    LanguageManager::GetInstance().Reset();
    LanguageManager::GetInstance().Unload();
    engine::Application::Configure({});
  }
  kestrel::testing::TempDir dir;
};

TEST_F(NoticeViews, TheTableHoldsExactlyTheEightRowsAndPicksATextBySide) {
  NoticeView view;
  EXPECT_EQ(view.GetName(), NoticeView::kPrefabName);
  const NoticeView::TextTable expected{{0, {52002, 52003}}, {1, {52003, 52002}}, {2, {52004, 52005}},
                                       {3, {52005, 52004}}, {7, {52006, 52009}}, {8, {52007, 52008}},
                                       {9, {52007, 52008}}, {10, {52010, 52011}}};
  EXPECT_EQ(view.NoticeTextTable(), expected);
  EXPECT_EQ(view.GetNoticeText(0, 1), "we attack");
  EXPECT_EQ(view.GetNoticeText(0, 2), "we defend") << "any side but 1 reads the second id";
  EXPECT_EQ(view.GetNoticeText(1, 0), "we attack");
  EXPECT_EQ(view.GetNoticeText(7, 1), "seven");
  EXPECT_EQ(view.GetNoticeText(7, -3), "nine");
  for (int key : {4, 5, 6, 11, -1}) EXPECT_EQ(view.GetNoticeText(key, 1), "") << key;
}

struct Pick final : ISelectionData {
  explicit Pick(int id) : id(id) {}
  int GetId() const override { return id; }
  int id;
};

TEST_F(NoticeViews, ASlotReadsItsDataIdAndKeepsItsObject) {
  SelectionSlot slot;
  kestrel::testing::LogCapture log;
  EXPECT_EQ(slot.GetDataId(), -1);
  EXPECT_EQ(log.Errors(), 1u) << "no data is logged";
  slot.SetData(std::make_shared<Pick>(42));
  EXPECT_EQ(slot.GetDataId(), 42);
  auto go = Child("Slot");
  slot.SetGameObject(go);
  EXPECT_EQ(slot.GetGameObject(), go);
}

TEST_F(NoticeViews, TheSelectionViewsButtonsConfirmAndHideTheDetailPanel) {
  auto root = Child(SelectionView::kPrefabName);
  auto confirm = Child(SelectionView::kConfirmButton, root)->AddComponent<engine::Button>();
  auto panel = Child(SelectionView::kDetailPanel, root);
  auto close = Child(SelectionView::kDetailCloseButton, root)->AddComponent<engine::Button>();
  auto mask = Child(SelectionView::kDetailMaskButton, root)->AddComponent<engine::Button>();
  SelectionView view;
  view.SetGameObject(root);
  view.OnBindControls();
  view.OnAddListeners();
  EXPECT_EQ(view.DetailPanel(), panel->transform());

  confirm->onClick.Invoke();
  EXPECT_EQ(view.ConfirmCount(), 1);
  EXPECT_EQ(panel->transform()->localScale().x, 1);
  close->onClick.Invoke();
  EXPECT_EQ(panel->transform()->localScale().x, 0);
  panel->transform()->SetLocalScale({1, 1, 1});
  mask->onClick.Invoke();
  EXPECT_EQ(panel->transform()->localScale().x, 0);
  EXPECT_EQ(view.ConfirmCount(), 1);

  SelectionView bare;  // a prefab without the elements binds nothing and adds nothing
  bare.SetGameObject(Child("Empty"));
  bare.OnBindControls();
  bare.OnAddListeners();
  EXPECT_FALSE(bare.DetailPanel());
}

}  // namespace
}  // namespace kestrel::ui::testing
