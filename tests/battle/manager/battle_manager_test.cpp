// The battle manager as the battle scene's component: its camera rig parts,
// screen effects, hits, clocked effects, trajectory preview, scene-item
// markers, shake levels, and the session's camera step onto its cameras.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/Time.h"
#include "render/culling/VisibilityManager.h"
#include "render/mesh/ModelUtilities.h"
#include "util/VisibilityCullingManager.h"
#include "battle/BattleFixture.h"
#include "battle/audio/BattleAudio.h"
#include "platform/SoundStandIn.h"
#include "battle/manager/CameraShakeSettings.h"
#include "battle/effects/ScreenEffectTriggers.h"
#include "battle/manager/SceneEffects.h"
#include "battle/session/CameraRig.h"
#include "battle/session/Focus.h"
#include "battle/session/TeamList.h"
#include "core/AppEvent.h"
#include "session/AppHooks.h"
#include "engine/AnimationCurve.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::battle {
namespace {

using engine::Vector3;
using testing::BattleFixture;

// Drives the battle manager through a fixture that supplies a session, a battle context and a
// frame driver, then reads the results back from the parts, cameras and views the manager holds.
// The test class adds two cameras and a root with named child parts, which must exist before Setup
// because Setup looks them up. Most tests call Setup first, then make a request and run a Tick or
// a whole frame. The effects switch, the resource root and the manager instance outlive a single
// test, so they are put back afterwards.
struct ShakingItem final : ISceneItem, IShakeTarget {
  explicit ShakingItem(uint64_t id, Vector3 p = {}) : id_(id), position(p) {}
  ecs::PackedId GetId() const override { return id_; }
  bool IsInteractable() const override { return true; }
  bool IsDestroyed() const override { return false; }
  Vector3 GetItemPosition() const override { return position; }
  ShakeState& GetShakeState() override { return shake; }
  Vector3 GetShakePosition() const override { return position; }
  bool HasStrictDistanceLevels() const override { return strict; }
  ecs::PackedId id_;
  bool strict = false;
  Vector3 position;
  ShakeState shake;
};

class BattleManagerTest : public BattleFixture {
 protected:
  // The root is set and the settings file written before anything asks for the shake settings, so
  // they load from this directory. The file's empty field list leaves the default distances in
  // force.
  BattleManagerTest() {
    engine::Resources::SetRoot(dir.path());
    dir.Write("settings/CameraShakeSettings.asset",
              R"({"kind": "settings", "type": "CameraShakeSettings", "name": "Shake", "fields": {}})");
    Manager().mainCamera = engine::GameObject::Create("main")->AddComponent<engine::Camera>();
    Manager().secondCamera = engine::GameObject::Create("second")->AddComponent<engine::Camera>();
    root = engine::GameObject::Create("root");
    Manager().cameraRoot = root->AddComponent<CameraRoot>();
    root->AddComponent<CloseRangeEffect>()->SetEnabled(false);
    root->AddComponent<FocusedBuffEffects>();
    for (const char* name : parts) AddPart(name);
  }
  // Both cameras are read through the manager, so a manager with both set must exist at this
  // point. Tests that end the manager therefore hand its cameras on to the next one. The objects
  // go before the resources unload and the old root returns.
  ~BattleManagerTest() override {
    for (auto* o : {root.get(), Manager().mainCamera->gameObject().get(), Manager().secondCamera->gameObject().get()}) {
      if (o) engine::Object::DestroyImmediate(o);
    }
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot);
  }
  BattleManager& Manager() { return *BattleManager::GetInstance(); }
  // A second call with the same name adds a second child instead of replacing the first. Each part
  // has its own material, so a property set on one can't show on another.
  engine::Ref<ScreenEffectPart> AddPart(const std::string& name) {
    auto child = engine::GameObject::Create(name);
    child->transform()->SetParent(root->transform(), false);
    auto part = child->AddComponent<ScreenEffectPart>();
    part->partName = name;
    part->material = engine::Material::Create(engine::Shader::Define("test/" + name));
    return part;
  }
  // The instance goes with UnloadAll in the destructor, so clips that one test puts into it don't
  // reach the next.
  CameraShakeSettings& Shake() { return *CameraShakeSettings::GetInstance(); }

