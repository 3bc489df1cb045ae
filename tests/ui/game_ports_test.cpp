// The game's ports as the interface fills them (the test binary installs them
// at start-up as the program does), and what the game gets without them.
#include "ui/GamePorts.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "UiTestBase.h"
#include "battle/ports/Hints.h"
#include "battle/ports/Prompts.h"
#include "battle/ports/Sounds.h"
#include "battle/ports/Texts.h"
#include "battle/ports/Views.h"
#include "config/SampleTables.h"
#include "support/LogCapture.h"
#include "engine/Text.h"
#include "support/ViewStage.h"
#include "ui/BaseView.h"
#include "ui/LanguageManager.h"
#include "ui/MessageViews.h"
#include "ui/UiColors.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/misc/PromptViews.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/panels/hints/HintEntities.h"
#include "ui/panels/hints/HintRequests.h"

namespace kestrel::ui {
namespace {

// Records what reaches the view, so a test can tell opening from refreshing. Both payloads must
// hold an int, since any_cast throws otherwise, and at(0) throws when a message has no arguments.
class NumberedView : public BaseView {
 public:
  void OnShow(const std::any& data) override { opened = std::any_cast<int>(data); }
  void OnMessage(BaseView*, const ViewArgs& args) override { refreshed = std::any_cast<int>(args.at(0)); }
  int opened = 0;
  int refreshed = 0;
};

// The view the countdown refreshes when it is made; not open here.
class RefreshedView final : public BaseView {};

// Entries at the same index of shown and forced belong to the same call.
struct RecordingHints final : HintHandler {
  void Show(const HintRequest& r, bool forceNew) override {
    shown.push_back(r.Id);
    forced.push_back(forceNew);
  }
  void Hide(int hintId) override { hidden.push_back(hintId); }
  void Clear() override { ++clears; }
  std::vector<int> shown, hidden;
  std::vector<bool> forced;
  int clears = 0;
};

class GamePortsTest : public testing::UiTestBase {
 protected:
  static constexpr int kViewId = 5;
  // Opening by id takes two steps, from id to view type in ViewTypeMap and from type to prefab in
  // the ViewManager, so a view needs both entries. The map is static and is emptied first so that
  // no binding from another test remains.
  GamePortsTest() {
    ViewTypeMap::Clear();
    ViewTypeMap::Bind<NumberedView>(kViewId);
    views.RegisterView<NumberedView>("Numbered");
    views.RegisterView<PlayerPromptView>(PlayerPromptView::kPrefabName);
    views.RegisterView<CountdownView>(CountdownView::kPrefabName);
    ViewTypeMap::Bind<RefreshedView>(CountdownPanel::kRefreshedView);
    views.RegisterView<RefreshedView>("Refreshed");
    ViewCommands::SetTarget(std::make_shared<ViewCommandTarget>(&views));
  }
  // Install comes first because one test removes the ports, and later tests expect them as they
  // were at start-up. The views are closed before the command target and the type bindings are
  // taken away.
  ~GamePortsTest() override {
    GamePorts::Install();
    views.CloseAll(nullptr);
    ViewCommands::SetTarget(nullptr);
    ViewTypeMap::Clear();
    HintCenter::ClearHandlers();
  }
  // Being members, the manager reference and the stage are ready before the constructor body
  // registers views, and the stage is destroyed only after the destructor body has closed them.
  ViewManager& views = ViewManager::GetInstance();
  ::kestrel::testing::ViewStage stage;
};

TEST_F(GamePortsTest, ViewsByIdAndPromptsByKindReachTheViewManager) {
  ASSERT_NE(battle::Views::Installed(), nullptr) << "installed at start-up";
  battle::Views::Open(kViewId, 3, std::any(7));
  auto* view = views.GetView<NumberedView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->opened, 7);
  EXPECT_EQ(view->GetLayer(), 3);
  EXPECT_TRUE(battle::Views::IsVisible(kViewId));
  // Refresh arrives at the open view as OnMessage, with 42 as its first argument.
  battle::Views::Refresh(kViewId, {42});
  EXPECT_EQ(view->refreshed, 42);
  battle::Views::Hide(kViewId);
  EXPECT_FALSE(battle::Views::IsVisible(kViewId));
  battle::Views::Close(kViewId);
  EXPECT_EQ(views.GetView<NumberedView>(), nullptr);

