// The gun views bound to a real character's rifle: shots with their muzzle,
// second and shell effects through the effect spawner, the fire loop and its
// tail on the delayed-call clock, the animated view's parameters and posture
// layers, the aiming view's angles and sub-part, and the scoped view's
// thresholds and signal.
#include <gtest/gtest.h>

#include <map>

#include "battle/BattleFlag.h"
#include "battle/BattleManager.h"
#include "battle/DelayedCall.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/effects/Effects.h"
#include "character/CharacterFixture.h"
#include "presentation/items/ItemViewWorld.h"
#include "character/core/WeaponItem.h"
#include "character/core/WeaponPart.h"
#include "config/tables/weapon_tables.gen.h"
#include "engine/AnimatorController.h"
#include "platform/SoundEngine.h"
#include "platform/SoundEngine.h"
#include "presentation/items/PartsEquipmentView.h"
#include "presentation/items/WeaponViews.h"
#include "session/AssetProvider.h"
#include "support/LogCapture.h"
#include "support/VectorNear.h"

namespace kestrel::presentation {
namespace {

using character::Character;
using engine::GameObject;
using engine::Object;
using engine::Ref;

/// Answers every effect prefab with an empty object of its own name.
class EffectPrefabs final : public session::IAssetSource {
 public:
  // The objects live as long as this source, which the fixture holds in prefabs_, so a prefab
  // stays valid while effects are still being spawned from it. Prefabs made during a test go here
  // and not in TearDown.
  ~EffectPrefabs() override {
    for (auto& [name, go] : prefabs)
      if (go) Object::DestroyImmediate(go.get());
  }
  Ref<Object> Load(const std::string& name, const std::type_info&) override {
    // rfind with position 0 can match at the very start alone, so this is a starts-with test.
    // Names outside the effect folder get null, which keeps these tests from inventing other
    // assets.
    if (name.rfind(battle::EffectFactory::kPrefabPrefix, 0) != 0) return nullptr;
    // operator[] inserts a null entry for a new name and the next step fills it, so a second load
    // of the same name gives back the same object and not a second prefab.
    Ref<GameObject>& go = prefabs[name];
    if (!go) go = GameObject::Create(name);
    return go;
  }
  bool IsLoaded(const std::string&, const std::type_info&) override { return false; }
  Ref<Object> LoadResource(const std::string&, const std::type_info&) override { return nullptr; }
  void Record(const std::string&, const std::type_info&, Ref<Object>) override {}
  std::map<std::string, Ref<GameObject>> prefabs;
};

/// Children of a transform whose names hold a text.
int ChildrenNamed(const Ref<engine::Transform>& t, const std::string& part) {
  int n = 0;
  // Direct children only, and a substring match, so an instance whose name carries more than the
  // effect's name still counts. The comparison adds 1 or 0 per child.
  for (int i = 0; i < t->childCount(); ++i) n += t->GetChild(i)->name().find(part) != std::string::npos;
  return n;
}

// Each test builds a view with MakeWeapon, binds it to an item and drives it through OnShot,
// character setters and Frame. The character c_ and the list views_ come from the base world; a
// test that destroys a view itself also takes it out of views_.
class WeaponViewTest : public testing::ItemViewWorld {
 protected:
  // The asset source and the effect manager are in place before the base world builds its
  // character. The sound log and the delayed calls are emptied last, so whatever the set-up itself
  // posted or scheduled is not counted by a test.
  void SetUp() override {
    session::AssetProvider::GetInstance().SetSource(prefabs_);
    scene_ = GameObject::Create("battle");
    scene_->AddComponent<battle::EffectManager>();
    ItemViewWorld::SetUp();
    platform::SoundEngine::StandIn()->Clear();
    battle::DelayedCall::Clear();
  }
  // The world with its views goes first, while the effect manager still exists. Then the live
  // effects and the pool are emptied before the scene object that carries the manager is
  // destroyed.
  void TearDown() override {
    ItemViewWorld::TearDown();
    if (battle::EffectManager* m = battle::EffectManager::GetInstance()) m->ClearAll();
    battle::EffectPool::Clear();
    Object::DestroyImmediate(scene_.get());
    session::AssetProvider::GetInstance().SetSource(nullptr);
    battle::DelayedCall::Clear();
    // The layer ids are held in a static, so they outlive a test. One test's animator has a single
    // layer and another's has seven; without the reset the ids found for one would be used on the
    // other.
    AnimatedWeaponView::LayerIds().Reset();
  }

