#pragma once
// Aim-assist target selection: among the in-view points of enemy characters
// (the head, then the target bones) and of the battle's aimable objects, the
// one nearest the screen centre that lies inside a cone widening with distance
// around the line of sight and is not hidden. With a swipe only points on the
// side it moves towards are taken, and a held point is let go once the swipe
// moves away from it. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/Camera.h"
#include "engine/Transform.h"
#include "settings/BattleSettings.h"

namespace kestrel::battle {
class IBattleCharacter;
}

namespace kestrel::character {

class AimAssist {
 public:
  using Params = settings::BattleSettings::AimAssistParameterGroup;
  using Transforms = std::vector<engine::Ref<engine::Transform>>;
  /// The battle settings' masks (by index) of the occlusion ray and of the layers it passes through.
  static constexpr size_t kOcclusionMask = 7;
  static constexpr size_t kPassThroughMask = 8;
  /// On the pass-through layers, objects with one of these tags still hide a point.
  static constexpr const char* kBlockingTagA = "AimBlocker";
  static constexpr const char* kBlockingTagB = "AimBlockerSolid";
  static constexpr float kMinSwipeSq = 1e-10f;
  static const engine::Vector2 kScreenCentre;

  /// The chosen point or null; `params` is set to null first, then to the chosen point's set.
  static engine::Ref<engine::Transform> FindTarget(const engine::Ref<engine::Camera>& camera, int32_t localTeam,
                                                   const Params*& params, engine::Vector2 swipe);
  /// True when the swipe moves away from a live, in-view target (never without a swipe).
  static bool ShouldRelease(const engine::Ref<engine::Camera>& camera, const engine::Ref<engine::Transform>& target,
                            engine::Vector2 swipe);
  /// Replaces the best point when this one passes every test with a strictly lower score.
  static void EvaluatePoint(const engine::Ref<engine::Transform>& point, const Transforms* own,
                            const engine::Ref<engine::Camera>& camera, const Params* params, float& bestScore,
                            engine::Ref<engine::Transform>& bestPoint, const Params*& bestParams,
                            engine::Vector2 swipe);
  static bool IsInsideCone(const Params& params, engine::Vector3 eye, engine::Vector3 point, float offset);
  static bool IsOccluded(const Transforms* own, engine::Vector3 eye, engine::Vector3 point);
  /// The set used for character targets and the one for other objects (the battle settings hold one).
  static const Params& CharacterParams();
  static const Params& ObjectParams();
};

}  // namespace kestrel::character
