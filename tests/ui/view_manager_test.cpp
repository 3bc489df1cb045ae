/*
 * Drives the one ViewManager through its views' life: open, show, hide, close, layering, update
 * passes, messages, preloading and top-view tracking. The test views append each hook call to one
 * shared log, so a test proves an order of calls by comparing the whole log with a list. A stage
 * stands in for prefab loading and records which paths were asked for and released, while its root
 * holds the layers. Because the manager and several helpers are singletons, the fixture empties
 * the log before a test and closes the views and resets shared state after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/NamedSwitchRegistry.h"
#include "core/SettingsAssets.h"
#include "engine/Transform.h"
#include "engine/Resources.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/ViewStage.h"
#include "ui/SafeArea.h"
#include "ui/UIRoot.h"
#include "ui/ViewManager.h"
#include "UiTestBase.h"

namespace kestrel::ui {
namespace {

// The log is a function-local static, so it outlives each test. Tests clear it midway when only
// the later calls matter.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Base of the logging views. Each hook writes the label and the hook's name, so "shop.Hide" tells
// both who was called and why.
class RecordingView : public BaseView {
 public:
  virtual std::string Label() const = 0;
  void OnBindControls() override { Calls().push_back(Label() + ".Bind"); }
  void OnAddListeners() override { Calls().push_back(Label() + ".Listen"); }
  void OnInit() override { Calls().push_back(Label() + ".Init"); }
  void OnShow(const std::any& data) override {
    // Empty data is logged as "-". Data of another type makes any_cast throw before anything is
    // pushed, so a failed show leaves no entry in the log.
    Calls().push_back(Label() + ".Show:" + (data.has_value() ? std::any_cast<std::string>(data) : "-"));
  }
  void OnHide() override { Calls().push_back(Label() + ".Hide"); }
  void OnDestroying() override { Calls().push_back(Label() + ".Destroying"); }
  void OnUpdate() override {
    // The base step is kept, so this override adds a log entry to it rather than replacing it.
    BaseView::OnUpdate();
    Calls().push_back(Label() + ".Update");
  }
  void OnLateUpdate() override { Calls().push_back(Label() + ".Late"); }
  void DoRefresh() override { Calls().push_back(Label() + ".Refresh"); }
};
class DialogView : public RecordingView {
 public:
  std::string Label() const override { return "dialog"; }
  bool important = false;
};
class ShopView : public RecordingView {
 public:
  std::string Label() const override { return "shop"; }
};
class MapView : public RecordingView {
 public:
  std::string Label() const override { return "map"; }
  // Closing another view from inside a pass must not disturb the pass.
  void OnLateUpdate() override {
    RecordingView::OnLateUpdate();
    // The entry for this view is written first, so the closed shop's Destroying entry follows
    // "map.Late" in the log.
    if (closeShop) GetManager()->Close<ShopView>();
  }
  bool closeShop = false;
};
struct NotAView {};

class ViewManagerTest : public testing::UiTestBase {
 protected:
  // The log may still hold entries from the previous fixture's CloseAll, so it is emptied first.
  // The names given here also end the prefab paths: "Dialog" is loaded from "prefabs/ui/Dialog".
  ViewManagerTest() {
    Calls().clear();
    vm.RegisterView<DialogView>("Dialog");
    vm.RegisterView<ShopView>("Shop");
    vm.RegisterView<MapView>("Map");
  }
  ~ViewManagerTest() override {
    // Members are destroyed only after this body, so the stage still exists while the views close.
    vm.CloseAll();
    SafeAreaManager::Instance().Reset();
    NamedSwitchRegistry::Create();
  }
  std::vector<std::string> Siblings(int layer) { return stage.Siblings(layer); }

  ViewManager& vm = ViewManager::GetInstance();
  ::kestrel::testing::ViewStage stage;
};

TEST_F(ViewManagerTest, FirstOpenAttachesAndRunsTheHooksInOrderThenReopenOnlyShows) {
  vm.Open<DialogView>(5, std::string("first"));
  // The third argument travels as std::any to OnShow, which explains the "first" at the end of the
  // log. Bind, Listen and Init run once, Show on each open.
  EXPECT_EQ(stage.asked, std::vector<std::string>{"prefabs/ui/Dialog"});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"dialog.Bind", "dialog.Listen", "dialog.Init", "dialog.Show:first"}));
  DialogView* view = vm.GetView<DialogView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetName(), "Dialog");
  EXPECT_EQ(view->GetGameObject()->name(), "Dialog");
  EXPECT_EQ(view->GetGameObject()->transform()->parent(), stage.root->GetLayerRoot(5));
  EXPECT_TRUE(view->IsVisible());

  // The safe area is fitted when the view becomes visible, not on each open.
  SafeAreaManager::Instance().Configure(SafeAreaConfig{true, false, 0}, {"Dialog"}, {1920, 1080}, 100, 50);
  vm.Hide<DialogView>();
  vm.Open<DialogView>(5, std::string("again"));
  auto rect = view->GetTransform();
  EXPECT_GT(rect->offsetMin().x, 0.0f) << "fitted when shown again";
  // The value -7 is a marker. Another fitting pass would overwrite it, so finding it unchanged
  // after the next open proves that no pass ran.
  rect->SetOffsetMin({-7, 0});
  vm.Open<DialogView>(5, std::string("visible"));
  EXPECT_FLOAT_EQ(rect->offsetMin().x, -7.0f) << "no second safe-area pass for a visible view";
  vm.Open<DialogView>(6, std::string("moved"));
  EXPECT_EQ(view->GetLayer(), 6);
  EXPECT_EQ(view->GetGameObject()->transform()->parent(), stage.root->GetLayerRoot(6));
  EXPECT_EQ(stage.asked.size(), 1u) << "one prefab load per view";

  // With false as the third argument, the requested layer 5 is ignored for a view already attached
  // to layer 6, though the data is still shown.
  vm.Open<DialogView>(5, false, std::string("kept"));
  EXPECT_EQ(view->GetLayer(), 6) << "without the flag a view stays in its layer";
  EXPECT_EQ(Calls().back(), "dialog.Show:kept");
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "dialog.Init"), 1);
}

TEST_F(ViewManagerTest, DataAViewCannotShowIsReportedAndTheViewIsNotLeftOnScreen) {
  ::kestrel::testing::LogCapture log;
  // OnShow throws on the int. The manager catches that, logs an error and leaves the view attached
  // but hidden, so a later open with a string can still show it.
  vm.Open<DialogView>(5, 42);  // the view shows texts, not numbers
  DialogView* view = vm.GetView<DialogView>();
  ASSERT_NE(view, nullptr) << "attached all the same";
  EXPECT_FALSE(view->IsVisible());
  EXPECT_EQ(log.Count(engine::LogType::Error, "Dialog could not show its data"), 1u);
  vm.Open<DialogView>(5, std::string("good"));
  EXPECT_TRUE(view->IsVisible()) << "good data shows it";
  EXPECT_EQ(Calls().back(), "dialog.Show:good");
}

TEST_F(ViewManagerTest, TypesThatAreNoViewsAndMissingPrefabsOrLayersRegisterNothing) {
  ::kestrel::testing::LogCapture log;
  // Three different failures, one logged error each: a type that was never registered, a prefab
  // load that yields nothing, and a layer id that does not exist.
  vm.Open<NotAView>(1, std::any());
  // The maker returns a null object for the shop only. It is reset before the map opens, so that
  // the map fails because of its layer and not its prefab.
  stage.SetMaker([](const std::string&) { return engine::Ref<engine::GameObject>(); });
  vm.Open<ShopView>(1, std::any());
  stage.SetMaker(nullptr);
  vm.Open<MapView>(77, std::any());
  EXPECT_EQ(log.Errors(), 3u) << log.Dump();
  EXPECT_TRUE(vm.GetRegisteredViews().empty());
  EXPECT_TRUE(Calls().empty()) << "no hook of a view that was never attached";
  // A frame is run before counting children, because destroyed objects go away with the frame and
  // not at the call.
  Frame();
  EXPECT_TRUE(stage.root->GetLayerRoot(1)->childCount() == 0) << "the half-made instance is gone";

  // The form that takes a type throws for an unregistered one, while the template form returns
  // quietly.
  EXPECT_THROW(vm.Hide(typeid(NotAView), false), ViewManagerException);
  EXPECT_NO_THROW(vm.Hide<NotAView>()) << "the typed form skips the check";
  EXPECT_FALSE(vm.Close<ShopView>());
}

TEST_F(ViewManagerTest, HideKeepsTheViewAndCloseDestroysItWithoutHideHook) {
  vm.Open<ShopView>(2, std::any());
  ShopView* shop = vm.GetView<ShopView>();
  // The handle is kept across the close. It turns false once the object is destroyed, which the
  // check after the frame relies on.
  auto go = shop->GetGameObject();
  vm.Hide<ShopView>();
  EXPECT_FALSE(shop->IsVisible());
  EXPECT_TRUE(go->activeSelf());
  // Hiding sets the scale to 0 and leaves the object active, so code that tests only activeSelf
  // would take a hidden view for a shown one.
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 0.0f);
  vm.Hide<ShopView>();  // already hidden: no second hook
  // The view is shown again so that Close meets a visible view. Only then does the missing second
  // "shop.Hide" in the log mean that closing skips that hook.
  vm.Open<ShopView>(2, std::any());
  EXPECT_TRUE(vm.Close<ShopView>());
  Frame();
  EXPECT_FALSE(go);
  EXPECT_EQ(vm.GetView<ShopView>(), nullptr);
  EXPECT_EQ(stage.released, std::vector<std::string>{"prefabs/ui/Shop"});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"shop.Bind", "shop.Listen", "shop.Init", "shop.Show:-", "shop.Hide",
                                               "shop.Show:-", "shop.Destroying"}));
}

TEST_F(ViewManagerTest, SiblingModesKeepOneViewInFrontAndOneAtTheBack) {
  vm.Open<DialogView>(5, std::any());
  // From here the dialog holds the front. Shop is placed behind it, then Map after Shop but still
  // behind the dialog, giving Shop, Map, Dialog.
  vm.BringToFront<DialogView>();
  vm.Open<ShopView>(5, std::any());
  vm.Open<MapView>(5, std::any());
  EXPECT_EQ(Siblings(5), (std::vector<std::string>{"Shop", "Map", "Dialog"})) << "a view held in front stays in front";
  vm.SendToBack<MapView>();
  EXPECT_EQ(Siblings(5), (std::vector<std::string>{"Map", "Shop", "Dialog"}));
  vm.BringToFront<ShopView>();  // takes the front from the dialog
  // Mode 1 marks the view held in front, and a layer has one such view. When the shop takes it,
  // the dialog falls back to mode 0 but keeps its place ahead of Map.
  EXPECT_EQ(vm.GetView<DialogView>()->GetSiblingMode(), 0);
  EXPECT_EQ(vm.GetView<ShopView>()->GetSiblingMode(), 1);
  EXPECT_EQ(Siblings(5), (std::vector<std::string>{"Map", "Dialog", "Shop"}));

  // A held place belongs to the layer it was asked for in, so the move drops it and the shop
  // arrives in layer 6 as an ordinary view.
  vm.SetLayer<ShopView>(6, true);
  EXPECT_EQ(vm.GetView<ShopView>()->GetSiblingMode(), 0) << "a new layer resets the mode";
  EXPECT_EQ(Siblings(5), (std::vector<std::string>{"Map", "Dialog"}));
  EXPECT_EQ(Siblings(6), (std::vector<std::string>{"Shop"}));
  EXPECT_EQ(vm.GetLayerViews(6).size(), 1u);
}

TEST_F(ViewManagerTest, PassesVisitVisibleViewsOfTheSnapshotAndRefreshOnlyAVisibleOne) {
  vm.Open<DialogView>(1, std::any());
  vm.Open<ShopView>(1, std::any());
  vm.Open<MapView>(1, std::any());
  // The dialog stays registered but hidden, which is why none of its entries appear in either pass
  // below.
  vm.Hide<DialogView>();
  int handled = 0;
  const int token = vm.GetView<ShopView>()->AddUpdateHandler([&] { ++handled; });
  Calls().clear();
  // Map now closes Shop from inside the late pass, while the pass is still going through its
  // views.
  vm.GetView<MapView>()->closeShop = true;
  vm.EarlyUpdate();
  vm.LateUpdate();
  // Both early entries come first, then both late ones. The shop's own late step had already run
  // when Map closed it, so its Destroying entry is last.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"shop.Update", "map.Update", "shop.Late", "map.Late",
                                               "shop.Destroying"}));
  EXPECT_EQ(handled, 1);
  Calls().clear();
  vm.EarlyUpdate();
  EXPECT_EQ(Calls(), std::vector<std::string>{"map.Update"}) << "the closed view left at the rebuild";
  (void)token;

  Calls().clear();
  // RefreshView finds a view by its registered name and not by its type.
  vm.RefreshView("Dialog");
  EXPECT_TRUE(Calls().empty()) << "a hidden view is not refreshed";
  vm.RefreshView("Map");
  EXPECT_EQ(Calls(), std::vector<std::string>{"map.Refresh"});
  EXPECT_EQ(vm.GetVisibleViewTypes(), std::vector<std::type_index>{typeid(MapView)});
}

TEST_F(ViewManagerTest, VisibilityGoesByScaleAndTheFrameHandlersRunOnlyWhileVisible) {
  vm.Open<ShopView>(1, std::any());
  ShopView* shop = vm.GetView<ShopView>();
  auto go = shop->GetGameObject();
  // Inactive but with a nonzero scale, the view still counts as visible. SetVisible(true)
  // therefore sees no change and does not activate the object.
  go->SetActive(false);
  shop->SetVisible(true);
  EXPECT_FALSE(go->activeSelf()) << "the state it has touches nothing";
  go->SetActive(true);
  go->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
  vm.Hide<ShopView>();
  // Hide has set the scale to 0. These two lines then build a hidden view that is inactive and has
  // a scale of 0.5, to show that opening activates it but replaces only a zero scale.
  go->SetActive(false);
  go->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
  vm.Open<ShopView>(1, std::any());
  EXPECT_TRUE(go->activeSelf()) << "showing activates";
  EXPECT_EQ(go->transform()->localScale(), engine::Vector3(0.5f, 0.5f, 0.5f)) << "a scale of its own stays";
  vm.Hide<ShopView>();
  vm.Open<ShopView>(1, std::any());
  // The hide before this open set the scale to 0, and the earlier 0.5 is not remembered, so the
  // view comes back at 1.
  EXPECT_EQ(go->transform()->localScale(), engine::Vector3(1, 1, 1));

  int runs = 0;
  std::function<void()> handler = [&] { ++runs; };
  shop->AddUpdateHandler(handler);
  // Each registration gets its own token, even for the same function. Removing the second leaves
  // the first, so the count goes from 2 to 3 on the next pass and not to 4.
  const int second = shop->AddUpdateHandler(handler);
  vm.EarlyUpdate();
  EXPECT_EQ(runs, 2) << "added twice, run twice";
  shop->RemoveUpdateHandler(second);
  vm.EarlyUpdate();
  EXPECT_EQ(runs, 3);
  vm.Hide<ShopView>();
  vm.EarlyUpdate();
  EXPECT_EQ(runs, 3) << "never while hidden";
}

TEST_F(ViewManagerTest, FilteredCloseAllAndHideAll) {
  vm.Open<DialogView>(1, std::any());
  vm.Open<ShopView>(1, std::any());
  vm.Open<MapView>(2, std::any());
  // The filter picks the views to act on: true means hide. Dialog and Shop are in layer 1, Map in
  // layer 2 stays visible.
  vm.HideAll([](BaseView& v) { return v.GetLayer() == 1; });
  EXPECT_FALSE(vm.IsViewVisible<DialogView>());
  EXPECT_FALSE(vm.IsViewVisible<ShopView>());
  EXPECT_TRUE(vm.IsViewVisible<MapView>());
  Calls().clear();
  vm.HideAll();
  EXPECT_EQ(Calls(), std::vector<std::string>{"map.Hide"}) << "hidden views are not hidden again";
  vm.Open<MapView>(2, std::any());

  Calls().clear();
  // Closing works on hidden views too: the shop was hidden above and is still destroyed. Only the
  // dialog fails the filter and stays registered.
  vm.CloseAll([](BaseView& v) { return v.GetName() != "Dialog"; });
  std::sort(Calls().begin(), Calls().end());  // views by type have no fixed order
  EXPECT_EQ(Calls(), (std::vector<std::string>{"map.Destroying", "shop.Destroying"}));
  ASSERT_EQ(vm.GetRegisteredViews().size(), 1u);
  EXPECT_EQ(vm.GetRegisteredViews()[0], vm.GetView<DialogView>());
  EXPECT_TRUE(vm.GetLayerViews(2).empty());
}

TEST_F(ViewManagerTest, TypedHideAllRefusesViewsOfAnotherType) {
  vm.Open<DialogView>(1, std::any());
  vm.Open<ShopView>(1, std::any());
  // With this flag the filter rejects the dialog. Whichever view is visited first, nothing is
  // hidden before the cast of the shop throws, so the log stays empty for the next call.
  vm.GetView<DialogView>()->important = true;
  Calls().clear();
  EXPECT_THROW(vm.HideAll<DialogView>([](DialogView* d) { return !d->important; }), InvalidCastError);
  // Both open views derive from RecordingView, so the cast succeeds for each and the filter alone
  // decides.
  vm.HideAll<RecordingView>([](RecordingView* v) { return v->Label() == "shop"; });
  EXPECT_EQ(Calls(), (std::vector<std::string>{"shop.Hide"}));

  ViewFilterStep<DialogView> step;
  // A step without a filter throws when applied. With a filter set, a null view is handed on to it
  // and is not treated as a failed cast.
  EXPECT_THROW(step.Apply(nullptr), NullReferenceError);
  step.filter = [](DialogView* d) { return d == nullptr; };
  EXPECT_TRUE(step.Apply(nullptr));
}

TEST_F(ViewManagerTest, MessagesReachOpenViewsThroughTheRouter) {
  struct Inbox : BaseView {
    void OnMessage(BaseView* sender, const ViewArgs& args) override {
      got.push_back(std::any_cast<int>(args.at(0)));
      from = sender;
    }
    std::vector<int> got;
    // A marker that is neither null nor a real view, so a sender that was never written can be
    // told apart. It is compared and not dereferenced.
    BaseView* from = reinterpret_cast<BaseView*>(1);
  };
  vm.RegisterView<Inbox>("Inbox");
  vm.SendToView<Inbox>({1});  // not open: ignored
  // As with hiding, the form by type reports a view that is not open, while the template form
  // drops the message.
  EXPECT_THROW(vm.SendToView(typeid(Inbox), false, {1}), ViewManagerException);
  vm.Open<Inbox>(1, std::any());
  vm.Hide<Inbox>();
  vm.SendToView<Inbox>({2});
  vm.Open<DialogView>(1, std::any());
  // Sent through the dialog itself, which therefore arrives as the sender. The message 1 was
  // dropped while the inbox was closed, so only 2 and 3 were received.
  vm.GetView<DialogView>()->SendToView<Inbox>({3});
  Inbox* inbox = vm.GetView<Inbox>();
  EXPECT_EQ(inbox->got, (std::vector<int>{2, 3})) << "a hidden view takes messages";
  EXPECT_EQ(inbox->from, vm.GetView<DialogView>());

  // The error can carry its cause.
  ViewManagerException wrapped("outer", std::make_exception_ptr(std::out_of_range("inner")));
  EXPECT_STREQ(wrapped.what(), "outer");
  EXPECT_THROW(std::rethrow_exception(wrapped.inner()), std::out_of_range);
  // Without a cause the exception_ptr is null. Callers must test it first, because rethrowing a
  // null one is undefined behaviour.
  EXPECT_FALSE(ViewManagerException("alone").inner());
}

TEST_F(ViewManagerTest, LayersAreMadeOnceInIdOrderAndAddingToAMissingOneThrows) {
  const size_t before = stage.root->GetLayerIds().size();
  // Layer 3 already exists, so this call neither adds a root nor renames it to "again". Only -100
  // is new, hence one more id.
  stage.root->CreateLayer(3, "again", true, true);
  stage.root->CreateLayer(-100, "Preload", true, true);
  EXPECT_EQ(stage.root->GetLayerIds().size(), before + 1) << "one root per id";
  EXPECT_EQ(stage.root->GetLayerRoot(3)->gameObject()->name(), "Layer3");
  // Roots are ordered by id and not by creation, so the lowest id becomes the first sibling
  // although it was made last. The id also serves as the canvas's sorting order.
  EXPECT_EQ(stage.root->GetLayerRoot(-100)->GetSiblingIndex(), 0);
  auto canvas = stage.root->GetLayerRoot(-100)->GetComponent<engine::Canvas>();
  ASSERT_TRUE(canvas);
  EXPECT_TRUE(canvas->overrideSorting);
  EXPECT_EQ(canvas->sortingOrder, -100);
  EXPECT_TRUE(stage.root->GetLayerRoot(-100)->GetComponent<engine::GraphicRaycaster>());
  EXPECT_THROW(stage.root->AddToLayer(engine::GameObject::Create("x"), 42), std::invalid_argument);
}

TEST_F(ViewManagerTest, PreloadKindsHandOutAPreloadedInstanceOnce) {
  ::kestrel::testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "settings");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // settings are read. Kind 1 preloads the "first" list and kind 2 the "second".
  std::ofstream(dir.path() / "settings" / "ViewPreloadSettings.asset")
      << R"({"kind": "settings", "type": "ViewPreloadSettings", "name": "ViewPreloadSettings",
            "fields": {"Lists": {"first": ["Shop"], "second": ["Map", "Dialog"]}}})";
  ViewPreloadSettings::Register();
  // The resource root is global, so the old one is kept and put back at the end of the test.
  const auto previousRoot = engine::Resources::Root();
  engine::Resources::SetRoot(dir.path());
  ::kestrel::testing::LogCapture log;
  // Without the preload layer the call logs one error and asks for no prefab, which is why Shop
  // appears only once in the list of asked paths below.
  vm.PreloadViews(1);
  EXPECT_EQ(log.Errors(), 1u) << "layer -100 is not there yet";
  EXPECT_FALSE(stage.root->IsPreloaded("Shop"));
  stage.root->CreateLayer(UIRoot::kPreloadLayer, "Preload", false, false);
  vm.PreloadViews(1);
  // The event form takes the kind as an int inside std::any and leads to the same work. A kind
  // other than 1 or 2 throws.
  vm.OnPreloadRequest(std::any(2));
  EXPECT_THROW(vm.PreloadViews(3), std::invalid_argument);
  EXPECT_EQ(stage.asked, (std::vector<std::string>{"prefabs/ui/Shop", "prefabs/ui/Map", "prefabs/ui/Dialog"}));
  auto preloaded = stage.root->GetLayerRoot(UIRoot::kPreloadLayer)->Find("Shop");
  ASSERT_TRUE(preloaded);
  EXPECT_FLOAT_EQ(preloaded->localScale().x, 0.0f) << "hidden by scale";

  vm.Open<ShopView>(1, std::any());
  // The opened view is the very object that was preloaded, not a copy. It is used up by this open,
  // so after the close a fourth load is needed.
  EXPECT_EQ(vm.GetView<ShopView>()->GetGameObject().get(), preloaded->gameObject().get());
  EXPECT_EQ(stage.asked.size(), 3u) << "the preloaded instance was taken";
  vm.Close<ShopView>();
  vm.Open<ShopView>(1, std::any());
  EXPECT_EQ(stage.asked.size(), 4u) << "the next open loads anew";
  // Unloading comes before the root is restored, so settings read from the temp folder do not stay
  // loaded for later tests.
  engine::Resources::UnloadAll();
  engine::Resources::SetRoot(previousRoot);
}

TEST_F(ViewManagerTest, TopViewIsTheHighestShownTrackedViewAndItsChangesAreBroadcast) {
  std::vector<std::string> names;
  // Kept in a variable because the same callback must be passed to RemoveListener. It captures a
  // local by reference, so it has to be removed before the test ends.
  const Callback<std::string> onTop([&](std::string n) { names.push_back(n); });
  EventMessenger::AddListener(EventIds::At(19), onTop);
  std::vector<std::string> watched;
  NamedSwitchRegistry::GetInstance().Register("MatchResultView", [&](bool on) { watched.push_back(on ? "on" : "off"); });
  struct Result : BaseView {};
  struct Fade : BaseView {};
  vm.RegisterView<Result>("MatchResultView");
  vm.RegisterView<Fade>("BlackFadeView");
  // Result in layer 5 outranks Fade in layer 2, so opening Fade changes nothing and broadcasts
  // nothing. Shop is higher still in layer 6 but has no tracked name.
  vm.Open<Result>(5, std::any());
  vm.Open<Fade>(2, std::any());
  vm.Open<ShopView>(6, std::any());  // not a tracked name
  EXPECT_EQ(stage.root->topViewName(), "MatchResultView");
  vm.Hide<Result>();
  EXPECT_EQ(stage.root->topViewName(), "BlackFadeView");
  vm.Hide<Fade>();
  EXPECT_EQ(stage.root->topViewName(), "");
  EXPECT_EQ(names, (std::vector<std::string>{"MatchResultView", "BlackFadeView", ""}));
  // The switch registered under "MatchResultView" goes on when that view becomes the top one and
  // off when it stops being so. Changes between other names do not reach it.
  EXPECT_EQ(watched, (std::vector<std::string>{"on", "off"}));
  EventMessenger::RemoveListener(EventIds::At(19), onTop);

  stage.root->ShowMask(true);
  // While the mask is shown its name is reported as the top view, even with no tracked view open.
  EXPECT_EQ(stage.root->GetTopViewName(), UIRoot::kMaskName);
  stage.root->ShowMask(false);
  EXPECT_EQ(stage.root->topViewName(), "");
}

// Each N gives a distinct type with its own type identity, which yields many views without writing
// many classes.
template <int N>
class NumberedView : public RecordingView {
 public:
  std::string Label() const override { return "n" + std::to_string(N); }
};

// The comma fold runs from left to right, so types are registered in rising N. All share the name
// "Shop", so lookups here can succeed only by type.
template <int... N>
void RegisterNumbered(ViewManager& vm, std::integer_sequence<int, N...>) {
  (vm.RegisterView<NumberedView<N>>("Shop"), ...);
}
template <int... N>
void OpenNumbered(ViewManager& vm, std::integer_sequence<int, N...>) {
  (vm.Open<NumberedView<N>>(1, std::any()), ...);
}
template <int... N>
std::vector<std::string> FoundNumbered(ViewManager& vm, std::integer_sequence<int, N...>) {
  // A type without an open view gives "-", which keeps the positions in the list equal to N.
  std::vector<std::string> labels;
  ((labels.push_back(vm.GetView<NumberedView<N>>() ? vm.GetView<NumberedView<N>>()->Label() : "-")), ...);
  return labels;
}

TEST_F(ViewManagerTest, TypesAndViewsAddedAfterLookupsAreFoundAndCloseAllGoesInAFixedOrder) {
  using All = std::make_integer_sequence<int, 40>;
  ::kestrel::testing::LogCapture log;
  // Asked before the type is registered on purpose: a negative answer must not stick once
  // RegisterView has run.
  EXPECT_FALSE(vm.IsViewType(typeid(NumberedView<0>)));
  vm.Open<NumberedView<0>>(1, std::any());
  EXPECT_EQ(vm.GetView<NumberedView<0>>(), nullptr) << "not a view type yet";
  vm.Open<ShopView>(1, std::any());
  ShopView* shop = vm.GetView<ShopView>();
  ASSERT_NE(shop, nullptr);

  // Enough types and views that the tables grow past their first size.
  RegisterNumbered(vm, All{});
  EXPECT_TRUE(vm.IsViewType(typeid(NumberedView<0>)));
  EXPECT_TRUE(vm.IsViewType(typeid(NumberedView<39>)));
  OpenNumbered(vm, All{});
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) expected.push_back("n" + std::to_string(i));
  EXPECT_EQ(FoundNumbered(vm, All{}), expected);
  EXPECT_EQ(vm.GetView<ShopView>(), shop) << "a view opened before the growth stays found";
  EXPECT_TRUE(vm.IsViewVisible<NumberedView<17>>());

  // Two runs of the same opens close in the same order.
  Calls().clear();
  vm.CloseAll();
  const std::vector<std::string> first = Calls();
  OpenNumbered(vm, All{});
  // Here the shop is opened after the numbered views, while in the first run it came before them.
  // The closing order must be the same all the same.
  vm.Open<ShopView>(1, std::any());
  Calls().clear();
  vm.CloseAll();
  EXPECT_EQ(Calls(), first);
  // Forty numbered views and the shop, each with a single Destroying entry.
  EXPECT_EQ(first.size(), 41u);
  EXPECT_EQ(FoundNumbered(vm, All{}), std::vector<std::string>(40, "-"));
}

}  // namespace
}  // namespace kestrel::ui
