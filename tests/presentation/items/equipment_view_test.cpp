// Item views bound to a real character's items: the base's subscriptions,
// attachment, visibility, controller override, transition rule and replay
// resync; the attached, parts, action-driven, toggle and layered views; and
// the stow motion's arc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "character/CharacterFixture.h"
#include "presentation/items/ItemViewWorld.h"
#include "character/core/Equipment.h"
#include "character/core/WeaponItem.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"
#include "engine/LODGroup.h"
#include "engine/AnimatorController.h"
#include "engine/Mathf.h"
#include "engine/AnimatorControllerFile.h"
#include "engine/ComponentRegistry.h"
#include "engine/QualitySettings.h"
#include "engine/Resources.h"
#include "platform/SoundEngine.h"
#include "presentation/items/ActionAnimatorViews.h"
#include "presentation/items/ActionItemViews.h"
#include "presentation/items/AttachedEquipmentView.h"
#include "presentation/items/EquipmentView.h"
#include "presentation/items/ItemViewCounts.h"
#include "presentation/items/ItemViewTypes.h"
#include "presentation/items/LayeredAttachedView.h"
#include "presentation/items/MaterialDrivers.h"
#include "presentation/items/PartsEquipmentView.h"
#include "presentation/items/SecondaryModelView.h"
#include "presentation/items/StowMotion.h"
#include "presentation/items/VariantItemViews.h"
#include "presentation/views/CharacterViewBase.h"
#include "render/ModelLoader.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"
#include "support/VectorNear.h"

