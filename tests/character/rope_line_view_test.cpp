// The rope line view on a live character: showing and hiding by motion
// state and view variant, the trailing rope end and the line's far point.

#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/CharacterComponents.h"
#include "character/core/RopeLineView.h"
#include "engine/SerializedAsset.h"
#include "engine/GameObject.h"
#include "engine/RenderComponents.h"
#include "engine/Renderer.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using battle::CommandCenter;

class StraightRope final : public IRopeObject {
 public:
  engine::Vector3 a{0, 0, 0}, b{10, 0, 0};
  engine::Vector3 GetEndA() const override { return a; }
  engine::Vector3 GetEndB() const override { return b; }
  float GetPointHeight(const engine::Vector3&) const override { return 0; }
};

class RopeLine : public testing::CharacterWorld {
 protected:
  void SetUp() override {
    spawn_ = Spawn(4);
    c_ = Character::Create(*spawn_, false);
    ASSERT_NE(c_, nullptr);
    Live(10);
    Character::SetRopeLookup([this](int32_t id) -> IRopeObject* { return id == 3 ? &rope_ : nullptr; });
    c_->SetRope(3);
    c_->SwitchToFirstView();
    object_ = engine::GameObject::Create("RopeLine");
    view_ = object_->AddComponent<RopeLineView>();
    view_->Line = object_->AddComponent<engine::LineRenderer>();
    view_->Line->SetPositionCount(2);
    hand_ = engine::GameObject::Create("Hand");
    hand_->transform()->SetPosition({0, 1, 0});
    view_->HandAnchor = hand_->transform();
    view_->FollowStartDistance = 1.0f;
    view_->FollowStopDistance = 0.1f;
    view_->FollowRate = 5.0f;
    view_->HeightLimit = 2.0f;
    c_->SetListener(engine::Ref<engine::Component>(view_.get()));
  }
  void TearDown() override {
    c_->SetListener({});
    Character::SetRopeLookup({});
    c_->Destroy();
  }
  void Frame(double seconds = 0.02) {
    AdvanceEngineTime(seconds);
    c_->TickListener();
  }
  /// A rope motion state inside an open rope window (the motion states move the window themselves).
  void OnRope(int32_t state) {
    CommandCenter::SetMotionState(c_.get(), state);
    c_->OpenRopeWindow(0);
  }
  engine::Vector3 End() const { return view_->GetEndPosition(); }

  std::unique_ptr<battle::CharacterSpawnInfo> spawn_;
  std::unique_ptr<Character> c_;
  StraightRope rope_;
  engine::Ref<engine::GameObject> object_, hand_;
  engine::Ref<RopeLineView> view_;
};

TEST_F(RopeLine, AttachingHidesAndTheFirstRefreshPlacesTheEndWithoutTrailing) {
  EXPECT_FALSE(object_->activeSelf());
  EXPECT_EQ(view_->Line->GetPosition(0), (engine::Vector3{0, 1, 0}));
  c_->GetViewPointRef() = {4, 1.6f, 3};
  OnRope(10);
  Frame();
  EXPECT_TRUE(object_->activeSelf());
  EXPECT_EQ(End(), (engine::Vector3{4, 0, 0}));  // the rope point at the view point
  EXPECT_EQ(view_->GetTargetPoint(), (engine::Vector3{4, 0, 0}));
  EXPECT_FALSE(view_->IsFollowing());

  // Out of the rope states: hidden, and the next show snaps again.
  CommandCenter::SetMotionState(c_.get(), 1);
  Frame();
  EXPECT_FALSE(object_->activeSelf());
  c_->GetViewPointRef() = {7, 1.6f, 3};
  OnRope(11);
  Frame();
  EXPECT_EQ(End(), (engine::Vector3{7, 0, 0}));
}

TEST_F(RopeLine, TheEndTrailsOnlyOnceFarEnoughAndStopsNearTheTarget) {
  c_->GetViewPointRef() = {0, 1.6f, 0};
  OnRope(10);
  Frame();
  ASSERT_EQ(End(), (engine::Vector3{0, 0, 0}));
  c_->GetViewPointRef() = {0.5f, 1.6f, 0};  // a move of 0.5: within the start distance
  Frame();
  Frame();
  EXPECT_EQ(End(), (engine::Vector3{0, 0, 0}));
  EXPECT_FALSE(view_->IsFollowing());

  c_->GetViewPointRef() = {2.5f, 1.6f, 0};  // 2 more: the end follows
  Frame();  // the target moves this frame; the end starts next frame
  Frame();
  EXPECT_TRUE(view_->IsFollowing());
  EXPECT_GT(End().x, 0.0f);
  EXPECT_LT(End().x, 2.5f);
  for (int i = 0; i < 200 && view_->IsFollowing(); ++i) Frame();
  EXPECT_FALSE(view_->IsFollowing());
  EXPECT_LT(engine::Vector3::Distance(End(), {2.5f, 0, 0}), 0.1f);
}

