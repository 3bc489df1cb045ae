// Scripted pose sequences: mounting a fixed gun, leaping through an opening,
// getting onto a rope, throwing one and taking a device's operating pose.
// Every step is a commander blend (recorded for the replay); steps of a chain
// follow each other through the presenter's timers on the battle clock, and a
// step that starts late is shortened by its lateness, never below 0. Both the
// local state that performs a movement and the remote side that mirrors it
// call these, so both move alike.

#include <algorithm>

#include "battle/commands/CommandCenter.h"
#include "character/core/CharacterAgent.h"
#include "character/core/CharacterCommander.h"
#include "core/Log.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
using engine::Quaternion;
using engine::Vector3;

const settings::BattleSettings& Settings() { return settings::BattleSettings::GetInstance(); }
const Vector3 kUp(0, 1, 0);
constexpr int kLeapState = 26;
// The camera pitches of the rope settings: throws, then entries (ground, roof, window or indoors, railing).
constexpr int kGroundThrowPitch = 0, kRoofThrowPitch = 1, kIndoorThrowPitch = 2, kRailingThrowPitch = 3;
constexpr int kGroundEntryPitch = 4, kRoofEntryPitch = 5, kWindowEntryPitch = 6, kRailingEntryPitch = 7;
// The operating pose's state height of mode 2.
const Vector3 kOperateHeight(0.06473911f, 1.482787f, 0.207204f);

// The settings count upward pitch as positive and the rotation takes the negative: 30 gives
// Euler(-30, 0, 0).
Quaternion Pitch(float degrees) { return Quaternion::Euler(-degrees, 0, 0); }
float RopePitch(int index) { return Settings().RopeSettings.TargetPitches[static_cast<size_t>(index)]; }
// A step of 0.3 that starts 0.1 late runs 0.2; one that starts 0.5 late runs 0.
float Later(float duration, float late) { return std::max(0.0f, duration - late); }

void BlendAim(CharacterCommander& c, float duration, const Quaternion& q) {
  c.BlendAimRotationTo(duration, q.x, q.y, q.z, q.w);
}
}  // namespace

// ---- fixed gun ----

void CharacterAgent::BlendToGunApproach(const Vector3& p, const Quaternion& r, float d) {
  if (!commander_) return;
  const auto& gun = Settings().MountedGunSettings;
  // The mount offsets are in the gun's own axes, so r turns them before p is added. With no
  // rotation, p = (10, 0, 5) and an offset of (0, 0, -1) lead to (10, 0, 4).
  commander_->BlendPositionTo(p + r * gun.MountPosition, d);
  commander_->BlendRotationTo(r, d);
  commander_->BlendLookRotationTo(r, d);
  commander_->BlendViewPointTo(p + r * gun.MountEyePosition, d);
  BlendAim(*commander_, d, Quaternion::identity());
}

void CharacterAgent::BlendOntoGun(const Vector3& p, const Quaternion& r, std::function<void()> done, float d) {
  if (!commander_) return;
  if (done) {
    // The timer keeps the serial it started with. If this call makes it 5 and StopPoseBlend then
    // makes it 6, the timer still fires but finds 5 stale and skips `done`. A later call with its
    // own completion outdates this one in the same way.
    const uint32_t serial = ++poseBlendSerial_;
    presenter_->StartTimer(d).OnComplete([this, serial, done = std::move(done)] {
      if (serial == poseBlendSerial_) done();
    });
  }
  // The look rotation takes r without a duration, while the body turns to it over d.
  commander_->SetLookRotationTarget(r);
  commander_->BlendPositionTo(p, d);
  commander_->BlendRotationTo(r, d);
  commander_->BlendStateHeightToY(d, Settings().StandHeight);
  BlendAim(*commander_, d, Quaternion::identity());
}

