// The log console panel over a real recycling list: a 1440 x 300 view over a
// vertical content of 60-high cells (five in view).
#include "ui/LogConsolePanel.h"

#include <gtest/gtest.h>

#include <string>

#include "UiTestBase.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Selectable.h"
#include "ui/framework/RecyclingScrollList.h"

namespace kestrel::ui {
namespace {

using engine::Ref;
using engine::RectTransform;

// Builds the object tree the panel works on, with parts named after the panel's own path
// constants, then shows the console in its expanded mode. Tests feed messages through Log and run
// a frame before reading the list, because the panel takes up new entries in its update.
class LogConsolePanelTest : public testing::UiTestBase {
 protected:
  LogConsolePanelTest() {
    // The console, canvas registry and layout rebuilder keep static state, so they are reset on
    // both sides of a test.
    LogConsole::ResetForTests();
    engine::CanvasUpdateRegistry::Reset();
    engine::LayoutRebuilder::Reset();
    auto root = Child("Console");
    auto listObject = Child(LogConsolePanel::kListPath, root);
    RectTransform::Of(listObject)->SetSizeDelta({1440, 300});
    auto contentObject = Child("Content", listObject);
    auto content = RectTransform::Of(contentObject);
    // Anchored at the top left, so the content grows downwards as cells are added.
    content->SetAnchors({0, 1}, {0, 1});
    content->SetPivot({0, 1});
    auto grid = contentObject->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {LogConsolePanel::kCellWidth, LogConsolePanel::kCellHeight};
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 1;
    // Gives the content the height its grid asks for; the list needs that to tell where the end
    // is.
    auto fitter = contentObject->AddComponent<engine::ContentSizeFitter>();
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    list = listObject->AddComponent<VerticalRecyclingScrollList>();
    list->SetContent(content);
    Child(LogConsolePanel::kDetailPath, root)->AddComponent<engine::Text>();
    auto filters = Child("Filters", root);
    auto counts = Child("Counts", root);
    for (const char* name : {"Assert", "Error", "Warning", "Info"}) {
      auto toggle = Child(name, filters)->AddComponent<engine::Toggle>();
      // All filters start on, set without raising the change event.
      toggle->SetIsOnWithoutNotify(true);
      Child(name, counts)->AddComponent<engine::Text>();
    }
    // The cell prefab: a button with its texts, kind mark and highlight.
    prefab = engine::GameObject::Create("LogEntry");
    RectTransform::Of(prefab);
    for (const char* name : {LogEntryItem::kMessagePath, LogEntryItem::kHeaderPath}) {
      auto part = engine::GameObject::Create(name);
      part->transform()->SetParent(prefab->transform(), false);
      part->AddComponent<engine::Text>();
    }
    for (const char* name : {LogEntryItem::kKindPath, LogEntryItem::kHighlightPath}) {
      auto part = engine::GameObject::Create(name);
      part->transform()->SetParent(prefab->transform(), false);
      part->AddComponent<engine::Image>();
    }
    prefab->AddComponent<engine::Button>();
    prefab->AddComponent<LogEntryItem>();
    prefab->SetActive(false);
    // Added after the list, texts and toggles exist, so the panel can find them.
    panel = root->AddComponent<LogConsolePanel>();
    panel->entryPrefab = prefab;
    console = engine::GameObject::Create("ConsolePrefab");
    for (const char* name : {LogConsole::kCommonPart, LogConsole::kCompactPart, LogConsole::kExpandedPart}) {
      engine::GameObject::Create(name)->transform()->SetParent(console->transform(), false);
    }
    // Returns the stand-up console object for whatever path is asked for, so no real asset is
    // loaded.
    LogConsole::SetPrefabLoader([this](std::string_view) { return Ref<engine::Object>(console); });
    LogConsole::Show();
    // Mode 2 is the expanded mode, the one in which the panel updates its list.
    LogConsole::SetMode(2);
    Frame();
  }
  ~LogConsolePanelTest() override {
    LogConsole::ResetForTests();
    engine::CanvasUpdateRegistry::Reset();
    engine::LayoutRebuilder::Reset();
  }
  /// Engine log types: 0 error, 1 assert, 2 warning, 3 log.
  static void Log(const std::string& text, int type = 3) { LogConsole::OnLogMessage(text, "at " + text, type); }
  // Counter 0 is info and counter 3 is assert. std::stoi throws if the text is not a number, so an
  // unset counter fails the test.
  int Count(size_t counter) const { return std::stoi(panel->GetCounters()[counter]->text()); }

