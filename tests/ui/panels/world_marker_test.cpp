/*
 * Checks how a point in the world becomes a place on the HUD, from the bare projection in HudMath
 * up to the marker and arrow that UIHelper moves. The fixture fixes the screen size, the camera
 * and the marker's parent, so the expected positions can be written as plain pixel numbers.
 * Place() runs one placement and hands back its two outputs, while the marker and the arrow are
 * read directly afterwards. The tests go from projecting to hiding, to scaling on screen, to
 * clamping at the border, and end with missing arguments.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Camera.h"
#include "engine/Screen.h"
#include "ui/HudMath.h"
#include "ui/UIHelper.h"
#include "../UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

// A 1920 x 1080 screen, a camera at the origin looking along +z, and markers
// under a parent whose origin is the screen's centre.
class WorldMarkers : public UiTestBase {
 protected:
  // The initializers read the current resolution before the body changes it, so the destructor can
  // put it back.
  WorldMarkers() : screenWidth(engine::Screen::width()), screenHeight(engine::Screen::height()) {
    engine::Screen::SetResolution(1920, 1080);
    camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    auto parent = engine::GameObject::Create("Markers");
    // With the parent at the centre, a marker's local position is its offset from the centre in
    // pixels: local x = 400 is screen x = 1360.
    parent->transform()->SetPosition({960, 540, 0});
    marker = Child("Marker", parent)->transform();
    arrow = Child("Arrow", marker->gameObject())->transform();
  }
  // The screen size is global state, so later tests would inherit 1920 x 1080 if it were not
  // restored here.
  ~WorldMarkers() override {
    engine::Object::DestroyImmediate(camera->gameObject().get());
    engine::Screen::SetResolution(screenWidth, screenHeight);
  }

  // The distance starts at -1, which no real distance can be, so a call that leaves it unwritten
  // shows up in the checks.
  struct Placed {
    bool off = false;
    float distance = -1;
  };
  // The bounds are half sizes measured from the centre: {400, 200} allows x from -400 to 400 and y
  // from -200 to 200.
  Placed Place(engine::Vector3 world, engine::Vector2 bounds = {400, 200}) {
    Placed p;
    UIHelper::PlaceWorldMarker(camera, world, marker, bounds, arrow, &p.off, &p.distance);
    return p;
  }
  // Folds an angle of 0 to 360 into -180 to 180, so a quarter turn clockwise reads as -90 and not
  // 270.
  float ArrowAngle() const {
    float z = arrow->localEulerAngles().z;
    return z > 180 ? z - 360 : z;
  }

  int screenWidth, screenHeight;
  engine::Ref<engine::Camera> camera;
  engine::Ref<engine::Transform> marker, arrow;
};

TEST_F(WorldMarkers, TheViewsCentreProjectsToTheScreensCentre) {
  engine::Vector3 s = HudMath::WorldToScreen(camera, {0, 0, 10});
  EXPECT_NEAR(s.x, 960, 1e-3f);
  EXPECT_NEAR(s.y, 540, 1e-3f);
  // The z of the result is the depth along the view in world units, and it turns negative behind
  // the camera.
  EXPECT_NEAR(s.z, 10, 1e-4f);
  EXPECT_LT(HudMath::WorldToScreen(camera, {0, 0, -10}).z, 0);
  EXPECT_TRUE(HudMath::IsInView(camera, {0, 0, 10}));
  EXPECT_FALSE(HudMath::IsInView(camera, {0, 0, -10}));
  EXPECT_FALSE(HudMath::IsInView(camera, {0, 0, camera->farClipPlane() + 1}));
  // Sideways 100 at depth 10 is about 84 degrees off the view's axis.
  EXPECT_FALSE(HudMath::IsInView(camera, {100, 0, 10})) << "beside the view";
  EXPECT_FALSE(HudMath::IsInView(nullptr, {0, 0, 10}));
}

TEST_F(WorldMarkers, APointInViewIsPlacedAndOneOutOfViewHidden) {
  UIHelper::PlaceAtWorldPoint(camera, marker, {0, 0, 10});
  EXPECT_EQ(marker->localScale(), engine::Vector3(1, 1, 1));
  EXPECT_NEAR(marker->localPosition().x, 0, 1e-3f);
  EXPECT_NEAR(marker->localPosition().y, 0, 1e-3f);
  // Hiding is done by a zero scale, so the checks read the scale and not the active flag.
  UIHelper::PlaceAtWorldPoint(camera, marker, {0, 0, -10});
  EXPECT_EQ(marker->localScale(), engine::Vector3(0, 0, 0));
  UIHelper::PlaceAtWorldPoint(nullptr, marker, {0, 0, 10});
  EXPECT_EQ(marker->localScale(), engine::Vector3(0, 0, 0)) << "no camera: nothing";
  UIHelper::PlaceAtWorldPoint(camera, nullptr, {0, 0, 10});
}

TEST_F(WorldMarkers, MarkersOnScreenShrinkWithDistance) {
  // The values fit a scale of 1 up to 5 units, 0.8 from 25 on, and a straight line between: 15 is
  // halfway, so 1 - 0.2 * 10 / 20 = 0.9.
  struct Case {
    float distance, scale;
  } cases[] = {{2, 1}, {5, 1}, {15, 0.9f}, {25, 0.8f}, {30, 0.8f}};
  for (const Case& c : cases) {
    // Shown again on each pass, so that the zero scale found below comes from this very call.
    arrow->SetLocalScale({1, 1, 1});
    Placed p = Place({0, 0, c.distance});
    EXPECT_FALSE(p.off) << c.distance;
    EXPECT_NEAR(p.distance, c.distance, 1e-4f);
    EXPECT_NEAR(marker->localScale().x, c.scale, 1e-5f) << c.distance;
    EXPECT_EQ(arrow->localScale(), engine::Vector3(0, 0, 0)) << "the arrow hides on screen";
  }
}

TEST_F(WorldMarkers, PointsBehindOrOutsideTheBoundsGoOntoTheBorder) {
  // Behind and to the right: mirrored in front, still to the right.
  marker->SetLocalScale({0.5f, 0.5f, 0.5f});
  Placed p = Place({3, 0, -10});
  EXPECT_TRUE(p.off);
  // The distance is the straight line to the point, sqrt(3 * 3 + 10 * 10), and not its depth.
  EXPECT_NEAR(p.distance, std::sqrt(109.0f), 1e-4f);
  EXPECT_NEAR(marker->localPosition().x, 400, 1e-3f);
  EXPECT_NEAR(marker->localPosition().y, 0, 1e-3f);
  EXPECT_EQ(marker->localPosition().z, 0);
  EXPECT_EQ(marker->localScale(), engine::Vector3(0.5f, 0.5f, 0.5f)) << "off screen keeps the scale";
  EXPECT_EQ(arrow->localScale(), engine::Vector3(1, 1, 1));
  // An angle of 0 points the arrow up, so pointing right is -90.
  EXPECT_NEAR(ArrowAngle(), -90, 1e-3f);

  // Straight behind: the mirror is the centre, which still lands on the border.
  p = Place({0, 0, -10});
  EXPECT_TRUE(p.off);
  // The mirrored point has no direction from the centre, and normalising a zero vector can give
  // NaN. Whichever side is picked will do, as long as the marker is on the border.
  engine::Vector3 at = marker->localPosition();
  EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y));
  EXPECT_TRUE(std::abs(std::abs(at.x) - 400) < 1e-3f || std::abs(std::abs(at.y) - 200) < 1e-3f);

  // On the screen but outside small bounds, above the centre.
  arrow->SetLocalScale({0, 0, 0});
  p = Place({0, 4, 10}, {100, 100});
  EXPECT_TRUE(p.off);
  EXPECT_EQ(arrow->localScale(), engine::Vector3(1, 1, 1));
  EXPECT_NEAR(marker->localPosition().x, 0, 1e-3f);
  EXPECT_NEAR(marker->localPosition().y, 100, 1e-3f);
  EXPECT_NEAR(ArrowAngle(), 0, 1e-3f);
}

TEST_F(WorldMarkers, PlacingNeedsACameraAndAParentedMarker) {
  // Both outputs start with values the call must overwrite, even when there is no camera.
  bool off = true;
  float distance = 5;
  UIHelper::PlaceWorldMarker(nullptr, {0, 0, 10}, marker, {400, 200}, arrow, &off, &distance);
  EXPECT_FALSE(off);
  EXPECT_EQ(distance, 0);
  auto loose = engine::GameObject::Create("Loose")->transform();
  loose->SetLocalPosition({7, 7, 7});
  UIHelper::PlaceWorldMarker(camera, {0, 0, 10}, loose, {400, 200}, nullptr, &off, &distance);
  EXPECT_EQ(loose->localPosition(), engine::Vector3(7, 7, 7));
  UIHelper::PlaceWorldMarker(camera, {0, 0, 10}, marker, {400, 200}, nullptr, nullptr, nullptr);
  EXPECT_NEAR(marker->localPosition().x, 0, 1e-3f) << "no arrow and no outputs are fine";
}

}  // namespace
}  // namespace kestrel::ui::testing
