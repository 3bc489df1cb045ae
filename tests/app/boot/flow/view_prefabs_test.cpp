// Every view id opens its class from the sample data's prefab through the view
// manager: the prefab carries the objects and components the class binds.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/boot/ClientBoot.h"
#include "app/boot/ViewIdTable.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/SceneSwitches.h"
#include "battle/features/VariantSessions.h"
#include "battle/session/ActiveBattle.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/SerializedAsset.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TouchInput.h"
#include "presentation/graph/GraphAssets.h"
#include "support/IdleVariantBody.h"
#include "support/LogCapture.h"
#include "ui/AlertDialogView.h"
#include "ui/HudLayoutEditor.h"
#include "util/HudLayoutElement.h"
#include "util/HudLayoutStore.h"
#include "ui/NoticeViews.h"
#include "ui/battle/BuffOverlay.h"
#include "ui/battle/EnemyRevealView.h"
#include "ui/battle/ItemGainFeed.h"
#include "ui/misc/PromptViews.h"
#include "ui/misc/SmallViews.h"
#include "ui/panels/widgets/FloatingTooltipView.h"
#include "ui/selection/prep/LoadoutStepView.h"
#include "ui/selection/prep/PrepViews.h"
#include "ui/result/BattleEndView.h"
#include "support/TempDir.h"
#include "ui/UIRoot.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"

