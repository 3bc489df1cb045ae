#pragma once
// Position markers: a player marks a spot where a ray from the battle camera
// hits, the marker stays for a while and the server forwards it to the other
// players. Each player has at most one marker; marking again moves it and
// renews its time. The placer is the local player's side (cooldown in
// unscaled real time, the ray, the request); the registry keeps every
// player's marker and expires them against the session clock. Main thread
// only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "engine/Vector.h"
#include "settings/BattleSettings.h"

namespace kestrel::world {

struct PositionMarker {
  uint8_t owner = 0;
  /// Session time at which it stops being active.
  float expiresAt = 0;
  engine::Vector3 position;
  bool active = false;
};

class PositionMarkerRegistry {
 public:
  using Settings = settings::BattleSettings::MarkerGroup;
  using Handler = std::function<void(const PositionMarker&)>;
  using SoundPlayer = std::function<void(std::string_view eventName)>;
  static constexpr const char* kMarkerSound = "Play_ui_battle_mark";

  explicit PositionMarkerRegistry(const Settings& settings) : settings_(settings) {}
  ~PositionMarkerRegistry() { Clear(); }
  PositionMarkerRegistry(const PositionMarkerRegistry&) = delete;
  PositionMarkerRegistry& operator=(const PositionMarkerRegistry&) = delete;

  /// Moves and renews the owner's marker, or makes one (raising MarkerAdded); the marker sound plays either way.
  void AddOrUpdate(uint8_t owner, float x, float y, float z, float now);
  /// The owner's marker (active or expired), or null.
  const PositionMarker* TryGet(uint8_t owner) const;
  /// Every marker, active or expired; a null callback does nothing.
  void ForEach(const Handler& callback) const;
  /// Deactivates the markers whose time the running session's elapsed time has reached; they stay listed.
  void Update();
  /// Returns every record to the pool.
  void Clear();
  int Count() const { return static_cast<int>(markers_.size()); }
  float GetDuration() const { return settings_.Duration; }
  void SetSettings(const Settings& settings) { settings_ = settings; }

  int AddMarkerAdded(Handler handler);
  void RemoveMarkerAdded(int id) { added_.erase(id); }

  /// The marker sound, through the battle's sound player when one is installed.
  static void PlayMarkerSound();
  /// Installed by the battle's sound side; none plays nothing.
  static void SetSoundPlayer(SoundPlayer player) { soundPlayer_ = std::move(player); }

 private:
  Settings settings_;
  std::map<uint8_t, std::unique_ptr<PositionMarker>> markers_;
  std::map<int, Handler> added_;
  int nextHandler_ = 1;
  static inline SoundPlayer soundPlayer_;
};

class PositionMarkerPlacer {
 public:
  using Settings = settings::BattleSettings::MarkerGroup;

  explicit PositionMarkerPlacer(const Settings& settings) : settings_(settings) {}

  /// Outside the cooldown: casts the ray and, on a hit, sends the mark and files it for the local player.
  /// The cooldown starts whether the ray hit or not. True when a marker was placed.
  bool Place(engine::Vector3 origin, engine::Vector3 direction);
  /// 1 right after a placement, falling to 0 over the cooldown.
  float GetCooldownFraction() const;
  float GetCooldown() const { return settings_.Cooldown; }
  float GetMaxDistance() const { return settings_.MaxDistance; }
  static int32_t GetRayLayers();
  void SetSettings(const Settings& settings) { settings_ = settings; }
  float GetLastPlaceTime() const { return lastPlaceTime_; }

 private:
  Settings settings_;
  float lastPlaceTime_ = 0;
};

}  // namespace kestrel::world