  // Member initialisers run before the constructor body, so this keeps the root from before
  // SetRoot, for the destructor to restore.
  std::string previousRoot = engine::Resources::Root();
  kestrel::testing::TempDir dir;
  engine::Ref<engine::GameObject> root;
  std::vector<const char*> parts = {BattleManager::kOverlayPart, BattleManager::kTintPart, BattleManager::kFlashPart,
                                    BattleManager::kBackdropPart, BattleManager::kBindingPart};
};

TEST_F(BattleManagerTest, SetupMakesItsObjectsAndKeepsGoingPastMissingOrDoubledParts) {
  // The constructor has already made one tint part; this second one causes the single error
  // expected below.
  AddPart(BattleManager::kTintPart);
  auto services = engine::GameObject::Create("services");
  auto culling = services->AddComponent<util::VisibilityCullingManager>();
  // Uses up the periodic check at the present time, so that the true answer at the end comes from
  // OnBattleStart and not from the interval having run out.
  render::ModelUtilities::TryBeginPeriodicCheck(engine::Time::time(), 1000);
  kestrel::testing::LogCapture capture;
  Manager().Setup();
  EXPECT_EQ(culling->GetCamera().get(), Manager().mainCamera.get()) << "culling measures from the main camera";
  EXPECT_EQ(capture.Count(engine::LogType::Error, "camera part"), 1u) << "the doubled tint part";
  EXPECT_EQ(capture.Count(engine::LogType::Error, "no part"), 0u);
  EXPECT_TRUE(Manager().IsSetUp());
  EXPECT_FALSE(Manager().mainCamera->enabled()) << "off until the battle starts";
  EXPECT_FALSE(Manager().secondCamera->enabled());
  EXPECT_EQ(Manager().GetShakePivot()->transform()->parent().get(), Manager().GetShakeRig()->transform().get());
  ASSERT_NE(Manager().GetBulletHoles(), nullptr);
  EXPECT_TRUE(Manager().GetPropertyBinding().IsBound());
  EXPECT_NE(Manager().GetScreenPulse(), nullptr);
  EXPECT_NE(Manager().GetCameraMount().get(), nullptr);
  EXPECT_NE(Manager().GetTrajectoryView().get(), nullptr);
  std::vector<int32_t> posted;
  // The poster holds a reference to the local vector, so it is taken out again right after the
  // start and can't be called once the vector is gone.
  session::AppHooks::SetAppEventPoster([&posted](const AppEvent& e) {
    posted.push_back(e.Type);
    return true;
  });
  Manager().OnBattleStart();
  session::AppHooks::SetAppEventPoster(nullptr);
  EXPECT_EQ(posted, std::vector<int32_t>{kAppEventBattleStart}) << "the voice chat hears of the battle once";
  EXPECT_TRUE(Manager().mainCamera->enabled());
  EXPECT_TRUE(Manager().secondCamera->enabled());
  EXPECT_TRUE(render::ModelUtilities::TryBeginPeriodicCheck(engine::Time::time(), 1000))
      << "the start lets the model check run at once";
  engine::Object::DestroyImmediate(services.get());
}

// Records each visibility event it receives. The sphere has radius 1 and its centre ten units
// along z, in view of a camera at the origin with no rotation. HasMoved stays false, so the
// expected event can't depend on a reported move.
struct Cullable final : render::ICullable {
  engine::BoundingSphere sphere{{0, 0, 10}, 1};
  int index = -1;
  std::vector<bool> events;
  bool HasMoved() const override { return false; }
  void SetMoved(bool) override {}
  engine::BoundingSphere GetBoundingSphere() const override { return sphere; }
  int GetCullIndex() const override { return index; }
  void SetCullIndex(int i) override { index = i; }
  void OnVisibilityEvent(const engine::CullingGroupEvent& e) override { events.push_back(e.isVisible); }
};

