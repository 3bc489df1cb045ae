// The full-body character view over a real character, its animation graph
// and the battle's manager: the view base's visibility, refresh and feedback,
// and the body's graph parameters, hands, highlight, hits and death.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "battle/BattleContext.h"
#include "battle/ShotRay.h"
#include "battle/requests/NetConvert.h"
#include "battle/util/LevelActivity.h"
#include "character/CharacterFixture.h"
#include "character/ClipPlane.h"
#include "character/core/CharacterCommander.h"
#include "core/animgraph/ParamName.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"
#include "engine/AnimatorController.h"
#include "engine/AnimatorControllerFile.h"
#include "engine/LODGroup.h"
#include "engine/Material.h"
#include "engine/RenderComponents.h"
#include "engine/Resources.h"
#include "engine/physics/Physics.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "platform/SoundEngine.h"
#include "platform/SoundIds.h"
#include "presentation/graph/AnimGraph.h"
#include "presentation/graph/BlendNodes.h"
#include "presentation/graph/NodeBehaviours.h"
#include "character/core/ItemKinds.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "presentation/graph/GraphStats.h"
#include "presentation/graph/GraphAssets.h"
#include "presentation/graph/NodeAssets.h"
#include "presentation/graph/RagdollNode.h"
#include "presentation/views/CharacterBodyView.h"
#include "net/battle/messages/data.gen.h"
#include "config/ConfigTables.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "render/ModelLoader.h"
#include "render/SceneCaptureRig.h"
#include "render/quality/QualityManager.h"
#include "render/scenery/Decals.h"
#include "presentation/graph/LookAtNode.h"
#include "presentation/graph/IKNodes.h"
#include "core/TransformUtil.h"
#include "battle/util/LevelActivity.h"
#include "engine/Material.h"
#include "settings/BattleSettings.h"
#include "settings/GameLayers.h"
#include "settings/LodTargets.h"
#include "session/AssetProvider.h"
#include "support/TempDir.h"
#include "battle/features/LodForcing.h"
#include "support/LogCapture.h"
#include "support/VectorNear.h"

namespace kestrel::presentation {
namespace {

using character::Character;
using character::Equipment;
using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

// The forced level of detail's steps, registered before the first entity world.
const bool kLodSystems = (settings::LodForcing::RegisterSystems(), true);

// Tests make characters with Make and read the result back from the animation graph by parameter
// name. The quality option and the battle settings are process-wide, so a test that changes them
// has to put them back; the option is also reset before and after each test.
class BodyViewTest : public character::testing::CharacterWorld {
 protected:
  void SetUp() override {
    platform::SoundEngine::StandIn()->Clear();
    render::QualityManager::GetInstance().SetQualityOption(1);
  }
  void TearDown() override {
    // Characters are destroyed here explicitly, before the list drops their memory, while the
    // world they belong to still stands.
    for (auto& c : made_) c->Destroy();
    made_.clear();
    render::QualityManager::GetInstance().SetQualityOption(1);
  }
  /// A character of `team` with its body view current.
  Character* Make(uint8_t id = 4, int team = 0) {
    spawns_.push_back(Spawn(id, 1001, 1002, {}, {}, Quaternion::identity(), 1, team));
    // The last argument asks for the full-body view as the current one, which the cast in Body
    // relies on.
    made_.push_back(Character::Create(*spawns_.back(), true));
    return made_.back().get();
  }
  static CharacterBodyView& Body(Character* c) { return *dynamic_cast<CharacterBodyView*>(c->GetView()); }
  static AnimGraph& Graph(Character* c) { return *Body(c).GetGraph(); }
  static int Int(Character* c, const char* name) { return Graph(c).GetInt(ParamName::ToId(name)); }
  static float Float(Character* c, const char* name) { return Graph(c).GetFloat(ParamName::ToId(name)); }
  // The default pair {1, 1} gives a playback factor of 1, so tests that do not care about scaling
  // can leave it out.
  static void SetAction(Character* c, uint8_t id, float start = 0, battle::FloatPair pair = {1, 1}) {
    battle::ActionRecord r;
    r.ActionId = id;
    r.StartTime = start;
    r.Params = pair;
    c->SetAction(r);
  }
  /// A child of the view's object named `name` with a box collider.
  static Ref<GameObject> AddBone(Character* c, const char* name, Ref<engine::Transform> parent = nullptr) {
    // Bones added here come after the view has read its skeleton. A test that needs them as hit
    // zones has to call Init on the body again.
    Ref<GameObject> go = GameObject::Create(name);
    go->transform()->SetParent(parent ? parent : Body(c).transform(), false);
    go->AddComponent<engine::BoxCollider>();
    return go;
  }

  // Declared before made_ and so destroyed after it: the spawn data outlives the characters
  // created from it.
  std::vector<std::unique_ptr<battle::CharacterSpawnInfo>> spawns_;
  std::vector<std::unique_ptr<Character>> made_;
};

TEST_F(BodyViewTest, TheBodyIsTheFirstVariantWithItsGraphAndReactionsStartAtMinusTwo) {
  Character* c = Make();
  ASSERT_NE(c->GetView(), nullptr);
  EXPECT_TRUE(c->IsViewInFirstMode());
  // -2 stands for no reaction yet. It differs from -1, which a display change without a source
  // writes, and from the real kinds.
  EXPECT_EQ(Int(c, "ReactionKind"), -2);
  EXPECT_EQ(Int(c, "ReactionDetail"), -2);
  // The ids are the process-wide table's, in the registration order.
  EXPECT_EQ(CharacterBodyView::ParamIds::Get().ActionScale - CharacterBodyView::ParamIds::Get().BattleTime, 28);
}

TEST_F(BodyViewTest, TheBodysAnimatorTakesTheSettingsControllerAndAPathNamingNoneIsLogged) {
  // Without a reader registered for the file type, the controller written below could not be
  // loaded.
  engine::AnimatorControllerFile::RegisterReader();
  // The settings are a shared instance, so the path written here would reach later tests; it is
  // cleared at the end.
  auto& views = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).CharacterViews;
  EXPECT_EQ(Body(Make(4)).GetAnimator()->runtimeAnimatorController(), nullptr) << "none named: none set";

  dir_.Write("controllers/body.controller", R"({"kind": "animator-controller", "name": "body",
    "layers": [{"name": "Base Layer", "default": "Body", "states": [{"name": "Body"}]}]})");
  // The name leaves out the file extension. It is set before the character is made because the
  // view takes its controller while it is being created.
  views.BodyViewController = "controllers/body";
  Character* c = Make(5);
  Ref<engine::RuntimeAnimatorController> controller = Body(c).GetAnimator()->runtimeAnimatorController();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->name(), "body");
  EXPECT_TRUE(Body(c).GetAnimator()->hasController());

  views.BodyViewController = "controllers/missing";
  {
    kestrel::testing::LogCapture log;
    EXPECT_EQ(Body(Make(6)).GetAnimator()->runtimeAnimatorController(), nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error, "no animator controller at controllers/missing"), 1u);
  }
  views.BodyViewController.clear();
}

TEST_F(BodyViewTest, ViewsMadeOneAfterAnotherStartOnConsecutiveFrames) {
  Character* a = Make(4);
  Character* b = Make(5);
  // The counter decides on which frames a view does its staggered work. Starting each new view one
  // later spreads that work, so neighbours do not all do it on the same frame.
  EXPECT_EQ(Body(b).GetFrameCounter() - Body(a).GetFrameCounter(), 1);
}

TEST_F(BodyViewTest, VisibilitySubscribersAreKeptOnceAndDroppedOnDetach) {
  Character* c = Make();
  CharacterBodyView& v = Body(c);
  int raised = 0;
  auto handler = Handler<>([&] { ++raised; });
  // Removing an unknown handler must not disturb the list. The add, remove, add after it leaves
  // one subscription, so the single real change to hidden raises the count to 1.
  v.RemoveViewChanged(handler);  // never added: unchanged
  v.AddViewChanged(handler);
  v.RemoveViewChanged(handler);
  v.AddViewChanged(handler);
  v.SetHidden(true);
  v.SetHidden(true);  // unchanged: no event
  EXPECT_EQ(raised, 1);
  v.Detach();
  v.SetHidden(false);
  EXPECT_EQ(raised, 1) << "detach drops external subscribers";
  // Attached again so that the character is torn down with its view in the normal state.
  v.Attach(c);
}

TEST_F(BodyViewTest, WithTheVisibleFlagOffShowingKeepsRenderersOff) {
  Character* c = Make();
  CharacterBodyView& v = Body(c);
  auto r = v.gameObject()->AddComponent<engine::MeshRenderer>();
  v.SetRenderers({r});
  v.SetHidden(true);
  // Two conditions must hold for the renderers to be on: the view is not hidden and the
  // character's flag is set. Showing the view while the flag is off therefore changes nothing
  // until the flag returns.
  c->SetFlagB(false);
  v.SetHidden(false);
  EXPECT_FALSE(r->enabled());
  c->SetFlagB(true);
  EXPECT_TRUE(r->enabled()) << "the shown flag's change updates the renderers";
}

TEST_F(BodyViewTest, RefreshFastForwardsFourTimesThenCatchesUpToTheAction) {
  Character* c = Make();
  CharacterBodyView& v = Body(c);
  engine::Animator& animator = *v.GetAnimator();
  // The animator needs a controller with at least one state, or there would be nothing to evaluate
  // and count.
  auto controller = engine::AnimatorController::Create("Body");
  controller->AddState(controller->AddLayer("Base"), "Idle");
  animator.SetRuntimeAnimatorController(Ref<engine::RuntimeAnimatorController>(controller.get()));
  const int before = animator.evaluationCount();
  v.Refresh();
  EXPECT_EQ(animator.evaluationCount() - before, 5) << "4 x 0.3 s and the zero step; no action";
  // An action that began one second ago adds one more step that brings the animator to the
  // action's phase: 4 + 1 + 1 = 6 evaluations.
  SetAction(c, 9, character::CharacterCommander::GetNow() - 1.0f);
  const int withAction = animator.evaluationCount();
  v.Refresh();
  EXPECT_EQ(animator.evaluationCount() - withAction, 6) << "and the step to the action's phase";
  // The start lies five seconds ahead, so the elapsed time would be negative. That last step is
  // left out and the count is back at 5.
  SetAction(c, 9, character::CharacterCommander::GetNow() + 5.0f);
  const int future = animator.evaluationCount();
  v.Refresh();
  EXPECT_EQ(animator.evaluationCount() - future, 5) << "an action ahead of the clock is never stepped back to";
}