void CharacterAgent::SnapOffGun(const Vector3& p) {
  if (!commander_) return;
  // Read once before the look rotation is written, so the offset and the new look rotation use the
  // same value.
  const Quaternion v = character_->GetViewRotation();
  commander_->SetPositionTargetA(p + v * Settings().MountedGunSettings.MountPosition);
  commander_->SetLookRotationTarget(v);
  commander_->SetStateHeightY(Settings().StandHeight);
  // (0, 0, 0, 1) is the identity rotation, the same neutral aim the blending methods here go to.
  commander_->SetAimRotationB(0, 0, 0, 1);
}

void CharacterAgent::BlendOffGun(const Vector3& p) {
  if (!commander_ || !character_) return;
  const auto& gun = Settings().MountedGunSettings;
  // Taken once at the start: a turn during the leave time does not shift the stand-off point. The
  // rotation itself is not blended, as the character already has it.
  const Quaternion r = character_->GetRotation();
  commander_->BlendPositionTo(p + r * gun.MountPosition, gun.LeaveTime);
  commander_->BlendViewPointTo(p + r * gun.MountEyePosition, gun.LeaveTime);
  commander_->BlendStateHeightToY(gun.LeaveTime, Settings().StandHeight);
  BlendAim(*commander_, gun.LeaveTime, Quaternion::identity());
}

void CharacterAgent::StopPoseBlend() {
  // Raised before the commander check, so a pending completion is dropped even without a
  // commander. Just BlendOntoGun compares this serial; the timer chains of the leap and the rope
  // moves do not look at it.
  ++poseBlendSerial_;
  if (!commander_) return;
  commander_->CancelPositionBlend();
  commander_->CancelRotationBlend();
  commander_->CancelLookRotationBlend();
  commander_->CancelHeightBlend();
  commander_->CancelAimRotationBlend();
}

// ---- leap ----

void CharacterAgent::BeginLeap(const Vector3& p1, std::function<void()> done, const Vector3& p2, const Vector3& p3) {
  if (!commander_) return;
  const auto& leap = Settings().CharacterCore.Leap;
  // Time to cross at constant speed: 3 units at a speed of 6 take 0.5. A speed of 0 or less gives
  // 0, which avoids the division.
  const float m = leap.LeapSpeed > 0 ? (p2 - p1).magnitude() / leap.LeapSpeed : 0.0f;
  // The pause is taken out of the first step's time: 0.5 with a pause of 0.2 leaves 0.3 for the
  // move to p1, so the crossing starts at 0.5.
  const float f = std::max(0.0f, leap.FirstStepTime - leap.PauseTime);

  // The position chain: to the first point, a pause, across, then the landing.
  presenter_->StartTimer(f).OnCompleteLate([this, m, p2, p3](float late) {
    const auto& l = Settings().CharacterCore.Leap;
    // No position blend starts for the pause, so the body waits at p1. Each callback passes its
    // lateness to the next step, so delays do not add up along the chain: a pause of 0.2 entered
    // 0.05 late lasts 0.15.
    presenter_->StartTimer(Later(l.PauseTime, late)).OnCompleteLate([this, m, p2, p3](float late2) {
      const float move = Later(m, late2);
      presenter_->StartTimer(move).OnCompleteLate([this, p3](float late3) {
        const auto& l3 = Settings().CharacterCore.Leap;
        // The state is entered when the crossing ends and the landing begins, not when BeginLeap
        // is called.
        battle::CommandCenter::SetMotionState(character_, kLeapState);
        const float landing = Later(l3.LandingTimeA - l3.LandingTimeB, late3);
        presenter_->StartTimer(landing).OnComplete([this] {
          // Another state may have taken over meanwhile.
          if (character_->GetMotionState() == kLeapState) battle::CommandCenter::SetMotionState(character_, 1);
        });
        commander_->BlendPositionTo(p3, landing);
      });
      commander_->BlendPositionTo(p2, move);
    });
  });
  commander_->BlendPositionTo(p1, f);

  // The view chain, lifted over the opening.
  const Vector3 lift(0, std::max(leap.LeapHeight - (p1.y - character_->GetPosition().y), 0.0f) + leap.ViewLift, 0);
  // The lift is what p1 lacks to reach LeapHeight above the character, at least 0, plus ViewLift:
  // with LeapHeight 1.5, p1 1.0 above the character and ViewLift 0.3 it is 0.8. This chain runs
  // beside the position chain with its own times and has no pause. `done` hangs on it, so the
  // body's landing does not decide when the caller is told.
  presenter_->StartTimer(leap.ViewTime).OnCompleteLate([this, m, p2, p3, lift, done](float late) {
    const float across = Later(m, late);
    presenter_->StartTimer(across).OnCompleteLate([this, p3, done](float late2) {
      const float last = Later(Settings().CharacterCore.Leap.FinalViewTime, late2);
      presenter_->StartTimer(last).OnComplete(done);
      // The lift is dropped for the last step: the view ends at standing height above p3.
      commander_->BlendViewPointTo(p3 + kUp * Settings().StandHeight, last);
    });
    commander_->BlendViewPointTo(p2 + lift, across);
  });
  commander_->BlendViewPointTo(p1 + lift, leap.ViewTime);
}