  /// One engine frame, then the delayed calls due.
  void Frame(double seconds) {
    // Time moves before the tick, so a call that falls due within this step runs in it.
    // Frame(0.02) also ends the engine frame, which a test needs before a second shot of the same
    // view counts.
    AdvanceEngineTime(seconds);
    battle::DelayedCall::Tick();
  }
  // A cast to a reference throws when the selected equipment is no weapon, so a wrong set-up fails
  // at once and not through a null pointer later.
  character::WeaponItem& Rifle() { return dynamic_cast<character::WeaponItem&>(*c_->GetSelectedEquipment()); }
  /// The rifle's weapon row, changed for this test only (the tables reload with the next).
  config::WeaponRow& RifleRow() { return const_cast<config::WeaponRow&>(*Rifle().GetWeaponRow()); }

  /// A gun model: a mesh, an effect root and a muzzle, optionally a shell point, and an animator
  /// whose controller has every weapon parameter and the given layers. The view wakes once its
  /// designer values are set.
  template <class T>
  T& MakeWeapon(bool shellPoint = true, std::vector<std::string> layers = {"Base"}) {
    Ref<GameObject> go = GameObject::Create("RifleView");
    // Held inactive while it is put together, so that adding the view component below does not
    // wake it before EffectRoot and the animator's controller are there.
    go->SetActive(false);
    Ref<GameObject> mesh = GameObject::Create("Mesh");
    mesh->transform()->SetParent(go->transform(), false);
    mesh->AddComponent<engine::MeshRenderer>();
    Ref<GameObject> root = GameObject::Create("EffectRoot");
    root->transform()->SetParent(go->transform(), false);
    // A layer other than the default, so a test can tell that a spawned effect took over its
    // root's layer.
    root->SetLayer(6);
    // The muzzle hangs below the mesh and not directly below the weapon, so finding it takes a
    // search through the deeper levels.
    GameObject::Create(WeaponView::kMuzzleName)->transform()->SetParent(mesh->transform(), false);
    if (shellPoint) {
      Ref<GameObject> shell = GameObject::Create(WeaponView::kShellPointName);
      shell->transform()->SetParent(mesh->transform(), false);
      shell->transform()->SetLocalPosition({0, 0.5f, 0});
    }
    auto controller = engine::AnimatorController::Create("Gun");
    using engine::AnimatorControllerParameterType;
    for (const char* trigger : {"ActionStart", "FireTrigger", "ActionTrigger"})
      controller->AddParameter(trigger, AnimatorControllerParameterType::Trigger);
    for (const char* i : {"WeaponAction", "ItemEmpty", "ActionId"})
      controller->AddParameter(i, AnimatorControllerParameterType::Int);
    for (const char* f : {"PlanarX", "AimWeight", "ActionSpeed", "AimYaw", "AimPitch"})
      controller->AddParameter(f, AnimatorControllerParameterType::Float);
    for (const char* b : {"InAction", "SpecialPose"}) controller->AddParameter(b, AnimatorControllerParameterType::Bool);
    // AddLayer gives the index that AddState needs, so layer weights can later be read by position
    // in the list: with "Base" first, "WeaponLayer2" is layer 2.
    for (const std::string& layer : layers) controller->AddState(controller->AddLayer(layer), "Idle");
    // The shared pointer is kept for the whole test because the animator is handed a Ref made from
    // the raw pointer.
    controllers_.push_back(controller);
    go->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(
        Ref<engine::RuntimeAnimatorController>(controller.get()));
    auto view = go->AddComponent<T>();
    view->EffectRoot = root->transform();
    views_.push_back(view);
    go->SetActive(true);
    return *view;
  }
  // Counts posts of one event from one emitter. Events are logged by id, so the name is turned
  // into its id first. Use this one over Posted when the test is about which object the sound came
  // from.
  size_t PostedOn(const char* event, const Ref<GameObject>& go) const {
    size_t n = 0;
    for (const auto& p : platform::SoundEngine::StandIn()->posted())
      n += p.eventId == platform::SoundIdFromName(event) && p.emitterId == go->GetInstanceID();
    return n;
  }
  size_t Posted(const char* event) const {
    size_t n = 0;
    for (const auto& p : platform::SoundEngine::StandIn()->posted()) n += p.eventId == platform::SoundIdFromName(event);
    return n;
  }