// Counts its rebuilds; because the count is raised before the comparison, the first call already
// returns true.
struct Rebuilt final : render::IRebuildable {
  int count = 0;
  bool Rebuild() override { return ++count > 0; }
};

TEST_F(BattleManagerTest, TheBattlesVisibilityManagerFollowsTheMainCameraAndEndsWithTheBattle) {
  render::VisibilityManager* visibility = render::VisibilityManager::GetInstance();
  ASSERT_NE(visibility, nullptr) << "made with the manager";
  EXPECT_EQ(visibility->gameObject().get(), Manager().gameObject().get());
  // A fixed aspect gives the view a known shape for the visibility check.
  Manager().mainCamera->SetAspect(1);
  Manager().Setup();
  EXPECT_EQ(visibility->GetTargetCamera(), Manager().mainCamera.get());

  Cullable ahead;
  Rebuilt wall;
  visibility->AddCullable(&ahead);
  visibility->MarkForRebuild(&wall);
  // One frame has to do both jobs, the culling of the sphere and the rebuild of the wall; neither
  // may wait for the next.
  driver.Frame();
  EXPECT_EQ(ahead.events, std::vector<bool>{true}) << "evaluated against the main camera in the frame";
  EXPECT_EQ(wall.count, 1) << "the frame's update rebuilds";

  // Release and End are separate steps: after Release the visibility manager still exists without
  // a camera, and only End takes it away.
  Session().Release();
  EXPECT_EQ(visibility->GetTargetCamera(), nullptr) << "the session's end forgets the camera";
  // The cullable is a local of this test, so it leaves the visibility manager while both still
  // exist.
  visibility->RemoveCullable(&ahead);
  // The camera references live in the manager that End drops. They are saved here and given to its
  // successor, since the fixture's destructor reads both.
  auto cameras = std::make_pair(Manager().mainCamera, Manager().secondCamera);
  BattleManager::End();
  EXPECT_EQ(render::VisibilityManager::GetInstance(), nullptr);
  BattleManager::Begin().SetSession(ActiveBattle::GetSession());
  std::tie(Manager().mainCamera, Manager().secondCamera) = cameras;
  EXPECT_NE(render::VisibilityManager::GetInstance(), nullptr) << "a new battle makes a new one";
}

// The battle scene's own manager replaces the stand-in the battle's start made, and with it goes the stand-in's
// visibility manager: the scene's manager must bring its own, or no wall mesh is rebuilt for the whole battle.
TEST_F(BattleManagerTest, TheScenesManagerTakingOverFromTheStandInKeepsAVisibilityManager) {
  auto cameras = std::make_pair(Manager().mainCamera, Manager().secondCamera);
  BattleManager::End();
  BattleManager::Begin();
  engine::Ref<engine::GameObject> scene = engine::GameObject::Create("BattleManager");
  // Adding the component is enough to take over: the instance is already the new one although
  // Setup hasn't been called.
  BattleManager* own = scene->AddComponent<BattleManager>().get();
  ASSERT_EQ(BattleManager::GetInstance(), own);
  render::VisibilityManager* visibility = render::VisibilityManager::GetInstance();
  ASSERT_NE(visibility, nullptr);
  EXPECT_EQ(visibility->gameObject().get(), scene.get());
  Rebuilt wall;
  visibility->MarkForRebuild(&wall);
  driver.Frame();
  EXPECT_EQ(wall.count, 1);
  engine::Object::DestroyImmediate(scene.get());
  EXPECT_EQ(render::VisibilityManager::GetInstance(), nullptr) << "it ends with the scene's manager";
  // The scene's manager is gone now, and the fixture's destructor needs an instance to reach the
  // cameras.
  BattleManager::Begin().SetSession(ActiveBattle::GetSession());
  std::tie(Manager().mainCamera, Manager().secondCamera) = cameras;
}

