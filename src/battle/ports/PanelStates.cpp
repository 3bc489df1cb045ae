/*
 * Publish stores a state before handing it on, so a listener set later, even after Close, is first
 * told the latest one.
 */
#include "battle/ports/PanelStates.h"

#include <utility>

namespace kestrel::battle {

void PanelStateSource::SetListener(StateHandler onState, CloseHandler onClose) {
  onState_ = std::move(onState);
  onClose_ = std::move(onClose);
  if (onState_) onState_(current_);
}


void PanelStateSource::Publish(const PanelState& state) {
  current_ = state;
  if (onState_) onState_(current_);
}

void PanelStateSource::Close() {
  if (onClose_) onClose_();
}

}  // namespace kestrel::battle
