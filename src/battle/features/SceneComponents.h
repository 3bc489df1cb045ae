#pragma once
// Small components of the battle scene: the cooldown of one kind of battle request,
// two periodic sound players and a zone that announces which kind of object
// entered it. Main thread only.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/GameObjectSingleton.h"
#include "core/HandlerList.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"

namespace kestrel::settings {

class RequestCooldown final : public engine::Behaviour, public ComponentSingleton<RequestCooldown> {
 public:
  static constexpr int kWaitTextId = 15200;
  static constexpr const char* kWaitFormat = "{0:F1}";
  /// Kinds whose byte (kind + 104) fits.
  static constexpr int kMaxKind = 151;

  /// Sends the request (byte kind + 104) and restarts the wait, or tells the
  /// player the time left (at least 0.1 s) and sends nothing. True when it went
  /// out; without a battle channel nothing is sent (logged) and no wait starts.
  bool Send(int kind);
  void Tick(float delta);
  bool IsReady() const;
  float GetRemaining() const { return remaining; }
  void SetRemaining(float value) { remaining = value; }

  float cooldown = 3.0f;
  float remaining = 0.0f;

 protected:
  void Awake() override { Register(this); }
  void Update() override;
  void OnDestroy() override { Deregister(this); }
};

/// The scripts' way to the cooldown.
class RequestCooldownBridge final : public engine::Behaviour {
 public:
  static void Send(int kind) { RequestCooldown::GetInstance()->Send(kind); }
};

class LoopingSoundEmitter final : public engine::Behaviour {
 public:
  float interval = 1.0f;
  std::string eventName;
  uint32_t eventId = 0;
  float accumulated = 0;

  void Start() override;
  void Update() override { Step(engine::Time::deltaTime()); }
  /// Plays once `interval` is passed and starts counting from 0 again.
  void Step(float delta);
  /// Sounds the emitters of the scene played, for the host's summary.
  static int& PlayCount();
};

/// The entity step's sound component: the remainder past the interval is kept.
struct PeriodicSound {
  int32_t eventId = 0;
  float interval = 1.0f;
  engine::Ref<engine::GameObject> emitter;
  float accumulated = 0;

  void Step(float delta);
};

/// Takes over a trigger box for a list of object types: a copy of the box (centre and size) on the same
/// object raises `Entered` with the entering object's types when one of them is listed; the object's own
/// box is switched off. The types come from the entering object's tag set (on it or above it).
class TypedTriggerForwarder final : public engine::Behaviour {
 public:
  using Types = std::vector<std::string>;
  HandlerList<const Types&> Entered;

  /// Null, with a log line naming the object, for a missing box or one that is not a trigger.
  static engine::Ref<TypedTriggerForwarder> Attach(const engine::Ref<engine::BoxCollider>& box, Types types);
  const Types& GetTypes() const { return types_; }
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  Types types_;
};

class ZoneAnnouncer final : public engine::Behaviour {
 public:
  /// The object types announced, with event indexes 15 and 16.
  static constexpr const char* kTypeA = "Character";
  static constexpr const char* kTypeB = "Drone";
  static constexpr int kTypeAEvent = 15;
  static constexpr int kTypeBEvent = 16;

  const std::string& GetZoneName() const { return zoneName_; }
  /// An entering object's types: A broadcasts entry 15 with the zone's name, else B entry 16.
  void OnEnter(const std::vector<std::string>& types) const;
  /// Announcements made by the scene's zones (A, B), for the host's summary.
  static std::pair<int, int>& Announced();

 protected:
  void Awake() override;

 private:
  std::string zoneName_;
};

}  // namespace kestrel::settings
