#include "character/remote_device/PropUseStates.h"

#include "engine/Mathf.h"

namespace kestrel::character {

void PropAngleStep::Begin(PropAnglePlayback& p) const {
  p.startA = p.angleA;
  p.startB = p.angleB;
}

void PropAngleStep::Apply(PropAnglePlayback& p) const {
  if (!p.active) return;
  const float t = engine::Mathf::InverseLerp(startTime, endTime, p.time);
  p.angleA = engine::Mathf::LerpAngle(p.startA, endAngleA, t);
  p.angleB = engine::Mathf::LerpAngle(p.startB, endAngleB, t);
}

void PropAngleStep::End(PropAnglePlayback& p) const {
  p.angleA = endAngleA;
  p.angleB = endAngleB;
}

}  // namespace kestrel::character