TEST_F(RopeLine, ARateStepOfOneOrMoreLandsOnTheTarget) {
  c_->GetViewPointRef() = {0, 1.6f, 0};
  OnRope(10);
  Frame();
  view_->FollowRate = 50.0f;  // 0.02 s x 50 = 1
  c_->GetViewPointRef() = {3, 1.6f, 0};
  Frame();
  Frame();
  EXPECT_EQ(End(), (engine::Vector3{3, 0, 0}));
  EXPECT_FALSE(view_->IsFollowing());
}

TEST_F(RopeLine, TheLineReachesBeyondTheFocusInTheSecondVariant) {
  OnRope(10);
  c_->SwitchToSecondView();
  ASSERT_FALSE(c_->IsViewInFirstMode());
  view_->Follow({0, 1, 1});  // 1 unit in front of the hand
  const engine::Vector3 far = view_->Line->GetPosition(0);
  EXPECT_NEAR(far.x, 0, 1e-5);
  EXPECT_NEAR(far.y, 1, 1e-5);
  EXPECT_NEAR(far.z, 4.5f, 1e-5);
  view_->Follow({0, 3.5f, 1});  // higher than the limit above the hand: snapped to the hand
  EXPECT_EQ(view_->Line->GetPosition(0), (engine::Vector3{0, 1, 0}));
  EXPECT_TRUE(view_->IsFollowing());

  c_->SwitchToFirstView();
  view_->Follow({0, 1, 1});
  EXPECT_EQ(view_->Line->GetPosition(0), (engine::Vector3{0, 1, 1}));
}

TEST_F(RopeLine, MotionState16HidesOnlyInTheSecondVariant) {
  OnRope(16);
  Frame();
  EXPECT_TRUE(object_->activeSelf());
  c_->SwitchToSecondView();
  Frame();
  EXPECT_FALSE(object_->activeSelf());
}

TEST_F(RopeLine, OutsideTheRopeWindowOrWithoutPartsNothingShows) {
  CommandCenter::SetMotionState(c_.get(), 20);  // a rope state, but no rope window open
  ASSERT_FALSE(c_->IsInRopeWindow());
  Frame();
  EXPECT_FALSE(object_->activeSelf());

  engine::Ref<engine::GameObject> bare = engine::GameObject::Create("Bare");
  engine::Ref<RopeLineView> lone = bare->AddComponent<RopeLineView>();
  kestrel::testing::LogCapture log;
  c_->SetListener(engine::Ref<engine::Component>(lone.get()));
  OnRope(10);
  c_->TickListener();
  c_->TickListener();
  EXPECT_EQ(log.Count("no line renderer or hand anchor"), 1);
}

// The listener entry's prefab as the game's data writes it: the line and the hand are paths, the
// line's two positions a field; the entry's component instantiates it and makes it the character's listener.
TEST_F(RopeLine, AListenerEntryInstallsTheRopeLineOfItsPrefab) {
  RopeLineView::Register();
  engine::RegisterRenderComponents();
  auto asset = engine::SerializedAsset::Parse(R"({"kind": "prefab", "name": "RopeLine",
    "root": {"name": "RopeLine", "components": [{"type": "LineRenderer", "fields": {"positionCount": 2}},
      {"type": "RopeLineView", "fields": {"Line": ".", "HandAnchor": "Hand", "FollowStartDistance": 0.5}}],
      "children": [{"name": "Hand", "position": [0, 1, 0]}]}})");
  ASSERT_NE(asset, nullptr);
  std::unique_ptr<engine::GameObject> prefab = asset->CreatePrefab();
  ASSERT_NE(prefab, nullptr);
  TraitAsset1 descriptor;
  descriptor.ListenerPrefab = engine::Ref<engine::GameObject>(prefab.get());
  CharacterEntry entry{engine::Ref<CharacterTraitAsset>(&descriptor), 0, nullptr};
  kestrel::testing::LogCapture log;
  ListenerComponent listener;
  listener.Attach(c_.get(), &entry);
  auto* view = dynamic_cast<RopeLineView*>(c_->GetListener().get());
  ASSERT_NE(view, nullptr) << log.Dump();
  ASSERT_TRUE(view->Line);
  EXPECT_EQ(view->Line->positionCount(), 2);
  ASSERT_TRUE(view->HandAnchor);
  EXPECT_EQ(view->HandAnchor->gameObject()->name(), "Hand");
  EXPECT_FLOAT_EQ(view->FollowStartDistance, 0.5f);
  OnRope(10);
  Frame();
  EXPECT_TRUE(view->gameObject()->activeSelf()) << "shown on the rope";
  EXPECT_EQ(log.Count("RopeLineView") + log.Count("LineRenderer") + log.Count("ListenerComponent"), 0u) << log.Dump();

  // An entry whose prefab path loads nothing says so and leaves the listener as it was.
  TraitAsset1 unloaded;
  unloaded.ListenerPrefabPath = "Battle/NoSuchLine";
  CharacterEntry missing{engine::Ref<CharacterTraitAsset>(&unloaded), 1, nullptr};
  ListenerComponent second;
  second.Attach(c_.get(), &missing);
  EXPECT_EQ(c_->GetListener().get(), view);
  EXPECT_EQ(log.Count("has no listener prefab"), 1u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::character
