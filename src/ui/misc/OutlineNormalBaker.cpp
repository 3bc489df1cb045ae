#include "ui/misc/OutlineNormalBaker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/Log.h"
#include "engine/GameObject.h"

namespace kestrel::ui {

void OutlineNormalBaker::Start() {
  if (bakeOnStart) Bake();
}

void OutlineNormalBaker::Update() {
  if (!bakeRequested) return;
  bakeRequested = false;
  Bake();
}

void OutlineNormalBaker::Bake() {
  auto filter = gameObject()->GetComponent<engine::MeshFilter>();
  if (!filter) {
    Log::ErrorFormatWithContext(gameObject().get(), "OutlineNormalBaker: no mesh filter on {0}", gameObject()->name());
    return;
  }
  if (!filter->sharedMesh) {
    Log::ErrorFormatWithContext(gameObject().get(), "OutlineNormalBaker: the mesh filter of {0} has no mesh",
                                gameObject()->name());
    return;
  }
  BakeMesh(*filter->sharedMesh);
  Log::InfoWithContext(gameObject().get(), "OutlineNormalBaker: outline normals baked");
}

void OutlineNormalBaker::BakeMesh(engine::Mesh& mesh) const {
  if (mesh.normals().size() != mesh.vertices().size()) {
    Log::ErrorFormat("OutlineNormalBaker: mesh {0} has {1} normals for {2} vertices", mesh.name(),
                     mesh.normals().size(), mesh.vertices().size());
    return;
  }
  mesh.SetColors(BakeColours(mesh.vertices(), mesh.normals(), mode));
}

std::vector<engine::Color> OutlineNormalBaker::BakeColours(const std::vector<engine::Vector3>& positions,
                                                           const std::vector<engine::Vector3>& normals, int mode) {
  std::vector<engine::Color> colours(normals.size());
  // Groups by position, each compared by its first vertex: a vertex joins the
  // earliest group whose first vertex equals it (positions equal within
  // 1e-5). The first vertices are filed in a grid of cells twice that size,
  // so only the 27 cells around a vertex can hold a match: linear, not a scan
  // of every group per vertex.
  std::vector<std::vector<size_t>> groups;
  constexpr double kCell = 2e-5;
  struct CellKey {
    int64_t x, y, z;
    bool operator==(const CellKey&) const = default;
  };
  struct CellHash {
    size_t operator()(const CellKey& k) const {
      return static_cast<size_t>(k.x * 73856093) ^ static_cast<size_t>(k.y * 19349663) ^
             static_cast<size_t>(k.z * 83492791);
    }
  };
  std::unordered_map<CellKey, std::vector<size_t>, CellHash> cells;
  const size_t count = std::min(positions.size(), normals.size());
  cells.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const engine::Vector3 p = positions[i];
    // A position beyond the grid (or not a number) equals no other one.
    constexpr double kLimit = 1e12;
    if (!(std::fabs(p.x) < kLimit && std::fabs(p.y) < kLimit && std::fabs(p.z) < kLimit)) {
      groups.push_back({i});
      continue;
    }
    const CellKey at{static_cast<int64_t>(std::floor(p.x / kCell)), static_cast<int64_t>(std::floor(p.y / kCell)),
                     static_cast<int64_t>(std::floor(p.z / kCell))};
    size_t best = groups.size();
    for (int64_t dx = -1; dx <= 1; ++dx) {
      for (int64_t dy = -1; dy <= 1; ++dy) {
        for (int64_t dz = -1; dz <= 1; ++dz) {
          auto it = cells.find({at.x + dx, at.y + dy, at.z + dz});
          if (it == cells.end()) continue;
          for (size_t g : it->second) {
            if (g < best && positions[groups[g].front()] == p) best = g;
          }
        }
      }
    }
    if (best == groups.size()) {
      cells[at].push_back(groups.size());
      groups.push_back({i});
    } else {
      groups[best].push_back(i);
    }
  }
  for (const auto& group : groups) {
    engine::Vector3 sum;
    for (size_t i : group) sum = sum + normals[i];
    engine::Vector3 a = sum.normalized();
    bool usable = a.sqrMagnitude() > 0.5f;  // normals that cancel out give no direction
    if (usable && mode == 1) {
      float s = 0;
      for (size_t i : group) s += engine::Vector3::Dot(normals[i], a);
      // Rounding can put the mean a hair past 1, where acos has no answer.
      const float mean = std::clamp(s / static_cast<float>(group.size()), -1.0f, 1.0f);
      const float thetaDegrees = std::acos(mean) * 57.29578f;
      const float cosTheta = std::sin((90.0f - thetaDegrees) * 0.017453292f);
      if (thetaDegrees >= 90.0f || cosTheta <= 0) {
        usable = false;
      } else {
        a = a * (0.5f / cosTheta);
      }
    }
    for (size_t i : group) {
      const engine::Vector3 n = usable ? a : normals[i];
      colours[i] = engine::Color(n.x, n.y, n.z, 1);
    }
  }
  return colours;
}

}  // namespace kestrel::ui