  Ref<VerticalRecyclingScrollList> list;
  Ref<engine::GameObject> prefab;
  Ref<engine::GameObject> console;
  Ref<LogConsolePanel> panel;
};

TEST_F(LogConsolePanelTest, NewEntriesAreFollowedOnlyFromTheEndAndCountedByKind) {
  // Entry 0 is an error, entry 1 a warning and the other 18 are info, which gives the counters 18,
  // 1, 1 and 0.
  for (int i = 0; i < 20; ++i) Log("line " + std::to_string(i), i == 0 ? 0 : i == 1 ? 2 : 3);
  Frame();
  EXPECT_EQ(list->totalCount, 20);
  EXPECT_TRUE(list->IsAtEnd()) << "the first entries scroll to the end";
  EXPECT_EQ((std::vector<int>{Count(0), Count(1), Count(2), Count(3)}), (std::vector<int>{18, 1, 1, 0}));
  // Cells in view and cells waiting in the pool both keep their entry object, so both are counted.
  const size_t cells = list->liveCells().size() + static_cast<size_t>(list->pooledCount());
  EXPECT_EQ(panel->EntryObjectCount(), cells) << "one entry object per list cell";

  for (int i = 0; i < 100; ++i) Log("more");
  Frame();
  EXPECT_TRUE(list->IsAtEnd());
  EXPECT_LE(panel->EntryObjectCount(), cells) << "following the end reuses the cells";

  // Moves the view away from the end; the assertion below confirms it, since otherwise the next
  // entry would be followed.
  list->SetVerticalNormalizedPosition(0);
  Frame();
  const int first = list->firstIndex();
  ASSERT_FALSE(list->IsAtEnd());
  Log("while scrolled up");
  Frame();
  // 20 entries, then 100, then one: the new entry is counted although the view does not move to
  // it.
  EXPECT_EQ(list->totalCount, 121);
  EXPECT_EQ(list->firstIndex(), first) << "the view stays";

  // Turning a filter off rebuilds from the start.
  LogConsolePanel::SetFilter(LogConsole::kInfoFilter, false);
  Frame();
  // The 119 info entries drop out of the 121.
  EXPECT_EQ(list->totalCount, 2) << "the error and the warning";
  EXPECT_EQ(list->firstIndex(), 0);

  // Clearing and then leaving the expanded mode before a frame runs means the list still holds its
  // old 2 entries. The clear shows up once mode 2 is back.
  LogConsolePanel::ClearConsole();
  LogConsole::SetMode(1);
  Frame();
  EXPECT_EQ(list->totalCount, 2) << "nothing outside the expanded mode";
  LogConsole::SetMode(2);
  Frame();
  EXPECT_EQ(list->totalCount, 0);
  EXPECT_EQ((std::vector<int>{Count(0), Count(1), Count(2), Count(3)}), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(LogConsolePanelTest, AClickHighlightsOnlyItsEntryAndShowsItsDetail) {
  Log("first");
  Log("second", 2);
  Frame();
  std::vector<LogEntryItem*> items;
  for (const auto& cell : list->liveCells()) {
    // Each list cell wraps exactly one entry object, made from the prefab.
    ASSERT_EQ(cell->transform()->childCount(), 1);
    items.push_back(cell->transform()->GetChild(0)->gameObject()->GetComponent<LogEntryItem>().get());
  }
  // Two entries fit in a view of five cells, so both are live and can be clicked.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]->GetMessage()->text(), "second");
  EXPECT_EQ(items[1]->GetHeader()->text(), "[Warning] [" + LogConsole::Entries()[1].time + "]");
  // The warning mark's blue part is 4 of 255, about 0.0157.
  EXPECT_FLOAT_EQ(items[1]->GetKind()->color().b, 0.015686275f);

  engine::PointerEventData click;
  items[0]->gameObject()->GetComponent<engine::Button>()->OnPointerClick(click);
  // The second click must also undo the first: the green channel is 0 on the highlighted entry and
  // returns to 1 on the other.
  items[1]->gameObject()->GetComponent<engine::Button>()->OnPointerClick(click);
  // The detail is the message, a blank line and then the stack text.
  EXPECT_EQ(panel->GetDetail()->text(), "second\n\nat second");
  EXPECT_FLOAT_EQ(items[1]->GetHighlightGraphic()->color().g, 0);
  EXPECT_FLOAT_EQ(items[0]->GetHighlightGraphic()->color().g, 1) << "only the clicked one";
}

}  // namespace
}  // namespace kestrel::ui
