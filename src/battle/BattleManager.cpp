/*
 * Runs the scene side of a battle: cameras, shake, screen effects, hit reports and sound anchors.
 * Awake settles which manager is current and adds the battle-scoped components, Setup builds the
 * helper objects and collects the camera rig's parts, and OnBattleStart switches the cameras on.
 * Tick and ApplyCameraPose then work on what Setup made, while the hit, shake and sound calls look
 * up the battle context or an anchor and skip what they cannot reach. OnRelease destroys the
 * helper objects, which stand apart from the manager's own object.
 */
#include "battle/BattleManager.h"

#include "battle/BattleFlag.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/audio/BattleAudio.h"
#include "battle/commands/CommandCenter.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/effects/Effects.h"
#include "battle/effects/ScreenEffectTriggers.h"
#include "battle/manager/BulletHolePool.h"
#include "battle/manager/CameraShakeSettings.h"
#include "battle/ports/Sounds.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CameraRig.h"
#include "battle/session/TeamList.h"
#include "battle/util/BattleUtilities.h"
#include "battle/util/CharacterRegistry.h"
#include "core/AppEvent.h"
#include "core/Log.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "platform/SoundIds.h"
#include "render/culling/VisibilityManager.h"
#include "render/mesh/ModelUtilities.h"
#include "session/AppHooks.h"
#include "session/AssetProvider.h"
#include "settings/BattleSettings.h"
#include "util/VisibilityCullingManager.h"