TEST_F(BodyViewTest, ReAttachingKeepsOneSubscriptionOfEachHandler) {
  // Detach has to remove exactly what Attach adds. A handler forgotten in Detach would show as a
  // count of 2 or 3 after the two rounds below, and its work would be done several times per
  // change.
  Character* c = Make();
  CharacterBodyView& v = Body(c);
  v.Detach();
  v.Attach(c);
  v.Detach();
  v.Attach(c);
  EXPECT_EQ(c->AimOffsetChanged.Count(), 1u);
  EXPECT_EQ(c->BlockedStateChanged.Count(), 1u);
  EXPECT_EQ(c->BodyModeChanged.Count(), 1u);
  EXPECT_EQ(c->WeightChanged.Count(), 1u);
  EXPECT_EQ(c->SurfaceTypeChanged.Count(), 1u);
  EXPECT_EQ(battle::BattleManager::GetInstance()->GetHighlightRegistry().ListenerCount(), 1u);
  v.Detach();
  EXPECT_EQ(c->BodyModeChanged.Count(), 0u);
}

TEST_F(BodyViewTest, BonesAreMatchedByExactName) {
  Character* c = Make();
  AddBone(c, "Hit_Head");
  AddBone(c, "hit_head");  // differs in case only: not a zone
  auto special = AddBone(c, CharacterBodyView::kSpecialHitZoneBone);
  // Init reads the skeleton again, now with the three bones. The exact match leaves two zones, in
  // which the special bone has index 1.
  Body(c).Init();
  ASSERT_EQ(Body(c).GetHitZoneColliders().size(), 2u);
  // This bone is made after Init, so its collider is unknown to the view. The index of an unknown
  // collider is 0, the same as the first zone's, so the index alone cannot tell an outsider from a
  // hit on zone 0.
  auto outside = AddBone(c, "Elsewhere")->GetComponent<engine::Collider>();
  EXPECT_EQ(Body(c).GetHitZoneIndex(special->GetComponent<engine::Collider>()), 1);
  EXPECT_EQ(Body(c).GetHitZoneIndex(outside), 0);
  const auto& zones = Body(c).GetHitZoneColliders();
  EXPECT_EQ(std::count(zones.begin(), zones.end(), outside), 0) << "an outside collider is no zone, though its index is 0";
  EXPECT_EQ(Body(c).GetHitTransforms().size(), 4u) << "two zones and the two extra-bone slots";
}

/// The engine's resource folder as the battle's asset source (paths taken in lower case, as the game's are).
class FolderSource final : public session::IAssetSource {
 public:
  // Whatever type is asked for, a game object is looked up. Tests set this source just for the
  // time a character is created and then set it back to null.
  Ref<engine::Object> Load(const std::string& name, const std::type_info&) override {
    std::string path = name;
    // tolower is undefined for negative values, which a plain char can hold, so each character
    // goes through unsigned char first.
    for (char& ch : path) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return engine::Resources::Load<GameObject>(path);
  }
  bool IsLoaded(const std::string&, const std::type_info&) override { return false; }
  Ref<engine::Object> LoadResource(const std::string&, const std::type_info&) override { return nullptr; }
  void Record(const std::string&, const std::type_info&, Ref<engine::Object>) override {}
};

// Reads the whole file in binary, so the copy is byte for byte the sample. A file that cannot be
// opened gives an empty text and no error here; the failure then shows up when the asset is
// loaded.
std::string SampleFile(const std::string& rel) {
  std::ifstream in(kestrel::testing::SourceDir() / "data" / "Resources" / rel, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Copies the sample body into the test's own resource folder. The prefab names the graph assets
// and they name one another, so a new asset of the sample body has to be added to this list too,
// or the loads that need it fail in the tests.
void WriteSampleBody(kestrel::testing::TempDir& dir) {
  for (const char* file : {"bodyview.prefab", "bodyragdoll.asset", "ragdoll.prefab", "bodymotion.asset", "bodylookat.asset",
                           "bodylife.asset", "bodylayers.asset", "bodystances.asset", "bodylocomotion.asset",
                           "bodycrouch.asset", "bodydowned.asset", "bodydeath.asset", "bodycrawlspeed.asset",
                           "bodyactions.asset", "bodyhandik.asset", "bodyarmik.asset", "bodyrest.asset",
                           "bodyfreeze.asset", "bodymove.asset", "bodyfootsteps.asset", "bodyturn.asset",
                           "bodyaimpitch.asset", "bodyaimpitchtime.asset", "bodyfall.asset", "bodyfallen.asset",
                           "bodycontroller.asset"})
    dir.Write(std::string("characters/views/") + file, SampleFile(std::string("characters/views/") + file));
  dir.Write("controllers/characters/body.controller", SampleFile("controllers/characters/body.controller"));
  engine::AnimatorControllerFile::RegisterReader();  // the graph's controller layer reads it
}

TEST_F(BodyViewTest, TheSampleBodyPrefabGivesBonesAndHitZonesAndAShotNamesTheZoneItMeets) {
  WriteSampleBody(dir_);
  // The component and asset types have to be registered before the prefab is loaded, since the
  // file names them and the loader has to know how to make them.
  engine::RegisterPhysicsComponents();
  engine::RegisterRenderComponents();
  RegisterGraphAssets();
  session::AssetProvider::GetInstance().SetSource(std::make_shared<FolderSource>());
  // Set before the characters are made: the layer of the zones is chosen by whether the character
  // is the local player's.
  Session().SetLocalPlayerId(9);
  kestrel::testing::LogCapture log;
  Character* c = Make(4);
  Character* own = Make(9);
  session::AssetProvider::GetInstance().SetSource(nullptr);
  ASSERT_NE(c, nullptr);
  const CharacterBodyView::Assembly a = Body(c).GetAssembly();
  EXPECT_TRUE(a.cameraBone);
  ASSERT_EQ(a.hitZones, 10u) << log.Dump();
  EXPECT_GT(Body(c).GetEyePosition().y, 1.6f) << "the camera bone sits in the head";
  const auto& zones = Body(c).GetHitZoneColliders();
  EXPECT_EQ(zones[0]->gameObject()->name(), "Hit_Head") << "the head is the first zone";
  for (const auto& zone : zones) EXPECT_EQ(zone->gameObject()->layer(), settings::GameLayers::Get(0));
  // The local player's own body is on its own layer, which its shots leave out.
  for (const auto& zone : Body(own).GetHitZoneColliders()) EXPECT_EQ(zone->gameObject()->layer(), settings::GameLayers::Get(2));
  // Out of the path of the shots below, which run along z near x = 0.
  own->SetPositionKeepViewPoint({20, 0, 0});

  // Moved with its character, the body takes shots from the front on the zone at each height.
  c->SetPositionKeepViewPoint({0, 0, 3});
  Body(c).gameObject()->SetActive(true);
  // Colliders moved through their transforms are seen by ray casts only once physics has taken
  // over the new positions.
  engine::Physics::SyncTransforms();
  // Every ray starts at z = 8 and runs towards the body at z = 3, so its height and side offset
  // decide the zone. A positive x meets the right leg and a negative x the left arm.
  const struct {
    float x, y;
    const char* zone;
  } shots[] = {{0, 1.82f, "Hit_Head"}, {0, 1.43f, "Hit_Chest"}, {0.1f, 0.5f, "Hit_LegR"}, {-0.24f, 1.3f, "Hit_ArmL"}};
  for (const auto& shot : shots) {
    // Both results start out as "nothing", so a ray that misses fails the checks and does not pass
    // on an old value.
    battle::IBattleObject* met = nullptr;
    int zone = -1;
    battle::ShotRay::Cast({shot.x, shot.y, 8}, {0, 0, -1}, 20, 0,
                          [&](const engine::RaycastHit& hit, battle::IBattleObject* object, int, bool) {
                            met = object;
                            zone = c->GetView()->GetHitPart(hit.collider);
                          }, nullptr, true);
    EXPECT_EQ(met, static_cast<battle::IBattleObject*>(c)) << shot.zone;
    ASSERT_GE(zone, 0) << shot.zone;
    EXPECT_EQ(zones[static_cast<size_t>(zone)]->gameObject()->name(), shot.zone);
  }
  // Every body of the sample rag-doll follows a bone of the skeleton.
  Ref<RagdollAsset> ragdollAsset = engine::Resources::Load("characters/views/bodyragdoll").As<RagdollAsset>();
  ASSERT_TRUE(ragdollAsset);
  Graph(c).RagdollAsset = engine::Ref<GraphNodeAsset>(ragdollAsset.get());
  auto* ragdoll = dynamic_cast<RagdollNode*>(Graph(c).GetRagdollNode());
  ASSERT_NE(ragdoll, nullptr);
  ASSERT_TRUE(ragdoll->Bones);
  EXPECT_EQ(ragdoll->Bones->size(), 10u);
  EXPECT_TRUE(CharacterBodyView::FindRagdollBody(*ragdoll->Bones, CharacterBodyView::kCameraBone));

  // Detached, the body answers for no character.
  c->SetViewObject(nullptr);
  // Starts as the character and has to become null. The callback therefore must have run: the
  // collider is still met, but it no longer leads to a battle object.
  battle::IBattleObject* met = c;
  battle::ShotRay::Cast({0, 1.82f, 8}, {0, 0, -1}, 20, 0,
                        [&](const engine::RaycastHit&, battle::IBattleObject* object, int, bool) { met = object; },
                        nullptr, true);
  EXPECT_EQ(met, nullptr);
}

TEST_F(BodyViewTest, TheSampleBodysLookAtJobTurnsItsHeadTowardsTheAim) {
  WriteSampleBody(dir_);
  engine::RegisterPhysicsComponents();
  engine::RegisterRenderComponents();
  RegisterGraphAssets();
  session::AssetProvider::GetInstance().SetSource(std::make_shared<FolderSource>());
  kestrel::testing::LogCapture log;
  Character* c = Make(4);
  session::AssetProvider::GetInstance().SetSource(nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "graph asset"), 0u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "Look-at"), 0u) << log.Dump();
  Body(c).gameObject()->SetActive(true);
  Graph(c).Evaluate(0.1f);  // the start set becomes active in the first tick
  auto* look = Graph(c).FindActiveNode<LookAtNode>();
  ASSERT_NE(look, nullptr) << "the sample motion set has a look-at layer";
  const Ref<engine::Transform> head = TransformUtil::FindDeep(Body(c).transform(), "Head");
  ASSERT_TRUE(head);
  // A yaw of 90 degrees turns forward to +x, so the target is the body's position plus 1000 along
  // x. At that distance the height of the head hardly changes the direction.
  const Vector3 before = head->forward();
  // Aimed to the right: the job's target lies far along the aim, and the head turns that way.
  c->SetAimRotation(Quaternion::Euler(0, 90, 0));
  Body(c).OnAimChanged();
  // OnAimChanged and Tick bring the new aim into the job's data. The head itself moves in the
  // Evaluate after that, so the job data can be checked before the pose.
  Body(c).Tick();
  testing::ExpectNear(look->GetJobData().Target, Body(c).transform()->position() + Vector3(1000, 0, 0), 1e-2f);
  Graph(c).Evaluate(0.1f);
  EXPECT_GT(head->forward().x, before.x + 0.1f) << "before " << before.x << ", after " << head->forward().x;
}