TEST_F(BattleManagerTest, AMissingPartLeavesItsEffectOutAndTheRestWorking) {
  parts.clear();
  // The new root gets the tint part alone, so four of the five names are missing: overlay, flash,
  // backdrop and binding.
  engine::Object::DestroyImmediate(root.get());
  root = engine::GameObject::Create("root");
  Manager().cameraRoot = root->AddComponent<CameraRoot>();
  AddPart(BattleManager::kTintPart);
  kestrel::testing::LogCapture capture;
  Manager().Setup();
  EXPECT_EQ(capture.Count(engine::LogType::Error, "has no part named"), 4u);
  // The missing binding part counts twice, once among the four above and once here, because there
  // is nothing to bind.
  EXPECT_EQ(capture.Count(engine::LogType::Error, "no part to bind"), 1u);
  EXPECT_FALSE(Manager().GetPropertyBinding().IsBound());
  EXPECT_EQ(Manager().GetScreenPulse(), nullptr);
  Manager().SetTintStrength(0.5f);
  EXPECT_TRUE(Manager().GetPart(BattleManager::kTintPart)->enabled());
  Manager().NotifyHit(nullptr, std::nullopt, true);  // no flash part: nothing breaks
}

TEST_F(BattleManagerTest, TintOneSwitchesOffAndAnyOtherValueSetsTheStrength) {
  Manager().Setup();
  auto tint = Manager().GetPart(BattleManager::kTintPart);
  // The value 1 means off, not full strength: 0.999 keeps the part on and reaches its material,
  // while exactly 1 disables it.
  Manager().SetTintStrength(0.999f);
  EXPECT_TRUE(tint->enabled());
  EXPECT_FLOAT_EQ(tint->material->GetFloat(BattleManager::TintPropertyId()), 0.999f);
  Manager().SetTintStrength(1.0f);
  EXPECT_FALSE(tint->enabled());

  // A refused request shows only on a part that is off. The tint is off from the step before, and
  // the overlay is switched off by hand, so either one coming on would mean the switch was
  // ignored.
  BattleManager::SetEffectsEnabled(false);
  Manager().SetTintStrength(0.5f);
  Manager().GetPart(BattleManager::kOverlayPart)->SetEnabled(false);
  Manager().SetOverlayEnabled(true);
  Manager().PlayCloseRangeEffect();
  EXPECT_FALSE(tint->enabled()) << "effects off";
  EXPECT_FALSE(Manager().GetPart(BattleManager::kOverlayPart)->enabled());
  EXPECT_EQ(root->GetComponent<CloseRangeEffect>()->GetPlays(), 0);
  // The switch is static and would stay off for later tests. The play that now counts also shows
  // that the earlier zero came from the switch.
  BattleManager::SetEffectsEnabled(true);
  Manager().PlayCloseRangeEffect();
  EXPECT_EQ(root->GetComponent<CloseRangeEffect>()->GetPlays(), 1);
}

TEST_F(BattleManagerTest, TheBackdropFaderRunsFromItsSourceWhileOnAndSwitchesItsPartOff) {
  Manager().Setup();
  auto backdrop = Manager().GetPart(BattleManager::kBackdropPart);
  // Disabled beforehand, so that the enabled state below can only come from starting the fader.
  backdrop->SetEnabled(false);
  Manager().SetScreenFader(true, [] { return 1.0f; });
  EXPECT_TRUE(backdrop->enabled());
  EXPECT_TRUE(Manager().GetScreenFader()->IsRunning());
  // Stopping needs no source, so null is passed; the call both stops the fader and disables the
  // part.
  Manager().SetScreenFader(false, nullptr);
  EXPECT_FALSE(backdrop->enabled());
  EXPECT_FALSE(Manager().GetScreenFader()->IsRunning());
  BattleManager::SetEffectsEnabled(false);
  Manager().SetScreenFader(true, [] { return 1.0f; });
  EXPECT_FALSE(backdrop->enabled()) << "effects off";
  BattleManager::SetEffectsEnabled(true);
}