namespace kestrel::presentation {
namespace {

using character::Character;
using engine::GameObject;
using engine::Ref;

/// An item with a controller and a shown flag of its own (no owner: the view needs no character for these).
class ControlledItem final : public character::Equipment {
 public:
  // The null character is enough because the overrides below answer from the item's own fields.
  // The fields are public so that a test can change them between two calls of the view.
  ControlledItem() : Equipment(1001, nullptr) {}
  bool shown = true;
  int applied = 0;
  Ref<engine::RuntimeAnimatorController> controller;
  bool IsViewShown() const override { return shown; }
  Ref<engine::RuntimeAnimatorController> GetAnimatorController() const override { return controller; }
  // Lets a test tell a skipped ApplyControllerOverride from a repeated one; the animator's
  // controller looks the same after both.
  void OnControllerApplied() override { ++applied; }
};

// Adds a plain view and short access to the displayed item to the character world. PartsViewTest,
// ActionViewTest and StowMotionTest build on it, so a change to MakeView or to the teardown order
// reaches them too.
class EquipmentViewTest : public testing::ItemViewWorld {
 protected:
  /// A view on an object of its own with one mesh renderer child.
  EquipmentView& MakeView() {
    Ref<GameObject> go = GameObject::Create("ItemView");
    Ref<GameObject> child = GameObject::Create("Mesh");
    // The renderer child and the animator are in place before the view component is added, so a
    // view that looks for them as it wakes finds both.
    child->transform()->SetParent(go->transform(), false);
    child->AddComponent<engine::MeshRenderer>();
    go->AddComponent<engine::Animator>();
    // Entering the view in views_ is what gets its object destroyed before the character in
    // TearDown. The returned reference is to the component and not to the vector's slot, so it
    // stays valid when more views are added.
    views_.push_back(go->AddComponent<EquipmentView>());
    return *views_.back();
  }
  // In this world the displayed item is the rifle, which the sound, parts and stow tests count on.
  // It is asked for anew each time because SelectEquipmentById changes the answer.
  character::Equipment* Selected() { return c_->GetSelectedEquipment(); }
};

TEST_F(EquipmentViewTest, AnItemWithALodGroupIsATargetUnlessItsCharacterIsSeenInFirstPerson) {
  EquipmentView& v = MakeView();
  // The group is on the object before Bind, since binding is the first moment at which the view
  // decides whether its entity carries a LodGroupRef.
  const Ref<engine::LODGroup> group = v.gameObject()->AddComponent<engine::LODGroup>();
  v.Bind(Selected());
  EXPECT_FALSE(ecs::EntityWorldHost::HasComponent<ecs::LodGroupRef>(v.EntityRef()))
      << "the character's local view is the first-person one";
  // The character's view is changed first and AttachToView then decides again, so the component
  // follows the view the character has at that moment.
  c_->SetView(c_->GetOrCreateFirstView());
  v.AttachToView();
  const ecs::LodGroupRef* target = ecs::EntityWorldHost::TryGetComponent<ecs::LodGroupRef>(v.EntityRef());
  ASSERT_NE(target, nullptr) << "the body view's items are forced";
  EXPECT_EQ(target->Group, group);
  EXPECT_EQ(target->Refresh, 1) << "pending its first forcing";
  // Going back must take the component away again; left in place, it would keep forcing a level on
  // an item seen in first person.
  c_->SetView(c_->GetOrCreateSecondView());
  v.AttachToView();
  EXPECT_FALSE(ecs::EntityWorldHost::HasComponent<ecs::LodGroupRef>(v.EntityRef()));
}

TEST_F(EquipmentViewTest, BindingTwiceKeepsOneSubscriptionPerEventAndHangsUnderTheViewsItemRoot) {
  EquipmentView& v = MakeView();
  // The counts are compared as differences, because the character may have listeners of its own
  // before the item view joins.
  const size_t actions = c_->ActionChanged.Count();
  const size_t selected = c_->SelectedEquipmentChanged.Count();
  auto* characterView = dynamic_cast<CharacterViewBase*>(c_->GetView());
  ASSERT_NE(characterView, nullptr);
  const int bound = characterView->Count("OnItemBound");
  // The second Bind must replace the subscriptions of the first, so each event gains one listener.
  // The character view is told of each call, so its count rises by two.
  v.Bind(Selected());
  v.Bind(Selected());
  EXPECT_EQ(c_->ActionChanged.Count(), actions + 1);
  EXPECT_EQ(c_->SelectedEquipmentChanged.Count(), selected + 1);
  EXPECT_EQ(characterView->Count("OnItemBound"), bound + 2);
  EXPECT_EQ(v.transform()->parent(), c_->GetView()->GetItemRoot());
  EXPECT_EQ(v.GetRenderers().size(), 1u);
  // Back to the count from before the first Bind, which also shows that the second one left no
  // extra listener behind.
  v.Unsubscribe(c_.get());
  EXPECT_EQ(c_->ActionChanged.Count(), actions);
}

TEST_F(EquipmentViewTest, TheCharacterViewsVisibilityDrivesTheRenderers) {
  EquipmentView& v = MakeView();
  v.Bind(Selected());
  auto* characterView = dynamic_cast<CharacterViewBase*>(c_->GetView());
  const Ref<engine::Renderer> r = v.GetRenderers().front();
  // No UpdateVisibility is called here: the change on the character's view has to reach the item
  // view by itself.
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

  // Hidden and given another controller in one go. The update may do no more than deactivate the
  // object: the renderer that was switched off by hand must not come back on, and the new
  // controller must not be put on, so applied stays at 1.
  item.shown = false;
  item.controller = Ref<engine::RuntimeAnimatorController>(second.get());
  const Ref<engine::Renderer> r = v.GetRenderers().front();
  r->SetEnabled(false);
  v.UpdateVisibility();
  EXPECT_FALSE(v.gameObject()->activeSelf());
  EXPECT_FALSE(r->enabled()) << "renderers untouched";
  EXPECT_EQ(item.applied, 1) << "controller untouched";
  // The item lives on this test's stack and the view until TearDown, so the view has to let go of
  // it first.
  v.SetItem(nullptr);
}

TEST_F(EquipmentViewTest, TransitionSoundsFollowTheActionVariantRule) {
  EquipmentView& v = MakeView();
  v.Bind(Selected());
  struct Case {
    uint8_t variant, action;
    bool plays;
  };
  // Each case reads variant, action, expected answer. Some mirror each other, such as variant 1,
  // which plays for action 57 and not for 58, and variant 2, which does the opposite; a swapped
  // comparison in the rule would fail on both.
  for (const Case& k : {Case{60, 47, false}, Case{60, 62, true}, Case{60, 48, true}, Case{60, 61, false},
                        Case{1, 58, false}, Case{1, 57, true}, Case{2, 58, true}, Case{2, 57, false},
                        Case{45, 49, true}, Case{45, 50, false}, Case{48, 49, false}, Case{56, 57, false},
                        Case{7, 47, true}})
    EXPECT_EQ(v.ShouldPlayTransition(k.variant, k.action), k.plays) << int(k.variant) << " " << int(k.action);
  // Variant 60 with action 47 was refused above for the displayed item, so the different answer
  // here can come only from the item.
  ControlledItem other;
  v.SetItem(&other);
  EXPECT_TRUE(v.ShouldPlayTransition(60, 47)) << "an item the character does not display always plays";
  // The view goes back to the character's item before other leaves its scope.
  v.SetItem(Selected());
}

TEST_F(EquipmentViewTest, ActionsThirteenAndTwentyThreeHideTheAction) {
  EquipmentView& v = MakeView();
  v.Bind(Selected());
  // Action 12 comes last on purpose: it shows that the action becomes visible again after one that
  // hid it.
  for (auto [action, visible] : {std::pair{13, false}, {23, false}, {12, true}}) {
    SetAction(static_cast<uint8_t>(action));
    EXPECT_EQ(v.IsActionVisible(), visible) << action;
  }
  // Checked after the changes above: an action says nothing about which item is displayed.
  EXPECT_TRUE(v.IsCurrentItem());
}

TEST_F(EquipmentViewTest, AReplayResyncNeverStepsTheAnimatorBackwards) {
  EquipmentView& v = MakeView();
  auto controller = engine::AnimatorController::Create("Item");
  // The animator gets a controller with a real layer and state, since the test judges the view by
  // how often the animator is evaluated.
  controller->AddState(controller->AddLayer("Base"), "Idle");
  v.GetAnimator()->SetRuntimeAnimatorController(Ref<engine::RuntimeAnimatorController>(controller.get()));
  v.Bind(Selected());
  battle::ActionRecord r;
  r.ActionId = 9;
  // The action starts at 5, between the two clock values used below.
  r.StartTime = 5;
  r.Params = {1, 1};
  c_->SetAction(r);
  const int before = v.GetAnimator()->evaluationCount();
  // At 2 the action's own time would be 2 - 5 = -3, at 7 it is 2. Each resync is expected to cost
  // two evaluations, so the total goes from 2 to 4 and the early one is not a special case in
  // number.
  v.OnReplayStart(2);  // before the action
  EXPECT_EQ(v.GetAnimator()->evaluationCount() - before, 2);
  v.OnReplayEnd(7);
  EXPECT_EQ(v.GetAnimator()->evaluationCount() - before, 4);
}

TEST_F(EquipmentViewTest, TheEntityLivesWithTheView) {
  EquipmentView& v = MakeView();
  // The id is copied out because the view it comes from no longer exists at the second check.
  const ecs::EntityId e = v.EntityRef();
  EXPECT_TRUE(ecs::EntityWorldHost::IsAlive(e));
  engine::Object::DestroyImmediate(Ref<engine::Object>(v.gameObject().get()));
  // Drops the reference to the destroyed view, so TearDown has nothing left to destroy.
  views_.clear();
  EXPECT_FALSE(ecs::EntityWorldHost::IsAlive(e));
}

TEST_F(EquipmentViewTest, AnAttachedViewSnapsBackOnEveryRefreshAndDetachesIntoTheWorld) {
  Ref<GameObject> go = GameObject::Create("Attached");
  auto v = go->AddComponent<AttachedEquipmentView>();
  views_.push_back(v);
  v->Bind(Selected());
  const Ref<engine::Transform> root = c_->GetView()->GetItemRoot();
  // Moves and turns the model off its attach point by hand. The refresh must undo both and keep
  // the parent.
  v->transform()->SetLocalPosition({1, 2, 3});
  v->transform()->SetLocalRotation(engine::Quaternion::Euler(0, 40, 0));
  v->RefreshAndUpdateAnimator();
  EXPECT_EQ(v->transform()->parent(), root);
  kestrel::testing::ExpectNear(v->transform()->localPosition(), engine::Vector3());
  EXPECT_NEAR(engine::Quaternion::Angle(v->transform()->localRotation(), engine::Quaternion::identity()), 0, 1e-3f);

  // The pose is given in world space. Without a parent the model's local and world poses are the
  // same, so nothing of the item root's pose may remain in it.
  v->DetachAt({5, 0, 1}, engine::Quaternion::Euler(0, 30, 0));
  EXPECT_EQ(v->transform()->parent(), nullptr);
  kestrel::testing::ExpectNear(v->GetWorldPosition(), engine::Vector3(5, 0, 1));
  // Half a turn on top of the 30 degrees it was detached with: 30 + 180 = 210.
  v->TurnAround();
  EXPECT_NEAR(v->GetWorldRotation().eulerAngles().y, 210, 1e-2f);
  // Puts the model back under the item root, so that the second detaching starts from a parented
  // model and really has a world pose to preserve.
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
  // Without a transform the view answers with the zero vector, although its object stands at (1,
  // 1, 1).
  kestrel::testing::ExpectNear(v->GetWorldPosition(), engine::Vector3());
}

TEST_F(EquipmentViewTest, TheLaunchPointViewNamesItsPointAndHoldsWithProfileEight) {
  Ref<GameObject> go = GameObject::Create("Launcher");
  auto v = go->AddComponent<LaunchPointEquipmentView>();
  views_.push_back(v);
  v->LaunchPoint = GameObject::Create("Muzzle")->transform();
  // The point is asked for through the interface; the cast gives null as soon as the view class
  // stops implementing it.
  character::ILaunchPointView* launcher = dynamic_cast<character::ILaunchPointView*>(v.get());
  ASSERT_NE(launcher, nullptr);
  EXPECT_EQ(launcher->GetLaunchPoint(), v->LaunchPoint);
  // Profiles are compared by address. Two profiles with equal contents under different indices
  // would not pass for each other.
  EXPECT_EQ(&v->GetFirstHandProfile(), &character::HandProfiles::Default(8));
  EXPECT_EQ(&v->GetSecondHandProfile(), &character::HandProfiles::Default(1));

  // The item holds the hands the way its view does, and falls back to the default without one.
  character::Equipment* item = Selected();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(&item->GetFirstHandProfile(), &character::HandProfiles::Default(0));
  // The item asks its view at the time of the call: 0 before, 8 and 1 with the view, and 0 again
  // once the view is taken away.
  item->SetView(v);
  EXPECT_EQ(&item->GetFirstHandProfile(), &character::HandProfiles::Default(8));
  EXPECT_EQ(&item->GetSecondHandProfile(), &character::HandProfiles::Default(1));
  // Also needed for the teardown, in which the view is destroyed before the character and its
  // items.
  item->SetView({});
  EXPECT_EQ(&item->GetSecondHandProfile(), &character::HandProfiles::Default(0));
}

TEST_F(EquipmentViewTest, ADesignerHandIndexOutsideTheNineProfilesIsReportedOnceAndHoldsWithTheDefault) {
  using character::HandProfiles;
  EquipmentView& v = MakeView();
  struct Case { int first, second; int firstExpected, secondExpected; size_t errors; };
  // errors is the number of reports over three frames in which both hands are asked. In the last
  // case both indices are bad, which makes two reports, one for each hand, and not six.
  const Case cases[] = {
      {0, 8, 0, 8, 0},    // both ends of the range are fine
      {9, 3, 0, 3, 1},    // one past the end
      {-1, -7, 0, 0, 2},  // negative, on both hands
  };
  for (const Case& c : cases) {
    // A new capture for each case counts that case alone. The view is the same throughout, so a
    // new bad index has to be reported even after an earlier one was.
    kestrel::testing::LogCapture log;
    v.FirstHandProfileIndex = c.first;
    v.SecondHandProfileIndex = c.second;
    for (int frame = 0; frame < 3; ++frame) {
      EXPECT_EQ(&v.GetFirstHandProfile(), &HandProfiles::Default(c.firstExpected)) << c.first;
      EXPECT_EQ(&v.GetSecondHandProfile(), &HandProfiles::Default(c.secondExpected)) << c.second;
    }
    EXPECT_EQ(log.Count(engine::LogType::Error, "HandProfileIndex"), c.errors) << log.Dump();
  }
}

TEST_F(EquipmentViewTest, ActionSoundsPlayForTheDisplayedItemAndTheNextTransitionStopsThem) {
  // The rifle's sound set: action 16 starts "rifle_fire" in the other view;
  // every action change first plays the transition, which stops what the
  // last action started.
  platform::SoundEngine::StandIn()->Clear();
  EquipmentView& v = MakeView();
  v.Bind(Selected());
  // Leaves one entry in the list of playing sounds, which the next action change has to clear.
  SetAction(16);
  ASSERT_EQ(v.GetPlayingSounds().size(), 1u);
  SetAction(17);
  EXPECT_TRUE(v.GetPlayingSounds().empty()) << "handed to the battle audio to stop";

  // The state is set before the action changes. The transition still runs and empties the list,
  // but the action adds nothing to it.
  Session().SetState(battle::BattleSession::kRewinding);
  SetAction(16);
  EXPECT_TRUE(v.GetPlayingSounds().empty()) << "no action sounds while rewinding";
  // The same action sounds again once the session is live, so the silence before came from the
  // session's state and not from the action.
  Session().SetState(battle::BattleSession::kLive);
  SetAction(16);
  ASSERT_EQ(v.GetPlayingSounds().size(), 1u);
  // Goes the way of a transition without an action change: the sound that action 16 started is
  // stopped and none takes its place.
  v.RefreshGuarded();
  EXPECT_TRUE(v.GetPlayingSounds().empty()) << "a refresh plays the transition but no action sounds";
}


/// A view that can lose its sound emitter.
class SilentView final : public EquipmentView {
 public:
  // Off at first, so that Bind runs with the normal emitter and the loss happens afterwards.
  bool silent = false;
  Ref<GameObject> GetSoundEmitter() override { return silent ? nullptr : EquipmentView::GetSoundEmitter(); }
};

TEST_F(EquipmentViewTest, ATransitionWithoutAnEmitterStillStopsEverySoundStarted) {
  Ref<GameObject> go = GameObject::Create("Silent");
  auto v = go->AddComponent<SilentView>();
  views_.push_back(v);
  v->Bind(Selected());
  v->silent = true;
  // Even without an emitter the action leaves an entry in the list, so the next transition has
  // something to stop.
  SetAction(16);
  ASSERT_EQ(v->GetPlayingSounds().size(), 1u);
  // Forgets what was posted so far; whatever is found below was caused by action 17.
  platform::SoundEngine::StandIn()->Clear();
  SetAction(17);
  EXPECT_TRUE(v->GetPlayingSounds().empty());
  EXPECT_TRUE(platform::SoundEngine::StandIn()->posted().empty()) << "no transition posted without an emitter";
}

/// Part models made on request: a root with the part-model component and one mesh child.
class PartsViewTest : public EquipmentViewTest {
 protected:
  // The instantiator is installed after the base has made the character, so the character's own
  // models do not go through it and requested starts out empty.
  void SetUp() override {
    EquipmentViewTest::SetUp();
    // The path is recorded and otherwise ignored: each part gets the same model, and the tests
    // tell the parts apart by the paths asked for.
    render::ModelLoader::SetInstantiator([this](const std::string& path, int) -> Ref<GameObject> {
      requested.push_back(path);
      Ref<GameObject> model = GameObject::Create("PartModel");
      Ref<GameObject> mesh = GameObject::Create("lens");
      mesh->transform()->SetParent(model->transform(), false);
      mesh->AddComponent<engine::MeshRenderer>();
      model->AddComponent<PartModel>();
      return model;
    });
  }
  // The loader would keep the function beyond the fixture it captures through this, so it is
  // cleared before anything else is taken down.
  void TearDown() override {
    render::ModelLoader::SetInstantiator(nullptr);
    EquipmentViewTest::TearDown();
  }
  /// A parts view over a model with the sight's mount point (layer 7) and the child a sight replaces.
  PartsEquipmentView& MakePartsView() {
    Ref<GameObject> go = GameObject::Create("RifleView");
    Ref<GameObject> mesh = GameObject::Create("Mesh");
    mesh->transform()->SetParent(go->transform(), false);
    mesh->AddComponent<engine::MeshRenderer>();
    mount = GameObject::Create("sight_mount");
    // The mount hangs below the mesh and not directly below the view, so a look at the view's
    // direct children would miss it.
    mount->transform()->SetParent(mesh->transform(), false);
    // A layer that a newly made model does not have, so that the test can see it being handed on
    // to the part.
    mount->SetLayer(7);
    ironSight = GameObject::Create(PartsEquipmentView::kReplacedBySight);
    ironSight->transform()->SetParent(go->transform(), false);
    go->AddComponent<engine::Animator>();
    auto view = go->AddComponent<PartsEquipmentView>();
    views_.push_back(view);
    return *view;
  }
  // The cast to a reference throws std::bad_cast if the displayed item is not a weapon, which ends
  // the test at once instead of passing on a null.
  character::WeaponItem& Rifle() { return dynamic_cast<character::WeaponItem&>(*Selected()); }

