#include "ui/misc/OutlineNormalBaker.h"

#include <algorithm>
#include <cmath>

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
  // Groups by position, each compared by its first vertex, in creation order.
  std::vector<std::vector<size_t>> groups;
  for (size_t i = 0; i < positions.size() && i < normals.size(); ++i) {
    auto match = std::find_if(groups.begin(), groups.end(),
                              [&](const std::vector<size_t>& g) { return positions[g.front()] == positions[i]; });
    if (match == groups.end()) {
      groups.push_back({i});
    } else {
      match->push_back(i);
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