TEST_F(BattleManagerTest, HitsRaiseTheContextsEventsAndFlashOnlyWithEffectsOn) {
  Manager().Setup();
  // The indicator handler adds up the values it is given, so a total of 1 after one raise also
  // checks that the value was 1.
  int hits = 0, indicators = 0, misses = 0;
  Context().CharacterHit.Add([&hits](IBattleCharacter*, std::optional<Vector3>) { ++hits; });
  Context().HitIndicator.Add([&indicators](int32_t v) { indicators += v; });
  Context().NearMiss.Add([&misses](IBattleCharacter*, Vector3) { ++misses; });
  BattleManager::SetEffectsEnabled(false);
  // The effects switch holds back the flash but not the event. Over the two hits the event is
  // raised twice and the pulse plays once.
  Manager().NotifyHit(nullptr, Vector3(1, 2, 3), true);
  EXPECT_EQ(Manager().GetScreenPulse()->GetPlays(), 0);
  EXPECT_EQ(hits, 1) << "raised with effects off";
  BattleManager::SetEffectsEnabled(true);
  // This hit has no position; it still flashes and still raises the event.
  Manager().NotifyHit(nullptr, std::nullopt, true);
  EXPECT_EQ(Manager().GetScreenPulse()->GetPlays(), 1);
  Manager().RaiseHitIndicator();
  Manager().NotifyNearMiss(nullptr, {});
  EXPECT_EQ(hits, 2);
  EXPECT_EQ(indicators, 1);
  EXPECT_EQ(misses, 1);
}

TEST_F(BattleManagerTest, OnlyTheLastTrajectoryRequestIsDrawnAndTheStepHidesIt) {
  Manager().Setup();
  TrajectoryView& view = *Manager().GetTrajectoryView();
  Manager().Tick();
  EXPECT_FALSE(view.IsShown());
  // A request is only stored until it is drawn, and a later one overwrites it. Row 4 with 2 is
  // lost and row 9 with 3 is drawn once; 3 is odd, so the drawn flag is true.
  Manager().RequestTrajectory(4, 2);
  Manager().RequestTrajectory(9, 3);
  Manager().DrawPendingTrajectory();
  EXPECT_EQ(view.GetDraws(), 1);
  EXPECT_EQ(view.GetDrawnRow(), 9);
  EXPECT_TRUE(view.GetDrawnFlag()) << "odd flag";
  Manager().DrawPendingTrajectory();
  EXPECT_EQ(view.GetDraws(), 1) << "the request was used";
  // The preview lasts only until the next Tick, so keeping it on screen takes a new request and
  // draw in each step.
  Manager().Tick();
  EXPECT_FALSE(view.IsShown());
}

TEST_F(BattleManagerTest, SceneItemMarkersLookItemsUpByTheirWholeId) {
  Manager().Setup();
  Session().SetLocalPlayerId(3);
  // Kind 10, owner 3, more than the low 8 bits set.
  ShakingItem item((uint64_t{10} << 40) | (uint64_t{3} << 32) | 0x105, {1, 2, 3});
  Manager().RegisterSceneItem(&item);
  Vector3 position;
  EXPECT_TRUE(Manager().TryGetSceneItemPosition(item.GetId(), position));
  EXPECT_EQ(position, Vector3(1, 2, 3));
  // The owner bits of the id hold 3, the same as the local player id set above, which makes the
  // item local.
  EXPECT_TRUE(Manager().IsSceneItemLocal(item.GetId()));
  // 0x05 is the low byte of the item's 0x105. A lookup that cut ids down to eight bits would find
  // the item here, so this one has to fail.
  EXPECT_FALSE(Manager().TryGetSceneItemPosition(ecs::PackedId(0x05), position));
  // The failed lookup also clears its output, which still held (1, 2, 3) from the successful one.
  EXPECT_EQ(position, Vector3());

  auto list = std::make_shared<TeamList>(TeamList::kTeamOne);
  Context().PublishTeamOneState(list);
  // Tick takes the targeted id from the published list and its position from the registered items,
  // so the marker needs both.
  list->SetTargetedItem(item.GetId());
  Manager().Tick();
  ASSERT_TRUE(Manager().GetTargetMarkers()->GetShown().has_value());
  EXPECT_TRUE(Manager().GetTargetMarkers()->IsShownLocal());
  // The list still targets the item; losing the registration alone is enough to remove the marker
  // at the next Tick.
  Manager().UnregisterSceneItem(&item);
  Manager().Tick();
  EXPECT_FALSE(Manager().GetTargetMarkers()->GetShown().has_value()) << "its position is gone";
}

