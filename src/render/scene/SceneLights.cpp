/*
 * Each change tests its light reference first, and a colour change leaves the enabled state alone.
 */
#include "render/scene/SceneLights.h"

namespace kestrel::render {

void SceneLights::SetLightsOn(bool on) {
  if (mainLight) mainLight->SetEnabled(on);
  if (secondary) secondary->SetEnabled(on);
}

void SceneLights::SetColour(engine::Color colour) {
  if (mainLight) mainLight->color = colour;
}

}  // namespace kestrel::render
