// Red-dot views over real frames: prefab loads through the asset provider's
// holder (completing a frame later), following and suppressing paths, the
// count text, the layout of a loaded marker, and what the tree keeps alive.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "script/LuaEnv.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/reddot/RedDotBinding.h"
#include "script/reddot/RedDotTree.h"
#include "script/reddot/RedDotView.h"
#include "session/AssetProvider.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"

namespace kestrel::script {
namespace {

using engine::Ref;

// The tree and the asset provider are process-wide singletons, so the fixture resets the tree at
// both ends of a test and lends the provider a source of its own in between. Loads finish only
// when a test calls Frame(), which lets it look at a view before and after its prefab arrives.
class RedDotViewTest : public ::testing::Test {
 protected:
  RedDotViewTest() : clock(std::make_shared<engine::ManualClock>()), player(std::make_unique<engine::Player>(clock)) {
    session::AssetProvider::GetInstance().SetSource(source);
    for (const char* path : {RedDotMarkView::kPrefabPath, RedDotCountView::kPrefabPath, FlagIndicator::kPrefabPath}) {
      Ref<engine::GameObject> prefab = engine::GameObject::Create(path);
      // Prefabs measure 20 by 20 and the parent 40 by 60, so a marker that fills its parent must
      // be scaled by 40/20 = 2 and 60/20 = 3. The unequal factors would expose swapped axes.
      engine::RectTransform::Of(prefab)->SetSizeDelta({20, 20});
      // The same text child goes into the prefab of each kind, which keeps the loop uniform; the
      // count test is the one that reads it.
      Ref<engine::GameObject> count = engine::GameObject::Create(RedDotCountView::kCountChild);
      count->transform()->SetParent(prefab->transform(), false);
      count->AddComponent<engine::Text>();
      source->assets[path] = prefab;
    }
    parent = engine::GameObject::Create("Button");
    engine::RectTransform::Of(parent)->SetSizeDelta({40, 60});
    tree.Reset();
  }
  ~RedDotViewTest() override {
    // Both singletons outlive the test, so neither may carry this test's paths or its source into
    // the next one.
    tree.Reset();
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }
  // Moves the manual clock first, so the tick sees 0.1 s of new time. One call is enough for a
  // pending prefab load to complete.
  void Frame() {
    clock->AdvanceSeconds(0.1);
    player->Tick();
  }
  // Also false while nothing is loaded, so a test that means "hidden" rather than "not there yet"
  // has to establish the instance first.
  bool Shown(const RedDotView& v) { return v.Instance() && v.Instance()->gameObject()->activeSelf(); }

