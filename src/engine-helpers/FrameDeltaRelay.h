#pragma once
// A playable behaviour that hands each frame's delta time (seconds) to its
// listeners when the animation graph prepares the frame.

#include "core/Callback.h"
#include "engine/Playable.h"

namespace kestrel {

class FrameDeltaRelay : public engine::PlayableBehaviour {
 public:
  /// Listeners of FrameAdvanced; removal takes the same callback value.
  void AddFrameAdvanced(const Callback<float>& listener) { frameAdvanced_ = frameAdvanced_ + listener; }
  void RemoveFrameAdvanced(const Callback<float>& listener) { frameAdvanced_ = frameAdvanced_ - listener; }
  void ClearListeners() { frameAdvanced_ = nullptr; }
  bool HasListeners() const { return !frameAdvanced_.empty(); }

  void PrepareFrame(engine::Playable playable, const engine::FrameData& info) override;

 private:
  Callback<float> frameAdvanced_;
};

}  // namespace kestrel