  std::shared_ptr<EffectPrefabs> prefabs_ = std::make_shared<EffectPrefabs>();
  Ref<GameObject> scene_;
  std::vector<std::shared_ptr<engine::AnimatorController>> controllers_;
};

TEST_F(WeaponViewTest, OneShotPerFrameAndTheSecondEffectOnTheFirstTwoShotsOfEachBurst) {
  // Muzzle effects 40 ("muzzle") and, aimed, 42 ("spark"); the second effect 40 again.
  RifleRow().SetAimedShotEffectId(42);
  // With both columns naming the same effect, one first shot puts two objects named "muzzle" under
  // the root: the muzzle effect and the second effect.
  RifleRow().SetSecondShotEffectId(40);
  WeaponView& v = MakeWeapon<WeaponView>();
  v.Bind(&Rifle());
  const Ref<engine::Transform> root = v.GetEffectRoot();
  Frame(0.02);
  v.OnShot(1, false);
  v.OnShot(1, false);
  EXPECT_EQ(ChildrenNamed(root, "muzzle"), 2) << "one muzzle and one second effect: the second call is ignored";
  EXPECT_EQ(v.GetShotCounter(), 1);
  const Ref<engine::Transform> muzzle = root->GetChild(0);
  EXPECT_EQ(muzzle->gameObject()->layer(), 6) << "on the root's layer";
  EXPECT_EQ(muzzle->localPosition(), engine::Vector3::zero());
  std::vector<int> counters;
  // Shots 0.08 s apart stay in one burst. The counter goes from 1 to 2 on the second shot and then
  // stays there through shots three to five, which is how the second effect is held to two per
  // burst.
  for (int shot = 2; shot <= 5; ++shot) {
    Frame(0.08);
    v.OnShot(1, false);
    counters.push_back(v.GetShotCounter());
  }
  EXPECT_EQ(counters, (std::vector<int>{2, 2, 2, 2}));
  // The burst's end is the sum of both times, 0.1 + 0.1 = 0.2 s after the last shot. At 0.15 s the
  // counter still stands; the next 0.1 s makes 0.25 s and it reads 0 without another shot being
  // fired.
  Frame(0.15);
  EXPECT_EQ(v.GetShotCounter(), 2) << "0.15 s is within the interval (0.1) and the gap (0.1)";
  Frame(0.1);
  EXPECT_EQ(v.GetShotCounter(), 0) << "the burst is over";
  v.OnShot(1, false);
  EXPECT_EQ(v.GetShotCounter(), 1) << "a new burst spawns it again";

  c_->SetWeight(0.9f);
  // A shot has already been taken on the current frame, so without a step in between this one
  // would be ignored.
  Frame(0.02);
  v.OnShot(1, false);
  EXPECT_EQ(ChildrenNamed(root, "spark"), 1) << "aimed above 0.8: the aimed muzzle effect";
}

TEST_F(WeaponViewTest, TheFireLoopPlaysThroughABurstAndStopsATenthAfterTheLastShotWithItsTail) {
  // The order is loop, loop, tail, tail, extra stop delay in seconds. The second of each pair is
  // the one for this character, whose view is not in the first mode.
  Rifle().SetFireSounds({"Play_Loop_A", "Play_Loop_B", "Play_Tail_A", "Play_Tail_B", 0});
  WeaponView& v = MakeWeapon<WeaponView>();
  v.Bind(&Rifle());
  // Every shot moves the stop to 0.1 s after itself. Shots fall at 0.08, 0.16, 0.24 and 0.32 s, so
  // the stop ends up at 0.42 s: the checks at 0.41 s still find the loop running and those at 0.43
  // s find it ended.
  for (int shot = 0; shot < 4; ++shot) {
    Frame(0.08);
    v.OnShot(WeaponView::kLoopShotKind, false);
    EXPECT_TRUE(v.IsLoopStarted());
  }
  EXPECT_EQ(Posted("Play_Loop_B"), 1u) << "posted once, in the other view's variant";
  // Taken while the loop runs, to be looked up among the stopped ids once it has ended.
  const uint32_t playing = v.GetLoopPlayingId();
  EXPECT_NE(playing, 0u);
  Frame(0.09);
  EXPECT_TRUE(v.IsLoopStarted()) << "0.09 s after the last shot";
  EXPECT_EQ(Posted("Play_Tail_B"), 0u);
  Frame(0.02);
  EXPECT_FALSE(v.IsLoopStarted());
  EXPECT_EQ(Posted("Play_Tail_B"), 1u);
  const auto stopped = platform::SoundEngine::StandIn()->stopped();
  EXPECT_NE(std::find(stopped.begin(), stopped.end(), playing), stopped.end());

  // Quick shots end sooner, by the item's own delay on top.
  Rifle().SetFireSounds({"Play_Loop_A", "Play_Loop_B", "Play_Tail_A", "Play_Tail_B", 0.05f});
  // A quick shot waits 0.07 s and the item adds 0.05 s, so the stop is due at 0.12 s: not yet
  // after 0.1 s, but done after 0.13 s.
  v.OnShot(WeaponView::kLoopShotKind, true);
  Frame(0.1);
  EXPECT_TRUE(v.IsLoopStarted());
  Frame(0.03);
  EXPECT_FALSE(v.IsLoopStarted()) << "0.07 + 0.05 s";

  // Other shot kinds leave the loop alone; a disabled view stops a running loop at once, the
  // scheduled stop still ends it.
  v.OnShot(1, false);
  EXPECT_FALSE(v.IsLoopStarted());
  Frame(0.02);
  v.OnShot(WeaponView::kLoopShotKind, false);
  ASSERT_NE(v.GetLoopPlayingId(), 0u);
  // Disabling ends the sound and clears its id, while the started flag stays up until the delayed
  // call runs. Code that wants to know whether anything is audible must therefore look at the id
  // and not at the flag.
  v.gameObject()->SetActive(false);
  EXPECT_EQ(v.GetLoopPlayingId(), 0u);
  EXPECT_TRUE(v.IsLoopStarted());
  // Long enough for the tenth of a second and the item's extra 0.05 s together.
  Frame(0.2);
  EXPECT_FALSE(v.IsLoopStarted());
}

TEST_F(WeaponViewTest, ADestroyedViewCancelsItsPendingStop) {
  Rifle().SetFireSounds({"", "Play_Loop_B", "", "Play_Tail_B", 0});
  WeaponView& v = MakeWeapon<WeaponView>();
  v.Bind(&Rifle());
  Frame(0.02);
  v.OnShot(WeaponView::kLoopShotKind, false);
  // Without a stop waiting here, the zero count at the end would prove nothing.
  ASSERT_TRUE(v.HasPendingStop());
  Object::DestroyImmediate(Ref<Object>(v.gameObject().get()));
  // The view is gone already, so the list must not keep it for the tear-down to handle again.
  views_.clear();
  Frame(0.2);
  EXPECT_EQ(Posted("Play_Tail_B"), 0u) << "the stop never ran into the gone view";
}

TEST_F(WeaponViewTest, ShellsLeaveTheShellPointOrTheWeaponItselfAndNeverInTheFirstVariant) {
  RifleRow().SetAttachedEffectId(42);  // offset (0.1, 0.2), rotation (0, 90, 0)
  // Built without a shell point, so the search fails and the shells fall back to the weapon's own
  // transform.
  WeaponView& v = MakeWeapon<WeaponView>(false);
  v.Bind(&Rifle());
  kestrel::testing::LogCapture log;
  Frame(0.02);
  v.OnShot(1, false);
  // A second shot on a new frame: it makes a second shell but no second error, so the failed
  // search is reported once per view here.
  Frame(0.02);
  v.OnShot(1, false);
  EXPECT_EQ(log.Count(engine::LogType::Error, WeaponView::kShellPointName), 1u) << "logged once";
  ASSERT_EQ(ChildrenNamed(v.transform(), "spark"), 2) << "under the weapon itself";
  Ref<engine::Transform> shell;
  // Keeps the last match, which is the newest of the two shells.
  for (int i = 0; i < v.transform()->childCount(); ++i)
    if (v.transform()->GetChild(i)->name().find("spark") != std::string::npos) shell = v.transform()->GetChild(i);
  kestrel::testing::ExpectNear(shell->localPosition(), engine::Vector3(0.1f, 0.2f, 0));
  EXPECT_NEAR(shell->localRotation().eulerAngles().y, 90, 1e-3f);

  // The body view is the first variant: its own muzzle column, whatever the weight, and no shells.
  auto spawn = Spawn(5);
  auto body = Character::Create(*spawn, true);
  ASSERT_TRUE(body->IsViewInFirstMode());
  auto& bodyRifle = dynamic_cast<character::WeaponItem&>(*body->GetSelectedEquipment());
  const_cast<config::WeaponRow&>(*bodyRifle.GetWeaponRow()).SetFirstPersonShotEffectId(40);  // "muzzle"
  // An aimed effect that differs from the first-person one. If the weight of 1 set below chose the
  // column, as it does in the other variant above 0.8, no "muzzle" would appear.
  const_cast<config::WeaponRow&>(*bodyRifle.GetWeaponRow()).SetAimedShotEffectId(43);
  WeaponView& w = MakeWeapon<WeaponView>();
  w.Bind(&bodyRifle);
  body->SetWeight(1);
  Frame(0.02);
  w.OnShot(1, false);
  EXPECT_EQ(ChildrenNamed(w.GetEffectRoot(), "muzzle"), 1) << "column 78 whatever the weight";
  EXPECT_EQ(ChildrenNamed(w.GetShellPoint(), "spark"), 0) << "no shells in the first variant";
  // The view is bound to the body's rifle, so it is destroyed and dropped from the list before the
  // body itself goes.
  Object::DestroyImmediate(Ref<Object>(w.gameObject().get()));
  views_.pop_back();
  body->Destroy();
}

TEST_F(WeaponViewTest, TheSampleRiflesShotsShowAMuzzleEffectInEitherVariantAndAnUnknownIdIsLogged) {
  // The sample rifle row as it ships: the body view (the first variant, as every shooter of the
  // running match) and the local view each place their own muzzle column's effect.
  auto spawn = Spawn(5);
  auto body = Character::Create(*spawn, true);
  ASSERT_TRUE(body->IsViewInFirstMode());
  for (Character* shooter : {body.get(), c_.get()}) {
    SCOPED_TRACE(shooter->IsViewInFirstMode() ? "first variant" : "second variant");
    auto& rifle = dynamic_cast<character::WeaponItem&>(*shooter->GetSelectedEquipment());
    WeaponView& v = MakeWeapon<WeaponView>();
    v.Bind(&rifle);
    // The counter is shared by all weapon views of the process, so the test compares against its
    // value before the shot and not against a fixed number.
    const int before = WeaponView::Shown().muzzleEffects;
    Frame(0.02);
    v.OnShot(1, false);
    EXPECT_EQ(ChildrenNamed(v.GetEffectRoot(), "muzzle"), 1);
    EXPECT_EQ(WeaponView::Shown().muzzleEffects, before + 1);
  }

  // A column naming a row the effect table lacks skips the effect with a warning; 0 stays silent.
  RifleRow().SetShotEffectId(4040);
  WeaponView& v = MakeWeapon<WeaponView>();
  v.Bind(&Rifle());
  kestrel::testing::LogCapture log;
  Frame(0.02);
  v.OnShot(1, false);
  EXPECT_EQ(v.GetEffectRoot()->childCount(), 0);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "effect 4040"), 1u);
  // Changed after Bind and still obeyed by the next shot: the view reads the effect column when it
  // fires and keeps no copy from binding. The warning total stays at the one from 4040.
  RifleRow().SetShotEffectId(0);
  Frame(0.02);
  v.OnShot(1, false);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
  // The body was the first shooter in the loop, so its view stands at the front of the list.
  Object::DestroyImmediate(Ref<Object>(views_.front()->gameObject().get()));  // the body's, before its character
  views_.erase(views_.begin());
  body->Destroy();
}

