// A wall's interact point: in reach within its distance and close to the
// aim, worked on from the side the character looks from.
#include <gtest/gtest.h>

#include "world/WorldFixture.h"
#include "world/level/InteractPoint.h"

namespace kestrel::world::testing {
namespace {

class InteractPoints : public WorldTest {
 protected:
  InteractPoints() : object_(GameObject::Create("Wall")) {
    object_->transform()->SetPosition({0, 1, 2});  // its face looks along +z
    point_ = object_->AddComponent<InteractPoint>().get();
    point_->reach = 2.5f;
    point_->maxAngle = 30;
    point_->standOff = 0.5f;
  }
  Ref<GameObject> object_;
  InteractPoint* point_ = nullptr;
};

TEST_F(InteractPoints, ItIsInReachOnlyWithinItsDistanceAndCloseToTheAim) {
  struct Case {
    const char* what;
    Vector3 eye, aim;
    bool inReach;
  };
  for (const Case& c : {Case{"ahead", {0, 1, 0}, {0, 0, 1}, true}, Case{"too far", {0, 1, -1}, {0, 0, 1}, false},
                        Case{"off the aim", {0, 1, 0}, {1, 0, 0}, false},
                        Case{"from the other side", {0, 1, 4}, {0, 0, -1}, true}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(point_->IsInReach(c.eye - Vector3(0, 1, 0), c.eye, c.aim), c.inReach);
  }
}

TEST_F(InteractPoints, TheCharacterStandsOffTheFaceOnTheSideItLooksFromFacingIt) {
  const Quaternion fromFront = Quaternion::LookRotation({0, 0, -1});  // looking back at the face
  const Quaternion fromBehind = Quaternion::LookRotation({0.3f, 0, 1});
  EXPECT_LT((point_->GetOperatePosition(fromFront) - Vector3(0, 1, 2.5f)).magnitude(), 1e-4f);
  EXPECT_LT((point_->GetOperatePosition(fromBehind) - Vector3(0, 1, 1.5f)).magnitude(), 1e-4f);
  EXPECT_LT((point_->GetOperateRotation(fromFront) * Vector3(0, 0, 1) - Vector3(0, 0, -1)).magnitude(), 1e-4f);
  EXPECT_LT((point_->GetOperateRotation(fromBehind) * Vector3(0, 0, 1) - Vector3(0, 0, 1)).magnitude(), 1e-4f);

  object_->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // the face now looks along +x
  EXPECT_LT((point_->GetOperatePosition(Quaternion::LookRotation({-1, 0, 0})) - Vector3(0.5f, 1, 2)).magnitude(),
            1e-4f);
}

}  // namespace
}  // namespace kestrel::world::testing