  std::vector<std::string> requested;
  Ref<GameObject> mount, ironSight;
};

TEST_F(PartsViewTest, AnItemWithoutPartsLeavesTheViewAsTheBaseMakesIt) {
  PartsEquipmentView& v = MakePartsView();
  ASSERT_EQ(Rifle().GetParts(), nullptr);
  v.Bind(&Rifle());
  EXPECT_TRUE(requested.empty());
  // No list at all, and not an empty one, is the answer for an item without parts.
  EXPECT_FALSE(v.GetPartRenderers().has_value());
  EXPECT_TRUE(ironSight->activeSelf());
  EXPECT_EQ(v.GetPartsItem(), &Rifle());
}

TEST_F(PartsViewTest, PartsAreMountedOnTheirPointsAndHideWithTheItem) {
  auto variants = config::ConfigTables::GetConfigTable35();
  ASSERT_NE(variants, nullptr);
  // A part's place in the array is its slot: index 0 for the muzzle, index 2 for the sight, which
  // GetThirdPart reads back. The other entries stay null and have to be passed over when the parts
  // are mounted.
  auto parts = std::make_unique<character::AttachableItem::PartArray>();
  (*parts)[0] = character::WeaponPart::Create(1, &Rifle(), variants->GetRow(3510));  // its mount is not on the model
  (*parts)[2] = character::WeaponPart::Create(3, &Rifle(), variants->GetRow(3500));  // the sight
  // The item takes over the array, so the parts are reached through it from here on. This has to
  // come before Bind, which is the call that mounts them.
  Rifle().SetParts(std::move(parts));
  PartsEquipmentView& v = MakePartsView();
  kestrel::testing::LogCapture log;
  v.Bind(&Rifle());

  // The model offers sight_mount alone, so the part in slot 0 finds no place and is reported once;
  // the sight after it must still be mounted.
  EXPECT_EQ(log.Count(engine::LogType::Error, "muzzle_mount"), 1u) << log.Dump();
  ASSERT_EQ(requested, std::vector<std::string>{"parts/parts/sight_red"}) << "the skipped part loads nothing";
  character::WeaponPart* sight = Rifle().GetThirdPart();
  ASSERT_NE(sight, nullptr);
  auto* model = dynamic_cast<PartModel*>(sight->GetView());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetPart(), sight);
  EXPECT_EQ(model->transform()->parent(), mount->transform());
  EXPECT_EQ(model->transform()->localPosition(), engine::Vector3::zero());
  EXPECT_EQ(model->gameObject()->layer(), 7);
  EXPECT_EQ(model->transform()->GetChild(0)->gameObject()->layer(), 7) << "the mount's layer all the way down";
  EXPECT_EQ((*Rifle().GetParts())[0]->GetView(), nullptr);
  EXPECT_FALSE(ironSight->activeSelf()) << "a mounted sight replaces the iron sight";
  EXPECT_EQ(Rifle().GetThirdPartAs<character::ScopePart>(), sight);
  // Asking for the sight as another slot's type throws instead of returning null, so a caller
  // cannot go on with the wrong part.
  EXPECT_THROW(Rifle().GetThirdPartAs<character::SlotPart1>(), std::bad_cast);

  ASSERT_TRUE(v.GetPartRenderers().has_value());
  ASSERT_EQ(v.GetPartRenderers()->size(), 1u);
  Ref<engine::Renderer> lens = v.GetPartRenderers()->front();
  auto* characterView = dynamic_cast<CharacterViewBase*>(c_->GetView());
  ASSERT_NE(characterView, nullptr);
  // The part renderers are kept in a list apart from the base's, so both are checked. If one were
  // forgotten, the sight would hang in the air while the rifle is hidden.
  characterView->SetHidden(true);
  v.UpdateVisibility();
  EXPECT_FALSE(lens->enabled());
  EXPECT_FALSE(v.GetRenderers().front()->enabled()) << "with the base renderers";
  characterView->SetHidden(false);
  v.UpdateVisibility();
  EXPECT_TRUE(lens->enabled());

