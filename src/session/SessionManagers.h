#pragma once
// The session managers the application context resets and the battle
// reactions touch, in the form those need so far: the player's data
// (session/PlayerData.h), a session flag, the store of the battle-entered message, the sound
// settings manager, and the ordered reset steps of managers still to come.

#include <any>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Singleton.h"
#include "session/PlayerData.h"

namespace kestrel::session {

/// A session flag the battle reactions set to 1.
class SessionFlagManager final : public Singleton<SessionFlagManager> {
 public:
  int GetFlag() const { return flag_; }
  void SetFlag(int flag) { flag_ = flag; }
  void Reset() { flag_ = 0; }

 private:
  friend class Singleton<SessionFlagManager>;
  SessionFlagManager() = default;
  int flag_ = 0;
};

/// Keeps the last battle-entered message.
class BattleEntryStore final : public Singleton<BattleEntryStore> {
 public:
  void Store(std::any message) { message_ = std::move(message); }
  const std::any& Get() const { return message_; }
  bool Has() const { return message_.has_value(); }
  void Reset() { message_.reset(); }

 private:
  friend class Singleton<BattleEntryStore>;
  BattleEntryStore() = default;
  std::any message_;
};

/// The saved sound volumes as the sound start-up applied them.
class SoundSettingsManager final : public Singleton<SoundSettingsManager> {
 public:
  /// Applies the volumes saved in the settings store and keeps the root
  /// settings' sound byte; run once the lobby is entered.
  void Init(std::vector<float> volumes, int soundByte);
  /// Applies the kept volumes again (after the local player's death).
  void Refresh();

  bool IsInitialized() const { return initialized_; }
  const std::vector<float>& Volumes() const { return volumes_; }
  int SoundByte() const { return soundByte_; }
  /// How many times the volumes were applied.
  int Applied() const { return applied_; }

 private:
  friend class Singleton<SoundSettingsManager>;
  SoundSettingsManager() = default;
  bool initialized_ = false;
  std::vector<float> volumes_;
  int soundByte_ = 0;
  int applied_ = 0;
};

/// Reset steps of the session managers that run between the player data and
/// the data registry, in the order they were added. Managers add theirs once.
class SessionResetSteps {
 public:
  /// Adds (or, under a name already used, replaces) a step.
  static void Add(std::string name, std::function<void()> step);
  static void RunAll();
  static size_t Count();
  static void Clear();
};

}  // namespace kestrel::session
