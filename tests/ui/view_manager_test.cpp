#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/Transform.h"
#include "support/LogCapture.h"
#include "ui/ViewManager.h"
#include "UiTestBase.h"

namespace kestrel::ui {
namespace {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class RecordingView : public BaseView {
 public:
  virtual std::string Label() const = 0;
  void OnCreate() override { Calls().push_back(Label() + ".Create"); }
  void OnOpen(const std::any& data) override {
    Calls().push_back(Label() + ".Open:" + (data.has_value() ? std::any_cast<std::string>(data) : "-"));
  }
  bool OnHide() override {
    Calls().push_back(Label() + ".Hide");
    return true;
  }
  void OnDestroying() override { Calls().push_back(Label() + ".Destroying"); }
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
};
struct NotAView {};

class ViewManagerTest : public testing::UiTestBase {
 protected:
  ViewManagerTest() {
    Calls().clear();
    vm.RegisterView<DialogView>("Dialog");
    vm.RegisterView<ShopView>("Shop");
    vm.RegisterView<MapView>("Map");
  }
  ~ViewManagerTest() override { vm.CloseAll(nullptr); }

  std::vector<std::string> Siblings(int layer) {
    std::vector<std::string> names;
    auto root = vm.GetLayerRoot(layer)->transform();
    for (int i = 0; i < root->childCount(); ++i) names.push_back(root->GetChild(i)->gameObject()->name());
    return names;
  }

  ViewManager& vm = ViewManager::GetInstance();
};

TEST_F(ViewManagerTest, OpenCreatesOnceAndReopensWithNewData) {
  vm.Open<DialogView>(10, std::string("first"));
  vm.Open<DialogView>(10, std::string("second"));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"dialog.Create", "dialog.Open:first", "dialog.Open:second"}));
  DialogView* view = vm.Find<DialogView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetLayer(), 10);
  EXPECT_EQ(view->GetOpenFlag(), 1);
  EXPECT_TRUE(view->IsVisible());
  EXPECT_EQ(view->gameObject()->transform()->parent(), vm.GetLayerRoot(10)->transform());
}

TEST_F(ViewManagerTest, UnregisteredTypeIsLoggedAndNotOpened) {
  ::kestrel::testing::LogCapture log;
  vm.Open<NotAView>(1, 0, std::any());
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(vm.GetOpenViews().empty());
  EXPECT_THROW(vm.Hide(typeid(NotAView), false), ViewTypeError);
  EXPECT_NO_THROW(vm.Hide<NotAView>());  // the typed form skips the check
}

TEST_F(ViewManagerTest, HideByScaleThenCloseDestroys) {
  vm.Open<ShopView>(2, std::any());
  ShopView* shop = vm.Find<ShopView>();
  auto go = shop->gameObject();
  vm.Hide<ShopView>();
  EXPECT_FALSE(shop->IsVisible());
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 0.0f);
  vm.Hide<ShopView>();  // already hidden: no second hook
  vm.Close<ShopView>();
  Frame();
  EXPECT_FALSE(go);
  EXPECT_EQ(vm.Find<ShopView>(), nullptr);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"shop.Create", "shop.Open:-", "shop.Hide", "shop.Destroying"}));
}

TEST_F(ViewManagerTest, KeepOnTopAndAtBottomOrderTheLayer) {
  vm.Open<DialogView>(5, std::any());
  vm.KeepOnTop<DialogView>();
  vm.Open<ShopView>(5, std::any());
  vm.Open<MapView>(5, std::any());
  EXPECT_EQ(Siblings(5), (std::vector<std::string>{"Shop", "Map", "Dialog"}));
  vm.KeepAtBottom<MapView>();
  EXPECT_EQ(Siblings(5), (std::vector<std::string>{"Map", "Shop", "Dialog"}));
  vm.KeepOnTop<ShopView>();  // takes the top from the dialog
  EXPECT_EQ(vm.Find<DialogView>()->GetOrderMode(), 0);
  EXPECT_EQ(Siblings(5), (std::vector<std::string>{"Map", "Dialog", "Shop"}));

  vm.SetLayer<DialogView>(6, true);
  EXPECT_EQ(Siblings(5), (std::vector<std::string>{"Map", "Shop"}));
  EXPECT_EQ(Siblings(6), (std::vector<std::string>{"Dialog"}));
  EXPECT_EQ(vm.Find<DialogView>()->GetLayer(), 6);
}

TEST_F(ViewManagerTest, TypedHideViewsWithAndWithoutFilter) {
  vm.Open<DialogView>(1, std::any());
  vm.Open<ShopView>(1, std::any());
  vm.Find<DialogView>()->important = true;
  Calls().clear();
  // With a filter every open view must be a T: the shop is not a dialog.
  EXPECT_THROW(vm.HideViews<DialogView>([](DialogView* d) { return !d->important; }), InvalidCastError);
  EXPECT_TRUE(vm.Find<DialogView>()->IsVisible());  // refused before the cast error

  vm.HideViews<RecordingView>([](RecordingView* v) { return v->Label() == "shop"; });
  EXPECT_EQ(Calls(), (std::vector<std::string>{"shop.Hide"}));
  EXPECT_TRUE(vm.Find<DialogView>()->IsVisible());

  Calls().clear();
  vm.HideViews<DialogView>(nullptr);  // no filter: every open view, in open order, no cast
  EXPECT_FALSE(vm.Find<DialogView>()->IsVisible());
  EXPECT_EQ(Calls(), (std::vector<std::string>{"dialog.Hide", "shop.Hide"}));
}

TEST_F(ViewManagerTest, UntypedHideViewsAndFilterStepWithoutView) {
  vm.Open<DialogView>(1, std::any());
  vm.Open<ShopView>(1, std::any());
  vm.HideViews([](BaseView& v) { return dynamic_cast<ShopView*>(&v) != nullptr; });
  EXPECT_TRUE(vm.Find<DialogView>()->IsVisible());
  EXPECT_FALSE(vm.Find<ShopView>()->IsVisible());

  ViewFilterStep<DialogView> step;
  EXPECT_THROW(step.Apply(nullptr), NullReferenceError);
  step.filter = [](DialogView* d) { return d == nullptr; };
  EXPECT_TRUE(step.Apply(nullptr));  // a null view stays null and is not touched
}

TEST_F(ViewManagerTest, SendToViewReachesTheRegisteredHandler) {
  EXPECT_FALSE(vm.SendToView<DialogView>({1}).has_value());
  vm.GetHandlers().Register(typeid(DialogView), [](ViewManager& owner, const ViewArgs& args) {
    return std::any(std::any_cast<int>(args.at(0)) * 2 + (owner.GetOpenViews().empty() ? 0 : 1));
  });
  EXPECT_EQ(std::any_cast<int>(vm.SendToView<DialogView>({21})), 42);
  EXPECT_FALSE(vm.SendToView<ShopView>({}).has_value());
  EXPECT_THROW(vm.GetHandlers().Send(typeid(ShopView), vm, false, {}), ViewTypeError);
}

TEST_F(ViewManagerTest, PrefabLoaderSuppliesTheViewObject) {
  std::vector<std::string> asked;
  vm.SetPrefabLoader([&](const std::string& name) {
    asked.push_back(name);
    return engine::GameObject::Create(name + "(Clone)");
  });
  vm.Open<MapView>(3, std::any());
  vm.SetPrefabLoader(nullptr);
  EXPECT_EQ(asked, std::vector<std::string>{"Map"});
  EXPECT_EQ(vm.Find<MapView>()->gameObject()->name(), "Map(Clone)");
}

}  // namespace
}  // namespace kestrel::ui