  // Declared ahead of the player because members are initialised in declaration order and the
  // player is built from the clock.
  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Player> player;
  std::shared_ptr<testing::AssetTableSource> source = std::make_shared<testing::AssetTableSource>();
  Ref<engine::GameObject> parent;
  RedDotTree& tree = RedDotTree::GetInstance();
};

TEST_F(RedDotViewTest, KindsChooseTheirClass) {
  EXPECT_TRUE(std::dynamic_pointer_cast<RedDotMarkView>(RedDotView::CreateByKind(1)));
  EXPECT_TRUE(std::dynamic_pointer_cast<RedDotCountView>(RedDotView::CreateByKind(2)));
  // Kinds 1 and 2 are the special ones; zero, a negative number and the next number up all fall
  // back to the flag indicator.
  for (int kind : {0, 3, -1}) EXPECT_TRUE(std::dynamic_pointer_cast<FlagIndicator>(RedDotView::CreateByKind(kind)));
}

TEST_F(RedDotViewTest, LoadedMarkerFillsItsParentAndFollowsItsPath) {
  tree.GetOrCreate("Mail.Inbox");
  // Set before the view exists, and on a child of the path the view follows. The marker can
  // therefore show after loading only if "Mail" takes its state from "Mail.Inbox" and the view
  // picks up a state that was there already.
  tree.SetState("Mail.Inbox", true, 2);
  std::shared_ptr<RedDotView> view = RedDotView::Create(RedDotView::kMarkKind, parent->transform());
  view->SetKey("Mail");
  EXPECT_FALSE(view->Instance());  // the load completes a frame later
  Frame();
  ASSERT_TRUE(view->Instance());
  EXPECT_EQ(view->Instance()->parent(), parent->transform());
  // 40/20 = 2 across and 60/20 = 3 down, with depth left at 1.
  EXPECT_EQ(view->Instance()->localScale(), (engine::Vector3{2, 3, 1}));
  EXPECT_TRUE(Shown(*view));
  tree.SetState("Mail.Inbox", false, 0);
  EXPECT_FALSE(Shown(*view));
  // Hiding and showing reuse the one instance, so a single load is matched by a single release
  // below.
  EXPECT_EQ(source->loads, 1);
  view->Release();
  EXPECT_EQ(source->released, 1);
  EXPECT_EQ(tree.ListenerCount("Mail"), 0u);
}

TEST_F(RedDotViewTest, SuppressingPathHidesTheMarkUntilCleared) {
  tree.GetOrCreate("A.x");
  tree.GetOrCreate("B.y");
  Ref<engine::GameObject> marker = engine::GameObject::Create("Dot");
  std::shared_ptr<RedDotView> view = RedDotView::CreateOn(RedDotView::kMarkKind, marker->transform());
  // SetKey names the path to follow, while AddKey names paths that suppress the marker. Keys()
  // holds just the second sort, which is why its size is 1 with both "A" and "B" in use.
  view->SetKey("A");
  view->AddKey("B");
  view->AddKey("B");  // once
  EXPECT_EQ(view->Keys().size(), 1u);
  tree.SetState("A.x", true, 1);
  tree.SetState("B.y", true, 1);
  // Both paths are marked here, and the suppressing one wins.
  EXPECT_FALSE(Shown(*view));
  tree.SetState("B.y", false, 0);
  EXPECT_TRUE(Shown(*view));
  // Marks the suppressing path again so that ClearKeys has something to lift. The marker must then
  // reappear from that call alone, without another change in the tree.
  tree.SetState("B.y", true, 1);
  view->ClearKeys();
  EXPECT_TRUE(Shown(*view));
  EXPECT_EQ(tree.ListenerCount("B"), 0u);
  view->Release();
}

TEST_F(RedDotViewTest, SettingTheSameKeySubscribesAgainAndRefreshesOnce) {
  Ref<engine::GameObject> marker = engine::GameObject::Create("Dot");
  auto view = std::dynamic_pointer_cast<FlagIndicator>(RedDotView::CreateOn(0, marker->transform()));
  // Taken after CreateOn, so refreshes made during creation don't count towards the two expected
  // below.
  const int before = view->AppliedCount();
  view->SetKey("P");
  view->SetKey("P");
  EXPECT_EQ(view->AppliedCount(), before + 2);  // one refresh per call
  // The second SetKey replaces the first subscription instead of stacking on it; otherwise this
  // would be 2 and ClearKey could leave one behind.
  EXPECT_EQ(tree.ListenerCount("P"), 1u);
  view->SetKey("");  // ignored
  EXPECT_EQ(view->Key(), "P");
  view->ClearKey();
  EXPECT_EQ(tree.ListenerCount("P"), 0u);
  view->Release();
}

TEST_F(RedDotViewTest, ReleaseBeforeTheLoadInstantiatesNothing) {
  std::shared_ptr<RedDotView> view = RedDotView::Create(RedDotView::kMarkKind, parent->transform());
  view->Release();
  // Gives the abandoned load the frame in which it would have completed; without it the checks
  // below would hold even for a view that ignored Release.
  Frame();
  EXPECT_FALSE(view->Instance());
  EXPECT_EQ(parent->transform()->childCount(), 0);
  // A missing prefab logs its path once.
  source->assets.erase(RedDotCountView::kPrefabPath);
  testing::LogCapture log;
  std::shared_ptr<RedDotView> count = RedDotView::Create(RedDotView::kCountKind, parent->transform());
  Frame();
  EXPECT_EQ(log.Count(RedDotCountView::kPrefabPath), 1u);
  EXPECT_FALSE(count->Instance());
  // There is no instance to draw on, yet the value must still be stored and readable.
  count->SetValue(true, 3);  // fields only
  EXPECT_EQ(count->Value(), (RedDotState{true, 3}));
}

TEST_F(RedDotViewTest, CountTextShowsUpToNinetyNine) {
  std::shared_ptr<RedDotView> view = RedDotView::Create(RedDotView::kCountKind, parent->transform());
  Frame();
  auto count = std::dynamic_pointer_cast<RedDotCountView>(view);
  ASSERT_TRUE(count->CountText());
  // 99 is the last number written out and 100 the first replaced by the overflow text. Negative
  // numbers pass through unclamped. Zero stands last on purpose: it is set with the mark off,
  // which the final visibility check relies on.
  const std::pair<int, std::string> cases[] = {{99, "99"}, {100, RedDotCountView::kOverflowText}, {-4, "-4"}, {0, "0"}};
  for (const auto& [n, text] : cases) {
    view->SetValue(n != 0, n);
    // The text is written for the unmarked value too, so "0" is expected although the marker is
    // hidden by then.
    EXPECT_EQ(count->CountText()->text(), text) << n;
  }
  EXPECT_FALSE(Shown(*view));  // the last value is unmarked
}

TEST_F(RedDotViewTest, CreateOnNeverMovesOrScalesTheMarker) {
  Ref<engine::GameObject> marker = engine::GameObject::Create("Dot");
  // A 5 by 5 marker under the 40 by 60 parent would be scaled to 8 by 12 if CreateOn applied the
  // layout of loaded markers, so the 0.5 scale below shows that it does not.
  engine::RectTransform::Of(marker)->SetSizeDelta({5, 5});
  marker->transform()->SetParent(parent->transform(), false);
  marker->transform()->SetLocalPosition({3, 4, 0});
  marker->transform()->SetLocalScale({0.5f, 0.5f, 1});
  std::shared_ptr<RedDotView> view = RedDotView::CreateOn(RedDotView::kMarkKind, marker->transform());
  EXPECT_EQ(marker->transform()->localPosition(), (engine::Vector3{3, 4, 0}));
  EXPECT_EQ(marker->transform()->localScale(), (engine::Vector3{0.5f, 0.5f, 1}));
  // Opened only now, so the one error counted belongs to the call with a null transform.
  testing::LogCapture log;
  RedDotView::CreateOn(RedDotView::kMarkKind, nullptr);
  EXPECT_EQ(log.Errors(), 1u);
  view->Release();
}

TEST_F(RedDotViewTest, TheTreeKeepsASubscribedViewAlive) {
  std::weak_ptr<RedDotView> weak;
  {
    Ref<engine::GameObject> marker = engine::GameObject::Create("Dot");
    std::shared_ptr<RedDotView> view = RedDotView::CreateOn(RedDotView::kMarkKind, marker->transform());
    view->SetKey("K");
    weak = view;
  }
  // The local pointer is gone, so the subscription made by SetKey is what still owns the view. A
  // view with a key set therefore has to be released explicitly.
  ASSERT_FALSE(weak.expired());
  tree.GetOrCreate("K");
  tree.SetState("K", true, 1);  // still heard
  EXPECT_TRUE(weak.lock()->Value().Marked);
  // The temporary pointer from lock() lives until the end of this statement. Release drops the
  // tree's ownership, and the view goes when that temporary does, just before the next check.
  weak.lock()->Release();
  EXPECT_TRUE(weak.expired());
}

TEST_F(RedDotViewTest, ScriptsCreateAndDriveViews) {
  LuaEnv env;
  OpenRedDotBinding(env.State());
  Ref<engine::GameObject> marker = engine::GameObject::Create("Dot");
  binding::Stack<Ref<engine::Transform>>::Push(env.State(), marker->transform());
  lua_setglobal(env.State(), "Marker");
  binding::Stack<Ref<engine::Transform>>::Push(env.State(), parent->transform());
  lua_setglobal(env.State(), "Parent");
  // The script reads Count while "Q" is still followed, giving the 4 set on "Q.a". After ClearKey
  // it sets the value by hand, so Marked is true with no path behind it and Key is empty.
  LuaArgs r = env.DoString(R"(
    local t = RedDotTree.GetInstance()
    t:GetOrCreate("Q.a")
    t:GetOrCreate("S.b")
    local v = RedDotView.CreateOn(1, Marker)
    v:SetKey("Q")
    v:AddKey("S")
    t:SetState("Q.a", true, 4)
    local shown = Marker.gameObject.activeSelf
    t:SetState("S.b", true, 1)
    local hidden = not Marker.gameObject.activeSelf
    v:RemoveKey("S")
    v:ClearKeys()
    local count = v.Count
    v:ClearKey()
    v:SetValue(true, 2)
    v:Release()
    Loading = RedDotView.Create(2, Parent)
    return shown, hidden, count, v.Marked, v.Key
  )",
                           "=views");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_TRUE(r[0].AsBoolean());
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_EQ(r[2].AsInteger(), 4);
  EXPECT_TRUE(r[3].AsBoolean());
  EXPECT_EQ(r[4].AsString(), "");
  // Completes the load of the view the script stored in the global Loading, which then appears as
  // the parent's single child.
  Frame();
  EXPECT_EQ(parent->transform()->childCount(), 1);
  EXPECT_EQ(tree.ListenerCount("Q"), 0u);
}

// A second script environment (the next client of a process) adds listeners
// while the first one's are still filed: those of the closed environment go.
TEST_F(RedDotViewTest, ListenersOfAClosedEnvironmentGoWhenTheNextOneAddsItsOwn) {
  // Run unchanged in both environments. Seen is a global of whichever environment runs it, so the
  // closures of one cannot add to the counter of the other.
  constexpr const char* kAdd = R"(
    Seen = 0
    for i = 1, 40 do RedDotTree.GetInstance():AddListener("Env.dot", function() Seen = Seen + 1 end) end
  )";
  {
    // Closes at the end of this block without removing its 40 listeners, so the tree still holds
    // them when the second environment starts adding.
    LuaEnv first;
    OpenRedDotBinding(first.State());
    first.DoString(kAdd, "=first");
  }
  LuaEnv next;
  OpenRedDotBinding(next.State());
  next.DoString(kAdd, "=next");
  // Sent straight from C++, which would also reach listeners of the closed environment if adding
  // the new ones had not removed them.
  tree.Notify("Env.dot", RedDotState{true, 1});
  LuaArgs r = next.DoString("return Seen", "=seen");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].AsInteger(), 40) << "only the live environment's listeners run";
}

}  // namespace
}  // namespace kestrel::script