// ---- getting onto a rope ----

void CharacterAgent::EnterRopeUpright(const RopeEntry& entry, float total, int pitch) {
  // Does not test the commander itself; both callers do so first.
  const auto& rope = Settings().RopeSettings;
  // The eye stands off the rope along the entry direction: rope point (0, 5, 0), direction (0, 0,
  // 1) and offset 0.4 give (0, 5, 0.4).
  const Vector3 view = entry.RopePoint + entry.Direction * Settings().CharacterCore.RopeBodyOffset;
  presenter_->StartTimer(total).BindProgress(rope.UprightPitchMin, rope.UprightPitchMax);
  commander_->BlendPositionTo(entry.RopePoint, total);
  // The body is tipped a quarter turn about its x axis. The look rotation has its own base angles
  // from the settings, so the two differ on the rope.
  commander_->BlendRotationTo(entry.Rotation * Quaternion::Euler(-90, 0, 0), total);
  commander_->BlendLookRotationTo(entry.Rotation * Quaternion::Euler(rope.UprightBase), total);
  commander_->BlendViewPointTo(view, total);
  BlendAim(*commander_, total, Pitch(RopePitch(pitch)));
}

void CharacterAgent::EnterRopeFromGround(const RopeEntry& entry) {
  if (commander_) EnterRopeUpright(entry, Settings().RopeSettings.GroundToRope, kGroundEntryPitch);
}

void CharacterAgent::EnterRopeFromWindow(const RopeEntry& entry) {
  if (commander_) EnterRopeUpright(entry, Settings().RopeSettings.WindowToRope, kWindowEntryPitch);
}

void CharacterAgent::EnterRopeFromRoof(const RopeEntry& entry) {
  if (!commander_) return;
  const auto& rope = Settings().RopeSettings;
  const float t1 = rope.RoofToRopeA;
  const float t2 = rope.RoofToRopeB;
  const Vector3 view = entry.RopePoint + entry.Direction * Settings().CharacterCore.RopeBodyOffset;
  presenter_->StartTimer(t1 + t2).BindProgress(rope.InvertedPitchMin, rope.InvertedPitchMax);
  // The view point moves in two legs while the body takes one blend over both times. With t1 = 0.4
  // and t2 = 0.6 the view first moves at its old height for 0.4, then to the rope's for 0.6, and
  // both arrive at 1.0. The second leg must wait for the timer, as both legs drive the same view
  // point.
  presenter_->StartTimer(t1).OnComplete([this, view, t2] { commander_->BlendViewPointTo(view, t2); });
  commander_->BlendPositionTo(entry.RopePoint, t1 + t2);
  commander_->BlendRotationTo(entry.Rotation * Quaternion::Euler(90, 180, 0), t1 + t2);
  commander_->BlendLookRotationTo(entry.Rotation * Quaternion::Euler(rope.InvertedBase), t1 + t2);
  BlendAim(*commander_, t1 + t2, Pitch(RopePitch(kRoofEntryPitch)));
  // Level first, then down or up to the rope.
  commander_->BlendViewPointTo({view.x, character_->GetViewPoint().y, view.z}, t1);
}

