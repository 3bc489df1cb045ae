#pragma once
// The battle scene's lights as the server switches them: the main light and a
// second lit component turned on and off together, and the main light's
// colour. Exists at most once, in the battle scene; the server's messages do
// nothing without it. Main thread only.

#include <memory>

#include "core/BattleSingleton.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Lighting.h"

namespace kestrel::render {

class SceneLights final : public BattleSingleton<SceneLights> {
 public:
  engine::Ref<engine::Light> mainLight;
  /// Switched with the main light (an ambient or fill component of the scene).
  engine::Ref<engine::Behaviour> secondary;

  /// Both components on or off; a missing one is skipped.
  void SetLightsOn(bool on);
  /// The main light's colour; nothing without a main light.
  void SetColour(engine::Color colour);

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SceneLights(*this));
  }
};

}  // namespace kestrel::render