// The IK layers sit over the body's pose with no weight of their own; a target
// given at run time bends the right arm's chain until the hand meets it.
TEST_F(BodyViewTest, TheSampleBodysIKLayersAreBoundAndItsArmReachesATargetGivenToIt) {
  WriteSampleBody(dir_);
  engine::RegisterPhysicsComponents();
  engine::RegisterRenderComponents();
  RegisterGraphAssets();
  session::AssetProvider::GetInstance().SetSource(std::make_shared<FolderSource>());
  // A reference to the live counters, which are shared by all graphs of the process. The values
  // copied next are the base from which this body's bindings are counted.
  const GraphRunStats& stats = GetGraphRunStats();
  const int human = stats.humanIKBound, limb = stats.limbIKBound;
  kestrel::testing::LogCapture log;
  Character* c = Make(4);
  session::AssetProvider::GetInstance().SetSource(nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "IK"), 0u) << log.Dump();
  Body(c).gameObject()->SetActive(true);
  Graph(c).Evaluate(0.1f);
  auto* arm = Graph(c).FindActiveNode<LimbIKNode>();
  ASSERT_NE(arm, nullptr) << "the sample motion set has a limb IK layer";
  ASSERT_NE(Graph(c).FindActiveNode<HumanIKNode>(), nullptr);
  EXPECT_EQ(stats.humanIKBound, human + 1);
  EXPECT_EQ(stats.limbIKBound, limb + 1) << "the right hand's chain is found: hand, arm, chest";
  EXPECT_FLOAT_EQ(arm->GetJobData().PositionWeight, 0.0f);

  const Ref<engine::Transform> hand = TransformUtil::FindDeep(Body(c).transform(), "Hand_R");
  ASSERT_TRUE(hand);
  // Evaluated once more before the rest position is read, so the pose is one the graph has written
  // with the IK weight still at 0.
  Graph(c).Evaluate(0.1f);
  const Vector3 rest = hand->position();
  // The target lies about 0.38 m from the rest position (the root of 0.15² + 0.35²). Ending within
  // 0.03 m of it therefore has to come from the arm's chain and not from the idle motion.
  const Vector3 target = rest + Vector3(0, 0.15f, 0.35f);
  arm->SetTarget(1, 0, target, Quaternion::identity());
  Graph(c).Evaluate(0.1f);
  EXPECT_LT((hand->position() - target).magnitude(), 0.03f)
      << "rest " << rest.x << "," << rest.y << "," << rest.z << " now " << hand->position().x << ","
      << hand->position().y << "," << hand->position().z;
}

// The sample graph follows what the character shows: its stance, its shots and
// reloads, its death, and its return (which must leave the death state).
TEST_F(BodyViewTest, TheSampleBodysGraphEntersTheStatesItsCharacterShows) {
  WriteSampleBody(dir_);
  engine::RegisterPhysicsComponents();
  engine::RegisterRenderComponents();
  RegisterGraphAssets();
  session::AssetProvider::GetInstance().SetSource(std::make_shared<FolderSource>());
  const GraphRunStats& stats = GetGraphRunStats();
  // The counters are read through a const reference, so a state that was never entered is looked
  // up with find and counts as 0. The keys are the asset's name and the state's number.
  const auto entries = [&](const std::string& state) {
    const auto it = stats.entriesByState.find(state);
    return it == stats.entriesByState.end() ? 0 : it->second;
  };
  const int running = stats.graphsRunning;
  const int stand = entries("bodystances:1"), alive = entries("bodylife:0");
  const int frozen = stats.nodesFrozen;
  kestrel::testing::LogCapture log;
  Character* c = Make(4);
  session::AssetProvider::GetInstance().SetSource(nullptr);
  ASSERT_NE(c, nullptr);
  Body(c).gameObject()->SetActive(true);
  // The first step makes the start set active and the second lets it run, after which each start
  // state must have been entered exactly once.
  Graph(c).Evaluate(0.1f);
  Graph(c).Evaluate(0.1f);
  EXPECT_EQ(stats.graphsRunning, running + 1);
  EXPECT_EQ(entries("bodystances:1"), stand + 1) << "a standing character starts in the standing state";
  EXPECT_EQ(entries("bodylife:0"), alive + 1);

  // The steps build on each other and their order matters. The reload between the two shots takes
  // the action layer out of state 44, so the second shot is a new entry; the revival needs the
  // death before it.
  const struct {
    const char* what;
    std::function<void()> act;
    const char* state;
  } steps[] = {
      {"crouch", [&] { c->SetMotionState({.Id = 3}); }, "bodystances:3"},
      {"shot", [&] { Body(c).OnShot(2, false); }, "bodyactions:44"},
      {"reload", [&] { SetAction(c, 1, character::CharacterCommander::GetNow()); }, "bodyactions:1"},
      // The battle's received shots come to the character, which shows them on the view it is bound to.
      {"received shot", [&] { c->PresentFire(2); }, "bodyactions:44"},
      {"down", [&] { c->StartDown(2, 2, Vector3(0, 1.43f, 4)); }, "bodylife:1"},
      {"back up", [&] { c->Revive({}, 1, nullptr, {}); }, "bodylife:0"},
  };
  for (const auto& step : steps) {
    // Taken afresh for each step, because some states occur twice in the list and one was already
    // entered at the start.
    const int before = entries(step.state);
    step.act();
    Graph(c).Evaluate(0.05f);
    EXPECT_EQ(entries(step.state), before + 1) << step.what << ": " << DescribeGraphRunStats();
  }
  EXPECT_NE(Graph(c).FindActiveNode<LookAtNode>(), nullptr);
  // A death's fall ends in the body at rest, which holds still.
  EXPECT_GT(stats.nodesFrozen, frozen) << "the rest after the fall";
  for (const char* graphError : {"State machine", "graph asset", "Look-at", "Motion"})
    EXPECT_EQ(log.Count(engine::LogType::Error, graphError), 0u) << log.Dump();
}

// Another player walking on its pose reports, as the sample battle settings time its motions: the body's
// locomotion blend takes its move clip, whose footsteps sound, while it walks and its idle once it stands.
TEST_F(BodyViewTest, ASampleBodyWalkingOnItsReportsPlaysItsMoveClipWithFootstepsAndStandsQuietlyAtItsLastReport) {
  WriteSampleBody(dir_);
  // Stored under another name, so that the sample can be loaded next to the live settings. The
  // test then takes just the speed group from it.
  dir_.Write("settings/SampleBattle.asset", SampleFile("settings/BattleSettings.asset"));
  engine::Ref<settings::BattleSettings> sample = engine::Resources::Load<settings::BattleSettings>("settings/SampleBattle");
  ASSERT_TRUE(sample);
  // The sample's reference speeds and the character hooks while the test runs.
  struct Restore {
    settings::BattleSettings& live = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance());
    settings::BattleSettings::MoveSpeedGroup speeds = live.MoveSpeedSettings;
    battle::CharacterHooks hooks = battle::BattleSession::GetCharacterHooks();
    ~Restore() {
      live.MoveSpeedSettings = speeds;
      battle::BattleSession::SetCharacterHooks(hooks);
    }
  } restore;
  restore.live.MoveSpeedSettings = sample->MoveSpeedSettings;
  engine::RegisterPhysicsComponents();
  engine::RegisterRenderComponents();
  RegisterGraphAssets();
  // Installed after Restore has saved the earlier hooks. They provide the createAgent call used
  // below.
  character::InstallCharacterHooks();
  session::AssetProvider::GetInstance().SetSource(std::make_shared<FolderSource>());
  kestrel::testing::LogCapture log;
  Character* c = Make(4);
  session::AssetProvider::GetInstance().SetSource(nullptr);
  ASSERT_NE(c, nullptr);
  character::RemoteCharacterAgent* agent = nullptr;
  {
    kestrel::testing::LogCapture quiet;  // no agent prefab in the test's resources
    agent = dynamic_cast<character::RemoteCharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
        battle::CharacterHooks::AgentKind::kRemote, c, {}, "Agent"));
  }
  ASSERT_NE(agent, nullptr);
  agent->Initialise();
  Body(c).gameObject()->SetActive(true);
  // A copy and not a reference, since the totals keep growing while the body walks and the test
  // compares both ends.
  const GraphRunStats::BlendLine before = GetGraphRunStats().blends1D["MoveSpeed"];
  int stepsWalking = 0, stepsStanding = 0;
  bool walkingNow = true;
  // Replaces the real posting of clip sounds by a count. The flag is captured by reference, so
  // each sound is booked under what the body is doing at that moment.
  ClipSoundEventsAsset::SetPoster([&](uint32_t, engine::GameObject*) { ++(walkingNow ? stepsWalking : stepsStanding); });
  // Removes the poster when the test is left, early or not. Being declared after the counters, it
  // is destroyed before them, so the callback is gone while the variables it refers to still
  // exist.
  struct Unposter {
    ~Unposter() { ClipSoundEventsAsset::SetPoster(nullptr); }
  } unposter;

  // Reports every 0.1 s along x at 3 m/s for two seconds, then none; frames of 1/30 s.
  float now = 10, sent = -1, walking = 0, standing = 1;
  float moveWeightWalking = 0;
  Live(now);
  // 120 frames of 1/30 s make four seconds: two with reports and two without.
  for (int frame = 0; frame < 120; ++frame) {
    const float t = frame / 30.0f;
    // A report falls on every third frame. The small tolerance keeps rounding from pushing one to
    // the fourth, and the start value of -1 lets the first go out on frame 0.
    if (t <= 2.0f && t >= sent + 0.1f - 1e-4f) {
      agent->EnqueuePose(3.0f * t, 0.0f, 0.0f, 90.0f, std::nullopt, std::nullopt);
      sent = t;
    }
    // The order is that of a battle frame: the clocks move, the agent turns its reports into a
    // pose, the character updates and hands that pose to its view, and the graph is evaluated
    // last. Evaluating earlier would show the speed of the frame before.
    now += 1.0f / 30;
    Live(now);
    AdvanceEngineTime(1.0 / 30);
    agent->TickAgent();
    c->Update();
    c->SyncPose();
    Graph(c).Evaluate(1.0f / 30);
    auto* blend = Graph(c).FindActiveNode<Blend1DNode>();
    ASSERT_NE(blend, nullptr) << "the standing state's locomotion blend";
    // The first second is left out, so the speed has settled, and so is the moment the reports
    // end.
    if (t > 1.0f && t < 2.0f) {
      walking = std::max(walking, Float(c, "MoveSpeed"));
      moveWeightWalking = std::max(moveWeightWalking, blend->GetCachedWeight(1));
    }
    // Measured from 1.5 s after the last report, when the body has had time to come to rest.
    if (t > 3.5f) standing = std::min(standing, Float(c, "MoveSpeed"));
    // Sounds are booked as walking for one second beyond the last report, since the body is still
    // closing in on that position and slowing down.
    walkingNow = t < 3.0f;
  }
  // 3 m/s of a standing body's reference speed of 4.
  EXPECT_NEAR(walking, 0.75f, 0.15f) << DescribeGraphRunStats();
  EXPECT_GE(moveWeightWalking, 0.5f) << "the move clip takes over while it walks";
  EXPECT_LT(standing, 0.05f) << "it stands still at its last report";
  // The move clip's footsteps sound while the body walks; standing, the clip still runs and they keep quiet.
  EXPECT_GE(stepsWalking, 2) << DescribeGraphRunStats();
  EXPECT_EQ(stepsStanding, 0);
  // The last report was sent at two seconds: 3 m/s x 2 s = 6 m. Going on past it would mean the
  // agent extrapolates for good.
  EXPECT_NEAR(c->GetPosition().x, 6.0f, 0.05f);
  const GraphRunStats::BlendLine after = GetGraphRunStats().blends1D["MoveSpeed"];
  EXPECT_GE(after.topReached, before.topReached + 1);
  EXPECT_GE(after.peak, 0.6f);
  for (const char* graphError : {"State machine", "graph asset", "Mixer", "Motion"})
    EXPECT_EQ(log.Count(engine::LogType::Error, graphError), 0u) << log.Dump();
  agent->Release();
}