  // The model destroyed, its part is left without a presentation.
  engine::Object::DestroyImmediate(Ref<engine::Object>(model->gameObject().get()));
  // The part belongs to the item and outlives its model; it has to answer null and not point at
  // the destroyed component.
  EXPECT_EQ(sight->GetView(), nullptr);
}

/// Item views on objects of their own with an animator running a controller of the given layers.
class ActionViewTest : public EquipmentViewTest {
 protected:
  // The controller carries the parameters of the different view classes, so one builder serves
  // each of them. What a test chooses is the layer list, which decides the posture layers that
  // exist and their indices.
  template <class T>
  T& Make(std::vector<std::string> layers = {"Base"}) {
    auto controller = engine::AnimatorController::Create("Item");
    controller->AddParameter(ActionIdAttachedView::kItemActionName, engine::AnimatorControllerParameterType::Int);
    controller->AddParameter(ToggleStateView::kStateActionName, engine::AnimatorControllerParameterType::Int);
    controller->AddParameter(ToggleStateView::kToggleOnName, engine::AnimatorControllerParameterType::Bool);
    controller->AddParameter(LayeredAttachedView::kActionIdName, engine::AnimatorControllerParameterType::Int);
    controller->AddParameter(LayeredAttachedView::kPlaybackScaleName, engine::AnimatorControllerParameterType::Float);
    controller->AddParameter(ActionFlagView::kActionFlagName, engine::AnimatorControllerParameterType::Int);
    controller->AddParameter(DelayedTriggerView::kTriggerName, engine::AnimatorControllerParameterType::Trigger);
    // Layers are numbered in the order of the list: in {"Base", "MotionLayerA"} the second has
    // index 1. Each gets a state, so the animator has something to play on it.
    for (const std::string& layer : layers) controller->AddState(controller->AddLayer(layer), "Idle");
    // Keeps the controller alive until the fixture goes; the animator is given a Ref made from the
    // raw pointer.
    controllers_.push_back(controller);
    Ref<GameObject> go = GameObject::Create("ItemView");
    go->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(
        Ref<engine::RuntimeAnimatorController>(controller.get()));
    // The view is added last, when the animator already has its controller, so anything it looks
    // up on waking is there to be found.
    auto view = go->AddComponent<T>();
    views_.push_back(view);
    return *view;
  }
  std::vector<std::shared_ptr<engine::AnimatorController>> controllers_;
  /// A controller of its own with the action flag, kept for the test.
  Ref<engine::RuntimeAnimatorController> FlagController() {
    // Does what Make does for a controller without a view: it stays alive through controllers_,
    // and each call gives a new one, so two results never compare equal.
    auto controller = engine::AnimatorController::Create("Variant");
    controller->AddParameter(VariantPartView::kActionFlagName, engine::AnimatorControllerParameterType::Int);
    controller->AddState(controller->AddLayer("Base"), "Idle");
    controllers_.push_back(controller);
    return Ref<engine::RuntimeAnimatorController>(controller.get());
  }
  /// Items that outlive the views (they are destroyed in TearDown); the variant items share the
  /// rifle's slot, so they are not registered but know their character.
  std::unique_ptr<character::ToggleItem> lamp_ = std::make_unique<character::ToggleItem>(1001, nullptr);
  std::unique_ptr<character::VariantItem> variants_;
  std::unique_ptr<character::SelectableVariantItem> selectable_;
};

TEST_F(ActionViewTest, ActionPushesReachOnlyAnActiveAnimatorAndTheFlippedOnesEnterAtOnce) {
  struct Case {
    const char* name;
    EquipmentView* view;
    // 0 for a view that sets the parameter and leaves the rest to the animator's regular update, 2
    // for one that steps the animator itself, so the new action is entered within the same call.
    int evaluationsPerChange;
  } cases[] = {
      {"action id", &Make<ActionIdAttachedView>(), 0},
      {"flipped", &Make<FlippedActionView>(), 2},
      {"flipped profile", &Make<FlippedProfileActionView>(), 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.view->Bind(Selected());
    engine::Animator& animator = *k.view->GetAnimator();
    const int before = animator.evaluationCount();
    SetAction(16);
    EXPECT_EQ(animator.GetInteger(ActionIdAttachedView::ItemAction()), 16);
    EXPECT_EQ(animator.evaluationCount() - before, k.evaluationsPerChange);
    // With the animator off, action 9 must leave no trace: the parameter keeps 16 and nothing is
    // evaluated.
    animator.SetEnabled(false);
    const int disabled = animator.evaluationCount();
    SetAction(9);
    EXPECT_EQ(animator.GetInteger(ActionIdAttachedView::ItemAction()), 16) << "an inactive animator is left alone";
    EXPECT_EQ(animator.evaluationCount(), disabled);
    animator.SetEnabled(true);
    // Released before the next view is bound, so the action changes of the next round do not reach
    // this one as well.
    k.view->Release();
  }
}

TEST_F(ActionViewTest, FlippingTwiceRestoresTheRotationAndTheStretchSetsOnlyX) {
  FlippedActionView& flipped = Make<FlippedActionView>();
  FlippedProfileActionView& profile = Make<FlippedProfileActionView>();
  for (AttachedEquipmentView* v : {static_cast<AttachedEquipmentView*>(&flipped),
                                   static_cast<AttachedEquipmentView*>(&profile)}) {
    // Turned about all three axes, so the order of the factors matters: the half turn is applied
    // about the model's own z axis, after the start rotation, and the reverse product would give
    // another result.
    const engine::Quaternion start = engine::Quaternion::Euler(10, 20, 30);
    v->transform()->SetRotation(start);
    v->TurnAround();
    EXPECT_LT(engine::Quaternion::Angle(v->transform()->rotation(), start * engine::Quaternion::Euler(0, 0, 180)), 0.01f);
    v->TurnAround();
    // Two half turns multiply the quaternion by -1, which is the same rotation with each component
    // negated. The angle between the two sees that; comparing components would not.
    EXPECT_LT(engine::Quaternion::Angle(v->transform()->rotation(), start), 0.01f);
  }
  flipped.SetStretch(0.5f);  // no stretch transform: nothing
  Ref<GameObject> stretch = GameObject::Create("Stretch");
  // Three different scales show which axis is written: x goes from 2 to 0.5 while 3 and 4 have to
  // survive.
  stretch->transform()->SetLocalScale({2, 3, 4});
  flipped.StretchTransform = stretch->transform();
  flipped.SetStretch(0.5f);
  EXPECT_EQ(stretch->transform()->localScale(), engine::Vector3(0.5f, 3, 4));
}

TEST_F(ActionViewTest, TheFamilysHandProfiles) {
  using character::HandProfiles;
  // Each line makes a new view that is never bound, so these are the classes' own defaults and no
  // item has a say in them.
  EXPECT_EQ(&Make<FlippedProfileActionView>().GetFirstHandProfile(), &HandProfiles::Default(4));
  EXPECT_EQ(&Make<FlippedProfileActionView>().GetSecondHandProfile(), &HandProfiles::Default(5));
  EXPECT_EQ(&Make<HandProfileAttachedView>().GetFirstHandProfile(), &HandProfiles::Default(5));
  EXPECT_EQ(&Make<LayeredAttachedView>().GetFirstHandProfile(), &HandProfiles::Default(6));
  EXPECT_EQ(&Make<LayeredAttachedView>().GetSecondHandProfile(), &HandProfiles::Default(7));
  EXPECT_EQ(&Make<LaunchPointViewA>().GetFirstHandProfile(), &HandProfiles::Default(4));
  EXPECT_EQ(&Make<LaunchPointViewA>().GetSecondHandProfile(), &HandProfiles::Default(5));
  EXPECT_EQ(&Make<LaunchPointViewB>().GetFirstHandProfile(), &HandProfiles::Default(0));
  EXPECT_EQ(&Make<AttachedProfileView>().GetFirstHandProfile(), &HandProfiles::Default(7));
  EXPECT_EQ(&Make<InertEquipmentView>().GetFirstHandProfile(), &HandProfiles::Default(3));
  EXPECT_EQ(&Make<InertEquipmentView>().GetSecondHandProfile(), &HandProfiles::Default(0));
  EXPECT_EQ(&Make<TwoLayerInstantView>().GetFirstHandProfile(), &HandProfiles::Default(4));
  EXPECT_EQ(&Make<TwoLayerAttachedView>().GetSecondHandProfile(), &HandProfiles::Default(5));
  EXPECT_EQ(&Make<ActionFlagView>().GetFirstHandProfile(), &HandProfiles::Default(0));
  EXPECT_EQ(&Make<SecondaryModelView>().GetFirstHandProfile(), &HandProfiles::Default(4));
  // Before binding there is no typed item, and the getter must say so with null; after it the same
  // rifle comes back under its weapon type.
  HandProfileAttachedView& typed = Make<HandProfileAttachedView>();
  EXPECT_EQ(typed.GetTypedItem(), nullptr);
  typed.Bind(Selected());
  EXPECT_EQ(typed.GetTypedItem(), Selected()) << "the rifle is a weapon";
}

TEST_F(ActionViewTest, TheToggleViewShowsItsItemsToggleOnItsObjectAndAnimator) {
  character::ToggleItem& lamp = *lamp_;
  ToggleStateView& v = Make<ToggleStateView>();
  Ref<GameObject> light = GameObject::Create("Light");
  // The object is active when it is handed over, so binding has to switch it off to match an item
  // whose toggle is off.
  v.ToggleObject = light;
  v.Bind(&lamp);
  EXPECT_FALSE(light->activeSelf()) << "off at bind";
  // Links the item to the view, so that the change of the toggle below reaches it without another
  // Bind.
  lamp.SetLinkedView(Ref<engine::Object>(&v));
  lamp.SetToggleState(true);
  EXPECT_TRUE(light->activeSelf());
  EXPECT_TRUE(v.GetAnimator()->GetBool(ToggleStateView::ToggleOn()));
  // The item outlives the view, so the link is removed before the view is destroyed.
  lamp.SetLinkedView(nullptr);

  // An item without a toggle leaves object and parameters alone.
  ToggleStateView& plain = Make<ToggleStateView>();
  Ref<GameObject> other = GameObject::Create("Other");
  plain.ToggleObject = other;
  plain.Bind(Selected());
  // The rifle has no toggle. Even an action change must leave the object active and the parameter
  // at 0 instead of writing 16.
  SetAction(16);
  EXPECT_TRUE(other->activeSelf());
  EXPECT_EQ(plain.GetAnimator()->GetInteger(ToggleStateView::StateAction()), 0);
}

TEST_F(ActionViewTest, PosturesKeepOneLayerAtFullWeightWithIndicesSharedByEveryController) {
  // The layer indices belong to the class and not to a view, so they survive from one test to the
  // next. Without the reset this test could see those of an earlier controller.
  LayeredAttachedView::LayerIds().Reset();
  LayeredAttachedView& v = Make<LayeredAttachedView>({"Base", "MotionLayerA", "MotionLayerB", "MotionLayerC", "MotionLayerD"});
  // The same layers in reverse and without a base: MotionLayerA is at index 3 here. If this view
  // resolved the names again, Get(0) would give 3 and not the first controller's 1.
  LayeredAttachedView& other = Make<LayeredAttachedView>({"MotionLayerD", "MotionLayerC", "MotionLayerB", "MotionLayerA"});
  AdvanceEngineTime(0.02);  // Start builds the blenders
  ASSERT_TRUE(v.HasBlender());
  EXPECT_EQ(LayeredAttachedView::LayerIds().Get(0), 1) << "the first animator's indices";
  v.Bind(Selected());
  engine::Animator& a = *v.GetAnimator();
  // Index 0, the base layer, is left out, so the entries stand for MotionLayerA to MotionLayerD in
  // this order.
  auto weights = [&a] { return std::vector<float>{a.GetLayerWeight(1), a.GetLayerWeight(2), a.GetLayerWeight(3), a.GetLayerWeight(4)}; };
  // State 18 selects MotionLayerC, the third entry. 27 selects the same one, and 2 selects none,
  // so C keeps its weight until state 3 moves it to B. At each step exactly one entry is 1.
  c_->SetMotionState({18, 0, 0});
  EXPECT_EQ(weights(), (std::vector<float>{0, 0, 1, 0}));
  c_->SetMotionState({27, 0, 0});
  EXPECT_EQ(weights(), (std::vector<float>{0, 0, 1, 0})) << "18 and 27 share a layer";
  c_->SetMotionState({2, 0, 0});
  EXPECT_EQ(weights(), (std::vector<float>{0, 0, 1, 0})) << "state 2 has no posture";
  c_->SetMotionState({3, 0, 0});
  EXPECT_EQ(weights(), (std::vector<float>{0, 1, 0, 0}));
  EXPECT_EQ(LayeredAttachedView::LayerIds().Get(0), 1) << "the second controller did not re-resolve";
  (void)other;

  SetAction(9, 0);
  EXPECT_EQ(a.GetInteger(LayeredAttachedView::kActionIdName), 9);
  EXPECT_FLOAT_EQ(a.GetFloat(LayeredAttachedView::kPlaybackScaleName), 1.0f);

  // The refresh snaps the model back onto its attach point.
  v.transform()->SetLocalPosition({1, 2, 3});
  v.RefreshAndUpdateAnimator();
  EXPECT_EQ(v.transform()->localPosition(), engine::Vector3::zero());

  // Taken off the character before the last motion state change, which then has to find no
  // listener of this view.
  v.Release();
  AdvanceEngineTime(0.02);
  c_->SetMotionState({19, 0, 0});  // no listener left
  // Leaves the shared indices unresolved for whichever test comes next.
  LayeredAttachedView::LayerIds().Reset();
}

TEST_F(ActionViewTest, AnItemModelsAnimatorTakesTheControllerItsPrefabNamesAndItsViewDrivesIt) {
  // As the client's start does: the animator is registered with the graphs, controller files get their reader.
  engine::ComponentRegistry::Register<engine::Animator>("Animator");
  engine::AnimatorControllerFile::RegisterReader();
  RegisterItemViewTypes();
  LayeredAttachedView::LayerIds().Reset();
  // MotionLayerA starts at weight 1 and the other posture layers at 0. Selecting B later must
  // therefore raise one layer and lower another; a view that did just one of the two would be
  // noticed.
  dir_.Write("controllers/items/brace.controller", R"({"kind": "animator-controller", "name": "brace",
    "parameters": [{"name": "ActionId", "type": "int"}, {"name": "PlaybackScale", "type": "float", "default": 1}],
    "layers": [{"name": "Base Layer", "weight": 1, "default": "Idle", "states": [{"name": "Idle"}]},
               {"name": "MotionLayerA", "weight": 1, "default": "A", "states": [{"name": "A"}]},
               {"name": "MotionLayerB", "weight": 0, "default": "B", "states": [{"name": "B"}]},
               {"name": "MotionLayerC", "weight": 0, "default": "C", "states": [{"name": "C"}]},
               {"name": "MotionLayerD", "weight": 0, "default": "D", "states": [{"name": "D"}]}]})");
  // The animator names its controller by path without the extension, which has to lead to the file
  // written above.
  dir_.Write("items/brace.prefab", R"({"kind": "prefab", "name": "Brace", "root": {"name": "Brace",
    "components": [{"type": "Animator", "fields": {"Controller": "controllers/items/brace"}},
                   {"type": "LayeredAttachedView"}],
    "children": [{"name": "Brace_LOD0", "components": [{"type": "MeshRenderer"}]}]}})");
  dir_.Write("items/brace_lost.prefab", R"({"kind": "prefab", "name": "Lost", "root": {"name": "Lost",
    "components": [{"type": "Animator", "fields": {"Controller": "controllers/items/none"}}]}})");
  // The component types and the controller reader are registered before this load, which needs
  // both to turn the files into objects.
  Ref<GameObject> prefab = engine::Resources::Load<GameObject>("items/brace");
  ASSERT_NE(prefab, nullptr);
  ASSERT_NE(prefab->GetComponent<engine::Animator>(), nullptr);
  EXPECT_NE(prefab->GetComponent<engine::Animator>()->runtimeAnimatorController(), nullptr);
  // The test goes on with a copy, as a model in use would be. The controller has to survive the
  // copying, not just the loading.
  Ref<GameObject> model(engine::Object::Instantiate(prefab).get());
  auto view = model->GetComponent<LayeredAttachedView>();
  ASSERT_NE(view, nullptr);
  views_.push_back(view);
  ASSERT_NE(view->GetAnimator()->runtimeAnimatorController(), nullptr) << "the copy keeps the prefab's controller";
  // The posture blender does not exist until the view has had a frame, so time has to pass before
  // HasBlender is asked.
  AdvanceEngineTime(0.02);
  ASSERT_TRUE(view->HasBlender()) << "its posture layers were found in the named controller";
  view->Bind(Selected());
  c_->SetMotionState({3, 0, 0});
  engine::Animator& a = *view->GetAnimator();
  // State 3 selects MotionLayerB, which is index 2 in this file: Base Layer is 0 and MotionLayerA
  // 1.
  EXPECT_EQ(a.GetLayerWeight(2), 1.0f);
  EXPECT_EQ(a.GetLayerWeight(1), 0.0f);
  SetAction(9, 0);
  EXPECT_EQ(a.GetInteger(LayeredAttachedView::kActionIdName), 9);

  // A controller path that names nothing is the asset's fault: said, and the animator stays without one.
  kestrel::testing::LogCapture log;
  Ref<GameObject> lost = engine::Resources::Load<GameObject>("items/brace_lost");
  // Whether such a prefab loads at all is left open. If it does, its animator must have no
  // controller, and the error is expected either way.
  if (lost) EXPECT_EQ(lost->GetComponent<engine::Animator>()->runtimeAnimatorController(), nullptr);
  EXPECT_GE(log.Count(engine::LogType::Error, "Controller"), 1u) << log.Dump();
  LayeredAttachedView::LayerIds().Reset();
}