namespace kestrel::battle {

namespace {
// Distance bands of the visibility culling, in metres from the camera.
constexpr float kCullingNear = 20.0f;
constexpr float kCullingMiddle = 50.0f;

// The hook is a function static and not a member, so it stays set from one battle's manager to the
// next.
std::function<void(int)>& SceneSwitch() {
  static std::function<void(int)> hook;
  return hook;
}
}  // namespace

// Ends the current manager, if there is one, before making its own, so two never compete for the
// instance.
BattleManager& BattleManager::Begin() {
  End();
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("BattleManager");
  BattleManager& manager = *object->AddComponent<BattleManager>();
  // The mark has two uses: a later manager's Awake may end this one, and Setup does not report the
  // missing camera rig.
  manager.standIn_ = true;
  // The battle's culling and wall-mesh service lives and dies with the manager's object.
  if (!render::VisibilityManager::GetInstance()) object->AddComponent<render::VisibilityManager>();
  return manager;
}

BattleManager::BattleManager() = default;
BattleManager::~BattleManager() = default;

void BattleManager::Awake() {
  if (BattleManager* current = GetInstance(); current && current != this && current->standIn_) End();
  BattleSingleton::Awake();
  // The battle's visual effects (tracers, hits) live and die with the manager's object.
  if (GetInstance() == this && !EffectManager::GetInstance()) gameObject()->AddComponent<EffectManager>();
  // So does the culling and wall-mesh service: the stand-in that made one took it along when it went.
  if (GetInstance() == this && !render::VisibilityManager::GetInstance())
    gameObject()->AddComponent<render::VisibilityManager>();
  // The shared equipment flag lives on the manager's object, so it ends with the battle.
  if (GetInstance() == this && !gameObject()->GetComponent<BattleFlagBroadcaster>())
    gameObject()->AddComponent<BattleFlagBroadcaster>();
  // The battle's action lists are battle-scoped too: made with it, gone with its object.
  if (GetInstance() == this && !OneShotActionList::HasInstance()) gameObject()->AddComponent<OneShotActionList>();
  if (GetInstance() == this && !RepeatingActionList::HasInstance()) gameObject()->AddComponent<RepeatingActionList>();
}

// Destroys the whole object at once, so the components that Awake added to it go too. Without a
// current manager it does nothing.
void BattleManager::End() {
  BattleManager* current = GetInstance();
  if (!current) return;
  engine::Object::DestroyImmediate(current->gameObject().get());
}

namespace {
// The switch is shared by all managers and starts on. It gates the camera screen effects, not the
// hit effect or the sounds.
bool& EffectsSwitch() {
  static bool on = true;
  return on;
}
}  // namespace

bool BattleManager::EffectsEnabled() { return EffectsSwitch(); }
void BattleManager::SetEffectsEnabled(bool on) { EffectsSwitch() = on; }

void BattleManager::SetSceneSwitchHook(std::function<void(int)> hook) { SceneSwitch() = std::move(hook); }

void BattleManager::OnInit() {
  static uint64_t nextScope = 0;
  BattleSingleton::OnInit();
  // The increment comes first, so the first manager gets scope 1 and 0 is never handed out by this
  // counter.
  scopeId_ = ++nextScope;
  piecePool.reserve(4);
}

void BattleManager::OnRelease() {
  // Setup creates these as objects of their own, so they would outlast the manager if they were
  // not destroyed here. The shake pivot is missing from the list because it is a child of the
  // shake rig and goes with it.
  for (auto* object : {impactAnchor_.get(), soundAnchor_.get(), shakeRig_.get()}) {
    if (object) engine::Object::DestroyImmediate(object);
  }
  // The reference is to the component, but its whole object was made for it in Setup, so the
  // object is what has to go.
  if (TrajectoryView* view = trajectoryView_.get()) engine::Object::DestroyImmediate(view->gameObject().get());
  bulletHoles_.reset();
  for (auto& piece : piecePool) {
    if (piece) engine::Object::DestroyImmediate(piece.get());
  }
  piecePool.clear();
  BattleSingleton::OnRelease();
}

// An explicitly set camera transform wins over the main camera. The result is null when there is
// neither, and callers must expect that.
engine::Ref<engine::Transform> BattleManager::GetCameraTransform() const {
  if (camera_) return camera_;
  engine::Camera* main = mainCamera.get();
  return main ? main->transform() : nullptr;
}

engine::Ref<engine::GameObject> BattleManager::GetBattleCamera() const {
  engine::Transform* camera = GetCameraTransform().get();
  return camera ? camera->gameObject() : nullptr;
}

BattleContext* BattleManager::GetBattleContext() { return ActiveBattle::GetContext(); }

// Tells the context first and the scene hook second, and only then shows the picture, so
// subscribers to the start run before the cameras are on.
void BattleManager::OnBattleStart() {
  if (BattleContext* context = GetBattleContext()) context->RaiseBattleStarted();
  if (SceneSwitch()) SceneSwitch()(kBattleSceneState);
  // Setup left both cameras disabled; this is where they come back on.
  if (engine::Camera* c = mainCamera.get()) c->SetEnabled(true);
  if (engine::Camera* c = secondCamera.get()) c->SetEnabled(true);
  render::ModelUtilities::ResetThrottle();
  // The voice chat hears of the battle through the application's event queue.
  session::AppHooks::PostAppEvent(AppEvent::Make(kAppEventBattleStart));
}

void BattleManager::Tick() {
  if (bulletHoles_) bulletHoles_->Prune();
  BattleContext* context = GetBattleContext();
  // The static cast relies on the team one state being a TeamList; another type stored there would
  // be read wrongly without any error.
  auto* list = context ? static_cast<TeamList*>(context->GetTeamOneState().get()) : nullptr;
  // Without a list the markers still get an update, with a default id, so a target from before
  // does not linger as the current one.
  if (targetMarkers_) targetMarkers_->Update(list ? list->GetTargetedItem() : ecs::PackedId());
  // The path is hidden on each tick and drawn again only when ApplyCameraPose finds a pending one,
  // so it vanishes once nobody asks for it.
  if (TrajectoryView* view = trajectoryView_.get()) view->Hide();
}

// Spreads one computed pose over the cameras. The main camera is placed first, because the
// trajectory drawn near the end is given that camera.
void BattleManager::ApplyCameraPose(CameraPose& pose, CameraRig* rig) {
  if (engine::Camera* camera = mainCamera.get()) {
    engine::Transform* t = camera->transform().get();
    t->SetPositionAndRotation(pose.position, pose.rotation);
    camera->SetFieldOfView(pose.GetFieldOfView());
    camera->SetNearClipPlane(pose.nearClipPlane);
    const CameraShakeSettings* shake = CameraShakeSettings::GetInstance();
    // Reports only for levels 1 to 3, the range that asks for a shake; a pose at level 0 passes
    // silently.
    if (!shake && pose.shakeLevel >= 1 && pose.shakeLevel <= 3) {
      Log::Error("BattleManager: no camera shake settings; the camera does not shake");
    }
    const engine::AnimationClip* clip = shake ? shake->ShakeClipAt(pose.shakeLevel, pose.shakeTime) : nullptr;
    if (clip && shakeRig_ && shakePivot_) {
      // Sampling the clip poses the shake rig, and the pivot below it takes on the motion. The
      // pivot's world rotation read two lines down is therefore the shake at shakeTime, so the
      // sampling has to come first.
      clip->SampleAnimation(*shakeRig_, pose.shakeTime);
      // Without a session the replay rotation falls back to a half turn about the vertical axis.
      const engine::Quaternion replay = session_ ? session_->GetReplayRotation() : engine::Quaternion::Euler(0, 180, 0);
      // Applies the shake on top of the pose's rotation. The position is the same as in the first
      // placement, so a shake turns the camera but does not move it.
      t->SetPositionAndRotation(pose.position, pose.rotation * shakePivot_->transform()->rotation() * replay);
    }
  }
  if (engine::Camera* second = secondCamera.get()) {
    second->transform()->SetLocalPositionAndRotation(pose.secondPosition, pose.secondRotation);
    second->SetFieldOfView(pose.GetSecondFieldOfView());
  }
  if (CameraRoot* root = cameraRoot.get()) {
    // The rig advances before the root applies the pose, so the root works with this frame's step.
    if (rig) rig->Step();
    root->ApplyPose(&pose);
  }
  // The extra cameras take only the lens values here; their position and rotation are left alone.
  for (engine::Camera* extra : {extraCameraA.get(), extraCameraB.get()}) {
    if (!extra) continue;
    extra->SetFieldOfView(pose.GetFieldOfView());
    extra->SetNearClipPlane(pose.nearClipPlane);
  }
  DrawPendingTrajectory();
  if (engine::Input::GetKeyDown(kDebugKey)) {
    if (CameraRoot* root = cameraRoot.get()) {
      root->SetEnabled(!root->enabled());
      Log::Info("BattleManager: camera root " + std::string(root->enabled() ? "on" : "off") + " at frame " +
                std::to_string(engine::Time::frameCount()));
    }
  }
}

// Setting the value it already has raises nothing. Otherwise the new value is stored before the
// handlers run.
void BattleManager::SetToggle(bool on) {
  if (on == toggle_) return;
  toggle_ = on;
  // A snapshot, so that handlers may subscribe or unsubscribe while raised.
  std::vector<std::shared_ptr<ToggleHandler>> snapshot;
  // The shared pointers keep a handler alive even if it removes itself while running. A handler
  // removed by an earlier one still gets this call, and one added meanwhile waits for the next
  // change.
  snapshot.reserve(handlers_.size());
  for (const auto& e : handlers_) snapshot.push_back(e.handler);
  for (const auto& h : snapshot) (*h)(on);
}

int BattleManager::AddToggleChanged(ToggleHandler handler) {
  // Empty handlers are turned away with 0, which lets SetToggle call the stored ones without a
  // check.
  if (!handler) return 0;
  const int token = nextToken_++;
  handlers_.push_back({token, std::make_shared<ToggleHandler>(std::move(handler))});
  return token;
}

void BattleManager::RemoveToggleChanged(int token) {
  std::erase_if(handlers_, [token](const Entry& e) { return e.token == token; });
}

}  // namespace kestrel::battle

