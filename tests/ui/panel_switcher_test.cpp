// The kind-keyed panel switcher over a state source, panel rows and prefabs
// served by a counting asset source.
#include <gtest/gtest.h>

#include <memory>

#include "config/ConfigTables.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"
#include "support/PanelRows.h"
#include "ui/UiTestBase.h"
#include "ui/framework/PanelSwitcher.h"

namespace kestrel::ui::testing {
namespace {

// The rows give kinds 3, 5 and 11 a panel name, and the counting source serves a prefab for each
// name, so a test can tell a panel that was built from one that was reused. Rows and asset source
// are process-wide, so the destructor takes both away again.
class PanelSwitching : public UiTestBase {
 protected:
  PanelSwitching() {
    kestrel::testing::SetPanelRows({{3, "Dot"}, {5, "Cross"}, {11, "Scope"}});
    for (const char* name : {"Dot", "Cross", "Scope"}) {
      prefabs.push_back(engine::GameObject::Create(name));
      // The key is the panel folder followed by the row's name; a prefab stored under the bare
      // name would not be found.
      assets->assets[std::string(PanelSwitcher::kPanelFolder) + name] = engine::Ref<engine::Object>(prefabs.back().get());
    }
    session::AssetProvider::GetInstance().SetSource(assets);
    parent = Child("Crosshairs");
  }
  ~PanelSwitching() override {
    config::ConfigTables::Clear();
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }

  static PanelState Kind(int kind, bool close = false) { return PanelState{close, kind}; }

  std::shared_ptr<kestrel::testing::AssetTableSource> assets = std::make_shared<kestrel::testing::AssetTableSource>();
  std::vector<engine::Ref<engine::GameObject>> prefabs;
  engine::Ref<engine::GameObject> parent;
  session::AssetHolder holder;
  PanelStateSource source;
};

TEST_F(PanelSwitching, AKindsPanelIsBuiltOnceAndSwitchedWithEachState) {
  std::vector<PanelState> seen;
  // Constructing the switcher subscribes it, and the source answers at once with its current
  // state. That state has no kind, so the callback runs once while no panel exists yet.
  PanelSwitcher switcher(holder, &source, parent, [&](const PanelState& s) { seen.push_back(s); });
  EXPECT_EQ(seen.size(), 1u) << "the source hands over its current state at once";
  EXPECT_EQ(switcher.current(), nullptr);

  source.Publish(Kind(3));
  SwitchedPanel* dot = switcher.current();
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->kind, 3);
  EXPECT_EQ(dot->object()->name(), "Dot");
  EXPECT_EQ(dot->object()->transform()->parent(), parent->transform());
  EXPECT_TRUE(dot->shown());
  EXPECT_EQ(dot->applies(), 1);
  // Taken after the first build, so the second publish of kind 3 has to leave it unchanged.
  const int loads = assets->loads;
  source.Publish(Kind(3));
  EXPECT_EQ(switcher.current(), dot);
  EXPECT_EQ(switcher.panelCount(), 1);
  EXPECT_EQ(assets->loads, loads) << "built once";
  EXPECT_EQ(dot->hides(), 1) << "shown again: hidden, then shown";
  EXPECT_EQ(dot->shows(), 2);
  EXPECT_EQ(dot->applies(), 2);

  source.Publish(Kind(11));
  EXPECT_NE(dynamic_cast<DetailPanel*>(switcher.current()), nullptr) << "kind 11 has its own panel class";
  EXPECT_FALSE(dot->shown());
  source.Publish(PanelState{});  // a state without a kind only reapplies
  // Kind 11 was applied once when it was switched to, and once more by the state without a kind,
  // which leaves the current panel in place.
  EXPECT_EQ(switcher.current()->applies(), 2);

  // Operations on the switcher reach the current panel.
  switcher.SetSize(81.8f);
  switcher.SetOn(false);
  switcher.Redraw();
  EXPECT_FLOAT_EQ(switcher.current()->size(), 81.8f);
  EXPECT_FALSE(switcher.current()->on());
  EXPECT_EQ(switcher.current()->redraws(), 1);

  // Closing with a kind closes the current panel and shows none.
  SwitchedPanel* scope = switcher.current();
  // The close is aimed at whatever is current, here kind 11, although the state names kind 5.
  source.Publish(Kind(5, true));
  EXPECT_EQ(scope->closes(), 1);
  EXPECT_EQ(switcher.current(), nullptr);
  EXPECT_EQ(switcher.Find(5), nullptr) << "no panel built for the closing state's kind";
  // A closed panel stays owned by the switcher, which is why the old pointer can still be compared
  // and must come back instead of a second build.
  source.Publish(Kind(11));
  EXPECT_EQ(switcher.current(), scope) << "a closed panel comes back";
  source.Close();
  EXPECT_EQ(scope->closes(), 2);
  EXPECT_EQ(switcher.current(), nullptr);
  switcher.Redraw();  // nothing current: no effect
}

TEST_F(PanelSwitching, PreloadedPanelsAreReusedAndBadKindsKeepTheCurrentPanel) {
  // With no source the switcher gets its states through direct OnState calls.
  PanelSwitcher switcher(holder, nullptr, parent);
  kestrel::testing::LogCapture log;
  switcher.Preload({"Cross", "Cross"});
  EXPECT_EQ(log.Errors(), 1u) << "a name given twice";
  engine::Ref<engine::GameObject> cross = switcher.preloaded("Cross");
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(cross->transform()->localScale().x, 0) << "hidden until used";
  // Preloading has already loaded the prefab, so showing kind 5 must not load anything more.
  const int loads = assets->loads;
  switcher.OnState(Kind(5));
  ASSERT_NE(switcher.current(), nullptr);
  EXPECT_EQ(switcher.current()->object(), cross) << "the preloaded object is used";
  EXPECT_EQ(assets->loads, loads);
  EXPECT_EQ(cross->transform()->localScale().x, 1);

  SwitchedPanel* current = switcher.current();
  // Sent twice on purpose: the log stood at one error from the doubled name, and two calls with
  // kind 42 may raise it only to two.
  switcher.OnState(Kind(42));
  switcher.OnState(Kind(42));
  EXPECT_EQ(switcher.current(), current) << "an unknown kind changes nothing";
  EXPECT_TRUE(current->shown());
  EXPECT_EQ(log.Errors(), 2u) << "reported once";
}

TEST_F(PanelSwitching, TheSwitcherMayOutliveOrPrecedeItsSource) {
  auto switcher = std::make_unique<PanelSwitcher>(holder, &source, parent);
  // The source is a fixture member and outlives the switcher here, so the switcher's destructor
  // has to end its subscription; otherwise Publish would call into a destroyed object.
  switcher.reset();
  source.Publish(Kind(3));  // the gone switcher is not called
  source.Close();
}

}  // namespace
}  // namespace kestrel::ui::testing
