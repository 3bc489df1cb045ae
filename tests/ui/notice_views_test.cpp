// The notice view's text table and the selection view's slot and callbacks,
// each view opened through the view manager from the sample data's prefab.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/ui/Selectable.h"
#include "engine/Application.h"
#include "support/LogCapture.h"
#include "support/ViewById.h"
#include "support/TempDir.h"
#include "support/ViewStage.h"
#include "engine/ui/UiComponents.h"
#include "ui/ViewManager.h"
#include "ui/LanguageManager.h"
#include "ui/NoticeViews.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

// Checks the notice view's table of text ids and the text it picks by key and side, then the
// selection slot and the selection view's buttons. The notice view is opened by its id, the
// selection view by its class through Open, and both come from the shared view manager. The
// fixture points the application at an empty temporary folder before it touches the language
// manager. Views are closed first on the way out, then the language and the application settings
// are reset.
class NoticeViews : public UiTestBase {
 protected:
  NoticeViews() {
    engine::ApplicationSettings s;
    s.persistentDataPath = dir / "persistent";  // no saved language: the device's (English)
    engine::Application::Configure(s);
    kestrel::testing::UseShippedViews(stage);
    auto& lm = LanguageManager::GetInstance();
    lm.Reset();
    lm.SetExpectedFileCount(1);
    EXPECT_TRUE(lm.ParseLanguageFile(
        R"({"texts": {"1": "English", "52002": "we attack", "52003": "we defend", "52006": "seven", "52009": "nine"}})"));
    lm.SelectInitialLanguage(1);
  }
  ~NoticeViews() override {
    views.CloseAll();
    LanguageManager::GetInstance().Reset();
    LanguageManager::GetInstance().Unload();
    engine::Application::Configure({});
  }
  template <class V>
  V& Open() {
    // The manager outlives a test, so the class may be registered already from an earlier one.
    if (!views.IsViewType(typeid(V))) views.RegisterView<V>(V::kPrefabName);
    views.Open<V>(0, std::any());
    V* view = views.GetView<V>();
    // A reference cannot stand for a view that failed to open, so the helper throws and the test
    // ends there.
    if (!view) throw std::runtime_error("the view did not open");
    return *view;
  }
  // Gives null for a path that is not in the view, which lets a test assert on the button before
  // using it.
  engine::Ref<engine::Button> ButtonAt(const BaseView& view, const char* path) {
    auto t = view.GetGameObject()->transform()->Find(path);
    return t ? t->GetComponent<engine::Button>() : nullptr;
  }

  kestrel::testing::TempDir dir;
  kestrel::testing::ViewStage stage{{0}};
  ViewManager& views = ViewManager::GetInstance();
};

TEST_F(NoticeViews, TheTableHoldsExactlyTheEightRowsAndPicksATextBySide) {
  NoticeView* opened = kestrel::testing::OpenViewById<NoticeView>(17, 0);
  ASSERT_NE(opened, nullptr);
  NoticeView& view = *opened;
  EXPECT_EQ(view.GetName(), NoticeView::kPrefabName);
  // Each key holds the text id for side 1 and then the one for the other sides. Keys 0 and 1 hold
  // the same pair in opposite order, while 8 and 9 are alike.
  const NoticeView::TextTable expected{{0, {52002, 52003}}, {1, {52003, 52002}}, {2, {52004, 52005}},
                                       {3, {52005, 52004}}, {7, {52006, 52009}}, {8, {52007, 52008}},
                                       {9, {52007, 52008}}, {10, {52010, 52011}}};
  EXPECT_EQ(view.NoticeTextTable(), expected);
  EXPECT_EQ(view.GetNoticeText(0, 1), "we attack");
  EXPECT_EQ(view.GetNoticeText(0, 2), "we defend") << "any side but 1 reads the second id";
  // Side 0 is not 1, so key 1 reads its second id, 52002, the same text that key 0 gives to side
  // 1.
  EXPECT_EQ(view.GetNoticeText(1, 0), "we attack");
  EXPECT_EQ(view.GetNoticeText(7, 1), "seven");
  EXPECT_EQ(view.GetNoticeText(7, -3), "nine");
  // 4, 5 and 6 are gaps in the table, 11 and -1 lie outside it; all of them give an empty text.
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
  // A slot without data answers -1 and logs one error; the capture is set up before the call so
  // that it is counted.
  EXPECT_EQ(slot.GetDataId(), -1);
  EXPECT_EQ(log.Errors(), 1u) << "no data is logged";
  slot.SetData(std::make_shared<Pick>(42));
  EXPECT_EQ(slot.GetDataId(), 42);
  auto go = Child("Slot");
  slot.SetGameObject(go);
  EXPECT_EQ(slot.GetGameObject(), go);
}

// The selection view has no id: the program opens it by class.
TEST_F(NoticeViews, TheSelectionViewsButtonsConfirmAndHideTheDetailPanel) {
  SelectionView& view = Open<SelectionView>();
  auto confirm = ButtonAt(view, SelectionView::kConfirmButton);
  auto close = ButtonAt(view, SelectionView::kDetailCloseButton);
  auto mask = ButtonAt(view, SelectionView::kDetailMaskButton);
  ASSERT_TRUE(confirm && close && mask);
  auto panel = view.DetailPanel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->gameObject()->name(), SelectionView::kDetailPanel);

  // Confirming counts the press and leaves the detail panel shown at scale 1.
  confirm->onClick.Invoke();
  EXPECT_EQ(view.ConfirmCount(), 1);
  EXPECT_EQ(panel->localScale().x, 1);
  close->onClick.Invoke();
  EXPECT_EQ(panel->localScale().x, 0);
  // The close button has already hidden the panel by setting its scale to 0. It is shown again so
  // that the mask button's effect can be seen on its own.
  panel->SetLocalScale({1, 1, 1});
  mask->onClick.Invoke();
  EXPECT_EQ(panel->localScale().x, 0);
  EXPECT_EQ(view.ConfirmCount(), 1);
}

// A prefab without the elements binds nothing and adds nothing.
TEST_F(NoticeViews, TheSelectionViewBindsNothingFromAPrefabWithoutItsElements) {
  // Every view now gets a bare object named after the last part of its path, so "a/b" gives "b". A
  // path without a slash is used whole, because npos + 1 wraps round to 0.
  stage.SetMaker([](const std::string& path) { return engine::GameObject::Create(path.substr(path.rfind('/') + 1)); });
  SelectionView& view = Open<SelectionView>();
  // The view must still open, with its panel reference left empty.
  EXPECT_FALSE(view.DetailPanel());
  EXPECT_EQ(view.ConfirmCount(), 0);
}

}  // namespace
}  // namespace kestrel::ui::testing