// ---- the scene component ----

namespace kestrel::battle {

namespace {
bool IsLive(const engine::Object* o) { return o != nullptr; }

// Visits the characters of the players and the local agent, the selectable items and the targets
// registered as such. One target can belong to several of these groups and is then visited more
// than once, so visit must bear repetition. ApplyShakeLevel does, because it only sets a level and
// resets a time.
template <class F>
void ForEachShakeTarget(BattleContext* context, F&& visit) {
  if (!context) return;
  for (auto& [id, agent] : context->GetPlayers()) {
    if (auto* target = dynamic_cast<IShakeTarget*>(agent ? agent->GetCharacter() : nullptr)) visit(*target);
  }
  if (IBattleAgent* local = context->GetLocalAgent()) {
    if (auto* target = dynamic_cast<IShakeTarget*>(local->GetCharacter())) visit(*target);
  }
  for (ecs::PackedId id : context->GetSelectableIds()) {
    if (auto* target = dynamic_cast<IShakeTarget*>(context->FindSelectableItem(id))) visit(*target);
  }
  for (IShakeTarget* target : context->GetAll<IShakeTarget>()) visit(*target);
}

/// A level is taken only when the settings hold that many clips; its time restarts.
void ApplyShakeLevel(ShakeState& state, int level, const CameraShakeSettings* settings) {
  if (level < 1 || level > 3) return;
  // Level 1 needs ShakeClips[0] and level 3 needs ShakeClips[2]. When the clip is missing the
  // state is not touched, so a shake already under way goes on.
  if (!settings || !settings->ShakeClips[static_cast<size_t>(level - 1)]) return;
  state.level = level;
  state.time = 0;
}
}  // namespace

int BattleManager::TintPropertyId() {
  // The name is looked up on the first call only and the id is kept for later ones.
  static const int id = engine::Shader::PropertyToID("_TintStrength");
  return id;
}

int BattleManager::FadePropertyId() {
  static const int id = engine::Shader::PropertyToID(kFadeProperty);
  return id;
}

void BattleManager::Start() { Setup(); }

void BattleManager::Setup() {
  // The guard makes Setup safe to repeat: if it was called before Start, the call from Start does
  // nothing, and no helper object is made twice.
  if (setUp_) return;
  setUp_ = true;
  impactAnchor_ = engine::GameObject::Create("ImpactAnchor");
  soundAnchor_ = engine::GameObject::Create("SoundAnchor");
  shakeRig_ = engine::GameObject::Create("ShakeRig");
  shakePivot_ = engine::GameObject::Create("ShakePivot");
  // The pivot must hang below the rig, since ApplyCameraPose samples the shake on the rig and
  // reads it from the pivot.
  shakePivot_->transform()->SetParent(shakeRig_->transform(), false);

  engine::Ref<engine::GameObject> prefab = session::AssetProvider::GetInstance().LoadFromParts<engine::GameObject>(
      kTrajectoryFolder, kTrajectoryPrefab, kTrajectoryPrefab);
  // A missing prefab is not fatal. A plain object takes its place and gets a TrajectoryView below,
  // so trajectoryView_ is set either way.
  engine::Ref<engine::GameObject> trajectory =
      prefab ? engine::Object::Instantiate(prefab) : engine::GameObject::Create(kTrajectoryPrefab);
  trajectoryView_ = trajectory->GetComponent<TrajectoryView>();
  if (!trajectoryView_) trajectoryView_ = trajectory->AddComponent<TrajectoryView>();

  const auto& holes = settings::BattleSettings::GetInstance().BulletHoles;
  bulletHoles_ = std::make_unique<BulletHolePool>(holes.MaxCount, holes.Size);
  // The cameras stay dark from here until OnBattleStart.
  if (engine::Camera* c = mainCamera.get()) c->SetEnabled(false);
  if (engine::Camera* c = secondCamera.get()) c->SetEnabled(false);
  if (auto culling = util::VisibilityCullingManager::Instance()) {
    culling->SetCamera(mainCamera);
    // The map's culled objects are measured from the battle's camera, in near, middle and far bands.
    culling->SetupGroup(mainCamera, {kCullingNear, kCullingMiddle});
    // Culling is turned on only once the group reports that it is set up.
    if (culling->IsSetUp()) util::VisibilityCullingManager::EnableCulling(true);
  }
  if (auto* visibility = render::VisibilityManager::GetInstance()) visibility->SetTargetCamera(mainCamera);

  if (CameraRoot* root = cameraRoot.get()) {
    engine::GameObject* rootObject = root->gameObject().get();
    closeRangeEffect_ = rootObject->GetComponent<CloseRangeEffect>();
    for (const engine::Ref<ScreenEffectPart>& part : rootObject->GetComponentsInChildren<ScreenEffectPart>(true)) {
      // emplace does not overwrite, so of two parts with the same name the first one found is kept
      // and the second is only logged.
      if (!parts_.emplace(part->partName, part).second) {
        Log::Error("BattleManager: a second camera part named " + part->partName + " is left out");
      }
    }
    // The camera mount is the step that shows the followed character's buff screen effects.
    if (auto mount = rootObject->GetComponent<FocusedBuffEffects>()) SetCameraMount(mount);
  }
  // The stand-in has no rig by design; a scene's manager without one, or without a part, is a data fault.
  if (!cameraRoot && !standIn_) Log::Error("BattleManager: no camera rig; the screen effects stay off");
  auto part = [this](const char* name) {
    engine::Ref<ScreenEffectPart> found = GetPart(name);
    if (!found && cameraRoot) Log::Error(std::string("BattleManager: the camera rig has no part named ") + name);
    return found;
  };
  if (cameraRoot) propertyBinding_.Bind(part(kBindingPart), kBindingProperty);
  // Without their parts pulse_ and fader_ stay null, which NotifyHit and SetScreenFader check
  // before use.
  if (auto flash = part(kFlashPart)) pulse_ = std::make_unique<ScreenEffectPulse>(flash, kFadeProperty);
  if (auto backdrop = part(kBackdropPart)) fader_ = std::make_unique<ScreenEffectFader>(backdrop, kBackdropProperty);
  statusOverlay_ = part(kOverlayPart);
  statusTint_ = part(kTintPart);
  // The callbacks capture this, so whoever else shares the markers must not update them after the
  // manager is gone.
  targetMarkers_ = std::make_shared<TargetMarkers>(
      [this](ecs::PackedId id, engine::Vector3& position) { return TryGetSceneItemPosition(id, position); },
      [this](ecs::PackedId id) { return IsSceneItemLocal(id); });
}

engine::Ref<ScreenEffectPart> BattleManager::GetPart(const std::string& name) const {
  auto it = parts_.find(name);
  return it == parts_.end() ? nullptr : it->second;
}

// Made on first use, so a battle in which nobody asks for it has none.
DeathCamera& BattleManager::GetDeathCamera() {
  if (!deathCamera_) deathCamera_ = std::make_unique<DeathCamera>();
  return *deathCamera_;
}

void BattleManager::SyncClockedEffects() {
  if (!session_) return;
  const float now = session_->GetNow();
  // A copy: a re-simulated effect may unregister itself.
  const std::vector<ClockedParticleEffect*> effects(clockedEffects_.begin(), clockedEffects_.end());
  for (ClockedParticleEffect* effect : effects) {
    // A small step leaves the effect to run by itself; a jump of more than 1 in either direction
    // replays it to its proper age. With a start of 10 and lastSeen at 12, a clock of 15 is a jump
    // of 3 and gives Resimulate(5), while 12.5 only moves lastSeen on.
    if (std::fabs(now - effect->lastSeen) > 1.0f) effect->Resimulate(now - effect->GetStartTime());
    effect->lastSeen = now;
  }
}

// An item always goes into the context, and into the session's character registry as well if it is
// a RegistryMember. Without a context nothing is registered in either.
void BattleManager::RegisterSceneItem(ISceneItem* item) {
  BattleContext* context = GetBattleContext();
  if (!item || !context) return;
  context->AddSelectableItem(item);
  if (session_) {
    if (auto* member = dynamic_cast<RegistryMember*>(item)) session_->GetCharacters().Add(member);
  }
}

// Unlike registering, this does not need a context: the session's registry is cleaned even if the
// context is already gone.
void BattleManager::UnregisterSceneItem(ISceneItem* item) {
  if (!item) return;
  if (session_) {
    if (auto* member = dynamic_cast<RegistryMember*>(item)) session_->GetCharacters().Remove(member);
  }
  if (BattleContext* context = GetBattleContext()) context->RemoveSelectableItem(item);
}

bool BattleManager::TryGetSceneItemPosition(ecs::PackedId id, engine::Vector3& position) const {
  // The output is reset first, so a caller that ignores a false result reads the origin and not an
  // old position.
  position = engine::Vector3();
  BattleContext* context = GetBattleContext();
  ISceneItem* item = context ? context->FindSelectableItem(id) : nullptr;
  if (!item) return false;
  position = item->GetItemPosition();
  return true;
}

bool BattleManager::IsSceneItemLocal(ecs::PackedId id) const {
  BattleContext* context = GetBattleContext();
  ISceneItem* item = context ? context->FindSelectableItem(id) : nullptr;
  if (!item || !session_) return false;
  // The owner byte: bits 32 to 39.
  return static_cast<uint8_t>(item->GetId().value >> 32) == session_->GetLocalPlayerId();
}

void BattleManager::DrawPendingTrajectory() {
  if (!pendingTrajectory_) return;
  if (TrajectoryView* view = trajectoryView_.get()) {
    view->Draw(pendingTrajectory_->first, pendingTrajectory_->second, mainCamera.get());
  }
  // Cleared even when there was no view to draw on, so each request is used up by one pose and an
  // old path cannot show up later.
  pendingTrajectory_.reset();
}

// Handles one shaking event at source: the close-range screen effect depends on the camera's
// distance, the shake level on each target's own. Without settings neither happens.
void BattleManager::UpdateDistanceLevels(engine::Vector3 source) {
  const CameraShakeSettings* settings = CameraShakeSettings::GetInstance();
  if (!settings) {
    Log::Error("BattleManager: no camera shake settings; no shake");
    return;
  }
  engine::Camera* camera = mainCamera.get();
  // Without a main camera the distance is measured from the world origin.
  const engine::Vector3 cameraPosition = camera ? camera->transform()->position() : engine::Vector3();
  if (engine::Vector3::Distance(cameraPosition, source) < settings->EffectDistance) PlayCloseRangeEffect();
  ForEachShakeTarget(GetBattleContext(), [&](IShakeTarget& target) {
    const float d = engine::Vector3::Distance(target.GetShakePosition(), source);
    ApplyShakeLevel(target.GetShakeState(),
                    target.HasStrictDistanceLevels() ? settings->StrictLevelOf(d) : settings->LevelOf(d), settings);
  });
}

// Gives all targets the same level whatever their distance. Missing settings need no check here,
// since ApplyShakeLevel refuses null.
void BattleManager::SetAllShakeLevels(int level) {
  const CameraShakeSettings* settings = CameraShakeSettings::GetInstance();
  ForEachShakeTarget(GetBattleContext(),
                     [&](IShakeTarget& target) { ApplyShakeLevel(target.GetShakeState(), level, settings); });
}

void BattleManager::SetShakeLevelsFromCamera(const std::function<int(engine::Vector3)>& levelAt) {
  if (!levelAt) return;
  engine::Camera* camera = mainCamera.get();
  // The level is asked for once, at the camera's position, and then applies to all targets, unlike
  // in UpdateDistanceLevels, where each target is measured.
  const int level = levelAt(camera ? camera->transform()->position() : engine::Vector3());
  if (level >= 1 && level <= 3) SetAllShakeLevels(level);
}

void BattleManager::PlayCloseRangeEffect() {
  if (!EffectsEnabled()) return;
  if (CloseRangeEffect* effect = closeRangeEffect_.get()) effect->Play();
}

void BattleManager::SetOverlayEnabled(bool on) {
  if (!EffectsEnabled()) return;
  if (ScreenEffectPart* part = statusOverlay_.get()) part->SetEnabled(on);
}

void BattleManager::SetScreenEffect(bool on, const std::function<void()>& done) {
  SetOverlayEnabled(on);
  // Runs at once and even when the overlay was not switched, so a caller that waits for it is
  // never held up by disabled effects or a missing part.
  if (done) done();
}

void BattleManager::SetTintStrength(float value) {
  if (!EffectsEnabled()) return;
  ScreenEffectPart* part = statusTint_.get();
  if (!part) return;
  // Exactly 1 means no tint: the part goes off and the material keeps its last value. Any other
  // value, even 0.99, turns the part on and is written to the material.
  if (value == 1.0f) {
    part->SetEnabled(false);
    return;
  }
  part->SetEnabled(true);
  if (part->material) part->material->SetFloat(TintPropertyId(), value);
}

void BattleManager::SetScreenFader(bool on, const std::function<float()>& source) {
  if (!EffectsEnabled() || !fader_) return;
  fader_->SetActive(on, source);
}

// The flash argument controls only the screen pulse. The hit counter rises only when the local
// agent's character was hit, while the context is told of the hit in each case.
void BattleManager::NotifyHit(IBattleCharacter* character, std::optional<engine::Vector3> point, bool flash) {
  if (flash && EffectsEnabled() && pulse_) pulse_->Play();
  IBattleAgent* local = BattleSession::GetLocalAgent();
  if (character && local && local->GetCharacter() == character) ++BattleSession::GetLocalLife().hits;
  if (BattleContext* context = GetBattleContext()) context->RaiseCharacterHit(character, point);
}

void BattleManager::RaiseHitIndicator() {
  if (BattleContext* context = GetBattleContext()) context->RaiseHitIndicator(1);
}

void BattleManager::NotifyNearMiss(IBattleCharacter* character, engine::Vector3 position) {
  if (BattleContext* context = GetBattleContext()) context->RaiseNearMiss(character, position);
}

void BattleManager::PlayHitEffect(engine::Vector3 origin, engine::Vector3 normal) {
  // The count and the last position are recorded before the settings are read, so they cover hits
  // for which no effect or sound is configured.
  ++hitEffects_;
  lastHitEffect_ = {origin, normal};
  const auto& views = settings::BattleSettings::GetInstance().CharacterViews;
  if (views.HitEffectId != 0) EffectSpawner::PlayConfiguredEffect(views.HitEffectId, origin, engine::Quaternion::LookRotation(normal));
  // The sound needs both a configured event and an id found for it; a zero in either one skips it.
  if (const uint32_t event = platform::SoundEventIds::Get(views.HitSoundEvent); views.HitSoundEvent != 0 && event != 0)
    BattleAudio::PlayAtPoint(event, origin, 2.0f);
}

// The anchor is moved before the event is posted, so the sound starts at the new position. All
// impact sounds share this one anchor, and each call moves it again.
void BattleManager::PostSwitchedEventAt(uint32_t group, uint32_t state, const std::string& event,
                                        engine::Vector3 position) {
  if (!IsLive(impactAnchor_.get())) return;
  impactAnchor_->transform()->SetPosition(position);
  PostSwitchedEvent(event, group, state);
}

void BattleManager::PostSwitchedEventIdAt(uint32_t group, uint32_t state, uint32_t event, engine::Vector3 position) {
  if (!IsLive(impactAnchor_.get())) return;
  impactAnchor_->transform()->SetPosition(position);
  PostSwitchedEventId(event, group, state);
}

void BattleManager::PostSwitchedEvent(const std::string& event, uint32_t group, uint32_t state) {
  if (!IsLive(impactAnchor_.get())) return;
  // The switch is set on the same anchor before the event is posted to it, so the event finds the
  // group already in the wanted state.
  battle::Sounds::SetSwitch(group, state, impactAnchor_);
  battle::Sounds::PostEvent(event, impactAnchor_);
}

void BattleManager::PostSwitchedEventId(uint32_t event, uint32_t group, uint32_t state) {
  if (!IsLive(impactAnchor_.get())) return;
  battle::Sounds::SetSwitch(group, state, impactAnchor_);
  battle::Sounds::PostEventById(event, impactAnchor_);
}

// Uses the sound anchor and not the impact anchor, so the switches set for impacts do not reach
// these events, and the impact anchor stays where it was.
void BattleManager::PostEventAt(const std::string& event, engine::Vector3 position) {
  if (!IsLive(soundAnchor_.get())) return;
  soundAnchor_->transform()->SetPosition(position);
  battle::Sounds::PostEvent(event, soundAnchor_);
}

// The anchor is not moved, so the event is posted wherever the last positioned call left it.
void BattleManager::PlaySound(const std::string& event) {
  if (IsLive(soundAnchor_.get())) battle::Sounds::PostEvent(event, soundAnchor_);
}

void BattleManager::PostEventIdAt(uint32_t event, engine::Vector3 position) {
  if (!IsLive(soundAnchor_.get())) return;
  soundAnchor_->transform()->SetPosition(position);
  battle::Sounds::PostEventById(event, soundAnchor_);
}

void BattleManager::PostEvent(const std::string& event) {
  if (IsLive(soundAnchor_.get())) battle::Sounds::PostEvent(event, soundAnchor_);
}

// Posts by id at the anchor's present position; PostEventIdAt is the variant that moves it first.
void BattleManager::PostEventId(uint32_t event) {
  if (IsLive(soundAnchor_.get())) battle::Sounds::PostEventById(event, soundAnchor_);
}

void BattleManager::ClearAllActions() {
  BattleContext* context = GetBattleContext();
  if (!context) return;
  for (auto& [id, agent] : context->GetPlayers()) {
    // Players without an agent, and characters without a PlayAction property, yield null here and
    // are skipped.
    auto* target = dynamic_cast<IProperty<prop::PlayAction>*>(agent ? agent->GetCharacter() : nullptr);
    if (target) CommandCenter::ClearAction(target);
  }
}

}  // namespace kestrel::battle
