/*
 * Turns a throwable's row and the local character's aim into a flight path and shows it on the
 * trajectory view. Control comes in two halves: Request only leaves an order with the battle
 * manager, and the drawer that Install registers is called later with the anchor and the view.
 * From there ShowForItem gathers the aim, ShowThrow the launch values, and Show has Simulate fly
 * the path step by step before it feeds the view. The step source is the one piece of state kept
 * between calls.
 */
#include "character/items/TrajectoryPredictor.h"

#include <algorithm>
#include <memory>

#include "battle/BattleManager.h"
#include "battle/manager/SceneEffects.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "character/core/CharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/tables/TableRules.h"
#include "config/tables/battle_tables.gen.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "engine/Component.h"
#include "engine/DebugDraw.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

using engine::Vector3;

namespace {

// A plain function pointer shared by every preview; setting it back to null returns to the
// engine's fixed step.
TrajectoryPredictor::StepIntervalSource stepSource = nullptr;

void DrawRequest(int itemId, bool showPath, engine::Component* anchor, battle::TrajectoryView& view) {
  TrajectoryPredictor::ShowForItem(itemId, showPath, anchor, view);
}

}  // namespace

void TrajectoryPredictor::SetStepIntervalSource(StepIntervalSource source) { stepSource = source; }

float TrajectoryPredictor::GetStepInterval() { return stepSource ? stepSource() : engine::Time::fixedDeltaTime(); }

void TrajectoryPredictor::Install() { battle::TrajectoryView::SetDrawer(&DrawRequest); }

void TrajectoryPredictor::Request(int itemId, bool showPath) {
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance())
    manager->RequestTrajectory(itemId, showPath ? 1 : 0);
}

void TrajectoryPredictor::ShowForItem(int itemId, bool showPath, engine::Component* anchor,
                                      battle::TrajectoryView& view) {
  // A cast of null yields null, so a missing agent and an agent of another class both end at the
  // return below.
  auto* agent = dynamic_cast<CharacterAgent*>(battle::BattleSession::GetLocalAgent());
  Character* character = agent ? agent->GetCharacter() : nullptr;
  if (!character) return;  // no battle or no local character this frame
  // The aim is read when the preview is drawn, not when it was requested, so it belongs to the
  // frame that shows it.
  ShowThrow(itemId, showPath, character->GetViewPoint(), agent->GetAimDirection(), character->GetAimRotationRef(),
            anchor, view);
}

void TrajectoryPredictor::ShowThrow(int itemId, bool showPath, Vector3 viewOrigin, Vector3 aimDirection,
                                    engine::Quaternion aimRotation, engine::Component* anchor,
                                    battle::TrajectoryView& view) {
  const auto table = config::ConfigTables::GetThrowableTable();
  const config::ThrowableRow* row = table ? table->GetRow(itemId) : nullptr;
  if (!row) {
    Log::ErrorFormat("TrajectoryPredictor: throwable {0} has no row; no preview", itemId);
    return;
  }
  const auto& lines = settings::BattleSettings::GetInstance().ThrowLineOffsets;
  // Only the forward axis is used: a view origin of (0, 1.6, 0), no rotation and a StartDistance
  // of 0.5 start the flight at (0, 1.6, 0.5).
  const Vector3 start = viewOrigin + aimRotation * Vector3(0, 0, lines.StartDistance);
  const float ringScale = config::SecondMarkerScale(*row);
  // Normalising first makes column 9 alone set the speed: an aim of (0, 0, 2) with a column 9 of
  // 15 launches at (0, 0, 15).
  Show(anchor, view, showPath, start, aimDirection.normalized() * row->GetColumn9(), engine::Physics::gravity(),
       row->GetColumn11(), ringScale);
}

