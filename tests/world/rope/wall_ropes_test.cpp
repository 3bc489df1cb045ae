// A character's rope id reads the scene's rope wall of that area id: its
// span's ends and the span point above the character; none once it is gone.

#include "RopeFixture.h"
#include "character/core/Character.h"
#include "world/rope/WallRopes.h"

namespace kestrel::world::testing {
namespace {

class WallRopes : public RopeTest {
 protected:
  ~WallRopes() override { character::Character::SetRopeLookup({}); }
};

TEST_F(WallRopes, ARopeIdReadsTheWallOfThatIdUntilItGoes) {
  InstallCharacterRopes();
  Ref<RopeAreaRegistry> registry = Registry();
  Ref<RopeWall> wall = Wall({0, 0, 0}, 0, {}, 7);
  wall->GetData().span = WallLine{{0, 4, 0}, {10, 6, 0}};
  Ref<GameObject> go = GameObject::Create("landing");
  go->SetActive(false);
  Ref<RopeLandingArea> landing = go->AddComponent<RopeLandingArea>();
  landing->SetKind(3);
  landing->SetId(8);
  go->SetActive(true);
  ASSERT_EQ(registry->FindArea(8), landing);

  character::Character c;
  c.SetPosition({5, 0, 1});
  c.SetRope(7);
  ASSERT_NE(c.GetRopeObject(), nullptr);
  EXPECT_VEC_NEAR(c.GetRopeEndA(), Vector3(0, 4, 0), 0);
  EXPECT_VEC_NEAR(c.GetRopeEndB(), Vector3(10, 6, 0), 0);
  EXPECT_NEAR(c.GetRopePointHeight(), 5, 1e-5f) << "the span point above the character";

  c.SetRope(8);
  EXPECT_EQ(c.GetRopeObject(), nullptr) << "an area of another kind is no rope";
  c.SetRope(99);
  EXPECT_EQ(c.GetRopeObject(), nullptr);

  c.SetRope(7);
  Object::DestroyImmediate(wall->gameObject());
  EXPECT_EQ(c.GetRopeObject(), nullptr);
  EXPECT_VEC_NEAR(c.GetRopeEndA(), Vector3(), 0);
  EXPECT_EQ(c.GetRopePointHeight(), 0);
}

}  // namespace
}  // namespace kestrel::world::testing