TEST_F(BattleManagerTest, ShakeLevelsComeFromDistancesOrTheCameraAndNeedTheirClip) {
  Manager().Setup();
  // Every level used below needs a clip, since a level whose slot is empty is not given to an
  // item.
  Shake().ShakeClips = {engine::AnimationClip::Create("1", 1), engine::AnimationClip::Create("2", 1),
                        engine::AnimationClip::Create("3", 1)};
  // Measured from the origin with the default limits 5, 10 and 20: distance 1 gives level 1, 7
  // gives level 2 and 15 gives level 3. Distance 40 is past the last limit, so that item keeps its
  // initial 0.
  ShakingItem near(1, {1, 0, 0}), middle(2, {7, 0, 0}), far(3, {15, 0, 0}), beyond(4, {40, 0, 0});
  for (ShakingItem* i : {&near, &middle, &far, &beyond}) Context().AddSelectableItem(i);
  Manager().UpdateDistanceLevels({});
  EXPECT_EQ(near.shake.level, 1);
  EXPECT_EQ(middle.shake.level, 2);
  EXPECT_EQ(far.shake.level, 3);
  EXPECT_EQ(beyond.shake.level, 0) << "unchanged";
  EXPECT_EQ(root->GetComponent<CloseRangeEffect>()->GetPlays(), 1) << "the camera is within the effect distance";
  // Exactly at the near distance: a plain target takes the middle level, a strict one nothing.
  ShakingItem edge(5, {5, 0, 0}), strictEdge(6, {5, 0, 0}), strictMiddle(7, {7, 0, 0});
  strictEdge.strict = strictMiddle.strict = true;
  for (ShakingItem* i : {&edge, &strictEdge, &strictMiddle}) Context().AddSelectableItem(i);
  Manager().UpdateDistanceLevels({});
  EXPECT_EQ(edge.shake.level, 2);
  EXPECT_EQ(strictEdge.shake.level, 0);
  // Strictness matters only on the limit itself: at 7, between the limits, a strict target gets
  // the same level as a plain one.
  EXPECT_EQ(strictMiddle.shake.level, 2);
  for (ShakingItem* i : {&edge, &strictEdge, &strictMiddle}) Context().RemoveSelectableItem(i);

  // Answers outside 1 to 3 are ignored. The item at 40 still has level 0, so a stored 4 would show
  // on it.
  for (int answer : {0, 4}) Manager().SetShakeLevelsFromCamera([answer](Vector3) { return answer; });
  EXPECT_EQ(beyond.shake.level, 0);
  // Setting a level also restarts the shake. With 0.4 left standing, the new clip would begin
  // partway through.
  near.shake.time = 0.4f;
  Manager().SetShakeLevelsFromCamera([](Vector3) { return 3; });
  for (ShakingItem* i : {&near, &middle, &far, &beyond}) EXPECT_EQ(i->shake.level, 3);
  EXPECT_FLOAT_EQ(near.shake.time, 0.0f);
  // Levels count from 1 and slots from 0, so this empties level 2, and the request for it leaves
  // the items at 3.
  Shake().ShakeClips[1] = nullptr;
  Manager().SetAllShakeLevels(2);
  EXPECT_EQ(near.shake.level, 3) << "no clip for level 2";
  // The items are locals of this test and were added by pointer, so they leave the context before
  // they go out of scope.
  for (ShakingItem* i : {&near, &middle, &far, &beyond}) Context().RemoveSelectableItem(i);
}

