/*
 * Stores a clip's length, ordered events and transform curves, and applies the curves to an object
 * on request. SampleAnimation handles one curve at a time: it reads the target's current value,
 * replaces one component and writes it back, so x, y and z curves of one property add up.
 */
#include "engine/AnimationClip.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace kestrel::engine {

AnimationClip::AnimationClip(std::string name, float length, bool loop) : Object(std::move(name)), loop_(loop) {
  SetLength(length);
}

// Zero, negative, infinite and NaN lengths all become 0; the constructor goes through here as
// well.
void AnimationClip::SetLength(float seconds) { length_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f; }

void AnimationClip::AddEvent(AnimationEvent e) {
  // Finds the first event later than e, so equal times keep the order they were added in: a new
  // 0.5 among 0.2, 0.5, 0.9 lands third.
  auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                             [](float t, const AnimationEvent& x) { return t < x.time; });
  events_.insert(at, std::move(e));
}

}  // namespace kestrel::engine

namespace kestrel::engine {

void AnimationClip::SetCurve(const std::string& path, const std::string& property, AnimationCurve curve) {
  // Erasing first keeps at most one curve per path and property; a replaced curve moves to the end
  // and is applied last.
  std::erase_if(curves_, [&](const TransformCurve& c) { return c.path == path && c.property == property; });
  if (curve.length() > 0) curves_.push_back({path, property, std::move(curve)});
}

namespace {
/// Component index of "group.x" style names (x y z w), or -1.
int ComponentOf(const std::string& property, const std::string& group) {
  // The size test also makes the index below valid: "localScale.y" has 10 + 2 characters, passes,
  // and gives 1.
  if (property.size() != group.size() + 2 || property.compare(0, group.size(), group) != 0 ||
      property[group.size()] != '.')
    return -1;
  switch (property.back()) {
    case 'x': return 0;
    case 'y': return 1;
    case 'z': return 2;
    case 'w': return 3;
    default: return -1;
  }
}
// Any i other than 0 or 1 writes z, so callers must keep i below 3.
void SetComponent(Vector3& v, int i, float value) { (i == 0 ? v.x : i == 1 ? v.y : v.z) = value; }
}  // namespace

void AnimationClip::SampleAnimation(GameObject& object, float time) const {
  for (const TransformCurve& c : curves_) {
    Ref<Transform> target = c.path.empty() ? object.transform() : object.transform()->Find(c.path);
    Transform* t = target.get();
    if (!t) continue;
    const float value = c.curve.Evaluate(time);
    int i;
    // ComponentOf accepts w as 3, which a vector lacks; the bound makes "localPosition.w" fall
    // through every branch and be skipped.
    if ((i = ComponentOf(c.property, "localPosition")) >= 0 && i < 3) {
      Vector3 p = t->localPosition();
      SetComponent(p, i, value);
      t->SetLocalPosition(p);
    } else if ((i = ComponentOf(c.property, "localEulerAngles")) >= 0 && i < 3) {
      Vector3 e = t->localEulerAngles();
      SetComponent(e, i, value);
      t->SetLocalEulerAngles(e);
    } else if ((i = ComponentOf(c.property, "localScale")) >= 0 && i < 3) {
      Vector3 s = t->localScale();
      SetComponent(s, i, value);
      t->SetLocalScale(s);
    } else if ((i = ComponentOf(c.property, "localRotation")) >= 0) {
      Quaternion q = t->localRotation();
      (i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w) = value;
      // Replacing one component breaks unit length, so it is restored after each curve: x = 1 on
      // the identity gives (1, 0, 0, 1), written as about (0.71, 0, 0, 0.71).
      t->SetLocalRotation(q.normalized());
    }
  }
}

}  // namespace kestrel::engine
