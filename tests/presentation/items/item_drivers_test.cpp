// The drivers that turn character state into renderer state (action
// progress, the view variant's level of detail and tint, the aim fade and
// the buff-tag switch, the spring-bone refresh), the stowing view's level
// renderers, stow control and visibility, the group view's probe anchor and
// the motion-action view.
#include <gtest/gtest.h>

#include "battle/buffs/BuffSet.h"
#include "character/CharacterFixture.h"
#include "presentation/items/ItemViewWorld.h"
#include "character/core/WeaponItem.h"
#include "config/ConfigTables.h"
#include "config/tables/buff_tables.gen.h"
#include "engine/AnimatorController.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/QualitySettings.h"
#include "platform/SoundEngine.h"
#include "platform/SpringBoneChain.h"
#include "presentation/items/ActionAnimatorViews.h"
#include "presentation/items/ActionItemViews.h"
#include "presentation/items/MaterialDrivers.h"
#include "presentation/items/StowingEquipmentView.h"
#include "presentation/items/VariantItemViews.h"
#include "presentation/views/CharacterViewBase.h"
#include "settings/ToolAssets.h"
#include "support/LogCapture.h"

namespace kestrel::presentation {
namespace {

using character::Character;
using engine::GameObject;
using engine::Object;
using engine::Ref;

// Base for the tests here. The character c_, the clock and SetAction come from the base fixture,
// and the helpers below build the scene objects that a view or driver sits on.
class ItemDriverTest : public testing::ItemViewWorld {
 protected:
  void TearDown() override {
    // The test objects go before the base fixture is torn down, so a view that lets go of its
    // character while being destroyed still finds it. One test destroys its own object early,
    // hence the check on each entry.
    for (auto& o : objects_)
      if (o) Object::DestroyImmediate(o.get());
    ItemViewWorld::TearDown();
  }
  // Only objects made here are listed for TearDown. Children made with GameObject::Create hang
  // under one of them and are not listed.
  Ref<GameObject> Make(const char* name) {
    objects_.push_back(GameObject::Create(name));
    return objects_.back();
  }
  /// A renderer on its own child with `materials` materials of the shader.
  Ref<engine::MeshRenderer> RendererUnder(const Ref<GameObject>& parent, const char* name, int materials,
                                          const char* shader = "Standard") {
    Ref<GameObject> go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    auto r = go->AddComponent<engine::MeshRenderer>();
    std::vector<Ref<engine::Material>> ms;
    // Each slot gets its own material, so a test can tell an index that was written from one that
    // was not.
    for (int i = 0; i < materials; ++i) ms.push_back(engine::Material::Create(engine::Shader::Define(shader)));
    r->SetSharedMaterials(ms);
    return r;
  }
  // The cast to a reference throws std::bad_cast when the selected item is not a weapon, so a
  // wrong fixture setup fails at once.
  character::WeaponItem& Rifle() { return dynamic_cast<character::WeaponItem&>(*c_->GetSelectedEquipment()); }
  // Reads the property block of one material index, not the material. An index that must stay
  // untouched is checked with HasPropertyBlock instead.
  static float SlotValue(const Ref<engine::MeshRenderer>& r, int index, int id) {
    engine::MaterialPropertyBlock b;
    r->GetPropertyBlock(b, index);
    return b.GetFloat(id);
  }

