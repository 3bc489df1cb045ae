/*
 * Slides a circle along wall edges, using a Box2D world for shapes and overlap queries; nothing
 * here steps that world, and positions are set directly. Move splits a movement into steps, and
 * for each one gathers the fixtures nearby and lets Solve bend the step along the contacts or
 * cancel it. Contacts carry over from one solve to the next, where they supply the first planes. A
 * generation number tells a mover whether its body still exists after the world was cleared.
 */
#include "world/rope/PlanarMover.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kestrel::world {

using engine::Vector2;

namespace {

b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
Vector2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

// The integer part, saturated where it does not fit.
int32_t IntegerPart(float v) {
  // NaN fails both range tests below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  // The literal rounds to 2^31 as a float, so this catches the first value that does not fit.
  if (v >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

bool Near(Vector2 a, Vector2 b, float tolerance) {
  return PlanarMover::NearlyEqual(a.x, b.x, tolerance) && PlanarMover::NearlyEqual(a.y, b.y, tolerance);
}

class CandidateQuery final : public b2QueryCallback {
 public:
  CandidateQuery(const b2Fixture* own, std::vector<const b2Fixture*>& out) : own_(own), out_(out) {}
  bool ReportFixture(b2Fixture* fixture) override {
    if (fixture != own_) out_.push_back(fixture);
    // Returning true keeps the query going to the next fixture.
    return true;
  }

 private:
  const b2Fixture* own_;
  std::vector<const b2Fixture*>& out_;
};

}  // namespace

PlanarWorld::PlanarWorld() : world_(std::make_unique<b2World>(b2Vec2(0, 0))) {}
PlanarWorld::~PlanarWorld() = default;

void PlanarWorld::AddOutlineEdges(const std::vector<std::vector<Vector2>>& outlines) {
  b2BodyDef def;  // static, at the origin, angle 0
  b2Body* body = world_->CreateBody(&def);
  for (const std::vector<Vector2>& points : outlines) {
    const size_t n = points.size();
    for (size_t i = 1; i <= n; ++i) {
      b2EdgeShape edge;
      // The last edge wraps to point 0 and closes the outline: three points give 0-1, 1-2 and 2-0.
      // Two-sided edges collide from both sides, so the winding does not matter.
      edge.SetTwoSided(ToB2(points[i - 1]), ToB2(points[i < n ? i : 0]));
      body->CreateFixture(&edge, 0.0f);
    }
  }
}

void PlanarWorld::Clear() {
  b2Body* body = world_->GetBodyList();
  while (body) {
    // Read before the destroy call, which frees the body.
    b2Body* next = body->GetNext();
    world_->DestroyBody(body);
    body = next;
  }
  // Movers compare this number with their own, so raising it marks their body pointers as dead.
  ++generation_;
}

int PlanarWorld::BodyCount() const { return world_->GetBodyCount(); }

int PlanarWorld::EdgeCount() const {
  int count = 0;
  for (const b2Body* body = world_->GetBodyList(); body; body = body->GetNext()) {
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      if (f->GetType() == b2Shape::e_edge) ++count;
    }
  }
  return count;
}

int32_t SlidePlane::Hash() const {
  // Unsigned arithmetic lets the product wrap without undefined behaviour. A point sum of 3.7 and
  // a normal sum of 1 give 3 * 397 = 1191, xor 1 = 1190.
  const uint32_t p = static_cast<uint32_t>(IntegerPart(point.x + point.y));
  const uint32_t n = static_cast<uint32_t>(IntegerPart(normal.x + normal.y));
  return static_cast<int32_t>((p * 397u) ^ n);
}

PlanarMover::PlanarMover(std::shared_ptr<PlanarWorld> world, Vector2 position) : world_(std::move(world)) {
  generation_ = world_->Generation();
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = ToB2(position);
  body_ = world_->Get()->CreateBody(&def);
  b2CircleShape circle;
  circle.m_radius = kRadius;
  circle.m_p.SetZero();
  fixture_ = body_->CreateFixture(&circle, 1.0f);
  start_ = target_ = position;
}

PlanarMover::~PlanarMover() {
  // After a Clear the body is already gone and must not be destroyed again. The shared pointer
  // keeps the world itself alive until here.
  if (Alive()) world_->Get()->DestroyBody(body_);
}

bool PlanarMover::Alive() const { return world_->Generation() == generation_; }

void PlanarMover::SetPosition(float x, float y) {
  if (Alive()) body_->SetTransform(b2Vec2(x, y), 0.0f);
}

// Once the body is gone, this is the start of the last step, or the initial position if there was
// none.
Vector2 PlanarMover::GetPosition() const { return Alive() ? FromB2(body_->GetPosition()) : start_; }

void PlanarMover::Move(float dx, float dy) {
  if (!Alive()) return;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  // The contacts are only read at the ends of a solve, so one long solve could land beyond an edge
  // it never touched: a move is cut into steps short enough that the circle cannot clear an edge
  // within one. A move longer than the last step count allows is cut short: no wall is that wide.
  float length = std::hypot(dx, dy);
  if (length > kMaxStep * kMaxSteps) {
    const float scale = kMaxStep * kMaxSteps / length;
    dx *= scale;
    dy *= scale;
    length = kMaxStep * kMaxSteps;
  }
  // No edge within the whole move's reach: nothing to pass, one step.
  GatherCandidates(length);
  // A length of 2.5 times kMaxStep gives three steps. The max covers a zero length, which would
  // otherwise divide by zero.
  const int steps = candidates_.empty() ? 1 : std::max(1, static_cast<int>(std::ceil(length / kMaxStep)));
  const Vector2 step(dx / steps, dy / steps);
  for (int i = 0; i < steps; ++i) {
    start_ = GetPosition();
    // Gathered again from the new position, as the list for the whole move was only needed to pick
    // the step count.
    GatherCandidates(length / steps);
    target_ = start_ + step;
    Solve();
    // A cancelled step leaves the circle where it was; the next ones would repeat it.
    if (GetPosition() == start_) break;
  }
}

void PlanarMover::GatherCandidates(float distance) {
  candidates_.clear();
  b2AABB box;
  fixture_->GetShape()->ComputeAABB(&box, body_->GetTransform(), 0);
  // Grown on all sides by the distance, so the box covers the circle wherever a move of that
  // length takes it.
  box.lowerBound -= b2Vec2(distance, distance);
  box.upperBound += b2Vec2(distance, distance);
  CandidateQuery query(fixture_, candidates_);
  world_->Get()->QueryAABB(&query, box);
}

bool PlanarMover::EvaluateContact(const b2Fixture* other, PlanarContact& out) const {
  if (other->GetType() != b2Shape::e_edge) return false;
  const auto* edge = static_cast<const b2EdgeShape*>(other->GetShape());
  const auto* circle = static_cast<const b2CircleShape*>(fixture_->GetShape());
  const b2Transform& edgeXf = other->GetBody()->GetTransform();
  const b2Transform& circleXf = body_->GetTransform();
  b2Manifold manifold;
  b2CollideEdgeAndCircle(&manifold, edge, edgeXf, circle, circleXf);
  if (manifold.pointCount < 1) return false;
  b2WorldManifold world;
  world.Initialize(&manifold, edgeXf, edge->m_radius, circleXf, circle->m_radius);
  // separation = distance − edge skin − circle radius
  const float distance = world.separations[0] + edge->m_radius + circle->m_radius;
  // Box2D reports a contact within the sum of both radii, so the depth can be slightly negative,
  // down to minus the edge skin.
  out.depth = kRadius - distance;
  out.normal = FromB2(world.normal);
  if (distance <= 0) {
    // The centre lies on the edge: the manifold has no meaningful normal. Take the edge's
    // perpendicular on the side the move started from.
    const Vector2 a = FromB2(b2Mul(edgeXf, edge->m_vertex1));
    const Vector2 b = FromB2(b2Mul(edgeXf, edge->m_vertex2));
    Vector2 perpendicular = Vector2::Perpendicular(b - a);
    const float side = Vector2::Dot(perpendicular, start_ - a);
    // A zero-length edge, or a start exactly on the edge's line, gives no side to choose, and the
    // manifold's normal stays.
    if (perpendicular.sqrMagnitude() > 0 && side != 0) {
      perpendicular = perpendicular.normalized();
      out.normal = side > 0 ? perpendicular : -perpendicular;
    }
  }
  return true;
}

void PlanarMover::RefreshContacts() {
  contacts_.clear();
  PlanarContact contact;
  for (const b2Fixture* candidate : candidates_) {
    if (EvaluateContact(candidate, contact)) contacts_.push_back(contact);
  }
}

void PlanarMover::AddPlanes(Vector2 position) {
  for (const PlanarContact& c : contacts_) {
    // The plane's point is where the centre sits when the circle just touches, so the solver can
    // treat the circle as a point. Were the radius 0.5 and the centre 0.3 from a wall, the depth
    // would be 0.2 and the point 0.5 from the wall.
    const SlidePlane plane{position + c.normal * c.depth, c.normal};
    bool known = false;
    for (const SlidePlane& p : planes_) {
      // The same wall can turn up again in a later attempt or through a neighbouring edge; one
      // plane is enough for it.
      if (Near(p.normal, plane.normal, kSkin) && Near(p.point, plane.point, kSkin)) {
        known = true;
        break;
      }
    }
    if (!known) planes_.push_back(plane);
  }
}

bool PlanarMover::IsBlocked(Vector2 move) const {
  const bool zero = move.x == 0 && move.y == 0;
  for (const PlanarContact& c : contacts_) {
    // Small overlaps are tolerated, and deeper ones block only when the move runs into them. With
    // a zero move any deeper overlap blocks.
    if (c.depth > 0.011f && (zero || Vector2::Dot(c.normal, move) < 0)) return true;
  }
  return false;
}

void PlanarMover::Solve() {
  const Vector2 delta = target_ - start_;
  if (delta.sqrMagnitude() < 1.4e-45f) return;
  planes_.clear();
  const Vector2 origin = GetPosition();
  savedContacts_ = contacts_;
  // Planes pile up over the attempts while v restarts from the full delta, so each try respects
  // the walls that the earlier ones ran into.
  for (int attempt = 0; attempt < 4; ++attempt) {
    AddPlanes(GetPosition());
    Vector2 v = delta;
    bool settled = true;
    for (int pass = 0; pass < 3; ++pass) {
      bool changed = false;
      for (const SlidePlane& plane : planes_) {
        const float s = Vector2::Dot(plane.normal, origin + v - plane.point);
        // s is the signed distance of the tried centre from the plane. At s = -0.2 the move is
        // pushed out by 0.2 + kSkin and ends kSkin in front. Planes the move already leaves are
        // skipped, so an overlapping circle can get out.
        if (Vector2::Dot(plane.normal, v) < 0 && s < 0) {
          v = v + plane.normal * (kSkin - s);
          changed = true;
        }
      }
      if (!changed) break;
      // Correcting for one plane can break another, as in a narrow corner; if that has not settled
      // by now, the step is given up.
      if (pass == 2) settled = false;  // still changing in the third pass
    }
    // A result that points against the wanted direction is refused too, so a slide does not run
    // backwards.
    if (!settled || Vector2::Dot(v, delta) < 0) break;
    body_->SetTransform(ToB2(origin + v), 0.0f);
    RefreshContacts();
    if (!IsBlocked(v)) return;
  }
  // Position and contacts go back together, so the next solve starts from contacts that belong to
  // this position. Move notices the unchanged position and stops.
  body_->SetTransform(ToB2(origin), 0.0f);
  contacts_ = savedContacts_;
}

bool PlanarMover::NearlyEqual(float a, float b, float tolerance) {
  // Checked first, so a bad tolerance throws even for equal values.
  if (tolerance <= 0) throw std::invalid_argument("NearlyEqual: the tolerance must be positive");
  // The equality test also covers equal infinities, whose difference is NaN.
  return a == b || std::fabs(a - b) < tolerance;
}

bool PlanarMover::BoxesOverlap(Vector2 lowerA, Vector2 upperA, Vector2 lowerB, Vector2 upperB) {
  b2AABB a, b;
  a.lowerBound = ToB2(lowerA);
  a.upperBound = ToB2(upperA);
  b.lowerBound = ToB2(lowerB);
  b.upperBound = ToB2(upperB);
  // Boxes that only touch count as overlapping.
  return b2TestOverlap(a, b);
}

}  // namespace kestrel::world
