/*
 * Draws a predicted path with impact markers, holds back a trail after its object is enabled, logs
 * collisions, and registers these components by name together with the battle flag broadcaster.
 * The components share no state here. TrajectoryLine is driven through SetPoints and ShowImpact,
 * while TrailResetter and CollisionLogger work from engine callbacks.
 */
#include "ui/framework/BattlePresentation.h"

#include <algorithm>
#include <string>

#include "core/Log.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SerializedFields.h"
#include "engine/SerializedRefs.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace kestrel::ui {

namespace {
void Enable(const engine::Ref<engine::Renderer>& r) {
  if (r && !r->enabled()) r->SetEnabled(true);
}
}  // namespace

void TrajectoryLine::SetPoints(const std::vector<engine::Vector3>& points) {
  if (points.empty()) {
    Hide();
    return;
  }
  if (!line) return;
  // The count is set before the loop so that each index written there already exists.
  line->SetPositionCount(static_cast<int>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) line->SetPosition(static_cast<int>(i), points[i]);
  Enable(line);
}

void TrajectoryLine::ShowImpact(engine::Vector3 position, engine::Quaternion rotation, float radius,
                                float secondScale) {
  if (impactMarker) {
    engine::Ref<engine::Transform> t = impactMarker->transform();
    t->SetPositionAndRotation(position, rotation);
    // A radius of 1.5 gives a scale of 3 on each axis, which matches the diameter for a marker one
    // unit wide.
    t->SetLocalScale(engine::Vector3{1, 1, 1} * (radius * 2));
    Enable(impactMarker);
  }
  if (secondMarker) {
    engine::Ref<engine::Transform> t = secondMarker->transform();
    // Only the position is set, so the second marker keeps its own rotation.
    t->SetPosition(position);
    t->SetLocalScale(engine::Vector3{1, 1, 1} * secondScale);
    Enable(secondMarker);
  }
}

void TrajectoryLine::Hide() {
  if (!line) return;
  if (impactMarker) impactMarker->SetEnabled(false);
  if (secondMarker) secondMarker->SetEnabled(false);
  line->SetPositionCount(0);
  line->SetEnabled(false);
}

void TrailResetter::Awake() { trail_ = GetComponent<engine::TrailRenderer>(); }

// Enabling again in mid-countdown starts the full delay over. With delay 2, the first Update
// lowers the countdown to 1 and the second to 0, which brings the trail back.
void TrailResetter::OnEnable() {
  if (trail_) trail_->SetEnabled(false);
  countdown_ = delay;
}

void TrailResetter::Update() {
  if (countdown_ <= 0) return;
  if (--countdown_ == 0 && trail_) {
    // Cleared before it is enabled, so the old points are gone by the time the trail can draw.
    trail_->Clear();
    trail_->SetEnabled(true);
  }
}

void CollisionLogger::OnCollisionEnter(const engine::Collision& collision) {
  Log::Error(collision.collider ? collision.collider->ToString() : std::string("null"));
  Log::Error(collision.relativeVelocity.ToString());
  Log::Error(std::to_string(collision.contactCount()));
  // Contact 0 exists only when the count is above zero.
  if (collision.contactCount() > 0) Log::Error(std::to_string(collision.GetContact(0).separation));
}

void RegisterBattlePresentation() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<TrajectoryLine>("TrajectoryLine");
  // The quoted names are separate from the C++ ones: the member `line` is bound as "Line", so
  // renaming the member must leave the string alone.
  engine::RefMember<TrajectoryLine, engine::LineRenderer>("TrajectoryLine", "Line", &TrajectoryLine::line);
  engine::RefMember<TrajectoryLine, engine::Renderer>("TrajectoryLine", "ImpactMarker", &TrajectoryLine::impactMarker);
  engine::RefMember<TrajectoryLine, engine::Renderer>("TrajectoryLine", "SecondMarker", &TrajectoryLine::secondMarker);
  ComponentRegistry::Register<TrailResetter>("TrailResetter");
  engine::SerializedFields::Of<TrailResetter>("TrailResetter").Field("delay", &TrailResetter::delay);
  ComponentRegistry::Register<BattleFlagBroadcaster>("BattleFlagBroadcaster");
  ComponentRegistry::Register<CollisionLogger>("CollisionLogger");
}

}  // namespace kestrel::ui