void CharacterAgent::EnterRopeFromRailing(const RopeEntry& entry) {
  if (!commander_) return;
  const auto& rope = Settings().RopeSettings;
  const float s1 = rope.RailingToRope[0];
  const Quaternion q = entry.Rotation * Quaternion::Euler(0, 180, 0);
  const Vector3 railing = entry.RailingPoint;
  // Shared by the first two steps, which have the same targets: the first brings the body to the
  // railing, the second keeps it there. The captures are copies because the timer callback uses
  // them after this method has returned.
  auto holdRailing = [this, railing, q](float d) {
    commander_->BlendPositionTo(railing, d);
    commander_->BlendRotationTo(q, d);
    commander_->BlendLookRotationTo(q, d);
    BlendAim(*commander_, d, Pitch(RopePitch(kRailingThrowPitch)));
  };
  // `entry` is captured by value, since the caller's reference may be gone when the timer fires.
  presenter_->StartTimer(s1).OnCompleteLate([this, entry, holdRailing](float late) {
    const float s2 = Later(Settings().RopeSettings.RailingToRope[1], late);
    presenter_->StartTimer(s2).OnComplete([this, entry] {
      const auto& r = Settings().RopeSettings;
      // Runs at its full length: the timer before it does not report lateness, unlike the first
      // one.
      const float s3 = r.RailingToRope[2];
      const Vector3 view = entry.RopePoint + entry.Direction * Settings().CharacterCore.RopeBodyOffset;
      presenter_->StartTimer(s3).BindProgress(r.InvertedPitchMin, r.InvertedPitchMax);
      commander_->BlendPositionTo(entry.RopePoint, s3);
      commander_->BlendRotationTo(entry.Rotation * Quaternion::Euler(90, 180, 0), s3);
      commander_->BlendLookRotationTo(entry.Rotation * Quaternion::Euler(r.InvertedBase), s3);
      commander_->BlendViewPointTo(view, s3);
      BlendAim(*commander_, s3, Pitch(RopePitch(kRailingEntryPitch)));
    });
    holdRailing(s2);
  });
  holdRailing(s1);
  // One view blend spans the first two steps, ending ViewLift above the railing point; the third
  // step then takes the view to the rope.
  commander_->BlendViewPointTo(railing + kUp * Settings().CharacterCore.Leap.ViewLift, s1 + rope.RailingToRope[1]);
}

// ---- throwing a rope ----

