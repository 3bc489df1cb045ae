// The item-backed scene object views: a state change is told once, the live
// view files itself only as its row says and keeps its marker snapshot,
// removal kinds end in their states (4 is refused untouched), and an operable
// view's operate point follows its pose and its removal effect plays once.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "battle/BattleContext.h"
#include "engine/GameObject.h"
#include "support/LogCapture.h"
#include "world/scene_objects/SceneObjectFixture.h"
#include "world/scene_objects/AttachedDeviceView.h"
#include "world/scene_objects/SceneObjectView.h"
#include "world/level/OperableSite.h"
#include "core/PackedIdUtil.h"

namespace kestrel::world::testing {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Feeds item-backed views from a stand-alone item and follows them through binding, activation and
// removal. Binding poses a view from the item and leaves it switched off; activation then files it
// in the battle context and the marker registry as its row allows, and release or removal takes it
// out again. The fixture owns the item and the game objects, while a logging subclass records
// state changes on their way to the real handler. Later tests use a map site and an attached
// device, which get their pose from their own object and from a host.
struct FakeItem final : IItemModel {
  int32_t configId = 0;
  Vector3 position{1, 0, 2};
  Quaternion rotation = Quaternion::Euler(0, 90, 0);
  character::Character* GetOwnerCharacter() const override { return nullptr; }
  Vector3 GetAnchorOffset() const override { return {0, 0, 1}; }
  Vector3 GetPosition() const override { return position; }
  Quaternion GetRotation() const override { return rotation; }
  int32_t GetConfigId() const override { return configId; }
};

// Records each change before passing it on, so the log keeps the order in which changes began.
class StateLog final : public OperableObjectView {
 public:
  std::vector<std::pair<int, int>> changes;