TEST_F(ActionViewTest, AModelsCopyPointsItsViewsReferencesAtItsOwnObjects) {
  RegisterItemViewTypes();
  // LaunchPoint and Target are given by the names of child objects. They become references when
  // the prefab is loaded, and those have to be redirected when it is copied.
  dir_.Write("items/primed.prefab", R"({"kind": "prefab", "name": "Primed", "root": {"name": "Primed",
    "components": [{"type": "LaunchPointEquipmentView", "fields": {"LaunchPoint": "Hand", "Target": "Grip"}}],
    "children": [{"name": "Hand", "position": [0, 0, 0.2]}, {"name": "Grip"}]}})");
  Ref<GameObject> prefab = engine::Resources::Load<GameObject>("items/primed");
  ASSERT_NE(prefab, nullptr);
  Ref<GameObject> model(engine::Object::Instantiate(prefab).get());
  auto view = model->GetComponent<LaunchPointEquipmentView>();
  ASSERT_NE(view, nullptr);
  views_.push_back(view);
  // Checked before the parent is read. A reference that still led into the prefab would pass this
  // line but fail the next, whose parent has to be the copy.
  ASSERT_NE(view->GetLaunchPoint(), nullptr);
  EXPECT_EQ(view->GetLaunchPoint()->parent(), model->transform()) << "the launch point is the copy's hand";
  EXPECT_EQ(view->GetTarget().get(), model->transform()->Find("Grip")->gameObject().get());
  // Hand is offset by 0.2 along z and not along x, so it lands at x = 5 if it moves with the copy;
  // the prefab's own hand would stay at 0.
  model->transform()->SetPosition({5, 0, 0});
  EXPECT_FLOAT_EQ(view->GetLaunchPoint()->position().x, 5.0f) << "thrown items start where the hand is";
}

TEST_F(ActionViewTest, APostureLayerTheControllerLacksIsSkipped) {
  LayeredAttachedView::LayerIds().Reset();
  // Base is 0, MotionLayerA 1 and MotionLayerC 2; B and D do not exist in this controller.
  LayeredAttachedView& v = Make<LayeredAttachedView>({"Base", "MotionLayerA", "MotionLayerC"});
  AdvanceEngineTime(0.02);
  v.Bind(Selected());
  // Slot 1 of the shared indices belongs to MotionLayerB, and -1 marks a layer that was not found.
  EXPECT_EQ(LayeredAttachedView::LayerIds().Get(1), -1);
  // State 18 selects MotionLayerC, which has moved up to index 2 because B is missing.
  c_->SetMotionState({18, 0, 0});
  engine::Animator& a = *v.GetAnimator();
  EXPECT_EQ(a.GetLayerWeight(2), 1.0f);
  c_->SetMotionState({3, 0, 0});  // layer B is missing: nothing changes
  EXPECT_EQ(a.GetLayerWeight(2), 1.0f);
  EXPECT_EQ(a.GetLayerWeight(1), 0.0f);
  LayeredAttachedView::LayerIds().Reset();
}

/// A stow motion on an item object beside its anchor bone (at the origin, unturned), owned by a view of the rifle.
class StowMotionTest : public EquipmentViewTest {
 protected:
  // Body holds the bone and the item object side by side, as the motion looks for its anchor among
  // the objects next to its own. The bone is there before the component is added.
  void SetUp() override {
    EquipmentViewTest::SetUp();
    body_ = GameObject::Create("Body");
    anchor_ = GameObject::Create(StowMotion::kAnchorBone);
    anchor_->transform()->SetParent(body_->transform(), false);
    Ref<GameObject> item = GameObject::Create("ItemObject");
    item->transform()->SetParent(body_->transform(), false);
    stow_ = item->AddComponent<StowMotion>();
    // The owner is a view on an object of its own and does not move in these tests. It gives the
    // motion its item, and through that the character, its view and the stow time.
    owner_ = &MakeView();
    owner_->SetItem(Selected());
    stow_->SetOwner(owner_);
  }
  void TearDown() override {
    // body_ is not in views_, so it is destroyed here together with the bone and the item object.
    // It goes first, which ends the motion while the view that owns it still exists.
    engine::Object::DestroyImmediate(Ref<engine::Object>(body_.get()));
    EquipmentViewTest::TearDown();
  }
  /// Places the model at a point of the anchor's space and asks for a target there.
  void From(engine::Vector3 start, engine::Vector3 target) {
    // The anchor sits at the origin without a turn, so the same numbers hold in local, anchor and
    // world space and can be compared with Position().
    stow_->transform()->SetLocalPosition(start);
    stow_->TargetPose = {target, engine::Quaternion::identity()};
    // Back to idle, so that one test can start several moves with the same object.
    stow_->State = StowMotion::kIdle;
  }
  engine::Vector3 Position() const { return stow_->transform()->position(); }

  Ref<GameObject> body_, anchor_;
  Ref<StowMotion> stow_;
  EquipmentView* owner_ = nullptr;
};

TEST_F(StowMotionTest, TheAnchorIsTheBoneBesideTheObjectAndAMoveAtTheTargetDoesNotStart) {
  EXPECT_EQ(stow_->GetAnchor(), anchor_->transform());
  // Asserted first, since the tests of this fixture take an unturned hold for granted when they
  // compare positions.
  ASSERT_EQ(c_->GetView()->GetHoldRotation(), engine::Quaternion::identity());
  // Start and target are the same point with the same rotation, so there is no way to go and the
  // state must stay idle.
  From({0, 0, 1}, {0, 0, 1});
  stow_->BeginStow();
  EXPECT_EQ(stow_->State, StowMotion::kIdle);
}

