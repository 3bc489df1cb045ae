#pragma once
// Objective battles: the scene's objective sites, the one controller that
// knows which sites this round uses, which one holds the objective device and
// the objective state of the local side (0 to 6), and the session subclass
// that announces the phases. The controller turns state changes into hints,
// voice lines, sounds, texts and colours. Site state kinds and the objective
// state's values belong to the server and the item states; this code only
// stores and reacts to them. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/commands/Properties.h"
#include "battle/context/ContextEvent.h"
#include "battle/session/BattleSession.h"
#include "core/GameObjectSingleton.h"
#include "ecs/PackedId.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::engine {
class Collider;
}

namespace kestrel::battle {

class ObjectiveController;

/// What the device scene object offers the controller.
class IObjectiveDevice {
 public:
  virtual ~IObjectiveDevice() = default;
  /// Whether the device's entity carries a site state kind.
  virtual bool HasStateKind() const = 0;
};

/// The pose a site offers the camera.
struct SiteViewRecord {
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::identity();
  int32_t viewValue = 0;
  float first = 0;
  float second = 0;
};

/// An objective area of the scene.
class ObjectiveSite final : public engine::Behaviour {
 public:
  static constexpr engine::Color kUnsetColour{1, 0, 1, 1};
  // Hints, sounds and voices by the local team.
  static constexpr int kAttackerHint = 72, kDefenderHint = 73, kInactiveHint = 62;
  static constexpr int kAttackerVoice = 360, kDefenderSound = 361;
  static constexpr float kAttackerVoiceSeconds = 1.5f, kNamedVoiceSeconds = 3.2f;
  /// The four site names with a voice line of their own (356 to 359 in this order).
  static constexpr std::array<const char*, 4> kVoicedNames{"Alpha", "Bravo", "Charlie", "Delta"};
  static constexpr int kFirstNamedVoice = 356;
  // Status texts.
  static constexpr int kTextHere = 3008, kTextElsewhere = 3006, kTextOpen = 3000, kTextDefend = 3003,
                       kTextEngagedNoDevice = 3007;

  int32_t SiteId = 0;
  int32_t TextKey = 0;
  std::string Name;
  int32_t ColourIndex = -1;
  engine::Ref<engine::Transform> MarkerParent;
  engine::Ref<engine::Transform> ViewPoint;

  void Start() override;
  /// The site becomes one of this round's: its label, the anchor under its marker parent, the active mark.
  void Attach(const engine::Ref<engine::Transform>& anchor, const std::string& label);
  /// The server's state kind: stored; an active site tells the context, the
  /// session and the event counter and, unless quiet, gives its hint.
  void ApplyState(uint8_t kind, bool quiet);
  /// The kind back to 0 (a cleared site still counts as having a state).
  void ClearState() { stateKind_ = 0; }
  bool IsActive() const { return active_; }
  bool HasState() const { return stateKind_.has_value(); }
  std::optional<uint8_t> GetStateKind() const { return stateKind_; }
  bool IsShownToLocalTeam() const;
  /// A local team outside 0..2 gives the empty text, logged once.
  std::string GetStatusText() const;
  /// Whether a collider under the site holds the point (its closest point is the point itself).
  bool ContainsPoint(const engine::Vector3& point);
  void ForgetColliders() { colliders_.reset(); }
  engine::Vector3 GetPosition() const;
  /// The text of the key's row in config table 53; none without such a row.
  std::optional<std::string> GetDisplayName() const;
  const std::string& GetLabel() const { return label_; }
  const std::string& GetName() const { return Name; }
  const engine::Color& GetColour() const { return colour_; }
  void SetColour(const engine::Color& colour) { colour_ = colour; }
  static engine::Color GetDefaultColour();
  void FillViewRecord(SiteViewRecord& record) const;

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ObjectiveSite(*this));
  }

 private:
  std::string label_;
  engine::Color colour_ = kUnsetColour;
  bool active_ = false;
  std::optional<uint8_t> stateKind_;
  std::optional<std::vector<engine::Ref<engine::Collider>>> colliders_;
};

