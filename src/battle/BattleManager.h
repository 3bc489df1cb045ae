#pragma once
// The battle scene's component that owns the scene-side services of a battle
// and the references the running session sets: the session itself, the
// spectate and first-team lists, the spectator roster, the mesh piece pool.
// Battle-scoped: while it exists GetInstance answers it, and every caller
// tests for null. Begin makes one on a fresh game object where no battle scene
// provides it; each registration starts a new battle scope. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/HighlightRegistry.h"
#include "battle/TeamFlagSignal.h"
#include "battle/manager/SceneEffects.h"
#include "battle/manager/ScreenEffects.h"
#include "core/BattleSingleton.h"
#include "core/ObjectStack.h"
#include "ecs/PackedId.h"
#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "render/RendererVisibility.h"

namespace kestrel::engine {
class LineRenderer;
}

namespace kestrel::battle {

class BattleContext;
class BattleSession;
class ISceneItem;
class BulletHolePool;
class CameraPose;
class CameraRig;
class CameraRoot;
class IBattleCharacter;
class SpectatorRoster;
class TeamSpectateController;
class IBattleChoice;
class IFocusTarget;
class TeamList;

/// Shows a round's end with its result; `done` gets the presenter's result object when it closes.
class IRoundEndPresenter {
 public:
  virtual ~IRoundEndPresenter() = default;
  virtual void Show(const std::shared_ptr<void>& result, std::function<void(std::shared_ptr<void> resultObject)> done) = 0;
};

class BattleManager final : public BattleSingleton<BattleManager> {
 public:
  using ToggleHandler = std::function<void(bool)>;
  static constexpr int kBattleSceneState = 6;

  BattleManager();
  ~BattleManager() override;

  /// Makes a stand-in manager on a new game object (the earlier one is destroyed first), for a
  /// battle whose scene brings none; a manager of the battle scene replaces it when it wakes.
  static BattleManager& Begin();
  /// Destroys the manager's game object; GetInstance answers null afterwards.
  static void End();
  /// Where OnBattleStart switches the scene flow (state 6); the application installs it.
  static void SetSceneSwitchHook(std::function<void(int)> hook);

  /// The main game's screen-effects switch (on at start); while off the screen effects do nothing.
  static bool EffectsEnabled();
  static void SetEffectsEnabled(bool on);

  /// Distinct for every registration, so that a handle of an ended battle is never taken for a later one.
  uint64_t GetScopeId() const { return scopeId_; }

  bool GetToggle() const { return toggle_; }
  /// Raises the toggle event with the new value, only on a change.
  void SetToggle(bool on);
  /// Returns a token for RemoveToggleChanged. Handlers may add or remove handlers while raised.
  int AddToggleChanged(ToggleHandler handler);
  void RemoveToggleChanged(int token);
  int ToggleHandlerCount() const { return static_cast<int>(handlers_.size()); }

  /// The battle camera's game object (the context's root object once the battle starts): the scene's
  /// main camera, which the session poses each frame, unless another transform was set in its place.
  engine::Ref<engine::GameObject> GetBattleCamera() const;
  engine::Ref<engine::Transform> GetCameraTransform() const;
  void SetCameraTransform(engine::Ref<engine::Transform> camera) { camera_ = camera; }

  /// The battle's session, linked when the battle loads; null before.
  BattleSession* GetSession() const { return session_; }
  void SetSession(BattleSession* session) { session_ = session; }
  static BattleContext* GetBattleContext();

  const std::shared_ptr<TeamList>& GetSpectateList() const { return spectateList_; }
  void SetSpectateList(std::shared_ptr<TeamList> list) { spectateList_ = std::move(list); }
  const std::shared_ptr<TeamList>& GetTeamOneList() const { return teamOneList_; }
  void SetTeamOneList(std::shared_ptr<TeamList> list) { teamOneList_ = std::move(list); }
  /// The object the manager spectates (a focus target), or null.
  IFocusTarget* GetSpectatedTarget() const { return spectated_; }
  void SetSpectatedTarget(IFocusTarget* target) { spectated_ = target; }
  /// The team mates a put-out player watches (the spectate panel's list); null while none is set.
  TeamSpectateController* GetTeamSpectateController() const { return teamSpectate_.get(); }
  void SetTeamSpectateController(std::shared_ptr<TeamSpectateController> c) { teamSpectate_ = std::move(c); }
  /// The choice the battle has open for the local side (lettered options); null while none.
  IBattleChoice* GetChoice() const { return choice_.get(); }
  void SetChoice(std::shared_ptr<IBattleChoice> choice) { choice_ = std::move(choice); }
  const std::shared_ptr<SpectatorRoster>& GetSpectatorRoster() const { return spectatorRoster_; }
  void SetSpectatorRoster(std::shared_ptr<SpectatorRoster> roster) { spectatorRoster_ = std::move(roster); }
  const std::shared_ptr<IRoundEndPresenter>& GetRoundEndPresenter() const { return roundEndPresenter_; }
  void SetRoundEndPresenter(std::shared_ptr<IRoundEndPresenter> presenter) { roundEndPresenter_ = std::move(presenter); }

