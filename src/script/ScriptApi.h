#pragma once
// Engine operations the script binding exposes with a result type, and the
// scripts' small battle queries, texts, random numbers and the battle login.
// What the battle functions need from the layers above (the running battle,
// its agents, the channels) comes through one service the application
// installs; without it the battle queries raise an error.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/GameObject.h"
#include "engine/Object.h"

namespace kestrel::script {

class ScriptApi {
 public:
  using PointerCallback = std::function<void(bool pressed, int pointerId, engine::Ref<engine::GameObject> object)>;

  /// What the battle functions ask of the game; the application installs it.
  class IBattleService {
   public:
    virtual ~IBattleService() = default;
    /// Whether a battle session runs (the queries that need one raise without).
    virtual bool HasBattle() const = 0;
    /// The local player's agent's team (0 without an agent).
    virtual int GetLocalTeam() const = 0;
    virtual int GetLocalPlayerId() const = 0;
    /// The battle context's pair value: its second integer when asked, else its first.
    virtual int GetPairValue(bool second) const = 0;
    /// Sends the battle login on channel 2.
    virtual void SendBattleLogin(int64_t playerId, const std::string& token) = 0;
    /// The script float component of the behaviour's entity in the default entity world.
    virtual void SetEntityFloat(const engine::Ref<engine::Object>& behaviour, float value) = 0;
    /// The object's pointer listener calls back with (pressed, pointer id, object) on each press and release.
    virtual void AddPointerCallback(const engine::Ref<engine::GameObject>& object, PointerCallback callback) = 0;
  };
  static void SetBattleService(std::shared_ptr<IBattleService> service);

  /// The text StripText removes from a text.
  static constexpr const char* kStrippedText = "\u200b";

  /// Clones the component's game object under `parent` and returns the clone's
  /// matching component; a missing original gives null.
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  static engine::Ref<T> Instantiate(engine::Ref<T> original, engine::Ref<engine::Transform> parent) {
    if (!original) return nullptr;
    return engine::Object::Instantiate(original, parent);
  }

  /// Clones a game object tree under `parent`; a missing original gives null.
  static engine::Ref<engine::GameObject> Instantiate(engine::Ref<engine::GameObject> original,
                                                     engine::Ref<engine::Transform> parent) {
    if (!original) return nullptr;
    return engine::Object::Instantiate(original, parent);
  }

  // Battle queries: each raises std::runtime_error without a running battle.
  static bool IsLocalTeamOne();
  static bool IsLocalTeamTwo();
  static bool IsLocalPlayer(int id);
  static int GetPairValue(bool second);
  static int GetPairValueForLocalTeam() { return GetPairValue(IsLocalTeamOne()); }

  /// Null for null; else trimmed at both ends with every kStrippedText removed.
  static std::optional<std::string> StripText(const std::optional<std::string>& text);
  static bool IsNullOrEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }
  /// True for a null or destroyed engine object.
  static bool IsNullOrGone(const engine::Ref<engine::Object>& object) { return !object; }
  /// The engine's random numbers: [min, max] for floats, [min, max) for integers (min when max <= min).
  static float RandomFloat(float min, float max);
  static int RandomInt(int min, int max);

  /// The battle login: the player id and token (the lobby's last match-start text when empty).
  static void SendBattleLogin(int64_t playerId, const std::string& token);
  /// Raise std::runtime_error without the application's service; a null object does nothing.
  static void SetEntityFloat(const engine::Ref<engine::Object>& behaviour, float value);
  static void AddPointerCallback(const engine::Ref<engine::GameObject>& object, PointerCallback callback);
};

}  // namespace kestrel::script