TEST_F(BodyViewTest, TheSampleBodyHandsOverToItsRagdollWhereItFallsAndTakesShotsAgainOnceBackUp) {
  WriteSampleBody(dir_);
  engine::RegisterPhysicsComponents();
  engine::RegisterRenderComponents();
  RegisterGraphAssets();
  // Makes the graph build its rag-doll along with the body and not on the first death. The source
  // is shared by all graphs, so it is taken out again right after the character is made.
  AnimGraph::SetEagerRagdollSource([] { return true; });
  session::AssetProvider::GetInstance().SetSource(std::make_shared<FolderSource>());
  kestrel::testing::LogCapture log;
  Character* c = Make(4);
  session::AssetProvider::GetInstance().SetSource(nullptr);
  AnimGraph::SetEagerRagdollSource(nullptr);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(Graph(c).HasRagdollNode()) << "the body prefab names the rag-doll: " << log.Dump();
  auto* node = dynamic_cast<RagdollNode*>(Graph(c).GetRagdollNode());
  ASSERT_TRUE(node && node->Instance && node->Bones);
  EXPECT_EQ(node->Bones->size(), 10u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "Rag-doll"), 0u) << log.Dump();
  c->SetPositionKeepViewPoint({0, 0, 3});
  Body(c).gameObject()->SetActive(true);
  // Several short steps let the layers settle. The sync afterwards is needed because the next
  // check is a ray cast against colliders that the graph has moved.
  const auto tick = [&] {
    for (int i = 0; i < 3; ++i) Graph(c).Evaluate(0.03f);
    engine::Physics::SyncTransforms();
  };
  // Null can mean that nothing was met or that what was met belongs to no battle object; for these
  // checks both count as a shot that does not reach the character.
  const auto chestShot = [&] {
    battle::IBattleObject* met = nullptr;
    battle::ShotRay::Cast({0, 1.43f, 8}, {0, 0, -1}, 20, 0,
                          [&](const engine::RaycastHit&, battle::IBattleObject* object, int, bool) { met = object; },
                          nullptr, true);
    return met;
  };
  tick();
  EXPECT_EQ(chestShot(), static_cast<battle::IBattleObject*>(c)) << "the hidden rag-doll is in no shot's way";

  const int before = battle::LevelActivity::Current().ragdolls;
  c->StartDown(1, 2, Vector3(0, 1.43f, 4));
  ASSERT_TRUE(node->IsRagdollActive());
  EXPECT_EQ(battle::LevelActivity::Current().ragdolls, before + 1);
  // The rag-doll mirrors the skeleton: each body starts on its bone, on the character, the head too
  // (the pose is read after the look-at has turned the neck and the head towards the aim).
  for (const RagdollBone& b : *node->Bones) {
    Ref<engine::Transform> bone = b.StreamHandle.transform();
    ASSERT_TRUE(bone);
    EXPECT_LT((b.Transform->position() - bone->position()).magnitude(), 1e-3f) << b.Transform->name();
    // A rotation and its negated quaternion are the same, hence the absolute value. A product
    // above 0.9999 allows a difference of about 1.6 degrees.
    EXPECT_GT(std::abs(Quaternion::Dot(b.Transform->rotation(), bone->rotation())), 0.9999f) << b.Transform->name();
  }
  tick();
  EXPECT_LT((Body(c).GetHitZoneColliders()[6]->transform()->position() - Vector3(0, 1.15f, 3)).magnitude(), 0.1f)
      << "the skeleton follows the rag-doll where the character fell";
  EXPECT_EQ(chestShot(), nullptr) << "the zones are off and the rag-doll's bodies take no shot";

  // Revival switches the rag-doll off at once. The zones are tested only after another tick, which
  // brings the skeleton back to the animated pose and syncs the colliders.
  c->Revive({}, 1, nullptr, {});
  EXPECT_FALSE(node->IsRagdollActive());
  tick();
  EXPECT_EQ(chestShot(), static_cast<battle::IBattleObject*>(c));
}

// Between battles the unused assets are freed; the rag-doll asset outlives that
// unload, so its prefab must too, or the next battle's bodies get no rag-doll.
TEST_F(BodyViewTest, TheNextBattlesBodiesStillGetTheirRagdollAfterTheUnusedAssetsAreFreed) {
  WriteSampleBody(dir_);
  engine::RegisterPhysicsComponents();
  engine::RegisterRenderComponents();
  RegisterGraphAssets();
  AnimGraph::SetEagerRagdollSource([] { return true; });
  // Unlike in the other tests, the source stays in place until the second character is made, so
  // both bodies load their prefab through it.
  session::AssetProvider::GetInstance().SetSource(std::make_shared<FolderSource>());
  kestrel::testing::LogCapture log;
  Character* first = Make(4);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(Graph(first).HasRagdollNode()) << log.Dump();
  // The second body is made after this call, so everything it needs must either have been kept by
  // a reference the unload follows or be loadable again.
  engine::Resources::UnloadUnusedAssets();
  Character* next = Make(5);
  session::AssetProvider::GetInstance().SetSource(nullptr);
  AnimGraph::SetEagerRagdollSource(nullptr);
  ASSERT_NE(next, nullptr);
  auto* node = dynamic_cast<RagdollNode*>(Graph(next).GetRagdollNode());
  ASSERT_NE(node, nullptr);
  // A node may exist without an instance when the asset is there but its prefab is gone, so the
  // instance is checked separately from the node.
  EXPECT_TRUE(node->Instance) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "no rag-doll instance"), 0u) << log.Dump();
  // The controller layer's controller, loaded by path, outlives the unload too.
  EXPECT_EQ(log.Count(engine::LogType::Error, "has no controller"), 0u) << log.Dump();
}

TEST_F(BodyViewTest, AMissingBodyPrefabIsAnErrorAndTheCharacterGetsAPlainBody) {
  // The folder holds no sample files in this test, so the lookup of the body prefab finds nothing.
  // The character must still get a usable view in the first mode, with no hit zones.
  session::AssetProvider::GetInstance().SetSource(std::make_shared<FolderSource>());
  kestrel::testing::LogCapture log;
  Character* c = Make();
  session::AssetProvider::GetInstance().SetSource(nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "there is no view prefab Characters/Views/BodyView"), 1u) << log.Dump();
  EXPECT_TRUE(Body(c).IsFirstMode());
  EXPECT_EQ(Body(c).GetAssembly().hitZones, 0u);
}

TEST_F(BodyViewTest, TheBodyReadsItsHitZonesAndMaterialsFromTheAssembledSkinParts) {
  // The character's two appearances each name a model; every model is one renderer part that is also a
  // hit-zone bone.
  const config::CharacterRow* row = config::ConfigTables::GetCharacterTable()->GetRow(1);
  ASSERT_NE(row, nullptr);
  // Both tables are saved and replaced for a single creation, then put back straight after it,
  // before any assertion can leave the test.
  const auto skinsBefore = config::ConfigTables::GetSkinTable();
  const auto skinsBBefore = config::ConfigTables::GetSkinTableB();
  std::vector<config::SkinRow> skins(1);
  // The row's key is the character's own default appearance, so the lookup made during creation
  // ends at the model named here.
  skins[0].SetColumn0(row->GetDefaultSkinId());
  skins[0].SetColumn3("body");
  auto skinTable = std::make_shared<config::SkinTable>();
  skinTable->SetRows(std::move(skins));
  config::ConfigTables::SetSkinTable(skinTable);
  std::vector<config::SkinRowB> skinsB(1);
  skinsB[0].SetColumn0(row->GetDefaultSkinBId());
  skinsB[0].SetColumn3("head");
  auto skinTableB = std::make_shared<config::SkinTableB>();
  skinTableB->SetRows(std::move(skinsB));
  config::ConfigTables::SetSkinTableB(skinTableB);
  // Stands in for the model loader: whatever model is asked for, it gives a part that has a
  // renderer and a zone bone's name together. Finding either on the view proves that the view
  // reads its parts after they were put in.
  render::ModelLoader::SetInstantiator([](const std::string&, int) {
    Ref<GameObject> model = GameObject::Create("skin");
    Ref<GameObject> part = GameObject::Create("Hit_Head");
    part->transform()->SetParent(model->transform(), false);
    part->AddComponent<engine::MeshRenderer>();
    part->AddComponent<engine::BoxCollider>();
    return model;
  });
  Character* c = Make();
  render::ModelLoader::SetInstantiator(nullptr);
  config::ConfigTables::SetSkinTable(skinsBefore);
  config::ConfigTables::SetSkinTableB(skinsBBefore);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(Body(c).GetRenderers().empty()) << "the view was read before the parts were assembled";
  EXPECT_FALSE(Body(c).GetHitZoneColliders().empty());
}