  /// The camera mount component, which buff screen effects switch on.
  engine::Ref<engine::Behaviour> GetCameraMount() const { return cameraMount_; }
  void SetCameraMount(engine::Ref<engine::Behaviour> mount) { cameraMount_ = mount; }

  int GetInterfaceValue() const { return interfaceValue_; }
  void SetInterfaceValue(int v) { interfaceValue_ = v; }

  /// Free instance objects of the proxy batches, and the prefab a new one is made from when none is free.
  ObjectStack<engine::Ref<engine::GameObject>> proxyInstances;
  engine::Ref<engine::GameObject> proxyInstancePrefab;

  /// The mesh piece prefab and the pieces made ahead for the procedural mesh renderers.
  engine::Ref<engine::GameObject> piecePrefab;
  std::vector<engine::Ref<engine::GameObject>> piecePool;

  // Scene references (set in the battle scene, or by whoever builds it).
  engine::Ref<engine::Camera> mainCamera;
  engine::Ref<engine::Camera> secondCamera;
  engine::Ref<engine::Camera> viewCamera;
  engine::Ref<engine::Camera> captureCamera;
  engine::Ref<CameraRoot> cameraRoot;
  engine::Ref<engine::Camera> extraCameraA;
  engine::Ref<engine::Camera> extraCameraB;

  static constexpr const char* kTrajectoryFolder = "Battle";
  static constexpr const char* kTrajectoryPrefab = "Trajectory";
  static constexpr const char* kOverlayPart = "Overlay";
  static constexpr const char* kTintPart = "Tint";
  static constexpr const char* kFlashPart = "Flash";
  static constexpr const char* kBackdropPart = "Backdrop";
  /// The float properties the pulse (on the flash part) and the fader (on the backdrop part) drive.
  static constexpr const char* kFadeProperty = "_Fade";
  static constexpr const char* kBackdropProperty = "_Backdrop";
  static constexpr const char* kBindingPart = "Binding";
  static constexpr const char* kBindingProperty = "_Strength";
  static constexpr int kDebugKey = 117;
  static int TintPropertyId();
  static int FadePropertyId();

  /// The one-time set-up when the engine starts the component (also callable
  /// once the scene references are in place): anchors, shake rig, trajectory
  /// view, bullet holes, cameras off, the camera root's named parts. A missing
  /// or doubled part is logged and the set-up goes on.
  void Setup();
  bool IsSetUp() const { return setUp_; }

  engine::Ref<engine::GameObject> GetShakeRig() const { return shakeRig_; }
  engine::Ref<engine::GameObject> GetShakePivot() const { return shakePivot_; }
  engine::Ref<engine::GameObject> GetImpactAnchor() const { return impactAnchor_; }
  engine::Ref<engine::GameObject> GetSoundAnchor() const { return soundAnchor_; }
  engine::Ref<TrajectoryView> GetTrajectoryView() const { return trajectoryView_; }
  BulletHolePool* GetBulletHoles() const { return bulletHoles_.get(); }
  TargetMarkers* GetTargetMarkers() const { return targetMarkers_.get(); }
  void SetTargetMarkers(std::shared_ptr<TargetMarkers> markers) { targetMarkers_ = std::move(markers); }
  ScreenEffectPulse* GetScreenPulse() const { return pulse_.get(); }
  ScreenEffectFader* GetScreenFader() const { return fader_.get(); }
  engine::Ref<ScreenEffectPart> GetPart(const std::string& name) const;
  const MaterialPropertyBinding& GetPropertyBinding() const { return propertyBinding_; }
  /// Made on first read and kept.
  DeathCamera& GetDeathCamera();

  // Clocked effects (set semantics).
  void RegisterClockedEffect(ClockedParticleEffect* effect) { clockedEffects_.insert(effect); }
  void UnregisterClockedEffect(ClockedParticleEffect* effect) { clockedEffects_.erase(effect); }
  size_t ClockedEffectCount() const { return clockedEffects_.size(); }
  /// Re-simulates the effects when the session clock jumped by more than 1 s.
  void SyncClockedEffects();

  // Scene items.
  void RegisterSceneItem(ISceneItem* item);
  void UnregisterSceneItem(ISceneItem* item);
  /// The position of the registered scene item of the id (looked up by the whole id).
  bool TryGetSceneItemPosition(ecs::PackedId id, engine::Vector3& position) const;
  /// Whether the registered scene item of the id belongs to the local player.
  bool IsSceneItemLocal(ecs::PackedId id) const;

