#pragma once
// Internal: what the player needs of its physics scene, without Bullet's headers.

namespace kestrel::engine {
class Player;
}

namespace kestrel::engine::detail {

class PhysicsWorld;

struct PhysicsWorldDeleter {
  void operator()(PhysicsWorld* world) const;
};

PhysicsWorld* NewPhysicsWorld(Player& owner);
/// The step the player runs after each fixed update (nothing while automatic
/// simulation is off).
void RunFixedPhysicsStep(PhysicsWorld& world, float step);

}  // namespace kestrel::engine::detail