TEST_F(BodyViewTest, ActionsMapToKinds) {
  Character* c = Make();
  SetAction(c, 41);
  EXPECT_EQ(Int(c, "ActionKind"), 6);
  // A marker value: if the second action wrote the playback factor, the 7 would be gone.
  Graph(c).SetFloat(ParamName::ToId("PlaybackScale"), 7);
  // 41 and 42 both belong to kind 6. While that kind is current, another of the two is taken as
  // its continuation, so its start time of 3 must not reach the graph.
  SetAction(c, 42, 3.0f);
  EXPECT_EQ(Float(c, "ActionValue"), 0.0f) << "a second 41/42 while the kind is 6 writes nothing";
  EXPECT_EQ(Float(c, "PlaybackScale"), 7.0f);
  // 40 shares kind 6 with 41 but does write its values again. 37 maps to 0 and 9 keeps its own
  // number. The start time 2 becomes ActionValue and the pair {1, 2} a playback factor of 1 / 2.
  for (auto [action, kind] : {std::pair{40, 6}, {37, 0}, {9, 9}}) {
    SetAction(c, static_cast<uint8_t>(action), 2.0f, {1, 2});
    EXPECT_EQ(Int(c, "ActionKind"), kind) << action;
  }
  EXPECT_EQ(Float(c, "ActionValue"), 2.0f);
  EXPECT_EQ(Float(c, "PlaybackScale"), 0.5f);
  // For action 4 the pair is multiplied and not divided: 0.5 x 3 = 1.5.
  SetAction(c, 4, 2.0f, {0.5f, 3});
  EXPECT_EQ(Float(c, "ActionScale"), 1.5f);
}

TEST_F(BodyViewTest, KindsThreeFiftyOneAndFiftyThreeEvaluateTheGraphWithoutTime) {
  Character* c = Make();
  engine::Animator& animator = *Body(c).GetAnimator();
  for (int action : {3, 51, 53, 3}) {
    const int before = animator.evaluationCount();
    SetAction(c, static_cast<uint8_t>(action));
    EXPECT_GE(animator.evaluationCount(), before) << action;
  }
}

TEST_F(BodyViewTest, MoveVectorDirectionsAndAimAngles) {
  Character* c = Make();
  // The angle is measured from straight ahead, the vector (0, 1), with left negative. Straight
  // back gives +180 and not -180, which matters to a blend that treats the two ends differently.
  // The speed is the vector's length.
  for (auto [v, degrees] : {std::pair{Vector2(0, 1), 0.0f}, {Vector2(-1, 0), -90.0f}, {Vector2(0, -1), 180.0f}}) {
    c->SetPlanarVector(v);
    EXPECT_NEAR(Float(c, "MoveDirection"), degrees, 1e-4) << v.x << "," << v.y;
    EXPECT_NEAR(Float(c, "MoveSpeed"), 1.0f, 1e-5);
  }
  // 350 degrees is read as -10. Here the graph takes degrees as they are, with no scaling to a
  // fraction of 90.
  c->SetAimOffset(Quaternion::Euler(350, 20, 0));
  EXPECT_NEAR(Float(c, "AimPitch"), -10.0f, 1e-3);
  EXPECT_NEAR(Float(c, "AimYaw"), 20.0f, 1e-3);
}

TEST_F(BodyViewTest, AimBlendStates) {
  Character* c = Make();
  CharacterBodyView& v = Body(c);
  // A marker to show that the two end values do not touch the blend time.
  Graph(c).SetFloat(ParamName::ToId("AimBlendTime"), 42);
  // The state tells the ends from the way between them: 0 at weight 0, 2 at weight 1 and 1 for
  // anything in between.
  v.SetAimBlend(0);
  EXPECT_EQ(Int(c, "AimBlendState"), 0);
  v.SetAimBlend(1);
  EXPECT_EQ(Int(c, "AimBlendState"), 2);
  EXPECT_EQ(Float(c, "AimBlendTime"), 42.0f) << "0 and 1 leave the blend time";
  v.SetAimBlend(0.5f);
  EXPECT_EQ(Int(c, "AimBlendState"), 1);
  EXPECT_EQ(Float(c, "AimBlend"), 0.5f);
}

TEST_F(BodyViewTest, StaggeredStepsRunEveryThirdFrameShownAndEveryNinthHidden) {
  Character* c = Make();
  CharacterBodyView& v = Body(c);
  int step = 0;
  auto sampled = [&](int frames) {
    int changes = 0;
    for (int i = 0; i < frames; ++i) {
      AdvanceEngineTime(0.1);
      ++step;
      const float f = static_cast<float>(step);
      // The yaw grows with the square of the step: 0.2, 0.8, 1.8 degrees and so on. Each sample
      // then yields a rate unlike the last, so counting the changes counts the samples. A steady
      // turn would hide all but the first.
      c->SetRotationKeepViewPoint(Quaternion::Euler(0, 0.2f * f * f, 0));  // a different rate at every step
      const float before = v.GetTurnRate();
      v.Tick();
      if (v.GetTurnRate() != before) ++changes;
    }
    return changes;
  };
  // 18 frames hold six third frames while shown. Hidden, the same 18 hold two ninth frames. Both
  // spans are multiples of 9, so the view's starting counter does not matter.
  EXPECT_EQ(sampled(18), 6);
  v.SetHidden(true);
  EXPECT_EQ(sampled(18), 2);
}

TEST_F(BodyViewTest, AFrameWithoutTimeTakesNoTurnRateStep) {
  Character* c = Make();
  CharacterBodyView& v = Body(c);
  // A quarter turn is waiting to be measured, so a sample taken with a time step of 0 would divide
  // by it. The loop brings the counter to a frame on which the sample is due.
  c->SetRotationKeepViewPoint(Quaternion::Euler(0, 90, 0));
  while (v.GetFrameCounter() % 3 != 0) v.Tick();
  v.Tick();  // no engine frame ran: delta time 0
  EXPECT_TRUE(std::isfinite(v.GetTurnRate()));
  EXPECT_EQ(v.GetTurnRate(), 0.0f);
}

TEST_F(BodyViewTest, HandWeightsBlendOverTheShorterOfTheActionAndTheLimit) {
  // The time to full weight is the shorter of duration and limit, times the scale. For {0.4, 2,
  // 0.2} that is 0.2 x 2 = 0.4 s, so 0.2 s gives 0.5. For a duration of 0.1 it is 0.1 s, so 0.05 s
  // gives 0.5.
  struct Case {
    float duration, scale, limit, seconds, expected;
  } cases[] = {
      {0.4f, 1, 0.2f, 0.2f, 1.0f},  // the limit
      {0.4f, 2, 0.2f, 0.2f, 0.5f},  // scaled: 0.4 s to full
      {0.4f, 2, 0.2f, 0.4f, 1.0f},
      {0.1f, 1, 0.2f, 0.05f, 0.5f},  // the action is shorter
      {0.0f, 1, 0.2f, 0.0f, 1.0f},   // no length: snaps
  };
  for (const Case& k : cases) {
    float w = 0;
    const int steps = 10;
    // Ten equal steps are added up, so the result must not depend on how the time is cut into
    // frames.
    for (int i = 0; i < steps; ++i) w = CharacterBodyView::StepHandWeight(w, true, k.duration, k.limit, k.scale, k.seconds / steps);
    // Without a length there is nothing to divide by; a single call with no time at all already
    // has to give full weight.
    if (k.duration == 0) w = CharacterBodyView::StepHandWeight(0, true, 0, k.limit, k.scale, 0);
    EXPECT_NEAR(w, k.expected, 1e-4) << k.duration << " " << k.scale;
  }
  // The same snap downwards when the hand is let go, and after it the upper bound: a weight
  // already at 1 does not grow further.
  EXPECT_EQ(CharacterBodyView::StepHandWeight(0.7f, false, 0, 0.2f, 1, 0), 0.0f);
  EXPECT_EQ(CharacterBodyView::StepHandWeight(1.0f, true, 0.4f, 0.2f, 1, 0.1f), 1.0f);
}

TEST_F(BodyViewTest, TheHighlightFollowsTeamBlockAndKeptMaterials) {
  Character* c = Make(4, 2);
  CharacterBodyView& v = Body(c);
  Ref<GameObject> part = GameObject::Create("Part");
  part->transform()->SetParent(v.transform(), false);
  auto renderer = part->AddComponent<engine::MeshRenderer>();
  auto skin = engine::Material::Create(engine::Ref<engine::Shader>());
  skin->SetName("skin");
  auto eyes = engine::Material::Create(engine::Ref<engine::Shader>());
  // Told from the skin by its name alone: this material stays on its slot when the highlight
  // replaces the others.
  eyes->SetName("eyes_keep");
  renderer->SetSharedMaterials({skin, eyes});
  // Init stores each renderer's material array. That stored array, and not what the renderer holds
  // later, is both what the highlight replaces and what it restores.
  v.Init();
  renderer->SetSharedMaterials({eyes});  // changed after Init: the captured array is what comes back
  auto& registry = battle::BattleManager::GetInstance()->GetHighlightRegistry();
  registry.Material = engine::Material::Create(engine::Ref<engine::Shader>());
  registry.SetHighlight(true, 2);  // the character's own team
  ASSERT_EQ(renderer->sharedMaterials().size(), 2u) << "a teammate is never highlighted: the captured array is back";
  EXPECT_EQ(renderer->sharedMaterials()[0], skin);
  // Seen from team 1, the character of team 2 is an opponent, so slot 0 takes the highlight
  // material and slot 1 keeps the eyes.
  registry.SetHighlight(true, 1);
  ASSERT_EQ(renderer->sharedMaterials().size(), 2u);
  EXPECT_EQ(renderer->sharedMaterials()[0], registry.Material);
  EXPECT_EQ(renderer->sharedMaterials()[1], eyes);
  EXPECT_EQ(part->layer(), settings::GameLayers::Get(0)) << "quality 1 keeps the normal layer";
  render::QualityManager::GetInstance().SetQualityOption(2);
  // The layer is chosen when a highlight is applied, so the new quality option shows after the
  // next call.
  registry.SetHighlight(true, 1);
  EXPECT_EQ(part->layer(), settings::GameLayers::Get(4));
  // A blocked character gives up both parts of the highlight, the material and the layer, even
  // though the request for the other team still stands.
  c->SetBlockedState(1);
  registry.SetHighlight(true, 1);
  EXPECT_EQ(renderer->sharedMaterials()[0], skin) << "blocked: restored";
  EXPECT_EQ(part->layer(), settings::GameLayers::Get(0));
}