class ObjectiveController final : public engine::Behaviour,
                                  public ComponentSingleton<ObjectiveController>,
                                  public IProperty<prop::SetSelfValue> {
 public:
  // Feedback of the state changes (local team 1 unless said).
  static constexpr int kArmedHintA = 80, kArmedHintB = 81, kArmedSound = 366;
  static constexpr int kCarriedHint = 88, kCarriedSound = 369;
  static constexpr int kDefusedHintA = 82, kDefusedHintB = 83, kDefusedSound = 367;
  /// For every team: the positional sound at the device.
  static constexpr int kDefusedSlot = 4, kDefusedPositionalSound = 135;
  /// The views opened after the sites are published.
  static constexpr int kSitesView = 10, kSiteControllerView = 24, kViewLayer = -4;
  /// The labels of the first and of every further active site.
  static constexpr const char* kFirstLabel = "A";
  static constexpr const char* kOtherLabel = "B";
  /// The phase in which the device is tracked and progress is shown.
  static constexpr int kDevicePhase = 6;
  /// The scripts hear of the published sites and controller under these names.
  static constexpr const char* kSitesEvent = "ObjectiveSitesPublished";
  static constexpr const char* kControllerEvent = "ObjectiveControllerPublished";

  std::vector<engine::Ref<engine::Transform>> Anchors;
  std::vector<engine::Ref<ObjectiveSite>> Sites;

  ContextEvent<> StateChanged;
  ContextEvent<int32_t> ValueSubmitted;
  ContextEvent<int32_t, int32_t> StateTransition;
  // The scene's bound events.
  ContextEvent<int32_t> OnStateChanged;
  ContextEvent<uint32_t> OnCurrentSiteChanged;
  ContextEvent<uint8_t> OnSiteStateReceived;

  void Awake() override { ComponentSingleton<ObjectiveController>::Register(this); }
  void OnDestroy() override { Deregister(this); }

  /// This round's sites in the server's order; ids beyond the anchors, and unknown ids, leave no site (logged).
  void SetActiveSites(const std::vector<uint32_t>& ids);
  /// The last active site with the id (none when no active site has it).
  void SetCurrentSite(uint32_t id);
  void OnSiteState(uint32_t id, uint8_t kind, bool quiet);
  /// The server's objective state, through the session.
  void ApplyServerState(int32_t state);
  /// A local change: submitted when it differs, and always sent to the server.
  static void SetValueAndSend(ObjectiveController& controller, int32_t state);
  void SetState(int32_t next);
  int32_t GetState() const { return state_; }
  void NotifyValueSubmitted(int32_t previous) { ValueSubmitted.Raise(previous); }

  int32_t Get(prop::SetSelfValue) const override { return state_; }
  void Set(prop::SetSelfValue, const int32_t& value) override { SetState(value); }
  void OnAfterChange(prop::SetSelfValue, const int32_t& previous) override { NotifyValueSubmitted(previous); }

  ObjectiveSite* GetCurrentSite() const { return currentSite_.get(); }
  void SetCurrentSiteField(ObjectiveSite* site) { currentSite_ = engine::Ref<ObjectiveSite>(site); }
  const std::optional<std::vector<engine::Ref<ObjectiveSite>>>& GetActiveSites() const { return activeSites_; }
  bool GetAllActiveSitesHaveState() const { return allActiveHaveState_; }
  void SetAllActiveSitesHaveState(bool all) { allActiveHaveState_ = all; }
  IObjectiveDevice* GetDevice() const { return device_; }
  void SetDevice(IObjectiveDevice* device) { device_ = device; }
  const engine::Vector3& GetDevicePosition() const { return devicePosition_; }
  void SetDevicePosition(const engine::Vector3& position) { devicePosition_ = position; }

  ecs::PackedId GetCurrentSiteId() const;
  engine::Vector3 GetCurrentSitePosition() const;
  std::optional<std::string> GetCurrentSiteStatusText() const;
  std::optional<std::string> GetCurrentSiteLabel() const;
  engine::Color GetCurrentSiteColour() const;
  bool HasDeviceState() const { return device_ && device_->HasStateKind(); }
  bool IsDeviceTracked() const;
  /// In the device phase the part of it gone by; else 0.
  static float GetPhaseProgress();
  /// White, red or the blink between them; a local team outside 0..2 gives white, logged once.
  static engine::Color GetStateColour();
  bool ContainsPoint(const engine::Vector3& point);

  /// The team of the running session's local player (0 without one).
  static int LocalTeam();
  /// A team outside 0..2 is logged the first time only.
  static void ReportUnknownTeam(int team);

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ObjectiveController(*this));
  }

 private:
  void RegisterSites();

  int32_t state_ = 0;
  std::optional<std::vector<engine::Ref<ObjectiveSite>>> activeSites_;
  engine::Ref<ObjectiveSite> currentSite_;
  bool allActiveHaveState_ = false;
  IObjectiveDevice* device_ = nullptr;
  engine::Vector3 devicePosition_;
};

/// The session of the objective modes: the phase announcements.
class ObjectiveSession : public BattleSession {
 public:
  static constexpr const char* kKind = "Objective";
  using BattleSession::BattleSession;
  static void Register();

  bool GetModeOption() const override { return true; }
  void OnPhaseChanged(std::optional<int> previous) override;
  ObjectiveSite* GetObjectiveSite() const;
  bool IsInsideObjective(const engine::Vector3& point) const;
};

}  // namespace kestrel::battle
