/*
 * Registers two fake world objects with the battle context and looks them up by packed id through
 * PackedIdRegistry::Get. A hit must come back as the requested type, while a wrong type, an
 * unknown id or a cleared battle gives null and an error. One log capture spans the whole test, so
 * the expected counts add up.
 */
#include "battle/context/PackedIdRegistry.h"

#include "battle/BattleFixture.h"
#include "core/PackedIdUtil.h"
#include "support/LogCapture.h"

namespace kestrel::battle::testing {
namespace {

struct Drone : IWorldObject {
  ecs::PackedId id;
  explicit Drone(ecs::PackedId i) : id(i) {}
  ecs::PackedId GetId() const override { return id; }
};
// With two bases, the ISceneItem part can lie at another address than the IWorldObject one, so the
// lookup has to convert the pointer rather than reinterpret it.
struct Camera : IWorldObject, ISceneItem {
  ecs::PackedId id;
  explicit Camera(ecs::PackedId i) : id(i) {}
  ecs::PackedId GetId() const override { return id; }
  bool IsInteractable() const override { return true; }
  bool IsDestroyed() const override { return false; }
};

class PackedIdRegistryTest : public BattleFixture {};

TEST_F(PackedIdRegistryTest, TheObjectComesAsTheTypeAskedForAndEveryMissIsLogged) {
  Drone drone(ecs::PackedId(PackedIdUtil::Compose(9, 0x105, 2, 7)));
  Camera camera(ecs::PackedId(42));
  Context().AddWorldObject(&drone);
  Context().AddWorldObject(&camera);

  kestrel::testing::LogCapture log;
  EXPECT_EQ(PackedIdRegistry::Get<Drone>(drone.id), &drone);
  EXPECT_EQ(PackedIdRegistry::Get<ISceneItem>(camera.id), static_cast<ISceneItem*>(&camera)) << "an interface";
  EXPECT_EQ(PackedIdRegistry::Get<Camera>(camera.id), &camera);
  EXPECT_EQ(log.Errors(), 0u);

  EXPECT_EQ(PackedIdRegistry::Get<Camera>(drone.id), nullptr) << "one id asked as another type";
  EXPECT_EQ(log.Count(engine::LogType::Error, "is not a kestrel::battle::testing::(anonymous namespace)::Camera"), 1u)
      << log.Dump();

  // Differs from the drone's id in the slot alone, 9 instead of 7. The message prints the number
  // in decimal: 0x105 is 261.
  const ecs::PackedId unknown(PackedIdUtil::Compose(9, 0x105, 2, 9));
  EXPECT_EQ(PackedIdRegistry::Get<Drone>(unknown), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, unknown.ToString() + " (kind 9, number 261, value 2, slot 9)"), 1u)
      << log.Dump();
  EXPECT_EQ(log.Errors(), 2u);

  ActiveBattle::Clear();
  EXPECT_EQ(PackedIdRegistry::Get<Drone>(drone.id), nullptr) << "no battle: not found";
  // The wrong-type error for this same id came earlier, so a count of 1 shows that it did not use
  // this text.
  EXPECT_EQ(log.Count(engine::LogType::Error, "(kind 9, number 261, value 2, slot 7)"), 1u);
}

}  // namespace
}  // namespace kestrel::battle::testing
