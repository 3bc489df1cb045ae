#include "world/GameLayers.h"

#include "engine/LayerMask.h"
#include "engine/physics/Physics.h"
#include "render/culling/RayCulledRenderer.h"
#include "settings/GameLayers.h"

namespace kestrel::world {

static_assert(GameLayers::kGround == render::CullingLayers::kGroundLayer, "the ground layer is the culling layers' own");

void GameLayers::Install() {
  render::CullingLayers::Install();
  engine::LayerMask::SetLayerName(kWall, "Wall");
  engine::LayerMask::SetLayerName(kIndoorVolume, "IndoorVolume");
  engine::LayerMask::SetLayerName(kBoardTrigger, "BoardTrigger");
  engine::LayerMask::SetLayerName(kBlocker, "Blocker");
  engine::LayerMask::SetLayerName(kRopeMarker, "RopeMarker");
  engine::LayerMask::SetLayerName(kProp, "Prop");
  engine::LayerMask::SetLayerName(kAnchorTrigger, "AnchorTrigger");
  engine::LayerMask::SetLayerName(kRouteNode, kRouteNodeName);
}

void GameLayers::ApplyCollisionMatrix() {
  // The indoor boxes are solid so that a trigger-ignoring probe finds them,
  // and must therefore stop nothing that moves.
  for (int layer = 0; layer < engine::LayerMask::kLayerCount; ++layer) {
    engine::Physics::IgnoreLayerCollision(kIndoorVolume, layer, true);
    // The route nodes' boxes span whole areas; only the route search's overlap query finds them.
    engine::Physics::IgnoreLayerCollision(kRouteNode, layer, true);
  }
  // The local player's capsule walks through the other characters' hit zones, which only shots meet.
  engine::Physics::IgnoreLayerCollision(settings::GameLayers::Get(2), settings::GameLayers::Get(0), true);
  // Nor does it stop at its own body's hit zones, which share its layer and move with it.
  engine::Physics::IgnoreLayerCollision(settings::GameLayers::Get(2), settings::GameLayers::Get(2), true);
}

}  // namespace kestrel::world