TEST_F(WeaponViewTest, TheMuzzleLookupAndTheChildSearch) {
  WeaponView& v = MakeWeapon<WeaponView>();
  EXPECT_EQ(v.GetMuzzle()->name(), WeaponView::kMuzzleName);
  EXPECT_EQ(WeaponView::FindChildRecursive(v.transform(), WeaponView::kShellPointName)->name(),
            WeaponView::kShellPointName);
  EXPECT_EQ(WeaponView::FindChildRecursive(v.transform(), "RifleView"), nullptr) << "the root never matches";
  Object::DestroyImmediate(Ref<Object>(v.GetMuzzle()->gameObject().get()));
  kestrel::testing::LogCapture log;
  // With the muzzle destroyed, the matrix getter searches, logs and answers identity. The
  // GetMuzzle call after it searches again, which makes the two errors counted below.
  EXPECT_EQ(v.GetMuzzleInverseMatrix(), engine::Matrix4x4::identity());
  EXPECT_EQ(v.GetMuzzle(), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, WeaponView::kMuzzleName), 2u) << "searched and logged each time";
  // Missing components become 0 and anything past the third is ignored, so rows with short or long
  // arrays still give a vector.
  struct Case {
    config::FloatArray in;
    engine::Vector3 out;
  } cases[] = {{{}, {}}, {{1}, {1, 0, 0}}, {{1, 2}, {1, 2, 0}}, {{1, 2, 3, 4}, {1, 2, 3}}};
  for (const Case& k : cases) EXPECT_EQ(WeaponView::ToVector3(k.in), k.out);
}