  // The player id is the third field, 12, not the 1 before it.
  battle::Views::OpenPrompt(battle::PromptView::Player, battle::PlayerPromptData{"Ann", 1, 12, {}, nullptr});
  auto* prompt = views.GetView<PlayerPromptView>();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->GetRecord().displayName, "Ann");
  EXPECT_EQ(prompt->GetRecord().playerId, 12);
  // The death notice is the countdown view: its prefab has the two texts it binds.
  stage.SetMaker([](const std::string& path) {
    // The object is named after the last part of the path. Without a slash, rfind returns npos,
    // and npos + 1 wraps to 0, so the whole path becomes the name.
    engine::Ref<engine::GameObject> object = engine::GameObject::Create(path.substr(path.rfind('/') + 1));
    for (const char* text : {CountdownPanel::kMessagePath, CountdownPanel::kTimePath}) {
      engine::Ref<engine::GameObject> child = engine::GameObject::Create(text);
      child->transform()->SetParent(object->transform(), false);
      child->AddComponent<engine::Text>();
    }
    return object;
  });
  battle::Views::OpenPrompt(battle::PromptView::DeathNotice, battle::DeathNoticeData{"Bo", 10, 3});
  ASSERT_NE(views.GetView<CountdownView>(), nullptr);
  // The notice's 10 seconds are shown as minutes and seconds, two digits each.
  EXPECT_EQ(views.GetView<CountdownView>()->panel().timeText()->text(), "00:10");
  // Hiding affects both prompts but closes neither: the countdown is still found after the player
  // prompt alone has been closed.
  battle::Views::HidePrompts();
  EXPECT_FALSE(views.IsViewVisible(typeid(PlayerPromptView)));
  EXPECT_FALSE(views.IsViewVisible(typeid(CountdownView)));
  battle::Views::ClosePrompt(battle::PromptView::Player);
  EXPECT_EQ(views.GetView<PlayerPromptView>(), nullptr);
  EXPECT_NE(views.GetView<CountdownView>(), nullptr) << "only the kind asked for closes";
}

// The battle's start asks for its views by a kind that may have no list: logged, never thrown into the start.
TEST_F(GamePortsTest, PreloadOfAKindWithoutAListIsLoggedNotThrown) {
  ::kestrel::testing::LogCapture log;
  EXPECT_NO_THROW(battle::Views::PreloadViews(3));
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
  EXPECT_TRUE(log.Contains("no preload list of kind 3")) << log.Dump();
}

TEST_F(GamePortsTest, HintsByIdReachTheirRowsHandler) {
  config::testing::LoadSampleTables();
  auto handler = std::make_shared<RecordingHints>();
  // The hint's table row decides which type it goes to, so one handler is registered for types 0
  // to 7 to receive it whichever of these the row names.
  for (int type = 0; type < 8; ++type) HintCenter::RegisterHandler(handler, type, false);
  EXPECT_TRUE(battle::Hints::Show(1));
  // The first call leaves the force flag at its default, false; this one passes true, giving the
  // recorded pair {false, true}.
  EXPECT_TRUE(battle::Hints::Show(1, battle::Hints::kRowDuration, true, {"a"}));
  EXPECT_FALSE(battle::Hints::Show(999999)) << "no row: nothing handed over";
  battle::Hints::Hide(1);
  // The handler is registered under eight types, yet clearing 0 reaches it just once.
  battle::Hints::Clear(0);
  EXPECT_EQ(handler->shown, (std::vector<int>{1, 1}));
  EXPECT_EQ(handler->forced, (std::vector<bool>{false, true}));
  EXPECT_EQ(handler->hidden, std::vector<int>{1});
  EXPECT_EQ(handler->clears, 1);
}

// Requests arrive as their base type, so the cast picks out the scroll items and drops the rest.
// The item is copied, so the record does not depend on the request outliving the call.
struct RecordingScroll final : DefaultHintHandler {
  void Show(const HintRequest& r) override {
    if (auto* item = dynamic_cast<const ScrollTTTextItemEntityData*>(&r)) items.push_back(*item);
  }
  std::vector<ScrollTTTextItemEntityData> items;
};