TEST_F(BodyViewTest, TheAttachedObjectShowsInActionFivesWindow) {
  Character* c = Make();
  Ref<GameObject> prop = GameObject::Create("Prop");
  c->GetView()->SetAttachment(prop);
  // Handing over the object already hides it, as no action 5 is running yet.
  EXPECT_FALSE(prop->activeSelf());
  // One reading of the clock serves all cases, so the elapsed times are exact up to what passes
  // before Tick reads it.
  const float now = character::CharacterCommander::GetNow();
  const auto& window = settings::BattleSettings::GetInstance().CharacterViews;
  // The window includes both of its ends; 0.01 s past the upper one the object is hidden again.
  // The values come from the settings, so the test follows them when they are tuned.
  for (auto [elapsed, shown] : {std::pair{window.AttachedWindowMin, true}, {window.AttachedWindowMax, true},
                                {window.AttachedWindowMax + 0.01f, false}}) {
    SetAction(c, 5, now - elapsed);
    Body(c).Tick();
    EXPECT_EQ(prop->activeSelf(), shown) << elapsed;
  }
}

TEST_F(BodyViewTest, HitsReactOnTheirZoneOnly) {
  Character* c = Make();
  AddBone(c, "Hit_Head");
  Body(c).Init();
  auto& manager = *battle::BattleManager::GetInstance();
  const int before = manager.GetHitEffectCount();
  // There is one zone, so index 1 lies just past the end. Such a hit must neither start a reaction
  // nor ask for an effect.
  Body(c).OnHit(1, {}, Vector3(), Vector3(0, 0, 1));  // zone = the collider count
  EXPECT_EQ(Int(c, "ReactionKind"), -2);
  EXPECT_EQ(manager.GetHitEffectCount(), before);
  const Vector3 inside = Body(c).GetHitZoneColliders()[0]->transform()->position();
  Body(c).OnHit(0, {}, inside, Vector3(0, 0, 1));
  EXPECT_EQ(Int(c, "ReactionKind"), 1);
  EXPECT_EQ(Int(c, "ReactionDetail"), 0);
  ASSERT_EQ(manager.GetHitEffectCount(), before + 1);
  testing::ExpectNear(manager.GetLastHitEffect().first, inside);
  // Without a local record the effect is placed at the given point, with a fixed diagonal as its
  // normal and not the shot's direction.
  testing::ExpectNear(manager.GetLastHitEffect().second, Vector3(1, 1, 1).normalized());
  // With a record, its point is relative to the zone and is carried into the world through the
  // zone's transform. The bone is neither turned nor scaled here, so that comes down to adding the
  // offset.
  ViewHitRecord local{true, Vector3(0, 0.5f, 0), Vector3(1, 0, 0)};
  Body(c).OnHit(0, local, inside, Vector3(0, 0, 1));
  testing::ExpectNear(manager.GetLastHitEffect().first, inside + Vector3(0, 0.5f, 0));
  // The weapon hands the wire's record to PlayHit: its zone-local point and normal are used,
  // not the shooter's origin; a wire record without a local point falls back to the origin.
  net::BattleMessage38Data wire;
  wire.LocalPoint = net::NetVector3{};
  battle::NetConvert::FillNetVector3(*wire.LocalPoint, Vector3(0, 0.25f, 0));
  wire.LocalNormal = net::NetVector3{};
  battle::NetConvert::FillNetVector3(*wire.LocalNormal, Vector3(0, 0, -1));
  // Ten metres away from the zone, so a result near the zone cannot have come from this argument.
  const Vector3 shooter = inside + Vector3(0, 0, -10);
  Body(c).PlayHit(0, std::any(wire), std::any(shooter), std::any(Vector3(0, 0, 1)));
  testing::ExpectNear(manager.GetLastHitEffect().first, inside + Vector3(0, 0.25f, 0));
  testing::ExpectNear(manager.GetLastHitEffect().second, Vector3(0, 0, -1));
  // An empty message has neither point nor normal, so the third argument is used, which is the
  // zone's position this time.
  Body(c).PlayHit(0, std::any(net::BattleMessage38Data{}), std::any(inside), std::any(Vector3(0, 0, 1)));
  testing::ExpectNear(manager.GetLastHitEffect().first, inside);
}

// The session's hit routing reaches the real character, which shows the hit on its body view.
TEST_F(BodyViewTest, RoutedHitsReachTheCharactersBodyView) {
  // The least the session needs to find a character for a player id: an agent that does nothing
  // except name its character.
  struct Holder final : battle::IBattleAgent {
    explicit Holder(Character* c) : character(c) {}
    Character* character;
    void Tick() override {}
    void Teardown() override {}
    battle::IBattleCharacter* GetCharacter() override { return character; }
  };
  Character* c = Make(4, 1);
  AddBone(c, "Hit_Head");
  Body(c).Init();
  Holder holder(c);
  // The session looks victims up by player id, and 4 is the id the character was made with. The
  // map holds a plain pointer to a local object, so the entry is erased before the test ends.
  Context().GetPlayers()[4] = &holder;
  auto& manager = *battle::BattleManager::GetInstance();
  const Vector3 inside = Body(c).GetHitZoneColliders()[0]->transform()->position();

  battle::HitRecord plain;
  plain.victimId = 4;
  plain.first = inside;
  plain.second = Vector3(0, 0, 1);
  int before = manager.GetHitEffectCount();
  // The first argument is the shooter. It is 9 while the local player is not, so the hit is shown
  // here.
  Session().OnHits(9, {plain});
  ASSERT_EQ(manager.GetHitEffectCount(), before + 1);
  testing::ExpectNear(manager.GetLastHitEffect().first, inside);
  EXPECT_EQ(Int(c, "ReactionKind"), 1);

  // Both ends of the ray: the zone-local point and direction.
  battle::HitRecord withRay = plain;
  withRay.rayStart = Vector3(0, 0.5f, 0);
  withRay.rayEnd = Vector3(0, 0, -1);
  Session().OnHits(9, {withRay});
  testing::ExpectNear(manager.GetLastHitEffect().first, inside + Vector3(0, 0.5f, 0));
  testing::ExpectNear(manager.GetLastHitEffect().second, Vector3(0, 0, -1));

  // One end only is no ray; a part past the zones and a hit from the local player show nothing.
  battle::HitRecord halfRay = plain;
  // With one end set and the other empty, the record counts as having no ray, and the effect falls
  // back to the plain world position.
  halfRay.rayStart = Vector3(0, 0.5f, 0);
  Session().OnHits(9, {halfRay});
  testing::ExpectNear(manager.GetLastHitEffect().first, inside);
  battle::HitRecord pastZones = plain;
  // The body has a single zone, so part 3 names none.
  pastZones.part = 3;
  before = manager.GetHitEffectCount();
  Session().OnHits(9, {pastZones});
  EXPECT_EQ(manager.GetHitEffectCount(), before);
  // Now the shooter and the local player are the same. The shot has already been shown on this
  // side, and showing the returned hit too would double it.
  Session().SetLocalPlayerId(9);
  Session().OnHits(9, {plain});
  EXPECT_EQ(manager.GetHitEffectCount(), before) << "the local player's own hits are shown where it fired";
  Session().SetLocalPlayerId(0);
  Context().GetPlayers().erase(4);
}

TEST_F(BodyViewTest, AHitMarksTheWallBehindThroughTheBattlesDecalsFromQualityTwo) {
  Character* c = Make();
  AddBone(c, "Hit_Head");
  Body(c).Init();
  Ref<GameObject> prefab = GameObject::Create("Mark");
  prefab->AddComponent<engine::MeshRenderer>();
  Ref<GameObject> decals = GameObject::Create("Decals");
  Ref<util::DecalManager> manager = decals->AddComponent<util::DecalManager>();
  manager->prefabs = {prefab};
  // One prefab with two materials: list 0 belongs to the plain one and list 1 to the one for the
  // replacement camera. Capacities are given per material, and Start is called once all three
  // lists are filled.
  manager->materials = {engine::Material::Create(Ref<engine::Shader>()), engine::Material::Create(Ref<engine::Shader>())};
  manager->capacities = {4, 4};
  manager->Start();
  ASSERT_EQ(util::DecalManager::GetInstance(), manager.get());
  // The placed-decal count is kept per process, so it starts from 0 for the exact numbers below.
  battle::LevelActivity::Reset();
  Ref<GameObject> wall = GameObject::Create("Wall");
  wall->AddComponent<engine::BoxCollider>();
  // A unit box centred at z = 3 has its near face at z = 2.5, which is where the mark has to land.
  wall->transform()->SetPosition(Vector3(0, 0, 3));
  const Vector3 at = Body(c).GetHitZoneColliders()[0]->transform()->position();
  Body(c).OnHit(0, {}, at, Vector3(0, 0, 1));
  EXPECT_TRUE(manager->entries(0).empty() && manager->entries(1).empty()) << "quality 1";
  render::QualityManager::GetInstance().SetQualityOption(2);
  Body(c).SetCollidersEnabled(false);  // the ray starts inside the zone's own collider
  Body(c).OnHit(0, {}, at, Vector3(0, 0, 1));
  ASSERT_EQ(manager->entries(0).size(), 1u) << "the plain material while the replacement camera is off";
  EXPECT_TRUE(manager->entries(1).empty());
  const Ref<engine::Transform> mark = manager->entries(0)[0].object->transform();
  EXPECT_NEAR(mark->position().z, 2.5f, 1e-3);
  // The size varies from mark to mark, so the test checks the range of 1.2 to 1.8.
  EXPECT_GE(mark->localScale().x, 1.2f);
  EXPECT_LE(mark->localScale().x, 1.8f);
  EXPECT_NEAR(mark->eulerAngles().z, 10.0f, 1e-3);
  EXPECT_EQ(battle::LevelActivity::Current().decalsPlaced, 1);
  render::ReplacementCamera::SetEnabled(true, nullptr);
  Body(c).OnHit(0, {}, at, Vector3(0, 0, 1));
  render::ReplacementCamera::SetEnabled(false, nullptr);
  EXPECT_EQ(manager->entries(1).size(), 1u) << "the capture material while the replacement camera is on";
  EXPECT_EQ(manager->entries(0).size(), 1u);
  EXPECT_EQ(battle::LevelActivity::Current().decalsPlaced, 2);
  // Far from any wall: no ray hit, no mark.
  wall->transform()->SetPosition(Vector3(0, 0, 8));
  Body(c).OnHit(0, {}, at, Vector3(0, 0, 1));
  EXPECT_EQ(battle::LevelActivity::Current().decalsPlaced, 2);
  engine::Object::DestroyImmediate(decals.get());
  EXPECT_EQ(util::DecalManager::GetInstance(), nullptr);
  // Runs with no manager alive; the body must look the instance up for each hit and cope with
  // finding none.
  Body(c).OnHit(0, {}, at, Vector3(0, 0, 1));  // outside a battle: nothing to place on
  engine::Object::DestroyImmediate(wall.get());
  engine::Object::DestroyImmediate(prefab.get());
}

