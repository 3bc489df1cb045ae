#pragma once
// The sound engine behind one interface. Events and banks are addressed by
// 32-bit ids: the FNV-1 32-bit hash of the lower-case name. Emitters are game
// objects, known to the sound engine by their instance id.
//
// No sound engine runs on this machine: the stand-in installed by default
// records every call (posted events with their emitter, banks, emitters) and
// answers with playing ids from 1 upwards. Calls may come from any thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel::platform {

/// FNV-1 (not 1a) 32-bit hash of the ASCII-lower-cased bytes of `name`.
uint32_t SoundIdFromName(std::string_view name);

class ISoundEngine {
 public:
  virtual ~ISoundEngine() = default;
  /// Starts an event on an emitter; 0 when the event could not start.
  virtual uint32_t PostEvent(uint32_t eventId, int64_t emitterId) = 0;
  /// Result codes of LoadBank.
  static constexpr int kBankLoaded = 1;
  static constexpr int kBankAlreadyLoaded = 69;
  static constexpr int kBankNotFound = 66;
  /// Loads a bank by name; `bankId` (optional) gets its id, also when it was
  /// loaded already. A result code (kBankLoaded, kBankAlreadyLoaded, or a failure).
  virtual int LoadBank(std::string_view bankName, uint32_t* bankId = nullptr) = 0;
  /// Unloads by bank id; false when no bank has that id.
  virtual bool UnloadBank(uint32_t bankId) = 0;
  /// Sets the state of a switch group on one emitter.
  virtual void SetSwitch(uint32_t groupId, uint32_t stateId, int64_t emitterId) = 0;
  /// Sets a game parameter on one emitter, or globally without one.
  virtual void SetRtpcValue(uint32_t parameterId, float value, std::optional<int64_t> emitterId) = 0;
  virtual void RegisterEmitter(int64_t emitterId, std::string_view name) = 0;
  virtual void UnregisterEmitter(int64_t emitterId) = 0;
  /// Lets the listener object hear what is posted on the emitter.
  virtual void AddListener(int64_t emitterId, int64_t listenerId) = 0;
  virtual void StopAll() = 0;
  /// Stops what one PostEvent started.
  virtual void StopPlaying(uint32_t playingId) = 0;
  /// Stops everything playing on one emitter.
  virtual void StopAllOnObject(int64_t emitterId) = 0;
  /// Loads a bank by its id; a result code as LoadBank's.
  virtual int LoadBankById(uint32_t bankId) = 0;
  /// Starts a load by name; `done` gets its result on the main thread in a
  /// later frame (DispatchCallbacks). kBankLoaded when the load started.
  virtual int LoadBankAsync(std::string_view bankName, std::function<void(int result)> done) = 0;
  /// Hands out the load callbacks due; main thread, once a frame.
  virtual void DispatchCallbacks() = 0;
};

struct SwitchSetting {
  uint32_t groupId = 0;
  uint32_t stateId = 0;
  int64_t emitterId = 0;
  bool operator==(const SwitchSetting&) const = default;
};

struct ParameterSetting {
  uint32_t parameterId = 0;
  float value = 0;
  std::optional<int64_t> emitterId;  ///< none: global
  bool operator==(const ParameterSetting&) const = default;
};

struct PostedSoundEvent {
  uint32_t eventId = 0;
  int64_t emitterId = 0;
  uint32_t playingId = 0;
};

/// Records what it was asked; every event starts; a bank loads once (its id is
/// the hash of its name), a second load answers kBankAlreadyLoaded unless a
/// test made a name fail with FailBank.
class SoundEngineStandIn : public ISoundEngine {
 public:
  uint32_t PostEvent(uint32_t eventId, int64_t emitterId) override;
  int LoadBank(std::string_view bankName, uint32_t* bankId = nullptr) override;
  bool UnloadBank(uint32_t bankId) override;
  void SetSwitch(uint32_t groupId, uint32_t stateId, int64_t emitterId) override;
  void SetRtpcValue(uint32_t parameterId, float value, std::optional<int64_t> emitterId) override;
  void RegisterEmitter(int64_t emitterId, std::string_view name) override;
  void UnregisterEmitter(int64_t emitterId) override;
  void AddListener(int64_t emitterId, int64_t listenerId) override;
  void StopAll() override;
  void StopPlaying(uint32_t playingId) override;
  void StopAllOnObject(int64_t emitterId) override;
  int LoadBankById(uint32_t bankId) override;
  /// Loads at once; the callback waits for the next DispatchCallbacks.
  int LoadBankAsync(std::string_view bankName, std::function<void(int result)> done) override;
  void DispatchCallbacks() override;
  /// Emitters StopAllOnObject was asked about, in call order.
  std::vector<int64_t> stoppedObjects() const;
  int pendingCallbacks() const;

  std::vector<PostedSoundEvent> posted() const;
  /// Playing ids stopped, in call order.
  std::vector<uint32_t> stopped() const;
  /// Loaded banks by name, in load order.
  std::vector<std::string> banks() const;
  /// The platform folder the banks are read from (a custom name when one is set).
  std::string bankFolder() const;
  /// Every LoadBank call's name, in call order.
  std::vector<std::string> bankLoads() const;
  /// Every UnloadBank call's id, in call order.
  std::vector<uint32_t> bankUnloads() const;
  std::vector<SwitchSetting> switches() const;
  std::vector<ParameterSetting> parameters() const;
  /// The latest state set for a switch group on an emitter, if any.
  std::optional<uint32_t> SwitchOf(uint32_t groupId, int64_t emitterId) const;
  /// Makes loads of `bankName` answer `code` (0 undoes it).
  void FailBank(std::string_view bankName, int code);
  std::vector<int64_t> emitters() const;
  /// (emitter, listener) pairs in the order they were added.
  std::vector<std::pair<int64_t, int64_t>> listeners() const;
  int stopAllCount() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<PostedSoundEvent> posted_;
  std::vector<std::string> banks_;
  std::vector<std::string> bankLoads_;
  std::vector<uint32_t> bankUnloads_;
  std::vector<uint32_t> stopped_;
  std::vector<int64_t> stoppedObjects_;
  struct PendingLoad {
    std::function<void(int)> done;
    int result;
  };
  std::vector<PendingLoad> pending_;
  std::vector<SwitchSetting> switches_;
  std::vector<ParameterSetting> parameters_;
  std::map<std::string, int, std::less<>> failing_;
  std::vector<int64_t> emitters_;
  std::vector<std::pair<int64_t, int64_t>> listeners_;
  uint32_t nextPlayingId_ = 1;
  int stopAll_ = 0;
};

class SoundEngine {
 public:
  /// The installed engine (the stand-in unless another was installed).
  static ISoundEngine& Get();
  static std::shared_ptr<ISoundEngine> Shared();
  /// Installs an engine; null puts a fresh stand-in back.
  static void Install(std::shared_ptr<ISoundEngine> engine);
  /// The installed engine when it is the stand-in, else null.
  static SoundEngineStandIn* StandIn();
  /// The frame service that hands the installed engine's callbacks out.
  static void PumpCallbacks();
};

}  // namespace kestrel::platform
