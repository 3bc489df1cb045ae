/*
 * Draws a character's rope as a two-point line plus a trailing end object, driven by the
 * character's listener ticks. A tick checks the parts, compares the wanted visibility with the
 * object's active flag, hides or shows, then refreshes the geometry even while hidden. The refresh
 * finds the rope's point at the view, lets the end chase a stored target and places the line's far
 * point. targetPoint_, following_ and justShown_ carry the chase from one tick to the next, so the
 * order of these steps matters.
 */
#include "character/core/RopeLineView.h"

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>

#include "character/core/Equipment.h"
#include "character/core/RemoteRopeModule.h"
#include "core/Log.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SerializedFields.h"
#include "engine/Time.h"

namespace kestrel::character {

void RopeLineView::RemapReferences(const engine::CloneMap& map) {
  Behaviour::RemapReferences(map);
  Line = map.Remap(Line);
  HandAnchor = map.Remap(HandAnchor);
}

namespace {

RopeLineView::Tally& Counts() {
  static RopeLineView::Tally tally;
  return tally;
}

// A reference field of the prefab: a path from the component's object, resolved once the tree exists.
template <class T>
std::function<bool(RopeLineView&, const engine::FieldValue&)> PathField(engine::Ref<T> RopeLineView::*member) {
  return [member](RopeLineView& view, const engine::FieldValue& v) {
    std::string path;
    if (!v.Get(path)) return false;
    // The callback below runs later, when the view may already be gone, so it holds a Ref it can
    // test instead of the plain reference.
    engine::Ref<RopeLineView> self(&view);
    engine::SerializedFields::AfterBuild([self, member, path] {
      if (!self) return;
      engine::Transform* t = engine::SerializedFields::ResolvePath(*self, path);
      if constexpr (std::is_same_v<T, engine::Transform>) {
        (*self).*member = engine::Ref<engine::Transform>(t);
      } else {
        (*self).*member = t ? t->gameObject()->template GetComponent<T>() : nullptr;
      }
    });
    return true;
  };
}

}  // namespace

const RopeLineView::Tally& RopeLineView::GetTally() { return Counts(); }

void RopeLineView::Register() {
  engine::ComponentRegistry::Register<RopeLineView>(kTypeName);
  engine::SerializedFields::Of<RopeLineView>(kTypeName)
      .Custom("Line", PathField(&RopeLineView::Line))
      .Custom("HandAnchor", PathField(&RopeLineView::HandAnchor))
      .Field("FollowStartDistance", &RopeLineView::FollowStartDistance)
      .Field("FollowStopDistance", &RopeLineView::FollowStopDistance)
      .Field("FollowRate", &RopeLineView::FollowRate)
      .Field("HeightLimit", &RopeLineView::HeightLimit);
}

void RopeLineView::Awake() {
  object_ = gameObject();
  end_ = transform();
}

void RopeLineView::OnListenerAttached(Character* character) {
  attached_ = character;
  if (Ready()) {
    ++Counts().attached;
    Hide();
  }
}

bool RopeLineView::Ready() {
  // Covers a call that comes before Awake, so that object_ and end_ are filled in before the test
  // below.
  if (!object_) Awake();
  if (attached_ && Line && HandAnchor && end_) return true;
  // The flag is not cleared again, so later ticks stay quiet even when a different part is missing
  // by then.
  if (!loggedMissing_) {
    loggedMissing_ = true;
    Log::Error(std::string("RopeLineView: ") + (!attached_ ? "no attached character" : "no line renderer or hand anchor") +
               "; the rope is not drawn");
  }
  return false;
}

engine::Vector3 RopeLineView::GetEndPosition() const { return end_ ? end_->position() : engine::Vector3{}; }
engine::Vector3 RopeLineView::GetHandPosition() const { return HandAnchor ? HandAnchor->position() : engine::Vector3{}; }

bool RopeLineView::IsRopeState(const Character& c) {
  const int32_t s = c.GetMotionState();
  if ((s >= 9 && s <= 21) || (s >= 27 && s <= 30) || s == 50) return true;
  const Equipment* selected = c.GetSelectedEquipment();
  return selected && dynamic_cast<const IRopeItem*>(selected);
}

bool RopeLineView::IsWanted() const {
  if (!attached_ || !attached_->IsInRopeWindow()) return false;
  // State 16 lies within the 9 to 21 range of IsRopeState, so outside the first view mode it has
  // to be refused before that test.
  if (!attached_->IsViewInFirstMode() && attached_->GetMotionState() == 16) return false;
  return IsRopeState(*attached_);
}

// Projects the view point onto the rope in the horizontal plane and applies the resulting fraction
// to the full 3D rope, so the height follows the slope. Coinciding ends return early, as their
// zero length would end up as the divisor.
engine::Vector3 RopeLineView::GetRopePoint(const Character& c) {
  const engine::Vector3 a = c.GetRopeEndA(), b = c.GetRopeEndB();
  if (a == b) return a;
  const engine::Vector3 v = const_cast<Character&>(c).GetViewPointRef();
  engine::Vector3 along = b - a;
  engine::Vector3 flat{along.x, 0, along.z};
  engine::Vector3 offset{v.x - a.x, 0, v.z - a.z};
  float lengthSq = engine::Vector3::Dot(flat, flat);
  if (lengthSq <= 0) {
    // A plumb rope has no horizontal extent: measure along the rope itself.
    flat = along;
    offset = v - a;
    lengthSq = engine::Vector3::Dot(along, along);
  }
  // With a = (0,0,0), b = (10,5,0) and v = (4,9,3), t is 40 / 100 = 0.4 and the point is (4,2,0).
  // t is not clamped: v.x = 12 gives 1.2, a point past b.
  const float t = engine::Vector3::Dot(offset, flat) / lengthSq;
  return a + along * t;
}

void RopeLineView::Tick() {
  if (!Ready()) return;
  const bool active = object_->activeSelf();
  const bool wanted = IsWanted();
  if (active && !wanted) {
    Hide();
  } else if (!active && wanted) {
    Show();
  }
  Refresh();
}

void RopeLineView::Hide() {
  const engine::Vector3 hand = GetHandPosition();
  Line->SetPosition(0, hand);
  Line->SetPosition(1, hand);
  object_->SetActive(false);
  // Arms the snap in Refresh, so the next show starts at the rope instead of trailing from where
  // the end was left.
  justShown_ = true;
}

void RopeLineView::Show() {
  end_->SetPosition(GetRopePoint(*attached_));
  const engine::Vector3 hand = GetHandPosition();
  Line->SetPosition(0, hand);
  Line->SetPosition(1, hand);
  object_->SetActive(true);
  ++Counts().shown;
  end_->SetRotation(attached_->GetRopeRotationRef());
}

void RopeLineView::Refresh() {
  const engine::Vector3 focus = attached_->GetViewFocusPoint();
  const int32_t s = attached_->GetMotionState();
  // In these two states the target is not renewed: the end goes on towards the last stored point
  // while the far point still follows the focus.
  if (s == 14 || s == 17) {
    MoveEnd();
    SetFarPoint(focus);
    return;
  }
  const engine::Vector3 r = GetRopePoint(*attached_);
  // The snap waits for the view to be shown: the refresh right after a hide
  // would otherwise use it up, and the next show would trail from there.
  if (justShown_ && object_->activeSelf()) {
    justShown_ = false;
    targetPoint_ = r;
    end_->SetPosition(r);
    Line->SetPosition(1, GetHandPosition());
  }
  // Moves before the new target is stored, so the end chases the point of the previous refresh,
  // except after a snap, which has just set both.
  MoveEnd();
  targetPoint_ = r;
  SetFarPoint(focus);
}

// Two thresholds keep the end from jittering: with the defaults it rests until the target is more
// than 1 away, then keeps moving until it is less than 0.1 away.
float RopeLineView::MoveEnd() {
  if (!end_) return 0;
  if (!following_) {
    const float d = engine::Vector3::Distance(targetPoint_, end_->position());
    if (d <= FollowStartDistance) return d;
    following_ = true;
  }
  // A 0.02 s frame at rate 5 gives t = 0.1, so a gap of 2 shrinks to 1.8. The clamp keeps a long
  // frame from overshooting the target.
  const float t = std::clamp(engine::Time::deltaTime() * FollowRate, 0.0f, 1.0f);
  const engine::Vector3 p = end_->position();
  end_->SetPosition(t >= 1.0f ? targetPoint_ : p + (targetPoint_ - p) * t);
  if (Line) Line->SetPosition(1, GetHandPosition());
  const float d = engine::Vector3::Distance(targetPoint_, end_->position());
  if (d < FollowStopDistance) following_ = false;
  return d;
}

void RopeLineView::Follow(const engine::Vector3& p) {
  MoveEnd();
  // MoveEnd copes with missing parts by itself, but SetFarPoint dereferences both of these.
  if (Line && attached_) SetFarPoint(p);
}

void RopeLineView::SetFarPoint(const engine::Vector3& p) {
  if (attached_->IsViewInFirstMode()) {
    Line->SetPosition(0, p);
    return;
  }
  const engine::Vector3 h = GetHandPosition();
  if (p.y - h.y > HeightLimit) {
    // Makes the next MoveEnd skip the start distance test, so it moves the end and renews the
    // line's hand point even when the target is near.
    following_ = true;
    Line->SetPosition(0, h);
    return;
  }
  const engine::Vector3 away = p - h;
  const float length = away.magnitude();
  // Extends the line past the focus: a focus 7 from the hand has factor 3.5 / 7 = 0.5 and ends up
  // 10.5 away. A focus exactly at the hand has no direction, so it is used as it is.
  Line->SetPosition(0, length > 0 ? p + away * (kReachBeyondFocus / length) : p);
}

}  // namespace kestrel::character