namespace kestrel::app {
namespace {

std::filesystem::path PrefabFile(const std::string& path) {
  return kestrel::testing::SourceDir() / "data" / "Resources" / (path + ".prefab");
}

class ViewPrefabs : public ::testing::Test {
 protected:
  ViewPrefabs() {
    ClientBoot::RegisterTypes();  // the component types the prefabs name, as the program registers them
    ::kestrel::RegisterGraphAssets();
    ui::UIRoot::SetPrefabSource({[this](const std::string& path) -> engine::Ref<engine::GameObject> {
                                   asked.push_back(path);
                                   auto asset = engine::SerializedAsset::ReadFile(PrefabFile(path));
                                   if (!asset) return nullptr;
                                   auto roots = asset->Instantiate();
                                   return roots.empty() ? nullptr : roots.front();
                                 },
                                 nullptr});
    root = ui::UIRoot::Get();
    for (int layer : {-5, -4, 0, 3, 4, 5}) root->CreateLayer(layer, "Layer" + std::to_string(layer), false, false);
    ui::ViewTypeMap::Clear();
    ViewIdTable::Install();
    ui::ViewCommands::SetTarget(std::make_shared<ui::ViewCommandTarget>(&ui::ViewManager::GetInstance()));
  }
  ~ViewPrefabs() override {
    ui::ViewManager::GetInstance().CloseAll();
    ui::ViewCommands::SetTarget(nullptr);
    ui::UIRoot::SetPrefabSource({});
    ui::ViewTypeMap::Clear();
  }
  engine::Ref<ui::UIRoot> root;
  std::vector<std::string> asked;
};

TEST_F(ViewPrefabs, EveryIdOpensItsClassFromItsPrefab) {
  std::string failures;
  for (int id = 0; id <= 47; ++id) {
    const std::string prefab = ViewIdTable::PrefabOf(id);
    auto type = ui::ViewTypeMap::GetType(id);
    ASSERT_TRUE(type) << id;
    kestrel::testing::LogCapture log;
    std::string thrown;
    try {
      ui::ViewCommands::Open(id, 0, ui::ViewArgs{});
    } catch (const std::exception& e) {
      thrown = e.what();
    }
    const bool opened = ui::ViewManager::GetInstance().GetView(*type) != nullptr;
    if (!opened || log.Count(engine::LogType::Exception) != 0) {
      failures += std::to_string(id) + " " + prefab + (opened ? " (opened)" : " (not opened)") + ": " + log.Dump() +
                  thrown + "\n";
    }
    ui::ViewCommands::Close(id);
  }
  EXPECT_EQ(failures, "");
}

// A battle on a scene with variants: its start opens the enemy reveal markers and
// the item gain feed together, each its own class from its prefab.
TEST_F(ViewPrefabs, AVariantBattlesStartOpensTheRevealMarkersAndTheItemFeedFromTheirPrefabs) {
  kestrel::testing::IdleVariantBody body;
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  battle::BattleManager::Begin();
  engine::Ref<engine::GameObject> holder = engine::GameObject::Create("switcher");
  auto& switcher = *holder->AddComponent<battle::VariantSwitcher>();
  engine::Ref<engine::GameObject> variant = engine::GameObject::Create("variant");
  variant->transform()->SetParent(holder->transform(), false);
  switcher.Entries.push_back({1u, variant, &body});
  switcher.Select(1);
  kestrel::testing::LogCapture log;
  {
    settings::VariantBattleSession session(battle::ActiveBattle::GetContext());
    session.OnBattleStarted(0);
    ui::ViewManager& views = ui::ViewManager::GetInstance();
    auto* reveal = views.GetView<ui::EnemyRevealView>();
    auto* feed = views.GetView<ui::ItemGainView>();
    ASSERT_NE(reveal, nullptr);
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(reveal->GetLayer(), -4);
    EXPECT_EQ(feed->GetLayer(), -4);
    EXPECT_EQ(ui::ViewTypeMap::GetId(typeid(*reveal)), 10);
    EXPECT_EQ(ui::ViewTypeMap::GetId(typeid(*feed)), 24);
    EXPECT_EQ(log.Count(engine::LogType::Error, "no child"), 0u) << log.Dump();
    ui::ViewCommands::Close(10);
    ui::ViewCommands::Close(24);
  }
  engine::Object::DestroyImmediate(holder.get());
  battle::BattleManager::End();
  battle::ActiveBattle::Clear();
}

// The views opened only by class (dialogs, prompts, tooltips, hints) open from
// their prefabs too.
TEST_F(ViewPrefabs, EveryViewOpenedByClassOpensFromItsPrefab) {
  ui::RegisterSmallViews();
  ui::RegisterPrepViews();
  ui::AlertDialogView::RegisterType();
  const std::type_index types[] = {typeid(ui::AlertDialogView),  typeid(ui::FloatingTooltipView),
                                   typeid(ui::PlainViewB),       typeid(ui::HintView),
                                   typeid(ui::ContentOnlyView),  typeid(ui::SelectionView),
                                   typeid(ui::PlayerPromptView), typeid(ui::TimedPromptView),
                                   typeid(ui::KillerCameraView)};
  std::string failures;
  ui::ViewManager& views = ui::ViewManager::GetInstance();
  for (std::type_index type : types) {
    kestrel::testing::LogCapture log;
    std::string thrown;
    try {
      views.Open(type, 0, std::any(ui::ViewArgs{}));
    } catch (const std::exception& e) {
      thrown = e.what();  // shown without its data: only the binding matters here
    }
    if (!views.GetView(type) || log.Count(engine::LogType::Exception) != 0) {
      failures += std::string(type.name()) + ": " + log.Dump() + thrown + "\n";
    }
    views.Close(type);
  }
  EXPECT_EQ(failures, "");
}

// The end screen's side badge comes from its prefab with both objects wired.
TEST_F(ViewPrefabs, TheEndScreensSideSwitchIsReadFromItsPrefab) {
  const int id = ui::ViewTypeMap::GetId(typeid(ui::BattleEndView));
  ASSERT_NE(id, ui::ViewTypeMap::kAbsent);
  try {
    ui::ViewCommands::Open(id, 5, ui::ViewArgs{});
  } catch (const std::exception&) {
    // Shown without a result: only the binding matters here.
  }
  auto* view = ui::ViewManager::GetInstance().GetView<ui::BattleEndView>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->sideSwitch(), nullptr);
  ASSERT_TRUE(view->sideSwitch()->first);
  ASSERT_TRUE(view->sideSwitch()->second);
  EXPECT_EQ(view->sideSwitch()->first->name(), "SideOne");
  view->sideSwitch()->SetFirst(false);
  EXPECT_FALSE(view->sideSwitch()->first->activeSelf());
  EXPECT_TRUE(view->sideSwitch()->second->activeSelf());
}

// The settings screen and the screens after a match find every part they bind
// in their prefabs (a missing one is logged, not thrown).
TEST_F(ViewPrefabs, TheSettingsAndResultScreensFindEveryPartTheyBind) {
  const struct {
    int id;
    ui::ViewArgs args;
  } screens[] = {{1, {}}, {26, {}}, {27, {}}, {29, {}}, {31, {2}}};
  for (const auto& screen : screens) {
    kestrel::testing::LogCapture log;
    try {
      ui::ViewCommands::Open(screen.id, 5, screen.args);
    } catch (const std::exception&) {
      // Shown without their records: only the binding matters here.
    }
    for (const char* missing : {"no child", "no result panel", "no image on"}) {
      EXPECT_EQ(log.Count(engine::LogType::Error, missing), 0u) << screen.id << ": " << log.Dump();
    }
    ui::ViewCommands::Close(screen.id);
  }
}

// The settings screen from its prefab: each of its six pages shows in turn
// as the tab bar selects it, with every part it binds.
TEST_F(ViewPrefabs, EachSettingsPageShowsInTurnFromThePrefab) {
  kestrel::testing::LogCapture log;
  ui::ViewCommands::Open(1, 5, ui::ViewArgs{});
  auto* settings = ui::ViewManager::GetInstance().GetView<ui::SettingsView>();
  ASSERT_NE(settings, nullptr);
  for (int page = ui::SettingsView::kPageCount - 1; page >= 0; --page) {
    settings->SelectTab(page);
    ASSERT_NE(settings->Current(), nullptr) << page;
    EXPECT_EQ(settings->Current()->GetIndex(), page);
  }
  // This fixture loads no settings rows, so the sliders' defaults are logged; the parts must all be found.
  for (const char* missing : {"no child", "no image on", "no page"}) {
    EXPECT_EQ(log.Count(engine::LogType::Error, missing), 0u) << missing << ": " << log.Dump();
  }
  ui::ViewCommands::Close(1);
}

// The battle control view's prefab lays its controls out over the screen: a finger at a control's place
// finds that control (nothing else lies on top of it), and the middle of the right half is the look pad's.
TEST_F(ViewPrefabs, AFingerFindsEachControlOfTheBattleControlViewWhereTheScreenShowsIt) {
  // A layer of its own above what other cases left open.
  root->CreateLayer(100, "Layer100", true, true);
  for (const engine::Vector2 screen : {engine::Vector2{960, 540}, engine::Vector2{1920, 1080}}) {
    engine::Screen::SetResolution(static_cast<int>(screen.x), static_cast<int>(screen.y));
    root->Update();
    EXPECT_EQ(root->GetRootSize(), screen) << "the interface covers the screen";
    auto asset = engine::SerializedAsset::ReadFile(PrefabFile("prefabs/ui/BattleControlView"));
    ASSERT_TRUE(asset);
    engine::Ref<engine::GameObject> view = asset->Instantiate().front();
    root->AddToLayer(view, 100);
    const auto under = [](engine::Vector2 at) {
      std::string path;
      for (engine::Ref<engine::GameObject> hit = engine::EventSystem::HitTest(at); hit;) {
        path = "/" + hit->name() + path;
        engine::Ref<engine::Transform> parent = hit->transform()->parent();
        hit = parent ? parent->gameObject() : nullptr;
      }
      return path.empty() ? std::string("nothing") : path;
    };
    // What a hit at a control's centre belongs to: the control itself or a part of it.
    const auto owner = [](engine::Vector2 at, const engine::Ref<engine::GameObject>& control) {
      for (engine::Ref<engine::GameObject> hit = engine::EventSystem::HitTest(at); hit;) {
        if (hit == control) return true;
        engine::Ref<engine::Transform> parent = hit->transform()->parent();
        hit = parent ? parent->gameObject() : nullptr;
      }
      return false;
    };
    for (const char* path : {"Controls/WeaponSlot1", "Controls/WeaponSlot2", "Controls/WeaponSlot3", "Controls/Slot0",
                             "Controls/Slot1", "Controls/Items/Slot2", "Controls/Items/Slot3", "Controls/Items/Slot4",
                             "Controls/Slot5", "Controls/Slot6", "Controls/Slot7", "Controls/FireMain", "Controls/FireB",
                             "Controls/FireC", "Controls/ReloadButton", "Controls/CrouchButton", "Controls/ProneButton",
                             "Controls/AimButton", "Controls/LeanLeft", "Controls/LeanRight", "Controls/PanelButton",
                             "Controls/Joystick", "FireRegion"}) {
      engine::Ref<engine::Transform> control = view->transform()->Find(path);
      ASSERT_TRUE(control) << path;
      const engine::Vector2 at = engine::TouchInput::ScreenCentreOf(control->gameObject());
      EXPECT_GE(at.x, 0) << path;
      EXPECT_LE(at.x, screen.x) << path;
      EXPECT_GE(at.y, 0) << path;
      EXPECT_LE(at.y, screen.y) << path;
      EXPECT_TRUE(owner(at, control->gameObject())) << path << " at (" << at.x << ", " << at.y << ") is under "
                                                    << under(at) << " on " << screen.x << "x" << screen.y;
    }
    EXPECT_TRUE(under({screen.x * 0.75f, screen.y * 0.5f}).ends_with("/BattleControlView/TouchArea"));
    engine::Object::DestroyImmediate(view.get());
  }
  engine::Screen::SetResolution(1920, 1080);
}

// The layout editor's mock is of the battle controls' customisable widgets: the same keys as the battle
// view's, so what it saves reaches them. It opens on the lowest key's widget, with the saved values.
TEST_F(ViewPrefabs, TheLayoutEditorOpensOnTheBattleControlsWidgetsWithTheSavedValues) {
  const auto keys = [](const engine::Ref<engine::GameObject>& view) {
    std::set<int> out;
    for (const auto& e : view->GetComponentsInChildren<util::HudLayoutElement>(true)) out.insert(e->Key());
    return out;
  };
  auto battle = engine::SerializedAsset::ReadFile(PrefabFile("prefabs/ui/BattleControlView"));
  ASSERT_TRUE(battle);
  engine::Ref<engine::GameObject> controls = battle->Instantiate().front();
  const std::set<int> battleKeys = keys(controls);
  engine::Object::DestroyImmediate(controls.get());
  EXPECT_EQ(battleKeys.size(), 5u);

  util::HudLayoutStore& store = util::HudLayoutStore::GetInstance();
  auto layout = std::make_shared<util::HudLayoutData>();
  layout->Set(*battleKeys.begin(), {0.5f, 1.25f, {20, 0}});
  store.SetData(layout);
  kestrel::testing::LogCapture log;
  ui::ViewCommands::Open(0, 5, ui::ViewArgs{});
  auto* editor = ui::ViewManager::GetInstance().GetView<ui::HudLayoutEditorView>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(keys(editor->gameObject()), battleKeys);
  EXPECT_EQ(editor->GetItems().size(), battleKeys.size());
  ASSERT_NE(editor->GetSelected(), nullptr);
  EXPECT_EQ(editor->GetSelected()->GetElement()->Key(), *battleKeys.begin());
  ASSERT_NE(editor->GetPanel(), nullptr);
  ASSERT_NE(editor->GetPanel()->GetAlphaLabel(), nullptr);
  EXPECT_EQ(editor->GetPanel()->GetAlphaLabel()->text(), "50%");
  ASSERT_NE(editor->GetPanel()->GetScaleSlider(), nullptr);
  EXPECT_FLOAT_EQ(editor->GetPanel()->GetScaleSlider()->value(), 1.25f);
  EXPECT_FALSE(editor->IsDirty()) << "showing the saved values is no edit";
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
  ui::ViewCommands::Close(0);
  store.Reset();
}

}  // namespace
}  // namespace kestrel::app
