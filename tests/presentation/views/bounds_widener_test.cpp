// Widening a character's skinned renderer bounds around a still-frame
// capture and putting them back.
#include <gtest/gtest.h>

#include <cmath>

#include "character/CharacterFixture.h"
#include "engine/SkinnedMesh.h"
#include "presentation/views/CharacterBodyView.h"
#include "presentation/views/CharacterLocalView.h"
#include "presentation/views/RendererBoundsWidener.h"

namespace kestrel::presentation {
namespace {

using character::Character;
using engine::Bounds;
using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Renderer;
using engine::SkinnedMeshRenderer;
using engine::Vector3;

// Fixture that builds real characters and loose skinned renderers. It owns the characters and the
// spawn data they were created from, so both last until the test ends.
class BoundsWidenerTest : public character::testing::CharacterWorld {
 protected:
  void TearDown() override {
    // Destroy runs on each character while its spawn info is still held in spawns_; only then does
    // clear free the objects.
    for (auto& c : made_) c->Destroy();
    made_.clear();
  }
  // The flag picks the current view: the tests get a CharacterBodyView from GetView with true and
  // a CharacterLocalView with false. The returned pointer is borrowed from made_.
  Character* Make(bool firstView) {
    // Create takes the spawn info by reference. Holding it through a unique_ptr keeps its address
    // fixed when the vector grows for another character.
    spawns_.push_back(Spawn(4, 1001, 1002, {}, {}, Quaternion::identity(), 1, 0));
    made_.push_back(Character::Create(*spawns_.back(), firstView));
    return made_.back().get();
  }
  static Ref<SkinnedMeshRenderer> Skinned(const char* name, Bounds bounds) {
    Ref<SkinnedMeshRenderer> r = GameObject::Create(name)->AddComponent<SkinnedMeshRenderer>();
    r->SetLocalAABB(bounds);
    return r;
  }
  // All three axes must be infinite, so a box widened on only one or two of them fails the check.
  static bool Infinite(Vector3 e) { return std::isinf(e.x) && std::isinf(e.y) && std::isinf(e.z); }
  static bool Infinite(const Bounds& b) { return Infinite(b.extents); }

  std::vector<std::unique_ptr<battle::CharacterSpawnInfo>> spawns_;
  std::vector<std::unique_ptr<Character>> made_;
};

TEST_F(BoundsWidenerTest, BothViewsWidenAndARendererRecordedTwiceGetsItsRealExtentsBack) {
  Character* c = Make(true);
  auto* body = dynamic_cast<CharacterBodyView*>(c->GetView());
  auto* local = dynamic_cast<CharacterLocalView*>(c->GetOrCreateSecondView());
  ASSERT_TRUE(body && local);
  const Bounds sharedBefore(Vector3(0, 1, 0), Vector3(1, 2, 0.5f));
  const Bounds bodyBefore(Vector3(3, 0, -1), Vector3(0.25f, 4, 2));
  Ref<SkinnedMeshRenderer> shared = Skinned("Shared", sharedBefore);
  Ref<SkinnedMeshRenderer> bodyOnly = Skinned("BodyOnly", bodyBefore);
  Ref<Renderer> plain = GameObject::Create("Plain")->AddComponent<engine::MeshRenderer>();
  // The renderer named shared sits in both views' lists, which makes Widen meet it twice. The
  // plain MeshRenderer is there to show that only skinned renderers get a record.
  body->SetRenderers({shared, plain, bodyOnly});
  local->SetRenderers({shared});

  RendererBoundsWidener::RecordList records{{bodyOnly, Vector3(9, 9, 9)}};  // cleared first
  RendererBoundsWidener::Widen(*c, records);
  // Body view first, then local view: shared, bodyOnly, shared. A stale entry left in the list
  // would make it four.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].renderer, shared);
  EXPECT_EQ(records[1].renderer, bodyOnly);
  EXPECT_EQ(records[2].renderer, shared);
  // Restoring therefore depends on precedence: records[0] holds the real extents (1, 2, 0.5) and
  // records[2] holds infinity, so the first record must have the last word on shared.
  EXPECT_TRUE(Infinite(records[2].extents));  // the second record saw the widened bounds
  for (const auto& r : {shared, bodyOnly}) EXPECT_TRUE(Infinite(r->GetLocalAABB()));
  // Only the extents are widened; the centre has to stay, as the records are checked for extents
  // alone.
  EXPECT_EQ(shared->GetLocalAABB().center, sharedBefore.center);
  EXPECT_EQ(bodyOnly->GetLocalAABB().center, bodyBefore.center);

  RendererBoundsWidener::Restore(&records);
  EXPECT_EQ(shared->GetLocalAABB().center, sharedBefore.center);
  EXPECT_EQ(shared->GetLocalAABB().extents, sharedBefore.extents);
  EXPECT_EQ(bodyOnly->GetLocalAABB().center, bodyBefore.center);
  EXPECT_EQ(bodyOnly->GetLocalAABB().extents, bodyBefore.extents);

  RendererBoundsWidener::Restore(nullptr);  // nothing
}

TEST_F(BoundsWidenerTest, WithoutTheBodyViewCurrentNothingIsWidened) {
  Character* c = Make(false);
  auto* local = dynamic_cast<CharacterLocalView*>(c->GetView());
  ASSERT_NE(local, nullptr);
  const Bounds before(Vector3(1, 1, 1), Vector3(2, 2, 2));
  Ref<SkinnedMeshRenderer> r = Skinned("Local", before);
  local->SetRenderers({r});
  RendererBoundsWidener::RecordList records;
  // The current view is the local one, so its renderer keeps extents (2, 2, 2) although it is
  // skinned and listed.
  RendererBoundsWidener::Widen(*c, records);
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(r->GetLocalAABB().extents, before.extents);
}

TEST_F(BoundsWidenerTest, TheCaptureStateWidensBeforeAndRestoresAfter) {
  Character* c = Make(true);
  auto* body = dynamic_cast<CharacterBodyView*>(c->GetView());
  const Bounds before(Vector3(0, 0.5f, 0), Vector3(1, 1, 1));
  Ref<SkinnedMeshRenderer> r = Skinned("Body", before);
  body->SetRenderers({r});
  battle::IBattleCharacter& battleCharacter = *c;
  battleCharacter.SetCaptureState(true);
  EXPECT_TRUE(Infinite(r->GetLocalAABB()));
  battleCharacter.SetCaptureState(false);
  EXPECT_EQ(r->GetLocalAABB().extents, before.extents);
  // The first end has already put the extents back, so a repeated end must neither widen them nor
  // write other values.
  battleCharacter.SetCaptureState(false);  // a second end changes nothing
  EXPECT_EQ(r->GetLocalAABB().extents, before.extents);
}

}  // namespace
}  // namespace kestrel::presentation
