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

  /// The result code of a successful bank load.
  static constexpr int kBankLoaded = 1;
  /// Loads a sound bank; kBankLoaded when it loaded, 2 when it failed (or was
  /// loaded already). `bankId` (optional) gets the bank's id.
  static int LoadBank(std::string_view bankName, int memoryPool = -1, uint32_t* bankId = nullptr);

  /// The settings' sound switch (on when nothing is installed).
  static void SetSoundSwitch(std::function<bool()> isOn);
  static bool SoundOn();
};

}  // namespace kestrel::ui
