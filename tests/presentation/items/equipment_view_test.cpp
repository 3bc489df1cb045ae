// The item view base bound to a real character's items: its subscriptions,
// attachment, visibility, controller override, transition rule and replay
// resync.
#include <gtest/gtest.h>

#include "character/CharacterFixture.h"
#include "character/core/Equipment.h"
#include "ecs/EntityWorldHost.h"
#include "engine/AnimatorController.h"
#include "platform/SoundEngine.h"
#include "presentation/items/AttachedEquipmentView.h"
#include "presentation/items/EquipmentView.h"
#include "support/VectorNear.h"
#include "presentation/views/CharacterViewBase.h"

namespace kestrel::presentation {
namespace {

using character::Character;
using engine::GameObject;
using engine::Ref;

/// An item with a controller and a shown flag of its own (no owner: the view needs no character for these).
class ControlledItem final : public character::Equipment {
 public:
  ControlledItem() : Equipment(1001, nullptr) {}
  bool shown = true;
  int applied = 0;
  Ref<engine::RuntimeAnimatorController> controller;
  bool IsViewShown() const override { return shown; }
  Ref<engine::RuntimeAnimatorController> GetAnimatorController() const override { return controller; }
  void OnControllerApplied() override { ++applied; }
};

class EquipmentViewTest : public character::testing::CharacterWorld {
 protected:
  void SetUp() override {
    spawn_ = Spawn(4);
    c_ = Character::Create(*spawn_, false);
    ASSERT_NE(c_, nullptr);
  }
  void TearDown() override {
    for (auto& v : views_) {
      if (v) engine::Object::DestroyImmediate(Ref<engine::Object>(v->gameObject().get()));
    }
    if (c_) c_->Destroy();
  }
  /// A view on an object of its own with one mesh renderer child.
  EquipmentView& MakeView() {
    Ref<GameObject> go = GameObject::Create("ItemView");
    Ref<GameObject> child = GameObject::Create("Mesh");
    child->transform()->SetParent(go->transform(), false);
    child->AddComponent<engine::MeshRenderer>();
    go->AddComponent<engine::Animator>();
    views_.push_back(go->AddComponent<EquipmentView>());
    return *views_.back();
  }
  character::Equipment* Selected() { return c_->GetSelectedEquipment(); }
  void SetAction(uint8_t id, uint8_t previous = 0) {
    battle::ActionRecord r;
    r.ActionId = id;
    r.PreviousActionId = previous;
    r.Params = {1, 1};
    c_->SetAction(r);
  }