void TrajectoryPredictor::Show(engine::Component* anchor, battle::TrajectoryView& view, bool showPath, Vector3 start,
                               Vector3 velocity, Vector3 gravity, float drag, float ringScale) {
  const settings::BattleSettings& settings = settings::BattleSettings::GetInstance();
  const auto& lines = settings.ThrowLineOffsets;
  // May be null: the start offset is then taken unturned, in world axes.
  const engine::Transform* frame = anchor ? anchor->transform().get() : nullptr;
  std::unique_ptr<std::vector<Vector3>> points = ListPool::Get<std::vector<Vector3>>();
  view.Hide();
  // Runs even without showPath, because the landing marker needs the contact point.
  const bool hit = Simulate(*points, settings.LayerMasks.ThrowCastLayers, start, velocity, gravity, drag,
                            kCastRadius, kMaxFlightTime);
  // Must come before ApplyStartOffset moves the points, so that the marker sits on the simulated
  // contact. After a miss the last point is only where the flight stopped, so no marker is shown.
  if (hit)
    view.ShowLanding(points->back(), frame ? frame->rotation() : engine::Quaternion(), lines.LandingMarkerSize,
                     ringScale);
  if (showPath) {
    const Vector3 local(lines.StartOffsetX, lines.StartOffsetY, 0);
    ApplyStartOffset(*points, frame ? frame->TransformVector(local) : local);
    view.SetPath(*points);
  }
  points->clear();
  ListPool::Release(std::move(points));
}

// Both exits push a closing point, so the caller may read back() without testing for an empty
// list. Time is checked after a step, so with a positive interval at least one step is flown even
// if maxTime is 0.
bool TrajectoryPredictor::Simulate(std::vector<Vector3>& points, int layerMask, Vector3 start, Vector3 velocity,
                                   Vector3 gravity, float drag, float radius, float maxTime) {
  points.clear();
  float remaining = maxTime;
  Vector3 position = start;
  while (true) {
    const float dt = GetStepInterval();
    if (!(dt > 0)) break;  // a step that never advances would never end the flight
    const Vector3 previous = position;
    Step(position, velocity, dt, gravity, drag);
    const Vector3 segment = position - previous;
    const Vector3 direction = segment.normalized();
    points.push_back(previous);
    engine::RaycastHit hit;
    // A segment of no length has no direction to cast along; its start is still recorded.
    if (segment.sqrMagnitude() > 0 &&
        engine::Physics::SphereCast(previous, radius, direction, hit, segment.magnitude(), layerMask)) {
      // The contact lies on the surface, up to the radius away from the flight line, and the
      // projection brings it back onto the line. From (0, 0, 0) along (0, 0, 1), a contact at (0,
      // -0.08, 0.5) lands at (0, 0, 0.5).
      const Vector3 landing = previous + direction * Vector3::Dot(hit.point - previous, direction);
      points.push_back(landing);
      engine::DebugDraw::DrawLine(previous, landing, engine::Color::green());
      return true;
    }
    remaining -= dt;
    engine::DebugDraw::DrawLine(previous, position, engine::Color::green());
    // Written as a negation so that a NaN ends the loop too.
    if (!(remaining > 0)) break;
  }
  points.push_back(position);
  return false;
}

void TrajectoryPredictor::Step(Vector3& position, Vector3& velocity, float dt, Vector3 gravity, float drag) {
  // With velocity (0, 0, 10), gravity (0, -10, 0), drag 0.5 and dt 0.1 the factor is 0.95, so the
  // velocity becomes (0, -0.95, 9.5) and the position moves by (0, -0.095, 0.95). The clamp at 0
  // keeps a large drag or step from reversing the flight.
  velocity = (velocity + gravity * dt) * std::max(0.0f, 1 - dt * drag);
  position = position + velocity * dt;
}

// Four points get the weights 1, 0.75, 0.5 and 0.25. An empty list is left alone, and the division
// by n is never reached.
void TrajectoryPredictor::ApplyStartOffset(std::vector<Vector3>& points, Vector3 offset) {
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i)
    points[i] = points[i] + offset * (1 - static_cast<float>(i) / static_cast<float>(n));
}

}  // namespace kestrel::character