  // Trajectory preview.
  void RequestTrajectory(int rowId, int flag) { pendingTrajectory_ = std::make_pair(rowId, (flag & 1) != 0); }
  void DrawPendingTrajectory();

  // Shake levels.
  void UpdateDistanceLevels(engine::Vector3 source);
  void SetAllShakeLevels(int level);
  void SetShakeLevelsFromCamera(const std::function<int(engine::Vector3)>& levelAt);
  void PlayCloseRangeEffect();

  // Screen effects.
  void SetOverlayEnabled(bool on);
  void SetTintStrength(float value);
  /// The fader toward the source's values (on) or off; a battle view asks for it.
  void SetScreenFader(bool on, const std::function<float()>& source);
  /// The override-body mode's screen effect (the status overlay) on or off; `done` runs once it is switched.
  void SetScreenEffect(bool on, const std::function<void()>& done);

  // Hits.
  void NotifyHit(IBattleCharacter* character, std::optional<engine::Vector3> point, bool flash);
  void RaiseHitIndicator();
  void NotifyNearMiss(IBattleCharacter* character, engine::Vector3 position);
  /// The settings' hit effect at `origin` facing `normal`, and the hit sound there (counted).
  void PlayHitEffect(engine::Vector3 origin, engine::Vector3 normal);
  int GetHitEffectCount() const { return hitEffects_; }
  /// The origin and normal of the last hit effect.
  std::pair<engine::Vector3, engine::Vector3> GetLastHitEffect() const { return lastHitEffect_; }
  /// The enemy highlight the body views follow.
  battle::HighlightRegistry& GetHighlightRegistry() { return highlights_; }
  /// Raised per team while a member aims through a scope.
  battle::TeamFlagSignal& GetScopeSignal() { return scopeSignal_; }
  /// The body views by spawn side: 0 for enemies, 1 for the others.
  render::ViewSet& GetViewSet(int side) { return viewSets_[side & 1]; }

  // Impacts (the scene settings' effect lists; sounds through the battle audio).
  static constexpr uint32_t kImpactEvent = 0x2EA9193E;
  static constexpr uint32_t kProjectileImpactEvent = 0xE105EDF1;
  /// The impact surface switch group (B) and the projectile's (A).
  static constexpr uint32_t kImpactSwitchGroup = 0x6D56A3BE;
  static constexpr uint32_t kProjectileSwitchGroup = 0xEAA08C95;
  static constexpr uint32_t kImpactStates[12] = {0xB65F49EE, 0x6DFE676D, 0x8FCD7364, 0x322A1BEC,
                                                 0x82DEC1EA, 0x920790DF, 0xFD3D2ED9, 0x9375C65E,
                                                 0x1A16260F, 0x4542380A, 0x9E3C3DFA, 0x7AAB588A};
  static constexpr uint32_t kProjectileStates[5] = {0x322A1BEC, 0x920790DF, 0x2363859E, 0x1FD9089D, 0x52B1C4FF};
  static constexpr const char* kDefaultImpactEffect = "Effects/Impact_Default";
  static constexpr const char* kDefaultProjectileHitEffect = "Effects/ProjectileHit_Default";
  /// What a surface impact chose (the last one is kept for the presentation's tests and tools).
  struct ImpactChoice {
    std::string path;
    float duration = 0;
    int surfaceKind = 33;
    int holeKind = 0;
    bool hole = false;
    uint32_t stateB = 0;
    uint32_t stateA = 0;
  };
  /// A bullet (variant 0) or a thrown object (variant 1) striking the collider of the hit object.
  void PlaySurfaceImpact(engine::GameObject* hitObject, const engine::Ref<engine::Collider>& collider, int variant,
                         bool placeHole, engine::Vector3 position, engine::Vector3 normal);
  void PlayProjectileImpact(engine::GameObject* hitObject, const engine::Ref<engine::Collider>& collider,
                            engine::Vector3 position, engine::Vector3 normal);
  void PlayImpact(engine::GameObject* hitObject, const engine::Ref<engine::Collider>& collider,
                  engine::Vector3 position, engine::Vector3 normal);
  /// The collider's own object is the hit object; a null collider raises std::invalid_argument.
  void PlayBulletImpact(const engine::Ref<engine::Collider>& collider, bool placeHole, engine::Vector3 position,
                        engine::Vector3 normal);
  /// A thrown object's hit, by the hit object's surface marker.
  void PlayProjectileHit(engine::GameObject* hitObject, engine::Vector3 position, engine::Vector3 normal);
  /// A thrown object's hit on a surface known by index; an index beyond the list does nothing.
  void PlayIndexedImpact(int index, engine::Vector3 position, engine::Vector3 normal);
  void PlayBodyHit(engine::Vector3 position, engine::Vector3 normal);
  /// The body-hit list's first effect; null (logged) when the list is empty.
  engine::Ref<engine::GameObject> PlayBodyHitListEffect(engine::Vector3 position, engine::Vector3 normal);
  /// A shot's tracer line from start to end, fading in and out on `host`; false when the shot is too short.
  bool DrawTracer(engine::Behaviour* host, engine::Vector3 start, engine::Vector3 end);
  const ImpactChoice& GetLastImpact() const { return lastImpact_; }
  /// The line of the last tracer drawn.
  engine::Ref<engine::LineRenderer> GetLastTracer() const { return lastTracer_; }