TEST_F(StowMotionTest, ProgressFollowsTheSquareOfTimeAndAClockBeforeTheStartSnapsToTheTarget) {
  Live(10);
  From({0, 0, 1}, {0, 1, 1});
  stow_->BeginStow();
  ASSERT_EQ(stow_->State, StowMotion::kMoving);
  // The expression runs from left to right, so the stow time is multiplied before the division; 17
  // / 30 by itself would be an integer division and give 0.
  EXPECT_FLOAT_EQ(stow_->Duration, Selected()->GetStowTime() * 17 / 30);
  EXPECT_FALSE(stow_->Stowed) << "the rifle is the displayed item";
  // Half the duration gives 0.5 * 0.5 = 0.25 of the way. The target is 1 higher than the start, so
  // y is 0.25, and z, the same at both ends, stays at 1.
  Live(10 + stow_->Duration / 2);
  stow_->Animate();
  EXPECT_NEAR(Position().y, 0.25f, 1e-4f) << "a quarter of the way at half the time";
  EXPECT_NEAR(Position().z, 1.0f, 1e-4f);
  // The clock goes back to before the start at 10. The model is put on its target but the move is
  // not finished, so the state remains kMoving and a later step can still settle it.
  Live(9);
  stow_->Animate();
  EXPECT_TRUE(stow_->IsAtTarget());
  EXPECT_EQ(stow_->State, StowMotion::kMoving);
  // One second after the start, which is enough for the whole move; only now does the state
  // change.
  Live(11);
  stow_->Animate();
  EXPECT_EQ(stow_->State, StowMotion::kSettled);
  EXPECT_TRUE(stow_->IsAtTarget());
}

TEST_F(StowMotionTest, TurnsBeyondARightAngleGoThroughTheBackUnlessTheSignIsFlipped) {
  // Just past a right angle: sin 100 is about 0.98 and cos 100 about -0.17, so the target lies on
  // the positive x side and slightly behind.
  const float yaw = 100 * engine::Mathf::Deg2Rad;
  const engine::Vector3 target(std::sin(yaw), 0, std::cos(yaw));
  From({0, 0, 1}, target);
  // The long way round is 260 degrees in the other direction, and half of it is -130: sine and
  // cosine are about -0.77 and -0.64, so x and z are both negative.
  stow_->MoveAlongArc(0.5f);
  EXPECT_LT(Position().x, 0) << "halfway the model passes behind the anchor";
  EXPECT_LT(Position().z, 0);
  // The first move has left the model halfway, so it is put back before the second.
  From({0, 0, 1}, target);
  stow_->SetTurnSign(false);
  // The short way: half of 100 degrees is 50, where sine and cosine are about 0.77 and 0.64, so
  // both are positive.
  stow_->MoveAlongArc(0.5f);
  EXPECT_GT(Position().x, 0) << "through the midpoint's side";
  EXPECT_GT(Position().z, 0);
  // The sign changes the way and not its end; at progress 1 the model is at the target.
  stow_->MoveAlongArc(1.0f);
  EXPECT_LT((Position() - target).magnitude(), 1e-3f);
}

TEST_F(StowMotionTest, TheOtherViewBulgesTheArcOnlyForTurnsOfFiveDegreesOrMore) {
  ASSERT_FALSE(c_->IsViewInFirstMode()) << "the fixture's character shows the local view";
  // Start at distance 1 and target at distance 2 from the anchor, so a quarter of the way gives 1
  // + 0.25 = 1.25 without a bulge. The height is dropped, because the bulge is judged by the
  // distance in the ground plane.
  const auto at = [&](float degrees) {
    const float yaw = degrees * engine::Mathf::Deg2Rad;
    From({0, 0, 1}, {2 * std::sin(yaw), 0, 2 * std::cos(yaw)});
    stow_->MoveAlongArc(0.25f);
    return engine::Vector3(Position().x, 0, Position().z).magnitude();
  };
  EXPECT_NEAR(at(3), 1.25f, 1e-3f) << "linear";
  // From five degrees on, the distance is multiplied by the bulge: 1.25 * 1.25 = 1.5625, where the
  // small turn above stayed at 1.25.
  EXPECT_NEAR(at(30), 1.25f * 1.25f, 1e-3f) << "the bulge is 1.25 at a quarter";
}

TEST_F(StowMotionTest, SettingsPosesFollowTheViewAndTheMotionState) {
  // The settings are one shared instance that is handed out as const. The cast lets the test write
  // its own poses into it, and the saved ones are put back at the end for the tests that follow.
  auto& views = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).CharacterViews;
  const auto saved = views.StowPositions;
  // Pose i has i as its x, so the x of the answer tells which of the five was picked.
  for (int i = 0; i < 5; ++i) views.StowPositions[static_cast<size_t>(i)] = {static_cast<float>(i), 0, 0};
  EXPECT_EQ(stow_->GetSettingsPose().Position.x, 0) << "the other view's pose";
  Character* body = nullptr;
  // The fixture's character shows the other view, which gets pose 0. The choice by motion state
  // needs a character in first mode, so a second one is made.
  auto spawn = Spawn(5);
  auto first = Character::Create(*spawn, true);
  body = first.get();
  ASSERT_TRUE(body->IsViewInFirstMode());
  owner_->SetItem(body->GetSelectedEquipment());
  // Each pose from 1 to 4 is reached by two different motion states, so a rule that knows just one
  // state of a group fails.
  const struct {
    int32_t state;
    float pose;
  } cases[] = {{1, 1}, {60, 1}, {18, 4}, {50, 4}, {5, 2}, {34, 2}, {4, 3}, {36, 3}};
  for (const auto& k : cases) {
    body->SetMotionState({k.state, 0, 0});
    EXPECT_EQ(stow_->GetSettingsPose().Position.x, k.pose) << "state " << k.state;
  }
  // The owner goes back to the fixture's item before the second character is destroyed along with
  // the item it was showing.
  owner_->SetItem(Selected());
  first->Destroy();
  views.StowPositions = saved;
}

TEST_F(ActionViewTest, TwoLayerViewsBlendToTheirPostureOverAFifthOfASecondAndKeepItOtherwise) {
  TwoLayerAttachedView& v = Make<TwoLayerAttachedView>({"Base", "MotionLayerA", "MotionLayerB"});
  // The two posture layers are swapped here, so MotionLayerA is 1 in the first view's controller
  // and 2 in this one. Indices shared between the two classes would be wrong for one of them.
  TwoLayerInstantView& instant = Make<TwoLayerInstantView>({"Base", "MotionLayerB", "MotionLayerA"});
  v.Layers().Reset();
  instant.Layers().Reset();
  EXPECT_NE(&v.Layers(), &instant.Layers()) << "each class keeps its own indices";
  // Gives both views a frame, in which the blender is made and the layer names are resolved; the
  // indices are read after it.
  AdvanceEngineTime(0.02);
  ASSERT_TRUE(v.HasBlender());
  EXPECT_EQ(instant.Layers().Get(0), 2);
  v.Bind(Selected());
  engine::Animator& a = *v.GetAnimator();
  c_->SetMotionState({1, 0, 0});
  // 0.5 s is more than the 0.2 s blend takes, so the weights have arrived and can be compared as
  // exact ends.
  AdvanceEngineTime(0.5);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 1.0f);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(2), 0.0f);
  c_->SetMotionState({5, 0, 0});
  AdvanceEngineTime(0.5);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 1.0f) << "state 5 keeps the last posture";
  c_->SetMotionState({3, 0, 0});
  // Half of the 0.2 s blend: one layer has come up to 0.1 / 0.2 = 0.5 while the other has gone
  // down by as much.
  AdvanceEngineTime(0.1);
  EXPECT_NEAR(a.GetLayerWeight(2), 0.5f, 1e-4f) << "half way after 0.1 s";
  EXPECT_NEAR(a.GetLayerWeight(1), 0.5f, 1e-4f);

  instant.Bind(Selected());
  // This view writes the action parameter and steps its animator twice within the same call, as
  // the flipped views do.
  const int before = instant.GetAnimator()->evaluationCount();
  SetAction(16);
  EXPECT_EQ(instant.GetAnimator()->GetInteger(ActionIdAttachedView::kItemActionName), 16);
  EXPECT_EQ(instant.GetAnimator()->evaluationCount() - before, 2);
  v.Release();
  instant.Release();
  v.Layers().Reset();
  instant.Layers().Reset();
}

TEST_F(ActionViewTest, TheActionFlagStaysRaisedUntilCleared) {
  ActionFlagView& v = Make<ActionFlagView>();
  v.Bind(Selected());
  engine::Animator& a = *v.GetAnimator();
  // Action 8 raises the flag to 2. Action 16 does not lower it again; that takes ClearActionFlag.
  SetAction(8);
  EXPECT_EQ(a.GetInteger(ActionFlagView::kActionFlagName), 2);
  SetAction(16);
  EXPECT_EQ(a.GetInteger(ActionFlagView::kActionFlagName), 2) << "other actions leave the flag";
  v.ClearActionFlag();
  EXPECT_EQ(a.GetInteger(ActionFlagView::kActionFlagName), 0);
}