TEST_F(WeaponViewTest, TheAnimatedViewFollowsActionsAndPosturesAndTheChamber) {
  // Six layers over the base, so that every layer index from 1 to 6 exists when the posture checks
  // read a weight.
  auto& v = MakeWeapon<AnimatedWeaponView>(true, {"Base", "WeaponLayer1", "WeaponLayer2", "WeaponLayer3",
                                                  "WeaponLayer4", "WeaponLayer5", "WeaponLayer6"});
  Ref<GameObject> shown = GameObject::Create("RestObject");
  shown->transform()->SetParent(v.transform(), false);
  v.Objects = {shown};
  ASSERT_TRUE(v.HasBlender());
  EXPECT_NE(std::find(v.GetBones().begin(), v.GetBones().end(), v.GetEffectRoot()), v.GetBones().end());
  v.Bind(&Rifle());
  engine::Animator& a = *v.GetAnimator();
  const auto& p = AnimatedWeaponView::P();
  // Among these, 47 and 58 show the listed objects and 12 alone counts as being in action. The
  // order goes hidden, shown, hidden, hidden, shown, so the object is seen to change in both
  // directions.
  struct Case {
    uint8_t action;
    bool inAction, objects;
  } cases[] = {{6, false, false}, {47, false, true}, {29, false, false}, {12, true, false}, {58, false, true}};
  for (const Case& k : cases) {
    SetAction(k.action);
    EXPECT_EQ(a.GetInteger(p.WeaponAction), k.action);
    EXPECT_EQ(a.GetBool(p.InAction), k.inAction) << int(k.action);
    EXPECT_EQ(shown->activeSelf(), k.objects) << int(k.action);
  }

  // State 3 raises layer 2 and state 19 raises layer 6. The cross-fade takes 0.2 s, so 0.1 s after
  // the change both layers stand at one half, and the old one reaches 0 when the new one reaches
  // 1.
  c_->SetMotionState({3, 0, 0});
  Frame(0.5);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(2), 1.0f);
  c_->SetMotionState({19, 0, 0});
  Frame(0.1);
  EXPECT_NEAR(a.GetLayerWeight(6), 0.5f, 1e-4f);
  EXPECT_NEAR(a.GetLayerWeight(2), 0.5f, 1e-4f);
  Frame(0.1);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(6), 1.0f) << "within 0.2 s";
  EXPECT_FLOAT_EQ(a.GetLayerWeight(2), 0.0f);

  c_->SetWeight(0.4f);
  Frame(0.02);
  EXPECT_FLOAT_EQ(a.GetFloat(p.AimWeight), 0.4f);
  // Read back with no frame in between: the character's change event writes this parameter, not
  // the per-frame update.
  c_->SetPlanarVector({0.3f, 0});
  EXPECT_FLOAT_EQ(a.GetFloat(p.PlanarX), 0.3f);

  // A weapon that keeps a round chambered: the weapon's notice of an empty chamber plays the empty
  // sounds (the extra key's "rifle_view") on the view's own object; a refresh only writes it.
  RifleRow().SetChamberRound(1);
  Rifle().SetView(Ref<Object>(&v));  // the view the item's notices reach
  // The chamber starts full so that the next state is a real change to empty. The sound log is
  // cleared in between, leaving the sounds of that one change to be counted.
  Rifle().SetAmmoState({30, 200, true});
  platform::SoundEngine::StandIn()->Clear();
  Rifle().SetAmmoState({30, 200, false});
  EXPECT_EQ(a.GetInteger(p.ItemEmpty), 1);
  EXPECT_EQ(PostedOn("rifle_view", v.gameObject()), 1u);
  platform::SoundEngine::StandIn()->Clear();
  v.RefreshGuarded();
  EXPECT_EQ(a.GetInteger(p.ItemEmpty), 1);
  EXPECT_EQ(PostedOn("rifle_view", v.gameObject()), 0u) << "a refresh never plays them";
  Rifle().SetAmmoState({30, 200, true});
  EXPECT_EQ(a.GetInteger(p.ItemEmpty), 0);
  EXPECT_EQ(PostedOn("rifle_view", v.gameObject()), 0u);
}

