#pragma once
// Components that keep full-screen effects shown. The main game empties the
// shown effects every frame, so an effect stays only while something
// activates it again each frame: a source while it is enabled, a flash for
// its 5.5 seconds (full strength for 2.5, then a linear fade over 3), and the
// screen effects of the followed character's buffs. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/Behaviour.h"
#include "engine/Enumerator.h"
#include "engine/Material.h"

namespace kestrel::battle {

/// Keeps one effect shown while enabled and forwards shader values to its material.
class ScreenEffectSource : public engine::Behaviour {
 public:
  int32_t effectId = 0;

  void Activate();
  /// The effect's private material.
  engine::Ref<engine::Material> GetEffect() const;
  void SetFloat(int propertyId, float value);
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Update() override { Activate(); }
};

/// One effect at full strength for 2.5 s, then faded out over 3 s.
class TimedScreenFlash : public engine::Behaviour {
 public:
  static constexpr const char* kStrengthProperty = "_FlashStrength";
  static constexpr float kHoldSeconds = 2.5f, kFadeSeconds = 3.0f;
  static int StrengthPropertyId();

  int32_t effectId = 0;

  /// Enables the component and starts the flash (a second play runs beside a running one); disabling
  /// the component ends it.
  void Play();
  engine::Ref<engine::Material> GetEffect() const;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  engine::Routine Flash();
};

/// Lets every screen effect of the followed character's buffs refresh itself each frame; disables
/// itself once there is nothing to refresh.
class FocusedBuffEffects : public engine::Behaviour {
 public:
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Update() override;

 private:
  /// How many effects the last frame showed (logged when it changes).
  size_t shown_ = 0;
  void NoteShown(size_t count);
};

}  // namespace kestrel::battle
