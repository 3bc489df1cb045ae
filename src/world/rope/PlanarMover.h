#pragma once
// A circle of radius 0.2 that moves in the plane of one rope wall and slides
// along the wall's outline edges instead of crossing them. The wall's Box2D
// world serves only as a store of edge fixtures for an area query and as the
// source of edge-circle manifolds: it is never stepped, and the circle's body
// is moved by setting its transform, in short steps. A step that cannot be
// resolved leaves the circle where that step began. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Vector.h"

class b2World;
class b2Body;
class b2Fixture;

namespace kestrel::world {

/// A wall's Box2D world (gravity zero, never stepped). Clearing it removes every body; movers made before
/// then move nothing afterwards.
class PlanarWorld {
 public:
  PlanarWorld();
  ~PlanarWorld();
  PlanarWorld(const PlanarWorld&) = delete;
  PlanarWorld& operator=(const PlanarWorld&) = delete;

  b2World* Get() const { return world_.get(); }
  /// Adds one static body at the origin with an edge fixture per side of each closed outline.
  void AddOutlineEdges(const std::vector<std::vector<engine::Vector2>>& outlines);
  void Clear();
  uint32_t Generation() const { return generation_; }
  int BodyCount() const;
  int EdgeCount() const;

 private:
  std::unique_ptr<b2World> world_;
  uint32_t generation_ = 0;
};

/// What the circle touches: the normal points from the obstacle to the centre; depth = radius minus distance.
struct PlanarContact {
  engine::Vector2 normal;
  float depth = 0;
};

/// A line through a point; its free side is the one its normal points to.
struct SlidePlane {
  engine::Vector2 point;
  engine::Vector2 normal;
  /// Exact component equality of normal and point.
  friend bool operator==(const SlidePlane& a, const SlidePlane& b) {
    return a.normal.x == b.normal.x && a.normal.y == b.normal.y && a.point.x == b.point.x && a.point.y == b.point.y;
  }
  /// hash(point) × 397 xor hash(normal), a vector's hash being the integer part of x + y.
  int32_t Hash() const;
};

class PlanarMover {
 public:
  static constexpr float kRadius = 0.2f;
  static constexpr float kSkin = 0.001f;
  /// The longest single step of a move: half the radius, so that no step clears an edge.
  static constexpr float kMaxStep = kRadius * 0.5f;
  /// The most steps of one move (a longer move is cut to this many).
  static constexpr int kMaxSteps = 4096;

  PlanarMover(std::shared_ptr<PlanarWorld> world, engine::Vector2 position);
  ~PlanarMover();
  PlanarMover(const PlanarMover&) = delete;
  PlanarMover& operator=(const PlanarMover&) = delete;

  /// Moves the circle; the contact records are not recomputed.
  void SetPosition(float x, float y);
  engine::Vector2 GetPosition() const;
  /// One collide-and-slide move, in steps of at most kMaxStep; a step that cannot be resolved ends it.
  void Move(float dx, float dy);
  void MoveAlong(float dirX, float dirY, float distance) { Move(dirX * distance, dirY * distance); }

  /// Some contact overlaps by more than 0.011 and the move is zero or points into it.
  bool IsBlocked(engine::Vector2 move) const;
  const std::vector<PlanarContact>& GetContacts() const { return contacts_; }
  const std::vector<SlidePlane>& GetPlanes() const { return planes_; }
  int CandidateCount() const { return static_cast<int>(candidates_.size()); }

  /// a == b, or |a − b| below the tolerance; a tolerance of 0 or less throws std::invalid_argument.
  static bool NearlyEqual(float a, float b, float tolerance);
  /// Box2D's overlap test of two boxes given by their lower and upper corners.
  static bool BoxesOverlap(engine::Vector2 lowerA, engine::Vector2 upperA, engine::Vector2 lowerB,
                           engine::Vector2 upperB);

 private:
  bool Alive() const;
  void GatherCandidates(float distance);
  void RefreshContacts();
  void AddPlanes(engine::Vector2 position);
  void Solve();
  bool EvaluateContact(const b2Fixture* edge, PlanarContact& out) const;

  std::shared_ptr<PlanarWorld> world_;
  uint32_t generation_ = 0;
  b2Body* body_ = nullptr;
  b2Fixture* fixture_ = nullptr;
  engine::Vector2 start_;
  engine::Vector2 target_;
  std::vector<const b2Fixture*> candidates_;
  std::vector<SlidePlane> planes_;
  std::vector<PlanarContact> savedContacts_;
  std::vector<PlanarContact> contacts_;
};

}  // namespace kestrel::world