void CharacterAgent::BeginRopeThrow(const RopeThrow& request) {
  if (!commander_) return;
  const settings::BattleSettings& s = Settings();
  const auto& rope = s.RopeSettings;
  const settings::BattleSettings::RopeThrow* timing = nullptr;
  Quaternion q = request.Rotation;
  int pitch = 0;
  float h = s.StandHeight;
  Vector3 target = request.Position;
  switch (request.Origin) {
    case RopeThrow::kGround:
      timing = &rope.GroundThrow;
      pitch = kGroundThrowPitch;
      break;
    case RopeThrow::kRoof:
      timing = &rope.RoofThrow;
      q = request.Rotation * Quaternion::Euler(0, 180, 0);
      pitch = kRoofThrowPitch;
      break;
    case RopeThrow::kIndoors:
      timing = &rope.IndoorThrow;
      q = request.Rotation * Quaternion::Euler(0, 178, 0);  // not quite a half turn
      pitch = kIndoorThrowPitch;
      // Indoors the eye ends at ViewLift above the target instead of standing height.
      h = s.CharacterCore.Leap.ViewLift;
      break;
    case RopeThrow::kRailing:
      timing = &rope.RailingThrow;
      q = request.Rotation * Quaternion::Euler(0, 180, 0);
      pitch = kRailingThrowPitch;
      // Takes x and z from the request but the height from the character, then steps forward along
      // the request's rotation, not the half-turned q. Position (4, 9, 2), character height 6, no
      // rotation and distance 0.5 give (4, 6, 2.5).
      target = Vector3(request.Position.x, character_->GetPosition().y, request.Position.z) +
               request.Rotation * Vector3(0, 0, rope.RailingThrowDistance);
      break;
    default:
      // A remote report carries the origin: nothing is blended for one out of range.
      Log::ErrorFormat("CharacterAgent: rope throw origin {0} is out of range", request.Origin);
      // Leaves before any timer or blend starts, and `timing` is set on every path that goes on.
      return;
  }
  const float t = timing->Total;
  const float c = timing->Pull;
  // Indoors the body may arrive before the throw ends: a total of 1.2 and a displacement of 0.5
  // give 0.5. For the other origins the move takes the whole throw.
  const float m = request.Origin == RopeThrow::kIndoors ? std::min(t, rope.IndoorDisplacement) : t;
  const Quaternion aim = Pitch(RopePitch(pitch));
  const Vector3 eye = target + kUp * h;

  // The pose is reached during the pull and then blended to the same targets for the rest, which
  // holds it: a total of 1.2 and a pull of 0.4 leave 0.8.
  presenter_->StartTimer(c).OnComplete([this, t, c, q, eye, aim] {
    commander_->BlendRotationTo(q, t - c);
    commander_->BlendLookRotationTo(q, t - c);
    commander_->BlendViewPointTo(eye, t - c);
    BlendAim(*commander_, t - c, aim);
  });
  commander_->BlendPositionTo(target, m);
  commander_->BlendRotationTo(q, c);
  commander_->BlendLookRotationTo(q, c);
  commander_->BlendViewPointTo(eye, c);
  BlendAim(*commander_, c, aim);
  presenter_->StartTimer(m).OnComplete([this, t, m, target] {
    // Holds the position for what is left, 0.7 in the indoor example; for the other origins m
    // equals t and nothing is started.
    if (t - m > 0) commander_->BlendPositionTo(target, t - m);
  });
}

// ---- operating a device ----

void CharacterAgent::BeginOperatePose(const Vector3& position, const Quaternion& rotation,
                                      const OperateTimes& times, int32_t mode) {
  if (!commander_) return;
  const float stand = Settings().StandHeight;
  const float b = times.Blend;
  if (mode == 2) {
    const float rest = times.Total - times.Hold;
    // The hold counts from the call and so includes the blend in. With Blend 0.3, Hold 2 and Total
    // 3 the operating height is reached at 0.3, kept until 2, and standing height is back at 3.
    presenter_->StartTimer(times.Hold).OnComplete([this, rest, stand] { commander_->BlendStateHeightToY(rest, stand); });
  } else if (mode != 0 && mode != 1) {
    Log::ErrorFormat("CharacterAgent: operating mode {0} is out of range", mode);
    // The mode is checked ahead of the blends below, so a bad one leaves the pose untouched.
    return;
  }
  commander_->BlendPositionTo(position, b);
  commander_->BlendRotationTo(rotation, b);
  commander_->BlendLookRotationTo(rotation, b);
  if (mode == 2) {
    // Sets all three components, as the operating height also has sideways parts; the other modes
    // give just y.
    commander_->BlendStateHeightTo(b, kOperateHeight.x, kOperateHeight.y, kOperateHeight.z);
  } else {
    commander_->BlendStateHeightToY(b, stand);
  }
  BlendAim(*commander_, b, Quaternion::identity());
}

}  // namespace kestrel::character