TEST_F(WeaponViewTest, ResubscribingMovesTheAnimatedViewsHandlersToTheNewCharacter) {
  auto& v = MakeWeapon<AnimatedWeaponView>();
  v.Bind(&Rifle());
  auto spawn = Spawn(5);
  auto other = Character::Create(*spawn, false);
  // Other listeners may already be on these events, so the test looks at the differences of one
  // and not at the totals.
  const size_t planar = c_->PlanarVectorChanged.Count(), motion = c_->MotionStateChanged.Count();
  const size_t otherPlanar = other->PlanarVectorChanged.Count(), otherMotion = other->MotionStateChanged.Count();
  v.Unsubscribe(c_.get());
  v.Subscribe(other.get());
  EXPECT_EQ(c_->PlanarVectorChanged.Count(), planar - 1);
  EXPECT_EQ(c_->MotionStateChanged.Count(), motion - 1);
  EXPECT_EQ(other->PlanarVectorChanged.Count(), otherPlanar + 1);
  EXPECT_EQ(other->MotionStateChanged.Count(), otherMotion + 1);
  // The handlers are moved back before the other character is destroyed, so the view ends the test
  // subscribed to the character it was bound to.
  v.Unsubscribe(other.get());
  v.Subscribe(c_.get());
  other->Destroy();
}

