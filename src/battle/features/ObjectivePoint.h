#pragma once
// One objective of a battle mode, in the world and on the markers: the server
// activates it, sets its state and a progress running at a rate; it has a
// name from its map-area row, and a status text, colour and blink for its
// marker. The selected point plays a loop, and a second one in the last
// fifteen seconds of the round. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/SceneSwitches.h"
#include "battle/context/MarkedObjects.h"
#include "battle/context/VariantRule.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::config {
class ConfigRow53;
}

namespace kestrel::settings {

class IRouteTarget;

/// The data records that travel with objective points (both have this one shape).
struct ObjectivePointInfo {
  int32_t value = 0;
  bool flag = false;
  uint8_t first = 0;
  uint8_t second = 0;
  engine::Ref<engine::Object> refA;
  engine::Ref<engine::Object> refB;
};
using ObjectivePointInfoB = ObjectivePointInfo;

/// The point as the variant switcher, the variant messages and the object markers see it. Every
/// view is a small part of the point (their names clash with each other and with the behaviour's).
class ObjectivePoint final : public engine::Behaviour, public battle::IVariantBodySource {
 public:
  static constexpr const char* kTypeName = "ObjectivePoint";
  /// Event indexes: the round event it hears, activation, the activation hint's, a state change.
  static constexpr int kRoundEvent = 18;
  static constexpr int kActivatedEvent = 42;
  static constexpr int kHintEvent = 30;
  static constexpr int kStateEvent = 40;
  /// The activation hints: with the label in session mode 1, and without.
  static constexpr int kActivationHintMode1 = 6;
  static constexpr int kActivationHint = 7;
  /// The two loops: the normal one and the one of the round's last seconds.
  static constexpr uint32_t kNormalLoop = 0x6C475D82;
  static constexpr uint32_t kFinalLoop = 0xC262DDB0;
  /// Seconds left (rounded up) below which the final loop plays.
  static constexpr int kFinalSeconds = 16;
  enum Text : int {
    kTextIdle = 3000,
    kTextModeOwn = 3002,
    kTextModeOther = 3003,
    kTextTeamOne = 3004,
    kTextWorking = 3005,
    kTextModeOne = 51905,
    kTextState3 = 51909
  };

  // Set in the scene.
  int32_t configId = 0;
  uint8_t team = 0;
  std::string label;
  int32_t colorIndex = -1;
  std::vector<engine::Ref<engine::Component>> spawnedObjects;

  ObjectivePoint();
  ~ObjectivePoint() override;
  ObjectivePoint(const ObjectivePoint&) = delete;
  ObjectivePoint& operator=(const ObjectivePoint&) = delete;

  /// Also puts the point's marker among the battle's marked objects.
  void Start() override;
  void OnDestroy() override;
  void Update() override;
  /// A copy (a prefab's instance) takes what the scene sets; its body, rules and marker are its own.
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

  /// The switcher's body: enabled is selected, the anchor is the point's pose, the level its
  /// progress, inactive is alternate, marked is activated or alternate.
  battle::IVariantBody* GetVariantBody() override;
  /// The variant messages' rules: the mode is the progress (the message's byte), the second value
  /// the rate, the setting the state, the owner the team, enabled the activation, a reset a
  /// standing progress of 0, the hint argument the label, the owned hint the activation hint.
  battle::IVariantRule& GetVariantRule();
  /// What the object markers read: the name, the status text as the caption, the marker colour
  /// (blinking: every second half-second transparent), the marker value as the fill and the flag as
  /// plain. It outlives the point (the markers hold it), and reads as inactive once the point is gone.
  battle::IMarkerTarget& GetMarker();
  /// The marker's data (what its marker target reads).
  class Marker;
  /// The marker as a route's target: there while the marker is, reached within kReachRadius.
  IRouteTarget& GetRouteTarget();
  static constexpr float kReachRadius = 2.0f;

  /// The round's score event with the value and the flag it carries: a value of 0 with the flag set
  /// freezes the progress at its stored value.
  void OnRoundEvent(uint32_t value, bool flag);
  void SetProgress(float value);
  void SetRate(float value) { rate_ = value; }
  /// The stored progress moved on by the rate since it was set, within 0..100.
  float GetProgress() const;
  int32_t GetState() const { return state_; }
  void SetState(int32_t state) { state_ = state; }
  void SetSelected(bool selected);
  bool IsSelected() const { return selected_; }
  void MarkAlternate() { alternate_ = true; }
  bool IsActivated() const { return activated_; }
  /// A change to true removes the spawned objects and broadcasts (selected, team, label).
  void SetActivated(bool activated);
  /// Only while selected and activated: hint 6 with the label in session mode 1, else hint 7;
  /// then the hint event. False when not shown.
  bool ShowActivationHint();
  engine::Vector3 GetPosition() const;
  engine::Quaternion GetRotation() const;
  engine::Color GetColor() const { return color_; }
  void SetColor(engine::Color color) { color_ = color; }
  /// The row's second text; empty without the row.
  std::string GetName() const;
  bool IsBlinking() const;
  engine::Color GetMarkerColor() const;
  /// The marker's text for the local team; a state outside 0..3 is logged once and gives the empty text.
  std::string GetStatusText() const;
  /// The marker set's number and flag; an objective point shows neither.
  int32_t GetMarkerValue() const { return 0; }
  bool IsMarkerFlagSet() const { return false; }
  bool IsHiddenForLocalTeam() const;
  static engine::Color GetDefaultColor();
  bool IsNormalLoopOn() const { return normalLoopOn_; }
  uint32_t GetLoopEvent() const { return loopEvent_; }

 private:
  class Body;
  class Rule;

  /// The local agent's team; none without one.
  static std::optional<int32_t> LocalTeam();
  std::string ModeText() const;
  void PlayLoop(bool normal);

  float progress_ = 0;
  float rate_ = 0;
  float progressTime_ = 0;
  bool activated_ = false;
  bool alternate_ = false;
  engine::Color color_{1, 0, 1, 1};
  bool selected_ = false;
  int32_t loopPlayingId_ = 0;
  uint32_t loopEvent_ = 0;
  bool normalLoopOn_ = false;
  int32_t state_ = 2;
  mutable bool badStateLogged_ = false;
  bool subscribed_ = false;
  std::unique_ptr<Body> body_;
  std::unique_ptr<Rule> rule_;
  std::shared_ptr<Marker> marker_;
};

}  // namespace kestrel::settings