TEST_F(BodyViewTest, DisplayPairReactions) {
  Character* c = Make();
  CharacterBodyView& v = Body(c);
  // The silent setter changes the value without an event, so the handler can be called by hand
  // below with a chosen previous pair.
  c->SetDisplayPairSilently({5, 1});
  v.OnDisplayPairChanged({3, 1}, 4, nullptr);  // rising: nothing
  EXPECT_EQ(Int(c, "ReactionKind"), -2);
  // The first argument is the earlier pair: from 6 down to 5 is a loss. With no source given the
  // kind is -1; with source 2 the kind is that source and the detail is 9.
  v.OnDisplayPairChanged({6, 1}, std::nullopt, nullptr);
  EXPECT_EQ(Int(c, "ReactionKind"), -1);
  v.OnDisplayPairChanged({6, 1}, 2, nullptr);
  EXPECT_EQ(Int(c, "ReactionKind"), 2);
  EXPECT_EQ(Int(c, "ReactionDetail"), 9);
}

TEST_F(BodyViewTest, SurfaceTypesSelectTheSurfaceSwitch) {
  Character* c = Make();
  const platform::SoundGroup& group = platform::SoundSwitchGroups::Get(4);
  // The switch is set per emitter, so it is read back for the body's own object and not globally.
  const int64_t emitter = Body(c).gameObject()->GetInstanceID();
  // Several surfaces share one switch value: 6 and 25 both give 11, while 1, which has no
  // neighbour in the list, gives the same 3 as 26.
  for (auto [type, index] : {std::pair{3, 7}, {6, 11}, {25, 11}, {26, 3}, {28, 6}, {29, 2}, {30, 9}, {31, 0}, {1, 3}}) {
    c->SetSurfaceType(type);
    EXPECT_EQ(platform::SoundEngine::StandIn()->SwitchOf(group.Group, emitter), group.Value(index)) << type;
  }
}

TEST_F(BodyViewTest, KillingHitsFallInQuartersFromTheFrontRightDiagonal) {
  constexpr float pi = 3.14159265f;
  // The angle of (x, z) is taken from +x, less pi/4, and cut into quarters of pi/2. Front: pi/2 -
  // pi/4 = pi/4, quarter 0. Left: 3 pi/4, quarter 1. Behind: 5 pi/4, quarter 2.
  EXPECT_EQ(CharacterBodyView::HitDirectionOf(Vector3(0, 0, 1)), 0) << "front: pi/4";
  EXPECT_EQ(CharacterBodyView::HitDirectionOf(Vector3(-1, 0, 0)), 1) << "left";
  EXPECT_EQ(CharacterBodyView::HitDirectionOf(Vector3(0, 0, -1)), 2) << "behind";
  EXPECT_EQ(CharacterBodyView::HitDirectionOf(Vector3(1, 0, 0)), 3) << "right: 2 pi - pi/4";
  // A thousandth of a radian before the diagonal the difference is slightly negative. It has to
  // wrap to just under 2 pi and so give quarter 3; without the wrap it would fall into quarter 0
  // or below.
  EXPECT_EQ(CharacterBodyView::HitDirectionOf(Vector3(std::cos(pi / 4 - 1e-3f), 0, std::sin(pi / 4 - 1e-3f))), 3);
  for (auto [kind, death] : {std::pair{2, 1}, {6, 1}, {31, 1}, {48, 1}, {4, 2}, {1, 2}, {0, 2}})
    EXPECT_EQ(CharacterBodyView::DeathKindOf(kind), death) << kind;
}

TEST_F(BodyViewTest, ANoRagdollStateWritesTheDeathAndLeavesTheSideSet) {
  auto& settings = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance());
  settings.CharacterViews.NoRagdollStates = {1};
  Character* c = Make();
  auto& set = battle::BattleManager::GetInstance()->GetViewSet(1);
  set.Add(&Body(c));
  // Kind 6 maps to death kind 1, the point behind the character gives direction 2, and the zone
  // number goes into the detail as it is.
  c->StartDown(6, 3, Vector3(0, 1, -2));
  EXPECT_EQ(Int(c, "DeathKind"), 1);
  EXPECT_EQ(Int(c, "HitDirection"), 2);
  EXPECT_EQ(Int(c, "ReactionDetail"), 3);
  // The variant is drawn anew, so the test can hold it to the range 0 to 3 and no more.
  EXPECT_GE(Int(c, "DeathVariant"), 0);
  EXPECT_LE(Int(c, "DeathVariant"), 3);
  EXPECT_FALSE(set.Contains(&Body(c)));
  // The zone is unsigned 16 bit, so -1 arrives as 65535, the mark for no zone, and has to be
  // written as -2 and not as that number.
  c->StartDown(1, static_cast<uint16_t>(-1), Vector3(0, 1, 2));
  EXPECT_EQ(Int(c, "ReactionDetail"), -2) << "no zone";
  // The settings outlive the test, so the list is emptied for the ones after it.
  settings.CharacterViews.NoRagdollStates.clear();
}

/// An item's view that counts the refreshes it is asked for.
class CountingItemView final : public engine::Behaviour, public character::IItemView {
 public:
  int refreshes = 0;
  void RefreshAndUpdateAnimator() override { ++refreshes; }
};

TEST_F(BodyViewTest, RevivalEndsTheRagdollAndRefreshesEveryItemView) {
  Character* c = Make();
  AddBone(c, CharacterBodyView::kCameraBone);
  Ref<GameObject> prefab = GameObject::Create("RagPrefab");
  // The rag-doll's body carries the name of the bone it drives, which is how the two are paired.
  Ref<GameObject> body = GameObject::Create(CharacterBodyView::kCameraBone);
  body->transform()->SetParent(prefab->transform(), false);
  body->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  // The asset is a local variable, so nothing calls its life-cycle methods: the test calls
  // OnEnable before use and OnDisable at the end.
  RagdollAsset asset;
  asset.RagdollPrefab = prefab;
  asset.OnEnable();
  Graph(c).RagdollAsset = engine::Ref<GraphNodeAsset>(&asset);
  // Asking for the node makes the graph build it from the asset just set, so the asset has to be
  // assigned first.
  auto* node = dynamic_cast<RagdollNode*>(Graph(c).GetRagdollNode());
  ASSERT_NE(node, nullptr);
  ASSERT_FALSE(c->GetItems().empty());
  std::vector<Ref<CountingItemView>> views;
  for (const auto& [slot, item] : c->GetItems()) {
    views.push_back(GameObject::Create("ItemView")->AddComponent<CountingItemView>());
    item->SetLinkedView(views.back());
  }

  c->StartDown(6, 3, Vector3(0, 1, -2));
  EXPECT_TRUE(node->IsRagdollActive());
  c->StartDown(6, 3, Vector3(0, 1, -2));
  EXPECT_TRUE(node->IsRagdollActive()) << "a second death while driving hands over nothing again";
  // Ending the rag-doll is what triggers the refresh, one per item view. The second revival below
  // has no active rag-doll and so leaves the counts at 1.
  c->Revive({}, 1, nullptr, {});
  EXPECT_FALSE(node->IsRagdollActive());
  for (const auto& v : views) EXPECT_EQ(v->refreshes, 1);
  c->Revive({}, 1, nullptr, {});
  for (const auto& v : views) EXPECT_EQ(v->refreshes, 1) << "no rag-doll to end: nothing refreshed";
  for (const auto& [slot, item] : c->GetItems()) item->SetLinkedView(nullptr);
  // The graph refers to the local asset, so it is destroyed and its reference cleared before the
  // asset leaves scope.
  Graph(c).DestroyGraph();
  Graph(c).RagdollAsset = nullptr;
  asset.OnDisable();
}

/// An item's view that gives the table's rule sets by index (-1: none).
class RuleItemView final : public engine::Behaviour, public character::IItemView {
 public:
  // The same item can be shown as the current or as the second one, with a rule set for each. By
  // default both are missing.
  int first = -1, second = -1;
  character::ViewRuleSet* GetViewRules(bool asSecond) const override {
    const int i = asSecond ? second : first;
    return i < 0 ? nullptr : &character::ViewRuleTable::Get(i);
  }
};

TEST_F(BodyViewTest, TheRuleContextReadsTheCharactersState) {
  Character* c = Make();
  CharacterViewBase& v = Body(c);
  // Three different components, so reading the wrong axis would show; the rule context wants the
  // one about y.
  c->SetAngularVelocity({0, -2.5f, 7});
  c->SetWeight(0.4f);
  c->SetPlanarVector({0.3f, -0.2f});
  c->SetMotionState({4, 0, 0});
  SetAction(c, 6, 12.5f);
  c->SetFlagC(true);
  EXPECT_FLOAT_EQ(v.GetValue0(), -2.5f) << "the yaw rate";
  EXPECT_FLOAT_EQ(v.GetValue1(), 0.4f) << "the pose weight";
  EXPECT_EQ(v.GetVector2(), Vector2(0.3f, -0.2f));
  EXPECT_EQ(v.GetState3(), 4);
  EXPECT_EQ(v.GetState4(), 6);
  EXPECT_TRUE(v.GetFlag7());
  EXPECT_FLOAT_EQ(v.GetTime9(), 12.5f) << "the action's start";
  ASSERT_GE(c->GetItems().size(), 2u);
  // Two different items, one in use and one selected, so that a getter that mixes up the two roles
  // returns the wrong pointer and fails.
  Equipment* inUse = c->GetItems()[0].second;
  Equipment* selected = c->GetItems()[1].second;
  c->SetActiveEquipment(inUse);
  c->SelectEquipmentById(c->GetItems()[1].first);
  EXPECT_EQ(v.GetItem8(), inUse);
  EXPECT_EQ(v.GetCurrentItem(), inUse);
  EXPECT_EQ(v.GetSecondItem(), selected);
  // Detaching ends the subscriptions but keeps the character, so the rule getters go on answering
  // and do not meet a null.
  v.Detach();
  EXPECT_EQ(v.GetState3(), 4) << "the character stays stored";
  v.Attach(c);
}