TEST_F(BattleManagerTest, BattleEmitterSoundsPlayOnTheImpactAnchorOnceItExists) {
  platform::testing::ScopedSoundStandIn sound;
  // A sound without an anchor is dropped, not kept for later: after Setup the count is two, not
  // three.
  BattleAudio::PlayOnBattleEmitter(55, 4, 7);
  EXPECT_TRUE(sound.standIn->posted().empty()) << "no anchor before the set-up";
  Manager().Setup();
  BattleAudio::PlayOnBattleEmitter(55, 4, 7);
  // Both calls use the same anchor as emitter, so the 8 given here replaces the 7 that the first
  // call set under 4.
  BattleAudio::PlayNamedOnBattleEmitter("Impact", 4, 8);
  const int64_t anchor = Manager().GetImpactAnchor()->GetInstanceID();
  const auto posted = sound.standIn->posted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].eventId, 55u);
  EXPECT_EQ(posted[0].emitterId, anchor);
  EXPECT_EQ(sound.standIn->SwitchOf(4, anchor), std::optional<uint32_t>(8u));
  // Posting at a position moves the sound anchor there.
  Manager().PostEventIdAt(56, {3, 0, 0});
  EXPECT_EQ(Manager().GetSoundAnchor()->transform()->position(), Vector3(3, 0, 0));
}

// Serves as the focus and as its own camera target, giving a fixed pose with the level and time a
// test chooses. The fields of view differ, 50 for the main camera and 40 for the second, so a
// mix-up would show.
struct PoseTarget final : IFocusTarget, ICameraTarget {
  ICameraTarget* GetCameraTarget() override { return this; }
  void LateUpdatePose(CameraPose& pose) override {
    pose.position = {1, 2, 3};
    pose.rotation = engine::Quaternion::identity();
    pose.SetFieldsOfView(50, 40);
    pose.nearClipPlane = 0.2f;
    pose.shakeLevel = level;
    pose.shakeTime = time;
  }
  int level = 0;
  float time = 0;
};

TEST_F(BattleManagerTest, TheCameraStepPosesTheCamerasAndSamplesOnlyALiveShakeClip) {
  Manager().Setup();
  Session().LoadSceneContent();  // makes the camera pose and rig
  auto clip = engine::AnimationClip::Create("2", 0.5f);
  engine::AnimationCurve yaw;
  // Two equal keys hold the yaw at 90 degrees through the whole clip, so the expected rotation
  // doesn't depend on the sampled time.
  yaw.AddKey({0, 90, 0, 0});
  yaw.AddKey({0.5f, 90, 0, 0});
  clip->SetCurve("ShakePivot", "localEulerAngles.y", yaw);
  Shake().ShakeClips[1] = clip;
  PoseTarget target;
  Session().SetState(BattleSession::kLive);
  Session().SetFocus(&target);

  struct Case {
    int level;
    float time;
    bool shaken;
  };
  // Level 4 has no clip slot, and 0.5 is the clip's full length, which counts as finished. Only
  // level 2 at 0.1 falls inside the clip and turns the camera.
  for (const Case& c : {Case{4, 0.1f, false}, Case{2, 0.5f, false}, Case{2, 0.1f, true}}) {
    target.level = c.level;
    target.time = c.time;
    Session().LateUpdateCamera();
    engine::Transform& camera = *Manager().mainCamera->transform();
    EXPECT_EQ(camera.position(), Vector3(1, 2, 3));
    const engine::Quaternion plain = engine::Quaternion::identity();
    // The clip's yaw of 90 degrees is combined with a half turn about the same axis, 270 in all.
    // The half turn belongs to the shaken pose only; without a live clip the camera keeps the
    // target's rotation.
    const engine::Quaternion shaken = engine::Quaternion::Euler(0, 90, 0) * engine::Quaternion::Euler(0, 180, 0);
    EXPECT_LT(engine::Quaternion::Angle(camera.rotation(), c.shaken ? shaken : plain), 0.01f)
        << "level " << c.level << " at " << c.time;
  }
  EXPECT_FLOAT_EQ(Manager().mainCamera->fieldOfView(), 50);
  EXPECT_FLOAT_EQ(Manager().mainCamera->nearClipPlane(), 0.2f);
  EXPECT_FLOAT_EQ(Manager().secondCamera->fieldOfView(), 40);
  // The target is a local, so the session lets go of it before it goes out of scope.
  Session().SetFocus(nullptr);
}

}  // namespace
}  // namespace kestrel::battle