  std::vector<Ref<GameObject>> objects_;
};

TEST_F(ItemDriverTest, ActionProgressIsTheShareOfTheConfiguredDurationAndUnclampedPastIt) {
  Ref<GameObject> go = Make("Device");
  auto r = RendererUnder(go, "Screen", 2);
  auto v = go->AddComponent<ActionProgressMaterialView>();
  // The second of the renderer's two materials is listed. Index 0 is left out so that the test can
  // prove it stays without a block.
  v->Slots = {{r, 1}};
  v->Bind(&Rifle());
  auto asset = std::make_shared<ProgressToolAsset>();
  asset->Duration = 4;
  // The Ref is made from the raw pointer of a local shared_ptr, so the rifle's asset is cleared on
  // the last line, before the locals end.
  Rifle().SetAsset(Ref<Object>(asset.get()));
  const int id = ActionProgressMaterialView::ActionProgress();
  // The action starts at time 10 and the asset lasts 4. At 12 the progress is (12 - 10) / 4 = 0.5,
  // and at 15 it is 5 / 4 = 1.25, which must not be cut to 1.
  SetAction(23, 0, 10);
  struct Case {
    float now, progress;
  } cases[] = {{12, 0.5f}, {15, 1.25f}, {10, 0}};
  // The last case steps back from 15 to 10 and expects 0, so progress has to come from the current
  // time and not from a running sum.
  for (const Case& k : cases) {
    Live(k.now);
    v->UpdateProgress();
    EXPECT_FLOAT_EQ(SlotValue(r, 1, id), k.progress) << k.now;
  }
  EXPECT_FALSE(r->HasPropertyBlock(0)) << "only the listed slot";
  // Actions 4 and 7 give fixed values, 1 and 0, whatever the clock and the duration say.
  SetAction(4);
  v->UpdateProgress();
  EXPECT_FLOAT_EQ(SlotValue(r, 1, id), 1);
  SetAction(7);
  v->UpdateProgress();
  EXPECT_FLOAT_EQ(SlotValue(r, 1, id), 0);

  // Another kind of configuration asset: progress 0, logged once.
  auto other = std::make_shared<settings::ToolAssetH>();
  Rifle().SetAsset(Ref<Object>(other.get()));
  kestrel::testing::LogCapture log;
  SetAction(23, 0, 10);
  // Two updates and a single expected error show that the message is not repeated each frame.
  v->UpdateProgress();
  v->UpdateProgress();
  EXPECT_FLOAT_EQ(SlotValue(r, 1, id), 0);
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
  Rifle().SetAsset(nullptr);
}

TEST_F(ItemDriverTest, TheAimFadeDrivesIndexOneOfTwoMaterialRenderersAndTheTagSwitchOnlyItsShader) {
  Ref<GameObject> go = Make("Barrel");
  // The driver finds its muzzle by this name when it starts, so the child has to exist before the
  // first engine step. The same goes for the renderer list.
  GameObject::Create(AimMaterialDriver::kMuzzleName)->transform()->SetParent(go->transform(), false);
  auto lamp = RendererUnder(go, "Lamp", 1, AimMaterialDriver::kSwitchShaderName);
  auto pair = RendererUnder(go, "Pair", 2);
  auto d = go->AddComponent<AimMaterialDriver>();
  d->Renderers = {lamp, pair};
  AdvanceEngineTime(0.02);  // starts: the muzzle and the slots
  ASSERT_TRUE(d->GetSlots().has_value());
  ASSERT_EQ(d->GetSlots()->size(), 1u) << "only the two-material renderer";
  EXPECT_EQ(d->GetMuzzleMatrix(), d->GetMuzzle()->localToWorldMatrix());

  auto part = character::WeaponPart::Create(1, &Rifle(), nullptr);
  // The weight is set before the view is attached, so the first expectation proves that attaching
  // applies the current weight without waiting for a change: 1 - 0.25 = 0.75.
  c_->SetWeight(0.25f);
  part->SetView(d.get());
  const int fade = MaterialPropertyIds::AimFade();
  EXPECT_FLOAT_EQ(SlotValue(pair, 1, fade), 0.75f);
  EXPECT_FALSE(pair->HasPropertyBlock(0));
  c_->SetWeight(1);
  EXPECT_FLOAT_EQ(SlotValue(pair, 1, fade), 0);
  // The weight is 1 here, so a lamp that followed it would read 0. Reading 1 shows that the weight
  // does not reach it.
  EXPECT_FLOAT_EQ(SlotValue(lamp, 0, fade), 1) << "the single-material lamp only follows the tag (off)";

  // Buff tag 3 switches the fade of the switch shader's materials only.
  auto& effect = const_cast<config::BuffEffectRow&>(*config::ConfigTables::GetBuffEffectTable()->GetRow(1));
  // Effect row 1 must carry the tag before buff 1 is added, as the switch looks for this tag among
  // the character's buffs.
  effect.SetColumn5(AimMaterialDriver::kBuffTag);
  c_->GetBuffSetRef().AddOrUpdate(1, battle::BuffData{1, 0, 10, 0}, c_.get());
  // The tag state is checked after an engine step, while a weight change shows up as soon as
  // SetWeight returns.
  AdvanceEngineTime(0.02);
  EXPECT_TRUE(d->GetLastTagState());
  EXPECT_FLOAT_EQ(SlotValue(lamp, 0, fade), 0);
  EXPECT_FLOAT_EQ(SlotValue(pair, 1, fade), 0) << "the pair keeps its weight fade";
  c_->GetBuffSetRef().Remove(1);
  AdvanceEngineTime(0.02);
  EXPECT_FLOAT_EQ(SlotValue(lamp, 0, fade), 1);

  // Mode -1: the switch is off, the weight fade still works.
  d->Mode = AimMaterialDriver::kTagSwitchOff;
  // The same buff that turned the lamp to 0 above is added again, so a value of 1 can only come
  // from the mode.
  c_->GetBuffSetRef().AddOrUpdate(1, battle::BuffData{1, 0, 10, 0}, c_.get());
  AdvanceEngineTime(0.02);
  EXPECT_FLOAT_EQ(SlotValue(lamp, 0, fade), 1);
  c_->SetWeight(0.5f);
  EXPECT_FLOAT_EQ(SlotValue(pair, 1, fade), 0.5f);

  // The count is compared with its earlier value because others may listen to the same event.
  const size_t listeners = c_->WeightChanged.Count();
  part.reset();  // the part goes: the driver lets go of the character
  EXPECT_EQ(c_->WeightChanged.Count(), listeners - 1);
  EXPECT_EQ(d->GetPart(), nullptr);
}

TEST_F(ItemDriverTest, TheViewVariantForcesTheLevelOfDetailAndTintsOnlyOutsideTheFirstVariant) {
  // Set to a value other than 0 so that the forced level can be told from a default. The setting
  // is global, so the end of the test puts it back to 0.
  engine::QualitySettings::SetMaximumLODLevel(1);
  // Builds one view on a part of the owner's selected item. The tag argument only carries the type
  // to add; its value is not used.
  auto build = [&](Character& owner, auto tag) {
    using T = decltype(tag);
    Ref<GameObject> go = Make("Part");
    auto r = RendererUnder(go, "Mesh", 1);
    auto lod = go->AddComponent<engine::LODGroup>();
    lod->SetLODCount(3);
    // The test never assigns SpringBones, so the switch has to pick up the chain from its own
    // object. That is why the chain is added before it.
    go->AddComponent<platform::SpringBoneChain>();
    auto s = go->AddComponent<T>();
    s->Renderers = {r};
    s->LodGroup = lod;
    auto part = character::WeaponPart::Create(1, owner.GetSelectedEquipment(), nullptr);
    part->SetView(s.get());
    // The part moves into the result so that it outlives the lambda. The view stays attached to it
    // for the rest of the test.
    return std::tuple{s, r, lod, std::move(part)};
  };
  auto [s, r, lod, part] = build(*c_, SpringBoneLodSwitch());
  ASSERT_FALSE(c_->IsViewInFirstMode());
  EXPECT_TRUE(s->SpringBones->distanceDisabling);
  s->ApplyViewMode();
  EXPECT_EQ(lod->forcedLOD(), 1) << "the quality's maximum level";
  engine::MaterialPropertyBlock b;
  r->GetPropertyBlock(b);
  EXPECT_EQ(b.GetVector(EquipmentView::kThirdViewTint).y, 1);
  // Exactly one update after one ApplyViewMode call, so attaching the view did not count as a
  // refresh.
  EXPECT_EQ(s->SpringBones->parameterUpdateCount(), 1);

  // A second character, in the first view mode, goes through the same build. It gets the fixed
  // first-view level instead of the quality's, and neither tint nor spring-bone refresh.
  auto spawn = Spawn(5);
  auto body = Character::Create(*spawn, true);
  auto [fs, fr, flod, fpart] = build(*body, SpringBoneLodSwitch());
  fs->ApplyViewMode();
  EXPECT_EQ(flod->forcedLOD(), ViewModeLodSwitch::kFirstViewLod);
  EXPECT_FALSE(fr->HasPropertyBlock()) << "no tint in the first variant";
  EXPECT_EQ(fs->SpringBones->parameterUpdateCount(), 0);

  auto loose = character::WeaponPart::Create(1, nullptr, nullptr);
  // The view leaves its old part before the loose one takes it. The loose part was created without
  // equipment, so no character can be reached through it.
  fpart->SetView(nullptr);
  loose->SetView(fs.get());
  fs->ApplyViewMode();
  EXPECT_EQ(fs->SpringBones->parameterUpdateCount(), 0) << "a part without a character";
  lod->SetEnabled(false);
  // Clears the level 1 forced earlier. Without this, a wrong write of 1 by ApplyLod would look the
  // same as no write.
  lod->ForceLOD(-1);
  s->ApplyLod();
  EXPECT_EQ(lod->forcedLOD(), -1) << "a disabled group is left alone";
  // Both views are detached before the second character is destroyed and the parts go out of
  // scope.
  loose->SetView(nullptr);
  part->SetView(nullptr);
  body->Destroy();
  engine::QualitySettings::SetMaximumLODLevel(0);
}

/// A stowing view of the rifle with level renderers "a_Level", "b_Level", "c_Level" and a plain one.
class StowingViewTest : public ItemDriverTest {
 protected:
  // The thresholds are filled in before Bind. "Body" is created last, which is why a test can
  // reach the plain renderer as the last entry of GetRenderers.
  StowingEquipmentView& MakeStowing(Character& owner) {
    Ref<GameObject> go = Make("Stowed");
    for (const char* name : {"a_Level", "b_Level", "c_Level", "Body"}) RendererUnder(go, name, 1);
    auto v = go->AddComponent<StowingEquipmentView>();
    v->LevelThresholds = {0.1f, 0.5f, 0.9f};
    v->Bind(owner.GetSelectedEquipment());
    return *v;
  }
  // Counts the enabled level renderers; each bool adds 0 or 1.
  static int Shown(const StowingEquipmentView& v) {
    int n = 0;
    for (const auto& r : v.GetLevelRenderers()) n += r->enabled();
    return n;
  }
};

TEST_F(StowingViewTest, LevelRenderersShowOneByOneInTheSameOrderOnEveryClient) {
  StowingEquipmentView& v = MakeStowing(*c_);
  ASSERT_EQ(v.GetLevelRenderers().size(), 3u);
  EXPECT_EQ(v.GetLevelMask(), 0u);
  // 0.2 passes only the threshold 0.1, so one renderer shows. 0.6 below passes 0.1 and 0.5, so two
  // do.
  c_->SetValueF(0.2f);
  EXPECT_EQ(Shown(v), 1);
  // Drops the sounds of the first rise, so the count below covers only the step from 0.2 to 0.6.
  platform::SoundEngine::StandIn()->Clear();
  c_->SetValueF(0.6f);
  EXPECT_EQ(Shown(v), 2);
  EXPECT_EQ(platform::SoundEngine::StandIn()->posted().size(), 2u) << "the new renderer's and the rise's sounds";

  // Another client: the same character id and slot pick the same renderers.
  const uint32_t mask = v.GetLevelMask();
  // The twin starts with the value already at 0.6, while the first view rose through 0.2. Equal
  // masks show that the choice does not depend on the path taken.
  StowingEquipmentView& twin = MakeStowing(*c_);
  c_->SetValueF(0.6f);
  EXPECT_EQ(twin.GetLevelMask(), mask);
  c_->SetValueF(1);
  // The mask has one bit for each level renderer, so 7 (binary 111) means that all three show once
  // the value passes 0.9.
  EXPECT_EQ(v.GetLevelMask(), 7u);
  // For a renderer outside the level set the requested state comes back unchanged, both for true
  // and for false.
  EXPECT_TRUE(v.GetRendererEnabled(v.GetRenderers().back(), true)) << "a plain renderer";
  EXPECT_FALSE(v.GetRendererEnabled(v.GetRenderers().back(), false));
}

TEST_F(StowingViewTest, TheStowActionMovesEvenTheDisplayedItemAndABlockedCharacterHidesIt) {
  StowingEquipmentView& v = MakeStowing(*c_);
  StowMotion* stow = v.GetStow();
  ASSERT_NE(stow, nullptr);
  // On the view's item object, which carries the model, never on the view's own object (the whole body).
  EXPECT_EQ(stow->gameObject(), c_->GetView()->GetModelObject());
  EXPECT_NE(stow->gameObject(), c_->GetView()->GetItemRoot()->gameObject());
  EXPECT_EQ(v.transform()->parent(), stow->transform());
  ASSERT_NE(stow->GetAnchor(), nullptr) << "the view keeps the anchor bone beside its item object";
  EXPECT_EQ(stow->GetOwner(), &v);
  // Moves the item away from its local origin first, so the stow action has a distance to cover.
  stow->transform()->SetLocalPosition({0, 0, 3});
  SetAction(54);
  EXPECT_EQ(stow->State, StowMotion::kMoving) << "stowed although displayed";
  SetAction(7);
  EXPECT_EQ(stow->State, StowMotion::kIdle) << "any other action stops it in place";

  ASSERT_TRUE(v.gameObject()->activeSelf());
  c_->SetBlockedState(1);
  EXPECT_FALSE(v.gameObject()->activeSelf());
  c_->SetBlockedState(0);
  EXPECT_TRUE(v.gameObject()->activeSelf());

  // The motion stays on the character view's object; the view that goes takes itself off it.
  Object::DestroyImmediate(v.gameObject().get());
  // The motion sits on the model object and outlives the view, so the pointer is still good here.
  // The engine step after it runs the motion without an owner.
  EXPECT_EQ(stow->GetOwner(), nullptr);
  AdvanceEngineTime(0.02);
}

TEST_F(StowingViewTest, TheActionEffectPlaysForActionSixteenOfTheItemInUseAndNotWhileRewinding) {
  Ref<GameObject> go = Make("Sprayer");
  Ref<GameObject> fx = GameObject::Create("Spray");
  fx->transform()->SetParent(go->transform(), false);
  auto particles = fx->AddComponent<engine::ParticleSystem>();
  auto v = go->AddComponent<ActionEffectView>();
  v->Particles = particles;
  v->Bind(&Rifle());
  c_->SetActiveEquipment(&Rifle());
  Session().SetState(battle::BattleSession::kRewinding);
  SetAction(16);
  EXPECT_FALSE(particles->isPlaying()) << "not while rewinding";
  Session().SetState(battle::BattleSession::kLive);
  // The same action number is set again after the rewind, and this time it must start the effect.
  // The earlier ignored call must not block it.
  SetAction(16);
  EXPECT_TRUE(particles->isPlaying());
  // Stopped by hand, so the checks below show whether a new action starts the effect and not
  // whether the old one is still running.
  particles->Stop();
  SetAction(12);
  EXPECT_FALSE(particles->isPlaying());
  // The view stays bound to the rifle; only the character's item in use changes.
  c_->SetActiveEquipment(nullptr);
  SetAction(16);
  EXPECT_FALSE(particles->isPlaying()) << "not the item in use";
}

TEST_F(ItemDriverTest, TheGroupViewsProbeAnchorIsItsOwnTransformWithoutOne) {
  Ref<GameObject> go = Make("Group");
  auto r = RendererUnder(go, "Mesh", 1);
  auto v = go->AddComponent<VariantGroupView>();
  v->ApplyProbeAnchor();
  EXPECT_EQ(r->probeAnchor, go->transform());
  Ref<GameObject> anchor = Make("Probe");
  // The anchor is read on each ApplyProbeAnchor call, so setting the field takes effect with the
  // next call.
  v->ProbeAnchor = anchor->transform();
  v->ApplyProbeAnchor();
  EXPECT_EQ(r->probeAnchor, anchor->transform());
}

TEST_F(ItemDriverTest, TheMotionActionViewFollowsOnlyTheDisplayedItemAndTheRampEveryFrame) {
  auto controller = engine::AnimatorController::Create("Attached");
  using engine::AnimatorControllerParameterType;
  controller->AddParameter(MotionActionAttachedView::kActionName, AnimatorControllerParameterType::Int);
  controller->AddParameter(MotionActionAttachedView::kMotionStateName, AnimatorControllerParameterType::Int);
  controller->AddParameter(MotionActionAttachedView::kRampName, AnimatorControllerParameterType::Float);
  controller->AddParameter(MotionActionAttachedView::kTriggerName, AnimatorControllerParameterType::Trigger);
  controller->AddState(controller->AddLayer("Base"), "Idle");
  Ref<GameObject> go = Make("Attached");
  // The animator and its controller are in place before the view is added, and the parameters use
  // the view's own name constants, so the values it writes can be read back.
  go->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(
      Ref<engine::RuntimeAnimatorController>(controller.get()));
  auto v = go->AddComponent<MotionActionAttachedView>();
  v->Bind(&Rifle());
  engine::Animator& a = *v->GetAnimator();
  SetAction(22);
  EXPECT_EQ(a.GetInteger(MotionActionAttachedView::kActionName), 22);
  c_->SetMotionState({3, 0, 0});
  EXPECT_EQ(a.GetInteger(MotionActionAttachedView::kMotionStateName), 3);
  c_->SetFadeValue(0.4f);
  // The ramp is copied during the engine step, unlike the action and the motion state, which are
  // checked right after they are set.
  AdvanceEngineTime(0.02);
  EXPECT_FLOAT_EQ(a.GetFloat(MotionActionAttachedView::kRampName), 0.4f);

  character::Equipment* other = c_->GetLoadoutEquipment2();
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, c_->GetSelectedEquipment());
  // Bound to an item that is not the selected one, the view must ignore action 9, so the animator
  // keeps the 22 from before.
  v->Bind(other);
  SetAction(9);
  EXPECT_EQ(a.GetInteger(MotionActionAttachedView::kActionName), 22) << "not the displayed item";
  v->Release();
}

}  // namespace
}  // namespace kestrel::presentation
