#pragma once
// The material slots of an object's renderers: one (renderer, material index)
// pair per shared material of each renderer on the object and its active
// descendants, in the engine's order. Renderers that only draw effects
// (particles, lines, trails) are left out. Main thread only.

#include <array>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Renderer.h"

namespace kestrel {

struct MaterialSlot {
  engine::Ref<engine::Renderer> renderer;
  int materialIndex = 0;

  friend bool operator==(const MaterialSlot&, const MaterialSlot&) = default;
};

class RendererUtil {
 public:
  /// Renderer types (by the engine's type name) whose slots are not collected.
  static constexpr std::array<std::string_view, 3> kSkippedRendererTypes = {"ParticleSystemRenderer", "LineRenderer",
                                                                            "TrailRenderer"};

  /// Replaces `out` with the slots; a missing object gives none.
  static void CollectMaterialSlots(const engine::Ref<engine::GameObject>& go, std::vector<MaterialSlot>& out);
  static bool IsSkipped(const engine::Renderer& renderer);
};

}  // namespace kestrel
