#pragma once
// The sound engine behind one interface. Events and banks are addressed by
// 32-bit ids: the FNV-1 32-bit hash of the lower-case name. Emitters are game
// objects, known to the sound engine by their instance id.
//
// No sound engine runs on this machine: the stand-in installed by default
// records every call (posted events with their emitter, banks, emitters) and
// answers with playing ids from 1 upwards. Calls may come from any thread.

#include <cstdint>
#include <memory>
#include <mutex>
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
  virtual bool LoadBank(std::string_view bankName) = 0;
  virtual bool UnloadBank(std::string_view bankName) = 0;
  virtual void RegisterEmitter(int64_t emitterId, std::string_view name) = 0;
  virtual void UnregisterEmitter(int64_t emitterId) = 0;
  /// Lets the listener object hear what is posted on the emitter.
  virtual void AddListener(int64_t emitterId, int64_t listenerId) = 0;
  virtual void StopAll() = 0;
};

struct PostedSoundEvent {
  uint32_t eventId = 0;
  int64_t emitterId = 0;
  uint32_t playingId = 0;
};

/// Records what it was asked; every event starts, every bank loads once.
class SoundEngineStandIn final : public ISoundEngine {
 public:
  uint32_t PostEvent(uint32_t eventId, int64_t emitterId) override;
  bool LoadBank(std::string_view bankName) override;
  bool UnloadBank(std::string_view bankName) override;
  void RegisterEmitter(int64_t emitterId, std::string_view name) override;
  void UnregisterEmitter(int64_t emitterId) override;
  void AddListener(int64_t emitterId, int64_t listenerId) override;
  void StopAll() override;

  std::vector<PostedSoundEvent> posted() const;
  std::vector<std::string> banks() const;
  std::vector<int64_t> emitters() const;
  /// (emitter, listener) pairs in the order they were added.
  std::vector<std::pair<int64_t, int64_t>> listeners() const;
  int stopAllCount() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<PostedSoundEvent> posted_;
  std::vector<std::string> banks_;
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
};

}  // namespace kestrel::platform
