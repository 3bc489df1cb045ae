#pragma once
// The game's sound cues: events by name or id (FNV-1 of the lower-case name,
// 0 is no sound) on an emitter object, switches, game parameters and sound
// banks, plus the interface's own cues on its music emitter. The interface's
// audio helper implements the port (it reads the settings' sound switch) and
// is installed at start-up. Without it the results are those of a switched-off
// sound: 0 for posts, switches, parameters and unloads, kBankLoaded with bank
// id 0 for loads. Main thread only.

#include <cstdint>
#include <string_view>

#include "engine/GameObject.h"

namespace kestrel::battle {

class SoundPort {
 public:
  virtual ~SoundPort() = default;
  /// The playing id, or 0.
  virtual uint32_t PostEvent(std::string_view name, const engine::Ref<engine::GameObject>& emitter) = 0;
  virtual uint32_t PostEventById(uint32_t eventId, const engine::Ref<engine::GameObject>& emitter) = 0;
  /// Posts on the interface's music emitter.
  virtual uint32_t PostInterfaceEvent(std::string_view name) = 0;
  virtual int SetSwitch(uint32_t groupId, uint32_t stateId, const engine::Ref<engine::GameObject>& emitter) = 0;
  virtual int SetObjectRtpcValue(uint32_t parameterId, float value, const engine::Ref<engine::GameObject>& object) = 0;
  /// Globally, or on `emitter` when one is given.
  virtual int SetRtpcValue(uint32_t parameterId, float value, const engine::Ref<engine::GameObject>& emitter) = 0;
  virtual void StopPlayingId(uint32_t playingId) = 0;
  /// The sound engine's result code; `bankId` (may be null) gets the bank's id.
  virtual int LoadBank(std::string_view bankName, int memoryPool, uint32_t* bankId) = 0;
  virtual int UnloadBank(uint32_t bankId) = 0;
  virtual bool SoundOn() = 0;
};

class Sounds {
 public:
  /// The result codes of a bank load: loaded, or loaded already by the sound engine.
  static constexpr int kBankLoaded = 1;
  static constexpr int kBankAlreadyLoaded = 69;

  /// Installs the interface's side; null uninstalls it.
  static void Install(SoundPort* port);

  static uint32_t PostEvent(std::string_view name, const engine::Ref<engine::GameObject>& emitter);
  static uint32_t PostEventById(uint32_t eventId, const engine::Ref<engine::GameObject>& emitter);
  static uint32_t PostInterfaceEvent(std::string_view name);
  static int SetSwitch(uint32_t groupId, uint32_t stateId, const engine::Ref<engine::GameObject>& emitter);
  static int SetObjectRtpcValue(uint32_t parameterId, float value, const engine::Ref<engine::GameObject>& object);
  static int SetRtpcValue(uint32_t parameterId, float value, const engine::Ref<engine::GameObject>& emitter = nullptr);
  static void StopPlayingId(uint32_t playingId);
  static int LoadBank(std::string_view bankName, int memoryPool = -1, uint32_t* bankId = nullptr);
  static int UnloadBank(uint32_t bankId);
  static bool SoundOn();
};

}  // namespace kestrel::battle