  // Sound anchors.
  void PostSwitchedEventAt(uint32_t group, uint32_t state, const std::string& event, engine::Vector3 position);
  void PostSwitchedEventIdAt(uint32_t group, uint32_t state, uint32_t event, engine::Vector3 position);
  void PostSwitchedEvent(const std::string& event, uint32_t group, uint32_t state);
  void PostSwitchedEventId(uint32_t event, uint32_t group, uint32_t state);
  void PostEventAt(const std::string& event, engine::Vector3 position);
  void PostEventIdAt(uint32_t event, engine::Vector3 position);
  /// The named event on the sound anchor where it stands (interface sounds of the battle: the marker).
  void PlaySound(const std::string& event);
  void PostEvent(const std::string& event);
  void PostEventId(uint32_t event);

  /// Clears the action of every player's character.
  void ClearAllActions();

  /// The battle starts: BattleStarted, the scene flow's battle state.
  void OnBattleStart();
  /// Once per session update and catch-up step.
  void Tick();
  /// The session's camera step: the pose onto the battle cameras, the rig's fade.
  void ApplyCameraPose(CameraPose& pose, CameraRig* rig);

 protected:
  /// A battle scene's manager takes over from the stand-in Begin made.
  void Awake() override;
  void OnInit() override;
  void OnRelease() override;
  void Start() override;
  void Update() override { SyncClockedEffects(); }

 private:
  battle::HighlightRegistry highlights_;
  battle::TeamFlagSignal scopeSignal_;
  render::ViewSet viewSets_[2];
  int hitEffects_ = 0;
  std::pair<engine::Vector3, engine::Vector3> lastHitEffect_;
  struct Entry {
    int token;
    std::shared_ptr<ToggleHandler> handler;
  };
  uint64_t scopeId_ = 0;
  bool toggle_ = false;
  int nextToken_ = 1;
  std::vector<Entry> handlers_;
  engine::Ref<engine::Transform> camera_;
  engine::Ref<engine::Behaviour> cameraMount_;
  int interfaceValue_ = 0;
  BattleSession* session_ = nullptr;
  std::shared_ptr<TeamList> spectateList_;
  std::shared_ptr<TeamList> teamOneList_;
  std::shared_ptr<SpectatorRoster> spectatorRoster_;
  std::shared_ptr<TeamSpectateController> teamSpectate_;
  std::shared_ptr<IBattleChoice> choice_;
  IFocusTarget* spectated_ = nullptr;
  std::shared_ptr<IRoundEndPresenter> roundEndPresenter_;
  bool setUp_ = false;
  bool standIn_ = false;
  engine::Ref<engine::GameObject> impactAnchor_;
  engine::Ref<engine::GameObject> soundAnchor_;
  engine::Ref<engine::GameObject> shakeRig_;
  engine::Ref<engine::GameObject> shakePivot_;
  engine::Ref<TrajectoryView> trajectoryView_;
  std::unique_ptr<BulletHolePool> bulletHoles_;
  engine::Ref<CloseRangeEffect> closeRangeEffect_;
  std::map<std::string, engine::Ref<ScreenEffectPart>> parts_;
  std::unique_ptr<ScreenEffectPulse> pulse_;
  std::unique_ptr<ScreenEffectFader> fader_;
  engine::Ref<ScreenEffectPart> statusOverlay_;
  engine::Ref<ScreenEffectPart> statusTint_;
  MaterialPropertyBinding propertyBinding_;
  std::shared_ptr<TargetMarkers> targetMarkers_;
  std::unique_ptr<DeathCamera> deathCamera_;
  std::optional<std::pair<int, bool>> pendingTrajectory_;
  std::set<ClockedParticleEffect*> clockedEffects_;
  ImpactChoice lastImpact_;
  engine::Ref<engine::LineRenderer> lastTracer_;
};

}  // namespace kestrel::battle
