#pragma once
// The records of a half-edge structure built from a flat mesh: vertices,
// half-edges linked around their triangle and to their twin across an edge,
// faces, and the boundary loops walked from the unpaired half-edges (each loop
// becomes one outline of a rope wall). The records point at each other
// without owning: the builder keeps them for the length of one build.

#include <string>

#include "engine/Vector.h"

namespace kestrel::world {

class HalfEdge;

class MeshVertex {
 public:
  int GetIndex() const { return index_; }
  void SetIndex(int index) { index_ = index; }
  engine::Vector3 GetPosition() const { return position_; }
  void SetPosition(engine::Vector3 position) { position_ = position; }
  /// One half-edge leaving the vertex.
  HalfEdge* GetHalfEdge() const { return halfEdge_; }
  void SetHalfEdge(HalfEdge* edge) { halfEdge_ = edge; }

 private:
  int index_ = 0;
  engine::Vector3 position_;
  HalfEdge* halfEdge_ = nullptr;
};

class MeshFace {
 public:
  /// The triangle's first half-edge.
  HalfEdge* GetHalfEdge() const { return halfEdge_; }
  void SetHalfEdge(HalfEdge* edge) { halfEdge_ = edge; }
  void* GetTag() const { return tag_; }
  void SetTag(void* tag) { tag_ = tag; }

 private:
  HalfEdge* halfEdge_ = nullptr;
  void* tag_ = nullptr;
};

class HalfEdge {
 public:
  MeshVertex* GetOrigin() const { return origin_; }
  void SetOrigin(MeshVertex* v) { origin_ = v; }
  /// The opposite half-edge of the neighbouring triangle; none on the boundary.
  HalfEdge* GetTwin() const { return twin_; }
  void SetTwin(HalfEdge* e) { twin_ = e; }
  MeshFace* GetFace() const { return face_; }
  void SetFace(MeshFace* f) { face_ = f; }
  HalfEdge* GetNext() const { return next_; }
  void SetNext(HalfEdge* e) { next_ = e; }
  HalfEdge* GetPrevious() const { return previous_; }
  void SetPrevious(HalfEdge* e) { previous_ = e; }

 private:
  MeshVertex* origin_ = nullptr;
  HalfEdge* twin_ = nullptr;
  MeshFace* face_ = nullptr;
  HalfEdge* next_ = nullptr;
  HalfEdge* previous_ = nullptr;
};

class BoundaryNode {
 public:
  HalfEdge* GetHalfEdge() const { return halfEdge_; }
  void SetHalfEdge(HalfEdge* e) { halfEdge_ = e; }
  BoundaryNode* GetNext() const { return next_; }
  void SetNext(BoundaryNode* n) { next_ = n; }
  BoundaryNode* GetPrevious() const { return previous_; }
  void SetPrevious(BoundaryNode* n) { previous_ = n; }

 private:
  HalfEdge* halfEdge_ = nullptr;
  BoundaryNode* next_ = nullptr;
  BoundaryNode* previous_ = nullptr;
};

class BoundaryLoop {
 public:
  BoundaryNode* GetFirst() const { return first_; }
  void SetFirst(BoundaryNode* n) { first_ = n; }
  void* GetTag() const { return tag_; }
  void SetTag(void* tag) { tag_ = tag; }

 private:
  BoundaryNode* first_ = nullptr;
  void* tag_ = nullptr;
};

/// Rope-wall markers live on this layer.
struct MarkerConstants {
  static constexpr int Layer = 13;
  static constexpr const char* Name = "RopeMarker";
};

}  // namespace kestrel::world