TEST_F(ActionViewTest, TheDelayedTriggerFiresOncePerDeadlineAndARefreshDropsAPassedOne) {
  DelayedTriggerView& v = Make<DelayedTriggerView>();
  v.Bind(Selected());
  engine::Animator& a = *v.GetAnimator();
  Live(10);
  // Arms the trigger: the deadline is the clock's 10 plus the product of two config columns, which
  // the test reads from the same rows so that it holds when the table's values change.
  SetAction(16);
  const config::EquipmentRow* main = Selected()->GetConfig();
  const config::EquipmentRowE* fifth = Selected()->GetConfigE();
  ASSERT_NE(main, nullptr);
  ASSERT_NE(fifth, nullptr);
  EXPECT_FLOAT_EQ(v.TriggerTime, 10 + main->GetColumn13() * fifth->GetColumn3());
  // Replaces the computed deadline with a known one, so that the clock values 10 and 12 fall on
  // either side of it.
  v.TriggerTime = 10.5f;
  v.Step();
  EXPECT_FALSE(a.GetBool(DelayedTriggerView::kTriggerName)) << "not yet";
  Live(12);  // the clock jumps past the deadline
  v.Step();
  EXPECT_TRUE(a.GetBool(DelayedTriggerView::kTriggerName));
  // Infinity stands for no deadline pending, as no clock value can reach it.
  EXPECT_TRUE(std::isinf(v.TriggerTime));
  // The trigger stays set in the animator until something resets it. Without this line the next
  // check would see the first firing and not a second one.
  a.ResetTrigger(DelayedTriggerView::kTriggerName);
  v.Step();
  EXPECT_FALSE(a.GetBool(DelayedTriggerView::kTriggerName)) << "once per deadline";

  SetAction(9);  // a refresh during action 16 arms it anew
  // The clock still stands at 12, so 11 is a deadline that has already passed when the refresh
  // runs.
  v.TriggerTime = 11.0f;
  v.RefreshAndUpdateAnimator();
  EXPECT_TRUE(std::isinf(v.TriggerTime)) << "a passed deadline is dropped";
  v.Step();
  EXPECT_FALSE(a.GetBool(DelayedTriggerView::kTriggerName)) << "without firing";
}

TEST_F(ActionViewTest, TheSecondModelShowsOnTheDisplayedItemForItsActions) {
  Ref<GameObject> prefab = GameObject::Create("SecondPrefab");
  Ref<GameObject> go = GameObject::Create("ItemView");
  // The object is inactive while the view is added and given its prefab, so the view wakes with
  // SecondaryPrefab already set and can make its second model from it.
  go->SetActive(false);
  auto v = go->AddComponent<SecondaryModelView>();
  views_.push_back(v);
  v->SecondaryPrefab = prefab;
  go->SetActive(true);
  Ref<GameObject> second = v->GetSecondaryModel();
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->activeSelf());
  v->Bind(Selected());
  EXPECT_EQ(v->GetPending(), SecondaryModelView::kPendingVisibility | SecondaryModelView::kPendingAttach)
      << "an active view waits for its frame";
  // The frame carries out what Bind had noted as pending, first seen in the flags above: the
  // second model is attached to the other item root and shown.
  AdvanceEngineTime(0.02);
  EXPECT_EQ(second->transform()->parent(), c_->GetView()->GetItemRootB());
  EXPECT_TRUE(second->activeSelf());
  EXPECT_EQ(v->GetPending(), 0);

  // Action 32 hides the action and still shows the second model, so the two answers cannot come
  // from the same rule.
  SetAction(32);
  AdvanceEngineTime(0.02);
  EXPECT_FALSE(v->IsActionVisible());
  EXPECT_TRUE(second->activeSelf()) << "action 32 shows the second model";
  SetAction(16);
  AdvanceEngineTime(0.02);
  EXPECT_FALSE(second->activeSelf());

  // An inactive object gets no frame in which pending work could be done, so the changes below
  // have to take effect within the call itself.
  go->SetActive(false);
  SetAction(0);
  EXPECT_TRUE(second->activeSelf()) << "an inactive view updates at once";
  c_->SelectEquipmentById(c_->GetItems()[1].first);
  EXPECT_FALSE(second->activeSelf()) << "another displayed item hides it";
  // The prefab object is not in views_, so it is destroyed by hand.
  engine::Object::DestroyImmediate(Ref<engine::Object>(prefab.get()));
}

TEST_F(ActionViewTest, OfThreeVariantViewsOnlyTheItemsVariantShowsAnimatesAndSounds) {
  {
    // The capture covers the construction and nothing else, as the log of making an item outside
    // the character's list is not under test.
    kestrel::testing::LogCapture quiet;
    variants_ = std::make_unique<character::VariantItem>(Selected()->GetItemConfigId(), c_.get());
  }
  character::VariantItem& item = *variants_;
  item.SetCurrentVariant(1);
  std::vector<VariantSoundView*> views;
  for (int i = 0; i < 3; ++i) {
    VariantSoundView& v = Make<VariantSoundView>();
    // Set before Bind, which already decides by it whether the view shows.
    v.Variant = i;
    v.Bind(&item);
    views.push_back(&v);
  }
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(views[static_cast<size_t>(i)]->gameObject()->activeSelf(), i == 1);
    EXPECT_EQ(views[static_cast<size_t>(i)]->IsCurrentItem(), i == 1);
  }
  // All three views hear of the action, but just the one whose variant is current may pass it on;
  // the others' parameters stay at 0.
  SetAction(16);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(views[static_cast<size_t>(i)]->GetAnimator()->GetInteger(VariantSoundView::kActionIdName), i == 1 ? 16 : 0)
        << "variant " << i;
  }
  EXPECT_TRUE(item.GetSoundFlag()) << "the shown variant's action sounds started";
  // Changing the variant does not tell the views, so each is updated by hand, the hidden ones
  // included.
  item.SetCurrentVariant(2);
  for (VariantSoundView* v : views) v->UpdateVisibility();
  EXPECT_FALSE(views[1]->gameObject()->activeSelf());
  EXPECT_TRUE(views[2]->gameObject()->activeSelf()) << "a variant change shows at the next visibility update";
  // The view cannot work with an item that has no variants, so Bind throws and does not leave it
  // half bound.
  EXPECT_THROW(Make<VariantSoundView>().Bind(Selected()), std::bad_cast) << "the rifle has no variants";
}

TEST_F(ActionViewTest, TheGroupRoutesAnimatorControllerAndActionFlagToTheSelectedChild) {
  {
    kestrel::testing::LogCapture quiet;
    selectable_ = std::make_unique<character::SelectableVariantItem>(Selected()->GetItemConfigId(), c_.get());
  }
  character::SelectableVariantItem& item = *selectable_;
  Ref<GameObject> go = GameObject::Create("Group");
  // The group is inactive until its children are made and listed, so it wakes with the complete
  // list.
  go->SetActive(false);
  auto group = go->AddComponent<VariantGroupView>();
  views_.push_back(group);
  std::vector<Ref<VariantPartView>> children;
  for (int key : {0, 1, 2, 3}) {
    Ref<GameObject> child = GameObject::Create("Variant");
    child->transform()->SetParent(go->transform(), false);
    child->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(FlagController());
    children.push_back(child->AddComponent<VariantPartView>());
    children.back()->Key = key;
  }
  group->Children = children;
  go->SetActive(true);
  // Chosen before Bind, so that binding already picks a child. The keys equal the positions here,
  // and key 2 is children[2].
  item.SetSelectedKey(2);
  group->Bind(&item);
  EXPECT_EQ(group->GetAnimator(), children[2]->GetAnimator());
  for (size_t i = 0; i < children.size(); ++i) EXPECT_EQ(children[i]->gameObject()->activeSelf(), i == 2);

  // Reads the flag of each child, hidden ones too, so a value written to the wrong animator would
  // show.
  auto flags = [&] {
    std::vector<int> v;
    for (const auto& child : children) v.push_back(child->GetAnimator()->GetInteger(VariantPartView::kActionFlagName));
    return v;
  };
  // For key 2 action 17 raises the flag, 10 leaves it raised and 5 lowers it again.
  SetAction(17);
  EXPECT_EQ(flags(), (std::vector<int>{0, 0, 1, 0}));
  SetAction(10);
  EXPECT_EQ(flags(), (std::vector<int>{0, 0, 1, 0}));
  SetAction(5);
  EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0, 0}));
  SetAction(17);
  // Sets the flag anew from the current action without an action change, here with the same
  // result.
  group->PrepareResync();
  EXPECT_EQ(flags()[2], 1) << "key 2 follows action 17";
  item.SetSelectedKey(3);
  SetAction(10);
  group->PrepareResync();
  EXPECT_EQ(flags()[3], 0) << "key 3 never raises its flag";

  // The controller for a key goes on that child's animator once.
  item.SetSelectedKey(2);
  // A new controller, different from the one the child was made with, so putting it on is a real
  // change.
  Ref<engine::RuntimeAnimatorController> controller = FlagController();
  item.SetControllerForKey(2, controller);
  group->ApplyControllerOverride();
  EXPECT_EQ(children[2]->GetAppliedController(), controller);
  // The number of evaluations would give away a controller that is put on a second time, as the
  // controller itself looks the same.
  const int evaluations = children[2]->GetAnimator()->evaluationCount();
  group->ApplyControllerOverride();
  EXPECT_EQ(children[2]->GetAnimator()->evaluationCount(), evaluations) << "an unchanged controller is left alone";
  EXPECT_EQ(children[0]->GetAppliedController(), nullptr);

  // The children have the keys 0 to 3. With 7 the group must answer with no animator and hide them
  // all, and not keep showing the last one chosen.
  item.SetSelectedKey(7);
  EXPECT_EQ(group->GetAnimator(), nullptr) << "no child has the key";
  group->SelectVariant();
  for (const auto& child : children) EXPECT_FALSE(child->gameObject()->activeSelf());
}

}  // namespace
}  // namespace kestrel::presentation

