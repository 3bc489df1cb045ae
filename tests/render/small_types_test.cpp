/*
 * Checks the wrap of a sixteen-bit sequence, the cutting of a project path, and two flag getters.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "render/ShortSequence.h"
#include "render/scene/SmallTypes.h"

namespace kestrel::render {
namespace {

TEST(SmallTypesTest, TheSixteenBitSequenceKeepsTheLowBitsAndWraps) {
  // 70000 - 65536 = 4464. Next steps first, then returns, so 65535 gives 0.
  EXPECT_EQ(ShortSequence(70000).Value(), 4464);
  ShortSequence sequence(65535);
  EXPECT_EQ(sequence.Next(), 0);
  EXPECT_EQ(sequence.Next(), 1);
  sequence.Set(9);
  EXPECT_EQ(sequence.Next(), 10);
}

TEST(SmallTypesTest, TheProjectPathCutsBeforeTheMarkerOrKeepsThePath) {
  // Everything from "/data" on is dropped before "/project" is appended.
  EXPECT_EQ(ProjectPathUtil::GetPath("/home/a/game/data/sub"), "/home/a/game/project");
  EXPECT_EQ(ProjectPathUtil::GetPath("/srv/assets"), "/srv/assets/project");
  engine::Ref<engine::GameObject> holder = engine::GameObject::Create("Flags");
  engine::Ref<FlagSettings> flags = holder->AddComponent<FlagSettings>();
  EXPECT_TRUE(flags->GetFlagA());
  EXPECT_TRUE(flags->GetFlagB());
  engine::Object::Destroy(holder);
}

}  // namespace
}  // namespace kestrel::render
