// The touch camera on an orthographic camera: a one-finger pan, a pinch that
// zooms about its centre, a twist that rolls, a third finger ignored, the
// tap ray sent to the hit object (or an error without a receiver), and two
// fingers on one spot skipped.
#include <gtest/gtest.h>

#include <cmath>

#include "app/TouchCamera.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Messaging.h"
#include "engine/Screen.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "support/LogCapture.h"
#include "world/SceneVisibilityGroup.h"

namespace kestrel::app::testing {
namespace {

using engine::Touch;
using engine::Vector2;
using engine::Vector3;

// Sits on the hit object's parent and counts tap messages. Any other message name is answered with
// false, so the count moves for taps alone.
struct TapReceiver final : engine::Behaviour, engine::IMessageReceiver {
  int taps = 0;
  Vector3 point;
  bool OnMessage(const std::string& name, const std::any& argument) override {
    if (name != TouchCamera::kTapMessage) return false;
    ++taps;
    // any_cast throws unless the stored type matches exactly, so the name is checked before the
    // argument is opened.
    point = std::any_cast<engine::RaycastHit>(argument).point;
    return true;
  }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<TapReceiver>(); }
};

class TouchCameraTest : public engine::testing::EngineTest {
 protected:
  // At 1080 pixels high and an orthographic size of 5 the view spans 10 world units, so 108 pixels
  // make one unit. The expected positions below rest on these numbers.
  TouchCameraTest() {
    engine::Screen::SetResolution(1920, 1080);
    go = engine::GameObject::Create("Camera");
    go->transform()->SetPosition({0, 0, -10});
    camera = go->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 5;
    touch = go->AddComponent<TouchCamera>();
  }
  ~TouchCameraTest() override {
    engine::Input::SetTouches({});
    engine::Object::DestroyImmediate(go.get());
  }
  // Sets the fingers and runs one frame on them, so a gesture takes two calls: one to record where
  // the fingers are, one to move them. The last value of a touch is 0 for a new finger and 1 for a
  // moved one.
  void Touches(std::vector<Touch> t) {
    engine::Input::SetTouches(std::move(t));
    Frame();
  }
  /// The world point under a screen pixel, on the plane z = 0.
  Vector3 Under(Vector2 pixel) {
    const engine::Ray r = camera->ScreenPointToRay({pixel.x, pixel.y, 0});
    // Solves origin.z + s * direction.z = 0; from z -10 looking straight along +z, s is 10. The
    // ray must not run parallel to the plane.
    const float s = -r.origin.z / r.direction.z;
    return r.origin + r.direction * s;
  }
  engine::Ref<engine::GameObject> go;
  engine::Ref<engine::Camera> camera;
  engine::Ref<TouchCamera> touch;
};

TEST_F(TouchCameraTest, AFingerDraggedHalfTheHeightUpMovesTheCameraDownBySize) {
  Touches({{0, {960, 300}, {}, 0}});
  ASSERT_TRUE(go->GetComponent<world::SceneVisibilityGroup>()) << "added at start";
  EXPECT_FLOAT_EQ(go->transform()->position().y, 0) << "the first frame only records";
  // 540 pixels at 108 per unit make 5 units, and the camera goes down so that the scene follows
  // the finger up.
  Touches({{0, {960, 300 + 540}, {}, 1}});
  EXPECT_NEAR(go->transform()->position().y, -5, 1e-4);
  EXPECT_NEAR(go->transform()->position().x, 0, 1e-4);
}

TEST_F(TouchCameraTest, APinchToTwiceTheDistanceHalvesTheSizeAndKeepsThePointUnderItsCentre) {
  Touches({{0, {800, 500}, {}, 0}, {1, {1000, 500}, {}, 0}});
  const Vector3 before = Under({900, 500});
  // The finger distance grows from 200 to 400 pixels, so the size becomes 5 * 200 / 400 = 2.5. The
  // third finger at the corner would shift the centre if it counted.
  Touches({{0, {700, 500}, {}, 1}, {1, {1100, 500}, {}, 1}, {2, {10, 10}, {}, 0}});
  EXPECT_NEAR(camera->orthographicSize, 2.5f, 1e-4);
  const Vector3 after = Under({900, 500});
  EXPECT_NEAR(after.x, before.x, 1e-3);
  EXPECT_NEAR(after.y, before.y, 1e-3);
}

TEST_F(TouchCameraTest, ATwistOfThirtyDegreesCounterClockwiseRollsByMinusThirty) {
  Touches({{0, {1060, 540}, {}, 0}, {1, {860, 540}, {}, 0}});
  // Thirty degrees in radians: offsets of about 86.6 and 50 pixels keep both fingers 100 pixels
  // from the centre, so neither a pan nor a zoom mixes with the roll.
  const float c = std::cos(0.5235988f) * 100, s = std::sin(0.5235988f) * 100;
  Touches({{0, {960 + c, 540 + s}, {}, 1}, {1, {960 - c, 540 - s}, {}, 1}});
  float roll = go->transform()->localEulerAngles().z;
  if (roll > 180) roll -= 360;
  EXPECT_NEAR(roll, -30, 0.01);
  EXPECT_NEAR(camera->orthographicSize, 5, 1e-4);

  const Vector3 at = go->transform()->position();
  // Two fingers on one pixel are 0 apart, which gives neither a zoom ratio nor an angle.
  Touches({{0, {500, 500}, {}, 1}, {1, {500, 500}, {}, 1}});
  EXPECT_NEAR(camera->orthographicSize, 5, 1e-4) << "one spot: the frame is skipped";
  EXPECT_EQ(go->transform()->position(), at);
}

TEST_F(TouchCameraTest, ANewTouchOnAnObjectSendsItTheHitAndEmptySpaceSendsNothing) {
  engine::Ref<engine::GameObject> parent = engine::GameObject::Create("Board");
  engine::Ref<engine::GameObject> tile = engine::GameObject::Create("Tile");
  // The collider is on the child and the receiver on the parent, so the tap has to reach an object
  // above the one hit.
  tile->transform()->SetParent(parent->transform(), false);
  tile->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
  engine::Ref<TapReceiver> receiver = parent->AddComponent<TapReceiver>();
  Frame();  // started
  kestrel::testing::LogCapture log;
  Touches({{0, {960, 540}, {}, 0}});
  EXPECT_EQ(receiver->taps, 1);
  // The box is 2 deep and centred on the origin, so the ray from z -10 meets its near face at z
  // -1.
  EXPECT_NEAR(receiver->point.z, -1, 1e-3);
  Touches({{0, {960, 540}, {}, 1}, {1, {10, 10}, {}, 0}});
  EXPECT_EQ(receiver->taps, 1) << "a moved finger and a touch on empty space";
  EXPECT_EQ(log.Errors(), 0u) << (log.entries().empty() ? std::string() : log.entries()[0].condition);
  receiver->SetEnabled(false);
  Touches({{0, {960, 540}, {}, 0}});
  EXPECT_EQ(log.Errors(), 1u) << "a hit without a receiver";
  engine::Object::DestroyImmediate(parent.get());
}

}  // namespace
}  // namespace kestrel::app::testing
