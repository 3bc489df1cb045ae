#include "world/rope/HalfEdgeMeshBuilder.h"

#include <deque>
#include <list>
#include <vector>

namespace kestrel::world {

namespace {
MeshVertex* End(const HalfEdge& e) { return e.GetNext()->GetOrigin(); }
}  // namespace

bool HalfEdgeMeshBuilder::TryLinkTwins(HalfEdge& a, HalfEdge& b) {
  if (End(a) != b.GetOrigin() || a.GetOrigin() != End(b)) return false;
  a.SetTwin(&b);
  b.SetTwin(&a);
  return true;
}

void HalfEdgeMeshBuilder::BuildOutlines(const engine::Mesh& mesh, RopeWallData& target) {
  const std::vector<engine::Vector3>& positions = mesh.vertices();
  const std::vector<int> triangles = mesh.triangles();
  std::vector<MeshVertex> vertices(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    vertices[i].SetIndex(static_cast<int>(i));
    vertices[i].SetPosition(positions[i]);
  }
  // Stable addresses: the records point at each other.
  std::deque<HalfEdge> edges;
  std::deque<MeshFace> faces;
  for (size_t j = 0; j + 2 < triangles.size(); j += 3) {
    MeshVertex* corner[3];
    for (int k = 0; k < 3; ++k) corner[k] = &vertices[static_cast<size_t>(triangles[j + static_cast<size_t>(k)])];
    HalfEdge* e[3];
    for (auto*& x : e) x = &edges.emplace_back();
    MeshFace& f = faces.emplace_back();
    f.SetHalfEdge(e[0]);
    for (int k = 0; k < 3; ++k) {
      corner[k]->SetHalfEdge(e[k]);
      e[k]->SetOrigin(corner[k]);
      e[k]->SetNext(e[(k + 1) % 3]);
      e[k]->SetPrevious(e[(k + 2) % 3]);
      e[k]->SetFace(&f);
    }
  }
  for (size_t i = 0; i < faces.size(); ++i) {
    for (size_t k = i + 1; k < faces.size(); ++k) {
      HalfEdge* x = faces[i].GetHalfEdge();
      for (int a = 0; a < 3; ++a, x = x->GetNext()) {
        HalfEdge* y = faces[k].GetHalfEdge();
        for (int b = 0; b < 3; ++b, y = y->GetNext()) TryLinkTwins(*x, *y);
      }
    }
  }
  std::list<HalfEdge*> border;
  for (MeshFace& f : faces) {
    HalfEdge* start = f.GetHalfEdge();
    HalfEdge* e = start;
    do {
      if (!e->GetTwin()) border.push_back(e);
      e = e->GetNext();
    } while (e != start);
  }
  std::deque<BoundaryNode> nodes;
  std::vector<BoundaryLoop> loops;
  while (!border.empty()) {
    BoundaryNode* node = &nodes.emplace_back();
    node->SetHalfEdge(border.front());
    border.pop_front();
    BoundaryLoop& loop = loops.emplace_back();
    loop.SetFirst(node);
    for (;;) {
      MeshVertex* end = End(*node->GetHalfEdge());
      auto it = border.begin();
      while (it != border.end() && (*it)->GetOrigin() != end) ++it;
      if (it == border.end()) break;
      BoundaryNode* next = &nodes.emplace_back();
      next->SetHalfEdge(*it);
      next->SetPrevious(node);
      node->SetNext(next);
      border.erase(it);
      node = next;
    }
  }
  target.outlines.clear();
  for (const BoundaryLoop& loop : loops) {
    WallOutline outline;
    for (BoundaryNode* n = loop.GetFirst(); n; n = n->GetNext()) {
      const engine::Vector3 p = n->GetHalfEdge()->GetOrigin()->GetPosition();
      outline.points.push_back({p.x, p.z, p.y});
    }
    target.outlines.push_back(std::move(outline));
  }
}

}  // namespace kestrel::world