 protected:
  void OnStateChanged(int oldState, int newState) override {
    changes.emplace_back(oldState, newState);
    // The base handler must still run; otherwise the tests would watch a view that logs its
    // changes but skips what they normally cause.
    OperableObjectView::OnStateChanged(oldState, newState);
  }
};

class SceneObjectViews : public SceneObjectTest {
 protected:
  SceneObjectViews() { NewView(); }
  // Releasing comes first, while the item and the game object still exist. NewView leaves earlier
  // objects in the list, so the whole list is destroyed here and not just the last one.
  ~SceneObjectViews() override {
    view_->Release();
    for (auto& o : objects_) engine::Object::DestroyImmediate(o);
  }
  /// A view of its own (a view keeps the row it found first).
  void NewView() {
    // The pointer is null on the first call, which comes from the constructor. Later the old view
    // is released first because the new one gets the same id, and two filed views would clash
    // under it.
    if (view_) view_->Release();
    objects_.push_back(engine::GameObject::Create("Operable"));
    // This is a raw pointer to a component; the game object kept in the list is what keeps it
    // alive.
    view_ = objects_.back()->AddComponent<StateLog>().get();
    view_->SetId(Id(25, 1));
  }
  void Bind(int32_t configId) {
    // The row is chosen before binding, because the binder reads the config id from the item.
    item_.configId = configId;
    kestrel::testing::LogCapture quiet;  // the sample rows build no weapon
    ItemViewBinder::Bind(*view_, item_);
  }
  // A bound view goes on reading this item: a config id changed after binding still reaches it.
  // The item must therefore outlive the binding.
  FakeItem item_;
  std::vector<engine::Ref<engine::GameObject>> objects_;
  StateLog* view_ = nullptr;
};

TEST_F(SceneObjectViews, ActivationFilesTheViewAsItsRowSaysAndTellsEachStateOnce) {
  struct Case {
    int32_t row;
    bool tracked;
    bool marked;
  } cases[] = {{kPlain, false, false}, {kMarked, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    NewView();
    Bind(c.row);
    // Binding goes as far as the posed state and stops; nothing is shown until Activate.
    EXPECT_EQ(view_->GetState(), SceneObjectView::kPosed);
    EXPECT_FALSE(view_->IsActive()) << "bound switched off";
    EXPECT_EQ(view_->GetPosition(), item_.position) << "posed from the model";
    view_->Activate();
    view_->Activate();
    // The second Activate must add no entry. This one pair is counted, from state 1 to state 2, so
    // that changes made during binding do not disturb the result.
    EXPECT_EQ(std::count(view_->changes.begin(), view_->changes.end(), std::make_pair(1, 2)), 1);
    EXPECT_EQ(Context().FindTrackedObject(view_->GetId()) != nullptr, c.tracked);
    EXPECT_EQ(SceneObjectMarkerRegistry::GetInstance().Find(view_->GetId()) != nullptr, c.marked);
    // One Release undoes both filings, and it must also do no harm for the plain row, which had
    // neither.
    view_->Release();
    EXPECT_EQ(Context().FindTrackedObject(view_->GetId()), nullptr);
    EXPECT_EQ(SceneObjectMarkerRegistry::GetInstance().Find(view_->GetId()), nullptr);
  }
}

TEST_F(SceneObjectViews, TheMarkerKeepsItsAnchorsWhenTheViewMoves) {
  Bind(kMarked);
  view_->Activate();
  auto marker = SceneObjectMarkerRegistry::GetInstance().Find(view_->GetId());
  ASSERT_NE(marker, nullptr);
  // Anchor point: the view's position plus its rotation times the model's offset, raised by the row's heights.
  const Vector3 anchor = item_.position + item_.rotation * Vector3(0, 0, 1);
  // The item stands at {1, 0, 2} and is turned 90 degrees about y, so its offset {0, 0, 1} becomes
  // {1, 0, 0} and the anchor is {2, 0, 2}. With the row's heights the marker points are {2, 1, 2}
  // and {2, 2, 2}.
  EXPECT_LT((marker->GetAnchorA() - (anchor + Vector3(0, 1, 0))).magnitude(), 1e-4f);
  EXPECT_LT((marker->GetAnchorB() - (anchor + Vector3(0, 2, 0))).magnitude(), 1e-4f);
  view_->SetPosition({9, 9, 9});
  EXPECT_LT((marker->GetAnchorA() - (anchor + Vector3(0, 1, 0))).magnitude(), 1e-4f) << "a snapshot";
  EXPECT_EQ(marker->GetIconPath(), "Icons/Ball");
}

TEST_F(SceneObjectViews, RemovalKindsEndInTheirStatesAndKindFourChangesNothing) {
  // Removal kinds and states are separate number ranges: kind 1 ends in state 4, while kinds 2 and
  // 5 both end in state 0.
  struct Case {
    int kind;
    int state;
  } cases[] = {{1, 4}, {3, 3}, {2, 0}, {5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Bind(kMarked);
    view_->Activate();
    ItemViewBinder::Remove(*view_, c.kind);
    EXPECT_EQ(view_->GetState(), c.state);
    EXPECT_EQ(Context().FindTrackedObject(view_->GetId()), nullptr);
    // Puts the same view back to the start, so that the next case can bind and activate it again.
    view_->SetState(SceneObjectView::kCreated);
  }
  Bind(kMarked);
  view_->Activate();
  // 0 and 6 lie outside the range of kinds, while 4 lies within it and is refused all the same.
  // The state and the filing survive the throw, so the kind must be checked before anything is
  // changed.
  for (int kind : {4, 0, 6}) {
    EXPECT_THROW(ItemViewBinder::Remove(*view_, kind), std::out_of_range);
    EXPECT_EQ(view_->GetState(), SceneObjectView::kActive);
    EXPECT_NE(Context().FindTrackedObject(view_->GetId()), nullptr) << "still filed";
  }
}

TEST_F(SceneObjectViews, TheOperatePointFollowsThePoseAndTheAnchorDefaultsToTheView) {
  Bind(kPlain);
  // The operate point is already valid after binding; no activation is needed.
  EXPECT_EQ(view_->GetOperatePosition(), item_.position) << "set by the pose taken in Init";
  view_->SetPosition({3, 1, 4});
  view_->SetRotation(Quaternion::Euler(0, 45, 0));
  EXPECT_EQ(view_->GetOperatePosition(), Vector3(3, 1, 4));
  EXPECT_EQ(view_->GetOperateRotation(), Quaternion::Euler(0, 45, 0));
  EXPECT_EQ(view_->GetAnchorTransform(), view_->transform());
  auto anchor = engine::GameObject::Create("Anchor");
  // An anchor set here takes precedence over the view's own transform, which serves as the
  // fallback when none is set.
  view_->operateAnchor = anchor->transform();
  EXPECT_EQ(view_->GetAnchorTransform(), anchor->transform());
  // Cleared before the anchor object is destroyed, so the view is not left holding a dead
  // transform.
  view_->operateAnchor = nullptr;
  engine::Object::DestroyImmediate(anchor);
}

TEST_F(SceneObjectViews, AViewWithoutARowOrWeaponRowsIsLiveUnregisteredAndOffersNoHandler) {
  kestrel::testing::LogCapture log;
  item_.configId = 999;
  // The binder is called directly here: the fixture's Bind puts up a log capture of its own, and
  // this test needs to read the messages itself.
  ItemViewBinder::Bind(*view_, item_);
  view_->Activate();
  // A missing row does not stop activation. The view becomes active and is simply not filed.
  EXPECT_EQ(view_->GetState(), SceneObjectView::kActive);
  EXPECT_EQ(Context().FindTrackedObject(view_->GetId()), nullptr);
  EXPECT_TRUE(log.Contains("has no physics-object row"));
  EXPECT_EQ(view_->GetOperationHandler(), nullptr);
  // The view found no row before, so it looks again with the new id. This time the row is there
  // and the handler fails one step later, which the second message shows.
  item_.configId = kPlain;  // its row names no preload buff
  EXPECT_EQ(view_->GetOperationHandler(), nullptr);
  EXPECT_TRUE(log.Contains("no preload buff"));
}

// A map's own operable object: its site poses the view, files it under a kind-25 id of the map's number while
// the map holds it, and takes it out when the map goes; a site without a view is said once and does nothing.
TEST_F(SceneObjectViews, AMapsSitePutsItsViewIntoPlayUnderItsNumberUntilTheMapGoes) {
  kestrel::testing::LogCapture log;
  auto object = engine::GameObject::Create("Gun");
  object->transform()->SetPosition({2, 0, 3});
  object->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  OperableObjectView* view = object->AddComponent<OperableObjectView>().get();
  OperableSite* site = object->AddComponent<OperableSite>().get();
  site->number = 910;
  site->configId = kMarked;  // a tracked row
  site->anchorOffset = {0, 1.2f, 0};
  // Start is called by hand, after the number, row and offset it works from have been set.
  site->Start();
  const ecs::PackedId id = site->GetObjectId();
  EXPECT_EQ(PackedIdUtil::GetKind(id.value), OperableObjectView::kKind);
  // The site's number goes into the owner part of the id, which keeps ids of different sites
  // apart.
  EXPECT_EQ(PackedIdUtil::GetOwner(id.value), 910u);
  EXPECT_EQ(view->GetId(), id);
  EXPECT_EQ(view->GetState(), SceneObjectView::kActive);
  EXPECT_EQ(Context().FindTrackedObject(id), view) << "the battle tracks it, so the operate items hear it";
  EXPECT_EQ(view->GetOperatePosition(), Vector3(2, 0, 3));
  EXPECT_EQ(view->GetOperateRotation(), Quaternion::Euler(0, 90, 0));
  // The look point is the position plus the site's offset: {2, 0, 3} + {0, 1.2, 0}. An offset
  // along y is not changed by the turn about y.
  EXPECT_EQ(view->GetLookPoint(), Vector3(2, 1.2f, 3));
  ASSERT_NE(view->GetReach(), nullptr);
  EXPECT_EQ(view->GetReach()->maxDistance, site->maxDistance);
  // Nothing releases the view explicitly; destroying the object must take it out of the context.
  // The id was copied beforehand because view and site are gone afterwards.
  engine::Object::DestroyImmediate(object);
  EXPECT_EQ(Context().FindTrackedObject(id), nullptr);

  auto lone = engine::GameObject::Create("Lone");
  OperableSite* bare = lone->AddComponent<OperableSite>().get();
  bare->number = 911;
  bare->Start();
  EXPECT_EQ(log.Count(engine::LogType::Error, "has no operable view"), 1u);
  EXPECT_EQ(Context().FindTrackedObject(bare->GetObjectId()), nullptr);
  engine::Object::DestroyImmediate(lone);
}

TEST_F(SceneObjectViews, AnAttachedDeviceOnAVanishedHostSitsAtTheOriginAndWithoutAHostNeverBlinks) {
  auto device = engine::GameObject::Create("Attached");
  auto view = device->AddComponent<AttachedDeviceView>();
  auto model = engine::GameObject::Create("DefaultModel");
  // The model starts away from the origin, so the zero position checked below must have been set
  // by Attach and not merely left alone.
  model->transform()->SetPosition({4, 4, 4});
  view->defaultModel = model;
  view->hostId = Id(AttachedDeviceView::kEntityHostKind, 5);  // no such entity
  view->Attach();
  EXPECT_EQ(view->GetCurrentModel(), model);
  EXPECT_TRUE(model->activeSelf());
  EXPECT_EQ(model->transform()->position(), engine::Vector3());
  EXPECT_EQ(model->transform()->rotation(), Quaternion::identity());

  view->hostId.reset();
  // Five full intervals pass without a host, enough for several blinks if the timer were running.
  for (int i = 0; i < 5; ++i) Frame(AttachedDeviceView::BlinkInterval);
  EXPECT_TRUE(model->activeSelf()) << "no host: no blink";
  view->hostId = Id(AttachedDeviceView::kEntityHostKind, 5);
  // One and a half intervals pass a single blink point, so the model goes from shown to hidden.
  // The spare half keeps the result clear of rounding at the boundary.
  Frame(AttachedDeviceView::BlinkInterval * 1.5f);
  EXPECT_FALSE(model->activeSelf()) << "attached: it blinks";

  view->SetState(SceneObjectView::kActive);
  // This view throws on an unknown state, whereas the projectile model's setter leaves its state
  // as it was and returns.
  EXPECT_THROW(view->SetState(5), std::out_of_range);
  engine::Object::DestroyImmediate(device);
  engine::Object::DestroyImmediate(model);
}

}  // namespace
}  // namespace kestrel::world::testing
