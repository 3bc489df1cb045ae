/*
 * Gathers the frames of the registered rope walls that have outlines and records how many there
 * were.
 */
#include "world/rope/LevelCollisionShapes.h"

#include "core/Log.h"

namespace kestrel::world {

int& LevelCollisionShapes::LastWallCount() {
  static int count = 0;
  return count;
}

std::shared_ptr<LevelCollisionShapes> LevelCollisionShapes::Build() {
  auto shapes = std::make_shared<LevelCollisionShapes>();
  engine::Ref<RopeAreaRegistry> registry = RopeAreaRegistry::Current();
  if (registry) {
    for (const engine::Ref<RopeArea>& area : registry->GetAreas()) {
      auto* wall = dynamic_cast<RopeWall*>(area.get());
      // Tested before GetFrame, so no frame is requested for a wall without outlines.
      if (wall == nullptr || !wall->GetData().HasOutlines()) continue;
      if (std::shared_ptr<RopeWallFrame> frame = wall->GetFrame()) shapes->frames.push_back(std::move(frame));
    }
  }
  // Written on every build, so one without a registry sets the count back to zero.
  LastWallCount() = static_cast<int>(shapes->frames.size());
  Log::InfoFormat("level: collision shapes built for {0} rope wall(s)", shapes->frames.size());
  return shapes;
}

}  // namespace kestrel::world