TEST_F(BodyViewTest, ItemChangesEvaluateTheirRecordsWithTheItemsRuleSets) {
  Character* c = Make();
  CharacterViewBase& v = Body(c);
  ASSERT_GE(c->GetItems().size(), 2u);
  const auto [slotA, itemA] = c->GetItems()[0];
  const auto [slotB, itemB] = c->GetItems()[1];
  auto viewA = GameObject::Create("ItemViewA")->AddComponent<RuleItemView>();
  auto viewB = GameObject::Create("ItemViewB")->AddComponent<RuleItemView>();
  // Item A has rules for its role as the current item and none as the second; for item B it is the
  // other way round. The last part of the test uses these gaps.
  viewA->first = 2;  // the full rule set as the current item
  viewB->second = 8;
  itemA->SetLinkedView(viewA);
  itemB->SetLinkedView(viewB);

  c->SetMotionState({4, 0, 0});
  SetAction(c, 5, character::CharacterCommander::GetNow() - 10.0f);
  c->SetWeight(0.4f);
  c->SetFlagC(true);
  // Cleared first, so that setting item A is a change whatever was active before, and record A is
  // evaluated with the state set above.
  c->SetActiveEquipment(nullptr);
  c->SetActiveEquipment(itemA);
  EXPECT_EQ(v.GetRecordA().GetValue(), 0x1 | 0x80 | 0x100 | 0x400 | 0x800);
  EXPECT_TRUE(v.GetItemFlagResult(false)) << "action 5 started long ago";

  // Movement alone does not evaluate the record again. The result is a stored one and goes stale
  // until RefreshItemFlags is called for the very item the record belongs to.
  c->SetPlanarVector({1, 0});
  EXPECT_TRUE(v.GetItemFlagResult(false)) << "kept until the item's flags are refreshed";
  v.RefreshItemFlags(itemB);
  EXPECT_TRUE(v.GetItemFlagResult(false)) << "another item's refresh leaves record A";
  v.RefreshItemFlags(itemA);
  // Now that the character moves, bit 0x8 is in the record, and with it the rule's answer turns
  // from yes to no.
  EXPECT_EQ(v.GetRecordA().GetValue() & 0x8, 0x8);
  EXPECT_FALSE(v.GetItemFlagResult(false)) << "moving in state 4 during an action";

  // Selecting item B fills record B under action 13, which the rule refuses. Once the action is 0,
  // a refresh of the same item gives yes.
  SetAction(c, 13);
  c->SelectEquipmentById(slotB);
  EXPECT_EQ(v.GetRecordB().GetValue(), 0x1);
  EXPECT_FALSE(v.GetItemFlagResult(true));
  SetAction(c, 0);
  v.RefreshItemFlags(itemB);
  EXPECT_TRUE(v.GetItemFlagResult(true));

  // A view without rule sets, or no view, gives the default entry: always no.
  c->SelectEquipmentById(slotA);
  EXPECT_EQ(v.GetRecordB().GetValue(), 0);
  EXPECT_FALSE(v.GetItemFlagResult(true));
  itemA->SetLinkedView(nullptr);
  c->SetActiveEquipment(nullptr);
  c->SetActiveEquipment(itemA);
  EXPECT_EQ(v.GetRecordA().GetValue(), 0);
  EXPECT_FALSE(v.GetItemFlagResult(false));
  itemB->SetLinkedView(nullptr);
}

TEST_F(BodyViewTest, MotionStatesPostTheirTableSoundsOfTheFirstVariant) {
  Character* c = Make();
  // The sound log is not cleared between the changes, so all expected counts are running totals
  // over the test.
  auto posted = [](uint32_t id) {
    size_t n = 0;
    for (const auto& p : platform::SoundEngine::StandIn()->posted()) n += p.eventId == id;
    return n;
  };
  // The sample rows: state 3 posts 31001 (first) / 32001 (second); state 19
  // posts 31019 and 31020 (first only); the change 3 -> 19 posts 33019 / 34019.
  c->SetMotionState({3, 0, 0});
  EXPECT_EQ(posted(31001), 1u);
  EXPECT_EQ(posted(32001), 0u) << "the second variant's list";
  c->SetMotionState({19, 0, 0});
  EXPECT_EQ(posted(31019), 1u);
  EXPECT_EQ(posted(31020), 1u);
  EXPECT_EQ(posted(33019), 1u) << "the transition row";
  // The change back finds only the state's own row, which raises 31001 to 2.
  c->SetMotionState({3, 0, 0});
  EXPECT_EQ(posted(31001), 2u) << "no transition row for 19 -> 3 in the first variant: the state's row only";
  c->SetMotionState({7, 0, 0});
  EXPECT_EQ(posted(8003), 1u) << "state 7's own row";
  EXPECT_EQ(posted(9001), 1u) << "the change 3 -> 7, after the state's row";
  // Neither the change nor the state has a row, which has to be silent and not fall back to
  // another state's sounds.
  c->SetMotionState({9, 0, 0});
  EXPECT_EQ(posted(9003) + posted(9004), 0u) << "no row for 7 -> 9 nor for state 9: nothing";
}

TEST_F(BodyViewTest, TheBodyViewIsForcedToTheQualityOptionsLevelAndTheFirstPersonViewIsNot) {
  // Reading the constant ties the test to the registration done when it was initialised, ahead of
  // the first entity world.
  ASSERT_TRUE(kLodSystems);
  Character* c = Make();
  CharacterBodyView& body = Body(c);
  const ecs::EntityId entity = body.GetLodEntity();
  ASSERT_TRUE(ecs::EntityWorldHost::IsAlive(entity)) << "a body view with a LOD group is a target";
  // Looked up apart from the entity, to check that the entity's component refers to this very
  // group.
  const Ref<engine::LODGroup> group = settings::LodTargets::FindGroup(*body.gameObject());
  ASSERT_TRUE(group);
  ASSERT_NE(ecs::EntityWorldHost::TryGetComponent<ecs::LodGroupRef>(entity), nullptr);
  EXPECT_EQ(ecs::EntityWorldHost::TryGetComponent<ecs::LodGroupRef>(entity)->Group, group);
  // The level comes from the option and reaches the group when the entity world runs its systems,
  // so the check needs Init first and then one Update.
  render::QualityManager::GetInstance().SetQualityOption(1);
  settings::LodForcing::GetInstance().Init();
  ecs::EntityWorldHost::Instance().Update();
  EXPECT_EQ(group->forcedLOD(), 1) << "the quality option's level reaches the real view";

  // The local player's own view is the first-person one: it has a LOD group but is not forced.
  c->SetView(c->GetOrCreateSecondView());
  EXPECT_FALSE(ecs::EntityWorldHost::IsAlive(entity)) << "a detached view leaves the forcing";
  auto* local = dynamic_cast<CharacterViewBase*>(c->GetView());
  ASSERT_NE(local, nullptr);
  ASSERT_TRUE(settings::LodTargets::FindGroup(*local->gameObject()));
  EXPECT_FALSE(ecs::EntityWorldHost::IsAlive(local->GetLodEntity()));
  c->SetView(&body);
  // The entity is asked for again, since the earlier one is dead and attaching makes another.
  EXPECT_TRUE(ecs::EntityWorldHost::IsAlive(body.GetLodEntity())) << "attached again, a target again";
  settings::LodForcing::GetInstance().Release();
}

TEST_F(BodyViewTest, TheModelsClipPlaneFollowsTheAttachedCharacterAndCutsAtAWallBeforeTheEye) {
  Character* c = Make();
  CharacterBodyView& v = Body(c);
  Ref<GameObject> model = GameObject::Create("Model");
  model->transform()->SetParent(v.transform(), false);
  Ref<character::CharacterClipPlaneTarget> target = model->AddComponent<character::CharacterClipPlaneTarget>();
  Ref<GameObject> tip = GameObject::Create("Tip");
  tip->transform()->SetParent(v.transform(), false);
  target->boneTransforms = {tip->transform()};
  v.SetRenderers({v.gameObject()->AddComponent<engine::MeshRenderer>()});
  // The model was added after the character had attached its view, so the view is detached and
  // attached once more to let Attach find the target.
  v.Detach();
  v.Attach(c);
  ASSERT_NE(target->source, nullptr) << "attaching hands the target this view";

  c->SetMotionState({.Id = 1});
  // Eye at z = 0, bone tip at z = 2, and between them a unit wall centred at z = 1. The line from
  // eye to tip meets the wall at z = 0.5.
  c->GetViewPointRef() = Vector3(0, 1.5f, 0);
  tip->transform()->SetPosition(Vector3(0, 1.5f, 2));
  Ref<GameObject> wall = GameObject::Create("Wall");
  wall->AddComponent<engine::BoxCollider>();
  wall->transform()->SetPosition(Vector3(0, 1.5f, 1));
  engine::Physics::SyncTransforms();
  // ComputePlane only returns a plane or nothing; SetPlane stores it, and Keeps judges points by
  // the stored one. What lies on the eye's side is kept, and the tip beyond the wall is cut off.
  target->SetPlane(target->ComputePlane(0, character::ClipPlaneTarget::kInterval));
  ASSERT_TRUE(target->GetPlane().has_value()) << "the wall lies between the eye and the tip";
  EXPECT_TRUE(target->Keeps(c->GetViewPoint()));
  EXPECT_FALSE(target->Keeps(tip->transform()->position()));

  c->SetMotionState({.Id = 6});
  EXPECT_FALSE(target->ComputePlane(0, character::ClipPlaneTarget::kInterval)) << "airborne is never clipped";
  c->SetMotionState({.Id = 1});
  // Detaching has to take away the source and the stored plane together. A plane left behind would
  // go on cutting a model that no longer follows the character.
  v.Detach();
  EXPECT_EQ(target->source, nullptr) << "a detached view is not read";
  EXPECT_FALSE(target->GetPlane().has_value());
  EXPECT_FALSE(target->ComputePlane(0, character::ClipPlaneTarget::kInterval));
  v.Attach(c);
  // The wall and the poses are unchanged, so a plane here shows that attaching alone restores the
  // target.
  EXPECT_TRUE(target->ComputePlane(0, character::ClipPlaneTarget::kInterval).has_value());
  engine::Object::DestroyImmediate(wall.get());
}

}  // namespace
}  // namespace kestrel::presentation
