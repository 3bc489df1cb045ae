/*
 * Tests the commands that open, hide, refresh and close views by number. A number is turned into a
 * view class by the type map, and the command then goes through the current target to the view
 * manager. Map, target, manager and hint handlers are shared static state, so the fixture sets
 * them up before each test and takes them down afterwards. With no target set, the commands do
 * nothing.
 */
#include "ui/ViewCommands.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>

#include "UiTestBase.h"
#include "ui/BaseView.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/ViewManager.h"
#include "support/ViewStage.h"

namespace kestrel::ui {
namespace {

class KeptView : public BaseView {};
class FirstView : public BaseView {
 public:
  void OnShow(const std::any& data) override { opened = data.has_value() ? std::any_cast<int>(data) : -1; }
  // Expects an int as the first argument; an empty list or another type would throw.
  void OnMessage(BaseView*, const ViewArgs& args) override { refreshed = std::any_cast<int>(args.at(0)); }
  // Stays -2 until the view is shown and becomes -1 when it is shown without data, so the two
  // cases can be told apart.
  int opened = -2;
  int refreshed = 0;
};
class SubFirstView : public FirstView {};
class LooseView : public BaseView {};  // no id

class ViewCommandsTest : public testing::UiTestBase {
 protected:
  ViewCommandsTest() {
    // Binding refuses a second class for an ID, so leftovers from another test have to go first.
    ViewTypeMap::Clear();
    ViewTypeMap::Bind<KeptView>(ViewCommands::kKeptView);
    ViewTypeMap::Bind<FirstView>(0);
    views.RegisterView<KeptView>("Kept");
    views.RegisterView<FirstView>("First");
    // Registered with the manager but never bound to an ID: it can be opened by type, not by
    // number.
    views.RegisterView<LooseView>("Loose");
    ViewCommands::SetTarget(std::make_shared<ViewCommandTarget>(&views));
  }
  ~ViewCommandsTest() override {
    // Closes the views while the target and the ID bindings are still in place.
    views.CloseAll(nullptr);
    ViewCommands::SetTarget(nullptr);
    ViewTypeMap::Clear();
  }
  ViewManager& views = ViewManager::GetInstance();
  ::kestrel::testing::ViewStage stage;
};

TEST_F(ViewCommandsTest, IdsMapBothWaysAndRefuseWhatIsNotBound) {
  EXPECT_EQ(ViewTypeMap::GetType(0), std::type_index(typeid(FirstView)));
  EXPECT_EQ(ViewTypeMap::GetId(typeid(FirstView)), 0);
  EXPECT_EQ(ViewTypeMap::GetId(typeid(SubFirstView)), ViewTypeMap::kAbsent) << "a subclass has no id of its own";
  // -1 and 48 lie outside the range of IDs, and 1 is merely unbound; all three are refused in the
  // same way.
  for (int id : {-1, 1, 48}) {
    EXPECT_FALSE(ViewTypeMap::GetType(id)) << id;
    EXPECT_THROW(ViewCommands::Open(id, 0, std::any()), ViewIdNotFoundException) << id;
  }
  EXPECT_THROW(ViewTypeMap::Bind<LooseView>(0), std::logic_error) << "one class per id";
  EXPECT_THROW(ViewTypeMap::Bind<FirstView>(3), std::logic_error) << "one id per class";
  EXPECT_THROW(ViewTypeMap::Bind<LooseView>(48), std::logic_error);
  EXPECT_NO_THROW(ViewTypeMap::Bind<FirstView>(0)) << "binding again as it is changes nothing";
}

TEST_F(ViewCommandsTest, CommandsReachTheViewManagerByIdAndDoNothingWithoutATarget) {
  // The arguments are the ID, the layer and the data handed to OnShow.
  ViewCommands::Open(0, 3, std::any(7));
  auto* first = views.GetView<FirstView>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->opened, 7);
  EXPECT_EQ(first->GetLayer(), 3);
  EXPECT_TRUE(ViewCommands::IsVisible(0));
  ViewCommands::Hide(0);
  EXPECT_FALSE(ViewCommands::IsVisible(0));

  ViewCommands::Refresh(0, {42});
  EXPECT_EQ(first->refreshed, 42) << "a hidden view still takes the data";
  EXPECT_NO_THROW(ViewCommands::Refresh(28, {1})) << "a view that is not open is ignored";
  // ID 28 is bound but its view is not open. By default that is ignored; passing false turns it
  // into an exception.
  EXPECT_THROW(ViewCommands::Refresh(28, false, {1}), ViewManagerException);

