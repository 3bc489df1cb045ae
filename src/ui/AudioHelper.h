#pragma once
// The game's only path to the sound engine. Every operation first reads the
// sound switch (the battle settings' audio switch, installed at start-up);
// while it is off the sound engine is not touched and the operation gives a
// fixed neutral result: 0 for posts, switches, parameters and unloads, 1
// (loaded) with bank id 0 for bank loads. An asynchronous bank load is never
// skipped. Ids are the FNV-1 hashes of the lower-case names; id 0 is no sound.
// Results are the sound engine's codes, unlogged. Main thread only.

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/GameObject.h"

namespace kestrel::ui {

class AudioHelper {
 public:
  /// The result codes of a bank load: loaded, or loaded already by the sound engine.
  static constexpr int kBankLoaded = 1;
  static constexpr int kBankAlreadyLoaded = 69;
  /// What a call the engine took without a code of its own answers.
  static constexpr int kSuccess = 1;
  static constexpr int kFail = 2;

  static void RegisterGameObject(const engine::Ref<engine::GameObject>& object);
  /// Posts the event named `name` (id = FNV-1 of the lower-case name); the playing id or 0.
  static uint32_t PostEvent(std::string_view name, const engine::Ref<engine::GameObject>& emitter);
  /// Posts by id; id 0 gives 0 before anything is read; a missing emitter is logged and gives 0.
  static uint32_t PostEventById(uint32_t eventId, const engine::Ref<engine::GameObject>& emitter);
  /// Sets a switch group's state on an emitter (no emitter: nothing, kFail).
  static int SetSwitch(uint32_t groupId, uint32_t stateId, const engine::Ref<engine::GameObject>& emitter);
  /// Sets a game parameter on an object (no object: nothing, kFail; nothing,
  /// 0, while the object-parameter switch is off).
  static int SetObjectRtpcValue(uint32_t parameterId, float value, const engine::Ref<engine::GameObject>& object);
  /// Sets a game parameter globally, or on `emitter` when one is given.
  static int SetRtpcValue(uint32_t parameterId, float value, const engine::Ref<engine::GameObject>& emitter = nullptr);
  static void StopAllOnObject(const engine::Ref<engine::GameObject>& object);
  static void StopAll();
  /// Stops one playing instance at once.
  static void StopPlayingId(uint32_t playingId);
  /// Loads a sound bank; the sound engine's result code. `bankId` (optional)
  /// gets the bank's id. With the switch off nothing loads: kBankLoaded, id 0.
  static int LoadBank(std::string_view bankName, int memoryPool = -1, uint32_t* bankId = nullptr);
  static int LoadBankById(uint32_t bankId, int memoryPool = -1);
  /// Loads whatever the switch says; `done` (may be empty) runs once when the
  /// engine reports the load, on the main thread in a later frame.
  static int LoadBankAsync(std::string_view bankName, int memoryPool, std::function<void()> done);
  /// kSuccess, kFail when no bank had the id, 0 with the switch off.
  static int UnloadBank(uint32_t bankId);

  /// The settings' sound switch (on when nothing is installed).
  static void SetSoundSwitch(std::function<bool()> isOn);
  static bool SoundOn();
  /// The settings' switch for object-scoped game parameters (on when nothing is installed).
  static void SetObjectParameterSwitch(std::function<bool()> isOn);
  static bool ObjectParametersOn();
};

}  // namespace kestrel::ui