TEST_F(WeaponViewTest, TheAimingViewMapsAimAnglesAndLiftsItsSubPartOnlyInTheSpecialPoseFromOutside) {
  Ref<GameObject> sub = GameObject::Create("Stock");
  auto& v = MakeWeapon<AimingWeaponView>();
  sub->transform()->SetParent(v.transform(), false);
  sub->transform()->SetLocalPosition({0, 0, -0.3f});
  // Set after the view has woken but before Bind, which is the step that records the sub-part's
  // rest position.
  v.SubPart = sub->transform();
  v.Bind(&Rifle());
  kestrel::testing::ExpectNear(v.SubPartRestPosition, engine::Vector3(0, 0, -0.3f));
  engine::Animator& a = *v.GetAnimator();
  // Euler angles come back as 0 to 360, so 350 has to be read as -10. Pitch is then divided by -90
  // and yaw by 90: -10 / -90 = 0.111 and 30 / 90 = 0.333.
  c_->SetAimOffset(engine::Quaternion::Euler(350, 30, 0));
  EXPECT_NEAR(a.GetFloat(AimingWeaponView::P().AimPitch), -10.0f / -90.0f, 1e-4f);
  EXPECT_NEAR(a.GetFloat(AimingWeaponView::P().AimYaw), 30.0f / 90.0f, 1e-4f);

  // In the pose the sub-part is moved under the view's item root at local zero. Leaving the pose
  // has to undo both the parent and the offset, which is why the recorded rest position is needed.
  c_->SetMotionState({AimingWeaponView::kSpecialPoseState, 0, 0});
  EXPECT_EQ(sub->transform()->parent(), c_->GetView()->GetItemRoot()) << "seen from outside it moves";
  kestrel::testing::ExpectNear(sub->transform()->localPosition(), engine::Vector3());
  c_->SetMotionState({1, 0, 0});
  EXPECT_EQ(sub->transform()->parent(), v.transform());
  kestrel::testing::ExpectNear(sub->transform()->localPosition(), engine::Vector3(0, 0, -0.3f));
  SetAction(9);
  EXPECT_EQ(a.GetInteger(AimingWeaponView::P().ActionId), 9);

  // The body view is the first view mode: the pose keeps the sub-part at rest.
  auto spawn = Spawn(5);
  auto body = Character::Create(*spawn, true);
  Ref<GameObject> bodySub = GameObject::Create("Stock");
  auto& w = MakeWeapon<AimingWeaponView>();
  bodySub->transform()->SetParent(w.transform(), false);
  w.SubPart = bodySub->transform();
  w.Bind(body->GetSelectedEquipment());
  body->SetMotionState({AimingWeaponView::kSpecialPoseState, 0, 0});
  EXPECT_EQ(bodySub->transform()->parent(), w.transform());
  // The animator is told about the pose even in the first mode; what that mode leaves out is
  // moving the sub-part.
  w.RefreshGuarded();
  EXPECT_TRUE(w.GetAnimator()->GetBool(AimingWeaponView::P().SpecialPose));
  Object::DestroyImmediate(Ref<Object>(w.gameObject().get()));
  views_.pop_back();
  body->Destroy();
}