  ViewCommands::Close(0);
  EXPECT_EQ(views.GetView<FirstView>(), nullptr);

  ViewCommands::SetTarget(nullptr);
  // ID 5 is not bound and would throw if a target were set. Without one, the call returns before
  // the ID is looked up.
  EXPECT_NO_THROW(ViewCommands::Open(5, 0, std::any()));
  EXPECT_NO_THROW(ViewCommands::CloseAll());
  EXPECT_FALSE(ViewCommands::IsVisible(0));
}

// One class serves both as a handler registered by type and as the default handler, and counts the
// calls that CloseAll makes.
struct CountingHints final : HintHandler, DefaultHintHandler {
  void Show(const HintRequest&, bool) override {}
  void Show(const HintRequest&) override {}
  void Clear() override { ++clears; }
  void Release() override { ++releases; }
  int clears = 0;
  int releases = 0;
};

TEST_F(ViewCommandsTest, CloseAllClearsHintsAndKeepsView28AndClosesViewsWithoutAnId) {
  auto typeZero = std::make_shared<CountingHints>();
  auto typeOne = std::make_shared<CountingHints>();
  auto scrolling = std::make_shared<CountingHints>();
  HintCenter::RegisterHandler(typeZero, 0);
  HintCenter::RegisterHandler(typeOne, 1);
  HintCenter::SetDefaultHandler(scrolling);
  views.Open<KeptView>(0, std::any());
  views.Open<FirstView>(0, std::any());
  views.Open<LooseView>(0, std::any());
  ViewCommands::CloseAll();
  EXPECT_NE(views.GetView<KeptView>(), nullptr);
  EXPECT_EQ(views.GetView<FirstView>(), nullptr);
  EXPECT_EQ(views.GetView<LooseView>(), nullptr);
  EXPECT_EQ(typeZero->clears, 1);
  // Only the handler of type 0 is cleared; the others registered by type keep their hints.
  EXPECT_EQ(typeOne->clears, 0);
  EXPECT_EQ(scrolling->releases, 1);
  EXPECT_EQ(HintCenter::GetDefaultHandler(), nullptr);
  ViewCommands::CloseAll();  // no default left to release
  EXPECT_EQ(scrolling->releases, 1);
  // The hint centre is static, so the two handlers would otherwise stay registered for later
  // tests.
  HintCenter::ClearHandlers();
}

TEST(ViewCommandsCallbacks, WrappedCallbacksTakeViewsOfTheirTypeOnly) {
  // A null callback stays null instead of becoming a wrapper that would fail when called.
  EXPECT_EQ(ViewCommands::WrapCallback<FirstView>(nullptr), nullptr);
  int seen = 0;
  auto wrapped = ViewCommands::WrapCallback<FirstView>([&](FirstView& v) { seen = v.opened; });
  SubFirstView sub;
  sub.opened = 5;
  // The check is a cast, not an ID lookup, so a subclass passes although it has no ID of its own.
  wrapped(sub);
  EXPECT_EQ(seen, 5);
  LooseView loose;
  EXPECT_THROW(wrapped(loose), InvalidCastError);
}

TEST_F(ViewCommandsTest, HideAllByIdRefusesAViewWithoutAnIdOnlyWithAFilter) {
  views.Open<KeptView>(0, std::any());
  views.Open<FirstView>(0, std::any());
  ViewCommands::HideAll([](int id) { return id == 0; });
  EXPECT_FALSE(views.GetView<FirstView>()->IsVisible());
  EXPECT_TRUE(views.GetView<KeptView>()->IsVisible());

  // Opened again because the call above hid it; the next check needs it visible to begin with.
  views.Open<FirstView>(0, std::any());
  views.Open<LooseView>(0, std::any());
  // The filter takes an ID, and the loose view has none to give. The exception doesn't undo what
  // was hidden before it, so a caller that catches it is left with some views hidden.
  EXPECT_THROW(ViewCommands::HideAll([](int) { return true; }), ViewTypeNotMappedException);
  EXPECT_FALSE(views.GetView<FirstView>()->IsVisible()) << "hidden before the unmapped view came";
  // Without a filter no ID is needed, so the loose view is hidden like the rest.
  ViewCommands::HideAll();
  EXPECT_FALSE(views.GetView<LooseView>()->IsVisible());
  EXPECT_FALSE(views.GetView<KeptView>()->IsVisible());
}

}  // namespace
}  // namespace kestrel::ui
