/*
 * Passes info.deltaTime on unchanged, and does nothing while no listener is registered.
 */
#include "engine-helpers/FrameDeltaRelay.h"

namespace kestrel {

void FrameDeltaRelay::PrepareFrame(engine::Playable, const engine::FrameData& info) {
  if (frameAdvanced_) frameAdvanced_(info.deltaTime);
}

}  // namespace kestrel