  std::unique_ptr<battle::CharacterSpawnInfo> spawn_;
  std::unique_ptr<Character> c_;
  std::vector<Ref<EquipmentView>> views_;
};

TEST_F(EquipmentViewTest, BindingTwiceKeepsOneSubscriptionPerEventAndHangsUnderTheViewsItemRoot) {
  EquipmentView& v = MakeView();
  const size_t actions = c_->ActionChanged.Count();
  const size_t selected = c_->SelectedEquipmentChanged.Count();
  auto* characterView = dynamic_cast<CharacterViewBase*>(c_->GetView());
  ASSERT_NE(characterView, nullptr);
  const int bound = characterView->Count("OnItemBound");
  v.Bind(Selected());
  v.Bind(Selected());
  EXPECT_EQ(c_->ActionChanged.Count(), actions + 1);
  EXPECT_EQ(c_->SelectedEquipmentChanged.Count(), selected + 1);
  EXPECT_EQ(characterView->Count("OnItemBound"), bound + 2);
  EXPECT_EQ(v.transform()->parent(), c_->GetView()->GetItemRoot());
  EXPECT_EQ(v.GetRenderers().size(), 1u);
  v.Unsubscribe(c_.get());
  EXPECT_EQ(c_->ActionChanged.Count(), actions);
}

TEST_F(EquipmentViewTest, TheCharacterViewsVisibilityDrivesTheRenderers) {
  EquipmentView& v = MakeView();
  v.Bind(Selected());
  auto* characterView = dynamic_cast<CharacterViewBase*>(c_->GetView());
  const Ref<engine::Renderer> r = v.GetRenderers().front();
  characterView->SetHidden(true);
  EXPECT_FALSE(r->enabled());
  characterView->SetHidden(false);
  EXPECT_TRUE(r->enabled());
}

TEST_F(EquipmentViewTest, AHiddenItemDeactivatesTheObjectAndLeavesRenderersAndControllerAlone) {
  ControlledItem item;
  auto first = engine::AnimatorController::Create("Item");
  auto second = engine::AnimatorController::Create("Other");
  item.controller = Ref<engine::RuntimeAnimatorController>(first.get());
  EquipmentView& v = MakeView();
  v.SetItem(&item);
  v.ApplyControllerOverride();
  v.ApplyControllerOverride();
  EXPECT_EQ(item.applied, 1) << "the same controller twice is put on once";
  EXPECT_EQ(v.GetAnimator()->runtimeAnimatorController(), item.controller);

  item.shown = false;
  item.controller = Ref<engine::RuntimeAnimatorController>(second.get());
  const Ref<engine::Renderer> r = v.GetRenderers().front();
  r->SetEnabled(false);
  v.UpdateVisibility();
  EXPECT_FALSE(v.gameObject()->activeSelf());
  EXPECT_FALSE(r->enabled()) << "renderers untouched";
  EXPECT_EQ(item.applied, 1) << "controller untouched";
  v.SetItem(nullptr);
}

TEST_F(EquipmentViewTest, TransitionSoundsFollowTheActionVariantRule) {
  EquipmentView& v = MakeView();
  v.Bind(Selected());
  struct Case {
    uint8_t variant, action;
    bool plays;
  };
  for (const Case& k : {Case{60, 47, false}, Case{60, 62, true}, Case{60, 48, true}, Case{60, 61, false},
                        Case{1, 58, false}, Case{1, 57, true}, Case{2, 58, true}, Case{2, 57, false},
                        Case{45, 49, true}, Case{45, 50, false}, Case{48, 49, false}, Case{56, 57, false},
                        Case{7, 47, true}})
    EXPECT_EQ(v.ShouldPlayTransition(k.variant, k.action), k.plays) << int(k.variant) << " " << int(k.action);
  ControlledItem other;
  v.SetItem(&other);
  EXPECT_TRUE(v.ShouldPlayTransition(60, 47)) << "an item the character does not display always plays";
  v.SetItem(Selected());
}

TEST_F(EquipmentViewTest, ActionsThirteenAndTwentyThreeHideTheAction) {
  EquipmentView& v = MakeView();
  v.Bind(Selected());
  for (auto [action, visible] : {std::pair{13, false}, {23, false}, {12, true}}) {
    SetAction(static_cast<uint8_t>(action));
    EXPECT_EQ(v.IsActionVisible(), visible) << action;
  }
  EXPECT_TRUE(v.IsCurrentItem());
}

TEST_F(EquipmentViewTest, AReplayResyncNeverStepsTheAnimatorBackwards) {
  EquipmentView& v = MakeView();
  auto controller = engine::AnimatorController::Create("Item");
  controller->AddState(controller->AddLayer("Base"), "Idle");
  v.GetAnimator()->SetRuntimeAnimatorController(Ref<engine::RuntimeAnimatorController>(controller.get()));
  v.Bind(Selected());
  battle::ActionRecord r;
  r.ActionId = 9;
  r.StartTime = 5;
  r.Params = {1, 1};
  c_->SetAction(r);
  const int before = v.GetAnimator()->evaluationCount();
  v.OnReplayStart(2);  // before the action
  EXPECT_EQ(v.GetAnimator()->evaluationCount() - before, 2);
  v.OnReplayEnd(7);
  EXPECT_EQ(v.GetAnimator()->evaluationCount() - before, 4);
}

TEST_F(EquipmentViewTest, TheEntityLivesWithTheView) {
  EquipmentView& v = MakeView();
  const ecs::EntityId e = v.EntityRef();
  EXPECT_TRUE(ecs::EntityWorldHost::IsAlive(e));
  engine::Object::DestroyImmediate(Ref<engine::Object>(v.gameObject().get()));
  views_.clear();
  EXPECT_FALSE(ecs::EntityWorldHost::IsAlive(e));
}

TEST_F(EquipmentViewTest, AnAttachedViewSnapsBackOnEveryRefreshAndDetachesIntoTheWorld) {
  Ref<GameObject> go = GameObject::Create("Attached");
  auto v = go->AddComponent<AttachedEquipmentView>();
  views_.push_back(v);
  v->Bind(Selected());
  const Ref<engine::Transform> root = c_->GetView()->GetItemRoot();
  v->transform()->SetLocalPosition({1, 2, 3});
  v->transform()->SetLocalRotation(engine::Quaternion::Euler(0, 40, 0));
  v->RefreshAndUpdateAnimator();
  EXPECT_EQ(v->transform()->parent(), root);
  kestrel::testing::ExpectNear(v->transform()->localPosition(), engine::Vector3());
  EXPECT_NEAR(engine::Quaternion::Angle(v->transform()->localRotation(), engine::Quaternion::identity()), 0, 1e-3f);

  v->DetachAt({5, 0, 1}, engine::Quaternion::Euler(0, 30, 0));
  EXPECT_EQ(v->transform()->parent(), nullptr);
  kestrel::testing::ExpectNear(v->GetWorldPosition(), engine::Vector3(5, 0, 1));
  v->TurnAround();
  EXPECT_NEAR(v->GetWorldRotation().eulerAngles().y, 210, 1e-2f);
  v->Reattach();
  v->transform()->SetPosition({7, 7, 7});
  v->DetachInPlace();
  kestrel::testing::ExpectNear(v->GetWorldPosition(), engine::Vector3(7, 7, 7));  // the world pose stays
}

TEST_F(EquipmentViewTest, WithoutItsTransformDetachingDoesNothing) {
  // On an inactive object the view never woke: it holds no transform.
  Ref<GameObject> go = GameObject::Create("Attached");
  go->SetActive(false);
  auto v = go->AddComponent<AttachedEquipmentView>();
  views_.push_back(v);
  go->transform()->SetPosition({1, 1, 1});
  v->DetachInPlace();
  v->DetachAt({5, 5, 5}, engine::Quaternion::identity());
  v->TurnAround();
  kestrel::testing::ExpectNear(go->transform()->position(), engine::Vector3(1, 1, 1));
  kestrel::testing::ExpectNear(v->GetWorldPosition(), engine::Vector3());
}

TEST_F(EquipmentViewTest, TheLaunchPointViewNamesItsPointAndHoldsWithProfileEight) {
  Ref<GameObject> go = GameObject::Create("Launcher");
  auto v = go->AddComponent<LaunchPointEquipmentView>();
  views_.push_back(v);
  v->LaunchPoint = GameObject::Create("Muzzle")->transform();
  character::ILaunchPointView* launcher = dynamic_cast<character::ILaunchPointView*>(v.get());
  ASSERT_NE(launcher, nullptr);
  EXPECT_EQ(launcher->GetLaunchPoint(), v->LaunchPoint);
  EXPECT_EQ(&v->GetFirstHandProfile(), &character::HandProfiles::Default(8));
  EXPECT_EQ(&v->GetSecondHandProfile(), &character::HandProfiles::Default(1));
}

TEST_F(EquipmentViewTest, ActionSoundsPlayForTheDisplayedItemAndTheNextTransitionStopsThem) {
  // The rifle's sound set: action 16 starts "rifle_fire" in the other view;
  // every action change first plays the transition, which stops what the
  // last action started.
  platform::SoundEngine::StandIn()->Clear();
  EquipmentView& v = MakeView();
  v.Bind(Selected());
  SetAction(16);
  ASSERT_EQ(v.GetPlayingSounds().size(), 1u);
  SetAction(17);
  EXPECT_TRUE(v.GetPlayingSounds().empty()) << "handed to the battle audio to stop";

  Session().SetState(battle::BattleSession::kRewinding);
  SetAction(16);
  EXPECT_TRUE(v.GetPlayingSounds().empty()) << "no action sounds while rewinding";
  Session().SetState(battle::BattleSession::kLive);
  SetAction(16);
  ASSERT_EQ(v.GetPlayingSounds().size(), 1u);
  v.RefreshGuarded();
  EXPECT_TRUE(v.GetPlayingSounds().empty()) << "a refresh plays the transition but no action sounds";
}

}  // namespace
}  // namespace kestrel::presentation