namespace kestrel::presentation {
namespace {

// The item views as the character's start makes them: every model the loader gives carries a view.
class ItemViewSetUpTest : public character::testing::CharacterWorld {
 protected:
  void TearDown() override {
    if (c_) c_->Destroy();
    // The loader keeps its function beyond the test, so it is removed here.
    render::ModelLoader::SetInstantiator(nullptr);
  }
  // ItemViewWorld makes its character in SetUp. Here a test has to install its instantiator first,
  // so it creates the character itself and this fixture just keeps and destroys it.
  std::unique_ptr<battle::CharacterSpawnInfo> spawn_;
  std::unique_ptr<character::Character> c_;
};

TEST_F(ItemViewSetUpTest, TheRiflesViewIsBoundUnderTheCharactersViewAndMovesWhenTheOtherViewBinds) {
  std::vector<std::string> asked;
  render::ModelLoader::SetInstantiator([&](const std::string& path, int) {
    asked.push_back(path);
    engine::Ref<engine::GameObject> model = engine::GameObject::Create(path);
    // Away from the origin, so that a local position of zero later on proves that attaching moved
    // the model.
    model->transform()->SetLocalPosition({1, 2, 3});
    model->AddComponent<BasicEquipmentView>();
    return model;
  });
  spawn_ = character::testing::CharacterWorld::Spawn(4);
  {
    kestrel::testing::LogCapture quiet;
    c_ = character::Character::Create(*spawn_, false);
  }
  ASSERT_NE(c_, nullptr);
  character::Equipment* rifle = c_->GetSelectedEquipment();
  ASSERT_NE(rifle, nullptr);
  // The character asks for other models too, so the rifle's path is searched for and the list is
  // not compared as a whole.
  EXPECT_NE(std::find(asked.begin(), asked.end(), "models/items/rifle"), asked.end());
  auto* view = rifle->GetLinkedAs<EquipmentView>();
  ASSERT_NE(view, nullptr) << "the model's view is handed to the item";
  EXPECT_EQ(view->GetViewItem(), rifle) << "and bound to it";
  character::ICharacterView* shown = c_->GetView();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(view->transform()->parent().get(), shown->GetItemRoot().get());
  EXPECT_EQ(view->transform()->localPosition(), engine::Vector3());

  // Taken after the character is complete; switching its view must not add to it, since the
  // existing model is moved.
  const size_t made = asked.size();
  {
    kestrel::testing::LogCapture quiet;
    c_->SwitchToFirstView();
  }
  ASSERT_NE(c_->GetView(), shown);
  EXPECT_EQ(asked.size(), made) << "no second model on the re-apply";
  EXPECT_EQ(rifle->GetLinkedAs<EquipmentView>(), view);
  EXPECT_EQ(view->transform()->parent().get(), c_->GetView()->GetItemRoot().get())
      << "the model follows the newly bound view";
}

}  // namespace
}  // namespace kestrel::presentation

namespace kestrel::presentation {
namespace {

/// A prefab: a root with the given drivers' object and one renderer child named `mesh`.
engine::Ref<engine::GameObject> PartPrefab(const std::string& name, const std::string& mesh) {
  engine::Ref<engine::GameObject> root = engine::GameObject::Create(name);
  engine::Ref<engine::GameObject> child = engine::GameObject::Create(mesh);
  child->transform()->SetParent(root->transform(), false);
  // The object made here has no owner besides the caller's reference, so the test that asks for it
  // also destroys it.
  child->AddComponent<engine::MeshRenderer>();
  return root;
}

TEST_F(ItemViewSetUpTest, TheRiflesFittedPartsComeFromTheirPrefabsWithTheirDriversBoundToThem) {
  RegisterItemViewTypes();  // as the client's start does: the drivers copy with their references
  std::vector<engine::Ref<engine::GameObject>> prefabs;
  engine::Ref<engine::GameObject> rifle = engine::GameObject::Create("Rifle");
  // A part is mounted on the child that has the name its config row gives, so both mounts must
  // exist before the rifle is copied.
  for (const char* mount : {"muzzle_mount", "grip_mount"})
    engine::GameObject::Create(mount)->transform()->SetParent(rifle->transform(), false);
  rifle->AddComponent<PlainPartsView>();
  engine::Ref<engine::GameObject> muzzle = PartPrefab("Muzzle", "Muzzle_LOD0");
  auto lodSwitch = muzzle->AddComponent<ViewModeLodSwitch>();
  // These references lead to the prefab's own group and renderers. The test wants to see them
  // redirected to the instance when the part is copied.
  lodSwitch->LodGroup = muzzle->AddComponent<engine::LODGroup>();
  lodSwitch->LodGroup->SetLODCount(3);
  lodSwitch->Renderers = muzzle->GetComponentsInChildren<engine::Renderer>();
  engine::Ref<engine::GameObject> grip = PartPrefab("Grip", "Grip_LOD0");
  grip->AddComponent<AimMaterialDriver>()->Mode = AimMaterialDriver::kTagSwitchOff;
  grip->GetComponent<AimMaterialDriver>()->Renderers = grip->GetComponentsInChildren<engine::Renderer>();
  const std::map<std::string, engine::Ref<engine::GameObject>> byPath = {
      {"models/items/rifle", rifle}, {"parts/parts/muzzle", muzzle}, {"parts/parts/grip_long", grip}};
  render::ModelLoader::SetInstantiator([&](const std::string& path, int) -> engine::Ref<engine::GameObject> {
    auto it = byPath.find(path);
    // Models that this test does not care about get an empty object, so the character can be made
    // without an entry for each.
    if (it == byPath.end()) return engine::GameObject::Create(path);
    return engine::Ref<engine::GameObject>(engine::Object::Instantiate(it->second).get());
  });

  // The battle entry fits the muzzle and the long grip (part kind, variant), as the match server sends them.
  battle::PlayerBattleRecord r;
  r.Field3.SetValue(4);
  r.Field8.SetValue(1);
  r.Field10.Field1.SetValue(1001);
  r.Field10.Field2.SetValue(10010);
  // The first pair ends up in slot 0 and the second in slot 4 of the item's parts, which is where
  // they are looked for below.
  for (auto [kind, variant] : {std::pair{3602u, 3510u}, std::pair{3605u, 3521u}}) {
    net::BattleData22 part;
    part.Field1.SetValue(kind);
    part.Field2 = net::NetU32(variant);
    r.Field10.Field3.Add(part);
  }
  r.Field11.Field1.SetValue(1002);
  spawn_ = battle::CharacterSpawnInfo::Create(r, std::vector<int32_t>{});
  // The counters go on from whatever ran before in the same process, so they are compared as
  // differences.
  const ItemViewCounts before = ItemViewCounters();
  {
    kestrel::testing::LogCapture quiet;
    c_ = character::Character::Create(*spawn_, false);
  }
  ASSERT_NE(c_, nullptr);
  auto& item = dynamic_cast<character::WeaponItem&>(*c_->GetSelectedEquipment());
  auto* view = item.GetLinkedAs<PartsEquipmentView>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(item.GetParts(), nullptr);

  character::WeaponPart* muzzlePart = (*item.GetParts())[0].get();
  character::WeaponPart* gripPart = (*item.GetParts())[4].get();
  ASSERT_TRUE(muzzlePart && gripPart);
  auto* shownMuzzle = dynamic_cast<ViewModeLodSwitch*>(muzzlePart->GetView());
  auto* shownGrip = dynamic_cast<AimMaterialDriver*>(gripPart->GetView());
  ASSERT_NE(shownMuzzle, nullptr) << "the level-of-detail switch came along with the muzzle's instance";
  ASSERT_NE(shownGrip, nullptr) << "the aim material driver came along with the grip's instance";
  // The component on the part has to be a copy. The prefab's own must stay without a part, or a
  // second rifle would take over the first one's.
  EXPECT_NE(shownMuzzle, lodSwitch.get());
  EXPECT_EQ(shownMuzzle->GetPart(), muzzlePart);
  EXPECT_EQ(shownGrip->GetPart(), gripPart);
  EXPECT_EQ(lodSwitch->GetPart(), nullptr) << "the prefab's switch is nobody's";
  EXPECT_EQ(shownMuzzle->transform()->parent()->name(), "muzzle_mount");
  EXPECT_EQ(shownGrip->transform()->parent()->name(), "grip_mount");
  // Their references point into their own instance, not into the prefab.
  ASSERT_NE(shownMuzzle->LodGroup, nullptr);
  EXPECT_EQ(shownMuzzle->LodGroup->gameObject().get(), shownMuzzle->gameObject().get());
  EXPECT_EQ(shownMuzzle->LodGroup->forcedLOD(), engine::QualitySettings::maximumLODLevel())
      << "outside the first view variant the part is forced to the quality's level";
  ASSERT_TRUE(view->GetPartRenderers().has_value());
  // One renderer from each of the two models; the loop then checks that they hang below this view
  // and not below a prefab.
  ASSERT_EQ(view->GetPartRenderers()->size(), 2u);
  for (const engine::Ref<engine::Renderer>& r : *view->GetPartRenderers()) {
    EXPECT_TRUE(r->transform()->IsChildOf(view->transform())) << r->name() << " is the instance's";
  }
  // Both parts count as shown but just the grip has an aim driver. The level switch may be applied
  // more than once while the view is set up, so it has a lower limit and no exact number.
  EXPECT_EQ(ItemViewCounters().partsShown - before.partsShown, 2);
  EXPECT_EQ(ItemViewCounters().aimDriversBound - before.aimDriversBound, 1);
  EXPECT_GE(ItemViewCounters().lodSwitchesApplied - before.lodSwitchesApplied, 1);
  // The instances hang below the character's item; the three prefabs belong to the test and are
  // destroyed here.
  for (auto& prefab : {rifle, muzzle, grip}) engine::Object::DestroyImmediate(engine::Ref<engine::Object>(prefab.get()));
}

}  // namespace
}  // namespace kestrel::presentation
