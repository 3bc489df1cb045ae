#include "world/rope/HalfEdgeMeshBuilder.h"

#include <cstdint>
#include <deque>
#include <unordered_map>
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
  // Twins through a map of directed edges: an edge has a twin when another
  // triangle runs between the same two vertices the other way.
  struct Directed {
    HalfEdge* first = nullptr;   // the first edge listed with this direction
    size_t firstFace = 0;
    HalfEdge* other = nullptr;   // the first one of another triangle, if any
  };
  auto key = [](const MeshVertex* from, const MeshVertex* to) {
    return static_cast<uint64_t>(static_cast<uint32_t>(from->GetIndex())) << 32 |
           static_cast<uint32_t>(to->GetIndex());
  };
  std::unordered_map<uint64_t, Directed> directed;
  directed.reserve(edges.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    HalfEdge* x = faces[i].GetHalfEdge();
    for (int a = 0; a < 3; ++a, x = x->GetNext()) {
      Directed& d = directed[key(x->GetOrigin(), End(*x))];
      if (!d.first) {
        d.first = x;
        d.firstFace = i;
      } else if (!d.other && d.firstFace != i) {
        d.other = x;
      }
    }
  }
  for (size_t i = 0; i < faces.size(); ++i) {
    HalfEdge* x = faces[i].GetHalfEdge();
    for (int a = 0; a < 3; ++a, x = x->GetNext()) {
      auto it = directed.find(key(End(*x), x->GetOrigin()));
      if (it == directed.end()) continue;
      HalfEdge* twin = it->second.firstFace != i ? it->second.first : it->second.other;
      if (twin) x->SetTwin(twin);
    }
  }
  // The border edges in triangle order, and for each vertex those leaving it,
  // in the same order: a loop goes on with the first unused edge leaving the
  // vertex it reached, and a new loop starts at the first unused edge.
  std::vector<HalfEdge*> border;
  for (MeshFace& f : faces) {
    HalfEdge* start = f.GetHalfEdge();
    HalfEdge* e = start;
    do {
      if (!e->GetTwin()) border.push_back(e);
      e = e->GetNext();
    } while (e != start);
  }
  std::vector<std::vector<size_t>> leaving(vertices.size());
  for (size_t i = 0; i < border.size(); ++i) leaving[static_cast<size_t>(border[i]->GetOrigin()->GetIndex())].push_back(i);
  std::vector<size_t> nextLeaving(vertices.size(), 0);
  std::vector<bool> used(border.size(), false);
  auto takeLeaving = [&](const MeshVertex* v) -> HalfEdge* {
    const size_t at = static_cast<size_t>(v->GetIndex());
    const std::vector<size_t>& list = leaving[at];
    size_t& next = nextLeaving[at];
    while (next < list.size() && used[list[next]]) ++next;
    if (next == list.size()) return nullptr;
    used[list[next]] = true;
    return border[list[next++]];
  };
  std::deque<BoundaryNode> nodes;
  std::vector<BoundaryLoop> loops;
  for (size_t front = 0; front < border.size(); ++front) {
    if (used[front]) continue;
    used[front] = true;
    BoundaryNode* node = &nodes.emplace_back();
    node->SetHalfEdge(border[front]);
    BoundaryLoop& loop = loops.emplace_back();
    loop.SetFirst(node);
    while (HalfEdge* edge = takeLeaving(End(*node->GetHalfEdge()))) {
      BoundaryNode* next = &nodes.emplace_back();
      next->SetHalfEdge(edge);
      next->SetPrevious(node);
      node->SetNext(next);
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