TEST_F(WeaponViewTest, TheScopedViewHidesTheSightFromAWeightOf065AndRaisesTheTeamSignalFrom09) {
  kestrel::testing::LogCapture quiet;
  // Adopt takes over the item and gives back a plain pointer, so the character owns the item from
  // here on.
  auto* linked = dynamic_cast<character::LinkedWeaponItem*>(
      c_->Adopt(std::make_unique<character::LinkedWeaponItem>(10050, c_.get())));
  ASSERT_NE(linked, nullptr);
  c_->SelectEquipmentById(linked->GetSlotId());
  ASSERT_EQ(c_->GetSelectedEquipment(), linked);
  // The array is indexed from 0, so slot 2 is what GetThirdPart returns.
  auto parts = std::make_unique<character::AttachableItem::PartArray>();
  (*parts)[2] = std::make_unique<character::ScopePart>(linked, nullptr);
  linked->SetParts(std::move(parts));
  Ref<GameObject> sight = GameObject::Create("Sight");
  linked->GetThirdPart()->SetView(sight->AddComponent<PartModel>().get());
  Ref<GameObject> ring = GameObject::Create("Ring");
  auto& v = MakeWeapon<ScopedWeaponView>();
  ring->transform()->SetParent(v.transform(), false);
  v.ScopeHiddenObjects = {ring};
  v.Bind(linked);
  EXPECT_FALSE(ring->activeSelf()) << "a sight part is mounted";
  battle::TeamFlagSignal& signal = battle::BattleManager::GetInstance()->GetScopeSignal();
  battle::BattleFlagBroadcaster* flag = battle::BattleFlagBroadcaster::OfManager();
  ASSERT_NE(flag, nullptr) << "the manager keeps the equipment flag";
  const int team = c_->GetTeamId();

  // Full weight alone is not enough: the item's counter must also leave 0, which the Set call
  // below does.
  c_->SetWeight(1);
  v.UpdateScope();
  EXPECT_FALSE(signal.IsUp(team)) << "mode 0 never scopes";
  linked->Set(battle::prop::SetCounter{}, 1);
  // Both thresholds include their own value: 0.65 hides the sight and 0.9 raises the signal, while
  // 0.64 and 0.89 do not. The last case comes straight from 0.9 to 0.5 and must undo both.
  struct Case {
    float weight;
    bool hidden, up;
  } cases[] = {{0.64f, false, false}, {0.65f, true, false}, {0.89f, true, false}, {0.9f, true, true}, {0.5f, false, false}};
  for (const Case& k : cases) {
    c_->SetWeight(k.weight);
    v.UpdateScope();
    EXPECT_EQ(v.IsThirdPartHidden(), k.hidden) << k.weight;
    EXPECT_EQ(sight->activeSelf(), !k.hidden) << k.weight;
    EXPECT_EQ(signal.IsUp(team), k.up) << k.weight;
    EXPECT_EQ(flag->IsOn() != 0, k.up) << "the manager's flag follows the signal at " << k.weight;
  }
  // Read after the last case took the flag down, so the team stays in the flag's state when it is
  // off.
  EXPECT_EQ(flag->GetState().team, team) << "the flag carries the aiming character's team";
  c_->SetWeight(0.95f);
  Frame(0.02);
  ASSERT_TRUE(signal.IsUp(team)) << "the per-frame update raises it";
  // The blocked state acts through its event, with no frame in between. Raising the signal again,
  // on the other hand, waits for the next per-frame update.
  c_->SetBlockedState(1);
  EXPECT_FALSE(signal.IsUp(team)) << "blocking drops it at once";
  c_->SetBlockedState(0);
  Frame(0.02);
  EXPECT_TRUE(signal.IsUp(team));
  Object::DestroyImmediate(Ref<Object>(v.gameObject().get()));
  views_.clear();
  EXPECT_FALSE(signal.IsUp(team)) << "a view that goes drops what it raised";
  EXPECT_EQ(flag->IsOn(), 0);
  // The item outlives the sight object, so its part is made to forget the view before that object
  // is destroyed.
  linked->GetThirdPart()->SetView(nullptr);
  Object::DestroyImmediate(sight.get());
}

}  // namespace
}  // namespace kestrel::presentation