TEST_F(GamePortsTest, ScrollHintsTakeTheSidesColourAndTextsTheirArguments) {
  config::testing::LoadSampleTables();
  auto scroll = std::make_shared<RecordingScroll>();
  // This test registers no handler for a type of its own, so the scroll requests go to the default
  // one. It is removed again once the checks are done.
  HintCenter::SetDefaultHandler(scroll);
  EXPECT_TRUE(battle::Hints::ShowScrollForSide(1, "Ann", 1));
  EXPECT_TRUE(battle::Hints::ShowScrollForSide(1, "Bo", 2));
  ASSERT_EQ(scroll->items.size(), 2u);
  EXPECT_EQ(scroll->items[0].Text2, "Ann");
  EXPECT_EQ(scroll->items[0].Text1Color, OptionalColour(UiColors::ForTeam(1)));
  EXPECT_EQ(scroll->items[1].Text1Color, OptionalColour(UiColors::ForTeam(2)));
  // The two checks above would also pass if ForTeam gave both sides the same colour; this one
  // rules that out.
  EXPECT_NE(scroll->items[0].Text1Color, scroll->items[1].Text1Color) << "each side its own colour";
  EXPECT_EQ(scroll->items[1].Text2Color, OptionalColour(HintColour{1, 1, 1, 1}));
  HintCenter::RemoveDefaultHandler();

  LanguageManager& texts = LanguageManager::GetInstance();
  // The language manager is a singleton, so earlier texts are dropped before the one expected file
  // is parsed, and again at the end so that later tests do not see these.
  texts.Reset();
  texts.Unload();
  texts.SetExpectedFileCount(1);
  ASSERT_TRUE(texts.ParseLanguageFile(R"({"texts": {"1": "English", "20": "{0} needs help"}})"));
  texts.SelectInitialLanguage(1);
  // "{0}" takes the first argument. With none to fill it, the result is "#" and the text id, not a
  // half-filled sentence.
  EXPECT_EQ(battle::Texts::GetFormatted(20, {"Ann"}), "Ann needs help");
  EXPECT_EQ(battle::Texts::GetFormatted(20, {}), "#20") << "a missing argument gives the missing form";
  texts.Reset();
  texts.Unload();
}

TEST_F(GamePortsTest, WithoutTheInterfaceTheGameGetsNeutralAnswers) {
  // The view stays bound and registered, so the null view below comes from the missing port and
  // not from a missing entry.
  GamePorts::Uninstall();
  auto handler = std::make_shared<RecordingHints>();
  HintCenter::RegisterHandler(handler, 0, false);
  EXPECT_FALSE(battle::Hints::Show(1));
  battle::Views::Open(kViewId, 0, std::any(1));
  EXPECT_EQ(views.GetView<NumberedView>(), nullptr);
  EXPECT_FALSE(battle::Views::IsVisible(kViewId));
  EXPECT_EQ(battle::Texts::Get(1), "");
  EXPECT_EQ(battle::Texts::GetFormatted(1, {"a"}), "");
  EXPECT_FALSE(battle::Hints::ShowScrollForSide(1, "Ann", 1));
  // A negative id is rejected even with nothing installed, so this check does not depend on the
  // interface.
  EXPECT_THROW(battle::Texts::GetChecked(-1), std::invalid_argument);
  // Starting from 99 shows that LoadBank really writes the 0, while its return value still reports
  // the bank as loaded.
  uint32_t bank = 99;
  EXPECT_EQ(battle::Sounds::LoadBank("Battle", -1, &bank), battle::Sounds::kBankLoaded);
  EXPECT_EQ(bank, 0u) << "as with the sound switched off";
  EXPECT_EQ(battle::Sounds::PostEvent("Play_Shot", emitter), 0u);
  EXPECT_FALSE(battle::Sounds::SoundOn());
  EXPECT_TRUE(handler->shown.empty());
}

}  // namespace
}  // namespace kestrel::ui
