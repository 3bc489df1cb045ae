#pragma once
// The game's sound facade: posts sound events by name or id on an emitter
// object through the installed sound engine. Everything is skipped while the
// settings' sound switch is off; id 0 means no sound.

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/GameObject.h"

namespace kestrel::ui {

class AudioHelper {
 public:
  /// Posts the event named `name` (id = FNV-1 of the lower-case name); the playing id or 0.
  static uint32_t PostEvent(std::string_view name, const engine::Ref<engine::GameObject>& emitter);
  /// Posts by id; id 0, a missing emitter or the switch off post nothing and give 0.
  static uint32_t PostEventById(uint32_t eventId, const engine::Ref<engine::GameObject>& emitter);

  /// The result codes of a bank load: loaded, or loaded already by the sound engine.
  static constexpr int kBankLoaded = 1;
  static constexpr int kBankAlreadyLoaded = 69;
  /// Loads a sound bank; the sound engine's result code. `bankId` (optional)
  /// gets the bank's id. With the switch off nothing loads: kBankLoaded, id 0.
  static int LoadBank(std::string_view bankName, int memoryPool = -1, uint32_t* bankId = nullptr);
  /// Unloads a bank by id; false when it was not loaded or the switch is off.
  static bool UnloadBank(uint32_t bankId);
  /// Sets a switch group's state on an emitter (no emitter: nothing).
  static void SetSwitch(uint32_t groupId, uint32_t stateId, const engine::Ref<engine::GameObject>& emitter);
  /// Sets a game parameter on an emitter, or globally when `emitter` is null.
  static void SetRtpcValue(uint32_t parameterId, float value,
                           const engine::Ref<engine::GameObject>& emitter = nullptr);

  /// The settings' sound switch (on when nothing is installed).
  static void SetSoundSwitch(std::function<bool()> isOn);
  static bool SoundOn();
};

}  // namespace kestrel::ui
