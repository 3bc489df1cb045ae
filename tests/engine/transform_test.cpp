/*
 * Checks world positions, rotations and scales of transforms against values worked out by hand or
 * composed afresh from local values. The fixture builds a three-level chain, root, mid and leaf,
 * whose yaw, roll and uneven scales make a wrong order of composition visible. Most tests change
 * one level and read another, because parenting, kept world values and change flags all travel
 * down the chain. Later tests cover refused cycles, sibling order, lookup by path and the moving
 * helpers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EngineFixture.h"
#include "support/LogCapture.h"

namespace kestrel::engine::testing {
namespace {

// Compares component by component with non-fatal checks, so one call can report all three axes,
// and prints both whole vectors with each failure.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps) << a.ToString() << " vs " << b.ToString();
  EXPECT_NEAR(a.y, b.y, eps) << a.ToString() << " vs " << b.ToString();
  EXPECT_NEAR(a.z, b.z, eps) << a.ToString() << " vs " << b.ToString();
}

// root: at (10,0,0), yawed 90, scaled (2,1,1)
//  mid: at (1,0,0), scaled (1,3,1)
//   leaf: at (0,1,0), rolled 90
class TransformTest : public EngineTest {
 protected:
  // The chain is linked before any pose is set, so it makes no difference here whether SetParent
  // keeps the world or the local pose. The local values set afterwards are exactly those the tests
  // compute from.
  TransformTest() {
    root = GameObject::Create("root")->transform();
    mid = GameObject::Create("mid")->transform();
    leaf = GameObject::Create("leaf")->transform();
    mid->SetParent(root);
    leaf->SetParent(mid);
    root->SetLocalPosition({10, 0, 0});
    root->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    root->SetLocalScale({2, 1, 1});
    mid->SetLocalPosition({1, 0, 0});
    mid->SetLocalScale({1, 3, 1});
    leaf->SetLocalPosition({0, 1, 0});
    leaf->SetLocalRotation(Quaternion::Euler(0, 0, 90));
  }
  Ref<Transform> root, mid, leaf;
};

TEST_F(TransformTest, WorldPoseThroughThreeLevels) {
  // mid: (1,0,0) scaled by 2 -> (2,0,0), yawed -> (0,0,-2), moved -> (10,0,-2).
  ExpectNear(mid->position(), {10, 0, -2});
  // leaf: (0,1,0) in mid -> (0,3,0) + (1,0,0) = (1,3,0) in root -> (2,3,0) -> (0,3,-2) -> (10,3,-2).
  ExpectNear(leaf->position(), {10, 3, -2});
  // The roll turns right (1,0,0) into (0,1,0), which the yaw about y leaves alone. Forward (0,0,1)
  // is untouched by the roll and yawed to (1,0,0).
  ExpectNear(leaf->right(), {0, 1, 0});
  ExpectNear(leaf->forward(), {1, 0, 0});
  ExpectNear(mid->lossyScale(), {2, 3, 1});
  // A point one unit right of the leaf: rolled to (0,1,0), (0,2,0) in mid, (1,6,0) in root.
  ExpectNear(leaf->TransformPoint({1, 0, 0}), {10, 6, -2});
  ExpectNear(leaf->InverseTransformPoint({10, 6, -2}), {1, 0, 0});
  // A direction is only rotated, while a vector is also scaled: the same (1,0,0) rolls to (0,1,0)
  // and then takes mid's y scale of 3, giving (0,3,0). Neither one picks up the position.
  ExpectNear(leaf->TransformDirection({1, 0, 0}), {0, 1, 0});
  ExpectNear(leaf->InverseTransformDirection({0, 1, 0}), {1, 0, 0});
  ExpectNear(leaf->TransformVector({1, 0, 0}), {0, 3, 0});
  ExpectNear(leaf->InverseTransformVector({0, 3, 0}), {1, 0, 0});
  ExpectNear(leaf->localToWorldMatrix().MultiplyPoint3x4({1, 0, 0}), {10, 6, -2});
  ExpectNear(leaf->worldToLocalMatrix().MultiplyPoint3x4({10, 6, -2}), {1, 0, 0});
  // The parent's rotation stands on the left. Swapping the factors would roll first about the
  // world axis and give another orientation.
  EXPECT_TRUE(leaf->rotation() == Quaternion::Euler(0, 90, 0) * Quaternion::Euler(0, 0, 90));
}

TEST_F(TransformTest, SettingWorldValuesSolvesLocalOnes) {
  // This is mid's own world position, so the solved local offset must be zero.
  leaf->SetPosition({10, 0, -2});
  ExpectNear(leaf->localPosition(), {0, 0, 0});
  leaf->SetRotation(Quaternion::identity());
  // The parent chain is yawed by 90, so a world rotation of identity needs a local yaw of -90 to
  // cancel it.
  EXPECT_TRUE(leaf->localRotation() == Quaternion::Euler(0, -90, 0));
  ExpectNear(leaf->eulerAngles(), {0, 0, 0}, 1e-3f);
}

TEST_F(TransformTest, ReparentingKeepsWorldOrLocalPose) {
  // Keeping the world pose means solving for root: (10,3,-2) less root's position is (0,3,-2),
  // unyawed (2,3,0), and divided by the scale (2,1,1) it is (1,3,0).
  leaf->SetParent(root, true);
  ExpectNear(leaf->position(), {10, 3, -2});
  ExpectNear(leaf->localPosition(), {1, 3, 0});
  ExpectNear(leaf->right(), {0, 1, 0});

  // With false the local values stay and become the world ones, so mid lands at (1,0,0). Root
  // keeps one child, the leaf moved there above.
  mid->SetParent(nullptr, false);
  ExpectNear(mid->position(), {1, 0, 0});
  ExpectNear(mid->localScale(), {1, 3, 1});
  EXPECT_EQ(root->childCount(), 1);
}

// The world pose composed afresh from the local values, level by level.
Matrix4x4 Composed(const Transform& t) {
  Matrix4x4 m = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
  // Walks from the transform up to its root and multiplies each parent on the left, so the local
  // matrix is applied to a point first. Nothing kept by the transform is used, which makes this an
  // independent reference.
  for (Ref<Transform> p = t.parent(); p; p = p->parent())
    m = Matrix4x4::TRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
  return m;
}
Quaternion ComposedRotation(const Transform& t) {
  Quaternion q = t.localRotation();
  for (Ref<Transform> p = t.parent(); p; p = p->parent()) q = p->localRotation() * q;
  return q;
}

// World values are kept between asks: every change that moves a transform,
// whichever level it is made at, must be seen by the next ask below it.
TEST_F(TransformTest, WorldValuesFollowEveryChangeAbove) {
  Ref<Transform> other = GameObject::Create("other")->transform();
  other->SetLocalPosition({-4, 2, 7});
  other->SetLocalRotation(Quaternion::Euler(30, 0, 10));
  // The changes run in order and build on each other. Moving the other parent, for instance, only
  // tests something below it because mid was put there one step earlier.
  const struct {
    const char* change;
    std::function<void()> apply;
  } changes[] = {
      {"the root moves", [&] { root->SetLocalPosition({3, -1, 5}); }},
      {"the middle turns", [&] { mid->SetLocalRotation(Quaternion::Euler(10, 20, 30)); }},
      {"the root scales", [&] { root->SetLocalScale({1, 2, 0.5f}); }},
      {"the root is set in world space", [&] { root->SetPositionAndRotation({1, 1, 1}, Quaternion::Euler(0, 45, 0)); }},
      {"the middle moves under another parent", [&] { mid->SetParent(other, false); }},
      {"the other parent moves", [&] { other->SetLocalPosition({0, 9, 0}); }},
      {"the middle goes back, keeping its world pose", [&] { mid->SetParent(root, true); }},
      {"the leaf becomes a root", [&] { leaf->SetParent(nullptr, false); }},
      {"the leaf goes under the other", [&] { leaf->SetParent(other, true); }},
  };
  const Vector3 probe{1, 2, 3};
  for (const auto& c : changes) {
    // Asking for all world values before the change fills whatever is kept, so a change that fails
    // to mark a level as stale shows up as an old answer afterwards.
    for (Ref<Transform> t : {root, mid, leaf, other})
      (void)t->localToWorldMatrix(), (void)t->rotation(), (void)t->lossyScale();
    c.apply();
    for (Ref<Transform> t : {root, mid, leaf, other}) {
      SCOPED_TRACE(std::string(c.change) + ", " + t->name());
      ExpectNear(t->TransformPoint(probe), Composed(*t).MultiplyPoint3x4(probe));
      // Rotations are compared by what they do to a vector, since a quaternion and its negative
      // are the same rotation but differ component by component.
      ExpectNear(t->rotation() * probe, ComposedRotation(*t) * probe);
      ExpectNear(t->position(), Composed(*t).MultiplyPoint3x4(Vector3::zero()));
      // Taking the world rotation off the composed matrix leaves scale, plus shear where a turned
      // child sits under an uneven scale. Only the diagonal is compared, as the lossy scale has no
      // place for shear.
      const Matrix4x4 unrotated = Matrix4x4::Rotate(Quaternion::Inverse(ComposedRotation(*t))) * Composed(*t);
      ExpectNear(t->lossyScale(), {unrotated.m00, unrotated.m11, unrotated.m22});
    }
  }
}

// A destroyed transform's slot goes to the next object made: what was kept
// for the old one never answers for the new one.
TEST_F(TransformTest, WorldValuesAreNotTakenOverByANewObject) {
  // This read makes the world values get computed and kept before the old tree is destroyed.
  ExpectNear(leaf->position(), {10, 3, -2});
  Object::DestroyImmediate(root->gameObject().get());
  Ref<Transform> a = GameObject::Create("a")->transform();
  Ref<Transform> b = GameObject::Create("b")->transform();
  Ref<Transform> c = GameObject::Create("c")->transform();
  b->SetParent(a, false);
  c->SetParent(b, false);
  a->SetLocalPosition({0, 0, 1});
  b->SetLocalPosition({0, 2, 0});
  c->SetLocalPosition({3, 0, 0});
  for (Ref<Transform> t : {a, b, c}) {
    SCOPED_TRACE(t->name());
    ExpectNear(t->position(), Composed(*t).MultiplyPoint3x4(Vector3::zero()));
    // The new objects are not rotated. A yaw left over from the old root would turn (1,2,3) into
    // (3,2,-1).
    ExpectNear(t->rotation() * Vector3(1, 2, 3), Vector3(1, 2, 3));
  }
  ExpectNear(c->position(), {3, 2, 1});
}

TEST_F(TransformTest, ParentCyclesAreRefused) {
  kestrel::testing::LogCapture log;
  // Leaf is root's grandchild, so this would close a loop, as would root under itself below. Both
  // calls must log an error and leave the chain as it was, or walks towards the root would not
  // end.
  root->SetParent(leaf);
  EXPECT_FALSE(root->parent());
  root->SetParent(root);
  EXPECT_FALSE(root->parent());
  EXPECT_EQ(log.Count(LogType::Error, "refused"), 2u);
  EXPECT_TRUE(leaf->IsChildOf(root));
  EXPECT_FALSE(root->IsChildOf(leaf));
  EXPECT_EQ(leaf->root(), root);
}

TEST_F(TransformTest, HasChangedFollowsParents) {
  Ref<Transform> other = GameObject::Create("other")->transform();
  // Building the chain already counts as change, so the flags are cleared first.
  for (auto t : {root, mid, leaf, other}) t->SetHasChanged(false);
  root->SetLocalPosition({0, 0, 0});
  EXPECT_TRUE(root->hasChanged());
  EXPECT_TRUE(leaf->hasChanged()) << "a moved parent moves the child";
  EXPECT_FALSE(other->hasChanged());
  // Only the leaf's flag is cleared. It must rise again although mid and root are still flagged
  // from the earlier move.
  leaf->SetHasChanged(false);
  mid->SetLocalScale({1, 1, 1});
  EXPECT_TRUE(leaf->hasChanged());
}

TEST_F(TransformTest, ChildrenOrderSiblingIndexAndFind) {
  Ref<Transform> a = GameObject::Create("a")->transform();
  Ref<Transform> b = GameObject::Create("b")->transform();
  a->SetParent(mid);
  b->SetParent(mid);
  EXPECT_EQ(mid->childCount(), 3);
  EXPECT_EQ(mid->GetChild(0), leaf);
  EXPECT_EQ(b->GetSiblingIndex(), 2);
  // The order goes from leaf, a, b to b, leaf, a. Index 99 then gives b, a, leaf.
  b->SetAsFirstSibling();
  EXPECT_EQ(mid->GetChild(0), b);
  EXPECT_EQ(leaf->GetSiblingIndex(), 1);
  leaf->SetSiblingIndex(99);
  EXPECT_EQ(mid->GetChild(2), leaf) << "clamped to the end";

  leaf->gameObject()->SetActive(false);
  EXPECT_EQ(root->Find("mid/leaf"), leaf) << "Find sees inactive children";
  // Empty path segments, from a doubled or trailing slash, are skipped.
  EXPECT_EQ(root->Find("mid//a/"), a);
  EXPECT_FALSE(root->Find("mid/missing"));
  EXPECT_FALSE(root->Find("leaf")) << "only direct children by name";
  EXPECT_EQ(GameObject::Find("root/mid/a"), a->gameObject());
  EXPECT_FALSE(GameObject::Find("root/mid/leaf")) << "GameObject.Find skips inactive ones";

  kestrel::testing::LogCapture log;
  EXPECT_FALSE(mid->GetChild(3));
  EXPECT_EQ(log.Count(LogType::Error, "out of bounds"), 1u);

  std::vector<Ref<GameObject>> roots = player->GetRootGameObjects();
  ASSERT_EQ(roots.size(), 1u);
  // Leaf, a and b become roots beside root, which makes four. Mid itself stays under root.
  mid->DetachChildren();
  EXPECT_EQ(player->GetRootGameObjects().size(), 4u);
  ExpectNear(leaf->position(), {10, 3, -2});  // detached children keep their world pose
}

TEST_F(TransformTest, TranslateRotateLookAt) {
  Ref<Transform> t = GameObject::Create("t")->transform();
  t->SetRotation(Quaternion::Euler(0, 90, 0));
  t->Translate({0, 0, 1});
  ExpectNear(t->position(), {1, 0, 0});  // self space: along its own forward
  t->Translate({0, 0, 1}, Transform::Space::World);
  ExpectNear(t->position(), {1, 0, 1});
  t->Rotate({0, 90, 0});
  ExpectNear(t->forward(), {0, 0, -1});
  // From (1,0,1) the target lies straight along +z.
  t->LookAt(Vector3(1, 0, 5));
  ExpectNear(t->forward(), {0, 0, 1});
  // A quarter turn about the origin takes (x,0,z) to (z,0,-x), so (1,0,1) goes to (1,0,-1).
  t->RotateAround(Vector3::zero(), Vector3::up(), 90);
  ExpectNear(t->position(), {1, 0, -1});
}

}  // namespace
}  // namespace kestrel::engine::testing
