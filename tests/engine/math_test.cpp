// Conventions checked against numbers worked by hand: left-handed axes,
// degrees, Euler order Z, X, Y.
#include <gtest/gtest.h>

#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Mathf.h"
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"

namespace kestrel::engine {
namespace {

// Compares each component with an absolute tolerance that the caller can widen, which the built-in
// approximate == of Vector3 does not allow. Both vectors are printed, since one differing
// component says little by itself.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps) << a.ToString() << " vs " << b.ToString();
  EXPECT_NEAR(a.y, b.y, eps) << a.ToString() << " vs " << b.ToString();
  EXPECT_NEAR(a.z, b.z, eps) << a.ToString() << " vs " << b.ToString();
}

TEST(MathfTest, ScalarHelpers) {
  // Some of the values by hand. DeltaAngle(1080, 90) is -990, and three full turns added give 90.
  // A half turn comes out as +180, never -180. PingPong(3, 2) climbs to 2 and comes back to 1.
  // LerpAngle(350, 10, 0.5) goes half of the short 20 degree way and gives 360, as the result is
  // not wrapped to 0.
  struct Case {
    const char* what;
    float got, want;
  } cases[] = {
      {"DeltaAngle wraps", Mathf::DeltaAngle(1080, 90), 90},
      {"DeltaAngle shortest way", Mathf::DeltaAngle(10, 350), -20},
      {"DeltaAngle half turn", Mathf::DeltaAngle(0, -180), 180},
      {"Repeat negative", Mathf::Repeat(-1, 3), 2},
      {"Repeat exact multiple", Mathf::Repeat(7.5f, 2.5f), 0},
      {"PingPong", Mathf::PingPong(3, 2), 1},
      {"LerpAngle across 0", Mathf::LerpAngle(350, 10, 0.5f), 360},
      {"Lerp clamps", Mathf::Lerp(0, 10, 2), 10},
      {"InverseLerp", Mathf::InverseLerp(10, 20, 15), 0.5f},
      {"InverseLerp equal ends", Mathf::InverseLerp(5, 5, 7), 0},
      {"Round half to even (2.5)", Mathf::Round(2.5f), 2},
      {"Round half to even (3.5)", Mathf::Round(3.5f), 4},
      {"Sign of zero", Mathf::Sign(0), 1},
      {"MoveTowards stops at target", Mathf::MoveTowards(0, 1, 5), 1},
      {"MoveTowardsAngle", Mathf::MoveTowardsAngle(350, 10, 5), 355},
      {"SmoothStep middle", Mathf::SmoothStep(0, 10, 0.5f), 5},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-5f) << c.what;

  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000001f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
  // Near zero there is no magnitude to scale the tolerance by, so 1e-5 already counts as
  // different, while a gap of 0.5 at a million is only 5e-7 of the value and passes.
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-5f));
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f)) << "relative tolerance";
  EXPECT_EQ(Mathf::NextPowerOfTwo(0), 0);
  EXPECT_EQ(Mathf::NextPowerOfTwo(1), 1);
  EXPECT_EQ(Mathf::NextPowerOfTwo(5), 8);
  EXPECT_EQ(Mathf::NextPowerOfTwo(1024), 1024);
  // Zero and negative input both give 0, not the smallest power of two.
  EXPECT_EQ(Mathf::NextPowerOfTwo(-3), 0);
  // 5 lies 1 away from 4 and 3 away from 8; 7 lies 1 away from 8.
  EXPECT_EQ(Mathf::ClosestPowerOfTwo(5), 4);
  EXPECT_EQ(Mathf::ClosestPowerOfTwo(7), 8);
}

TEST(MathfTest, SmoothDampStepAndNoOvershoot) {
  // One step by hand: omega = 2, x = 0.2, e = 1 / (1 + x + 0.48x^2 + 0.235x^3) = 0.8189472,
  // output = 10 - 12e, velocity = 4e.
  float v = 0;
  // v is read and written by the call: it carries the speed from one step to the next, so a caller
  // must keep it between steps.
  float out = Mathf::SmoothDamp(0, 10, v, 1.0f, Mathf::Infinity, 0.1f);
  EXPECT_NEAR(out, 0.1726341f, 1e-5f);
  EXPECT_NEAR(v, 3.2757886f, 1e-5f);

  float x = 0;
  v = 0;
  // 500 steps of 0.05 s make 25 s against a smoothing time of 0.3 s, ample to settle. The check
  // inside the loop stops at the first step that passes the target.
  for (int i = 0; i < 500; ++i) {
    x = Mathf::SmoothDamp(x, 10, v, 0.3f, Mathf::Infinity, 0.05f);
    ASSERT_LE(x, 10.0f);
  }
  EXPECT_NEAR(x, 10, 1e-3f);
  // Speed cap: at most maxSpeed * dt per step.
  v = 0;
  // The smoothing time is so short that the step would nearly reach 100 without the cap; with it,
  // 5 per second for 0.1 s allows 0.5. The small extra covers rounding.
  float capped = Mathf::SmoothDamp(0, 100, v, 0.01f, 5.0f, 0.1f);
  EXPECT_LE(capped, 0.5f + 1e-4f);
  // No time passed: nothing moves and nothing becomes NaN.
  v = 1;
  // With the target already reached and a time step of 0, a speed worked out as distance over time
  // would be 0 / 0.
  EXPECT_EQ(Mathf::SmoothDamp(3, 3, v, 1, Mathf::Infinity, 0), 3);
  EXPECT_FALSE(std::isnan(v));
}

TEST(VectorTest, LeftHandedCrossAndAngles) {
  ExpectNear(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
  EXPECT_NEAR(Vector3::Angle(Vector3::right(), Vector3::up()), 90, 1e-4f);
  // The sign is taken about the given axis: seen with up as the axis, turning from forward to the
  // right is positive and to the left negative.
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90, 1e-4f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90, 1e-4f);
  // A zero vector has no direction; the angle is defined as 0 so that no NaN comes out.
  EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0);
  // The length of the second vector must not matter: the dot product 3 over the squared length 9,
  // times 3, gives 1.
  ExpectNear(Vector3::Project({1, 1, 0}, {3, 0, 0}), {1, 0, 0});
  ExpectNear(Vector3::ProjectOnPlane({1, 1, 0}, Vector3::up()), {1, 0, 0});
  ExpectNear(Vector3::Reflect({1, -1, 0}, Vector3::up()), {1, 1, 0});
  // A vector this short is treated as having no direction and normalizes to zero, not to a unit
  // vector.
  ExpectNear(Vector3(1e-7f, 0, 0).normalized(), Vector3::zero());
  ExpectNear(Vector3::ClampMagnitude({3, 4, 0}, 1), {0.6f, 0.8f, 0});
  ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
  // Direction and length are blended separately: halfway between the two directions is 45 degrees,
  // and halfway between the lengths 1 and 2 is 1.5.
  ExpectNear(Vector3::Slerp({1, 0, 0}, {0, 0, 2}, 0.5f), Vector3(0.7071068f, 0, 0.7071068f) * 1.5f);
  EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, 1}), 90, 1e-4f);
  EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000001f)) << "== is approximate";
}

TEST(QuaternionTest, EulerAxesAndOrder) {
  // Positive yaw turns forward to the right; positive pitch turns it down; positive roll
  // turns right to up.
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), {0, -1, 0});
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), {0, 1, 0});
  // X before Y: pitch forward down first, then yaw leaves it pointing down.
  ExpectNear(Quaternion::Euler(90, 90, 0) * Vector3::forward(), {0, -1, 0});
  // Z before X: roll right to up first, then pitch turns up to forward.
  ExpectNear(Quaternion::Euler(90, 0, 90) * Vector3::right(), {0, 0, 1});

  Quaternion q = Quaternion::AngleAxis(90, Vector3::up());
  // A quaternion holds half the angle, so a 90 degree turn stores the sine and cosine of 45
  // degrees.
  EXPECT_NEAR(q.y, 0.7071068f, 1e-6f);
  EXPECT_NEAR(q.w, 0.7071068f, 1e-6f);
  EXPECT_TRUE(q == Quaternion::Euler(0, 90, 0));
}

TEST(QuaternionTest, EulerAnglesRoundTripIntoZeroTo360) {
  // Angles outside the range come back wrapped into it: -10 as 350 and 370 as 10.
  struct Case {
    Vector3 in, out;
  } cases[] = {
      {{30, 45, 60}, {30, 45, 60}},
      {{-10, 370, 0}, {350, 10, 0}},
      {{0, -90, 0}, {0, 270, 0}},
      {{10, 20, -30}, {10, 20, 330}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.ToString());
    // The tolerance is wider than the default because the values are degrees that have been
    // through trigonometry in float.
    ExpectNear(Quaternion::Euler(c.in).eulerAngles(), c.out, 1e-3f);
  }
  // At a pitch of 90 the angles are not unique, but the rotation must be.
  Quaternion gimbal = Quaternion::Euler(90, 30, 20);
  // Yaw and roll turn about the same line at this pitch, so only their combination can be
  // recovered. Comparing rotations, not angles, allows for that.
  EXPECT_TRUE(Quaternion::Euler(gimbal.eulerAngles()) == gimbal);
}

TEST(QuaternionTest, LookFromToSlerpAngle) {
  EXPECT_TRUE(Quaternion::LookRotation({1, 0, 0}) == Quaternion::Euler(0, 90, 0));
  // Facing backwards is a half turn about up, so right ends up on the left.
  ExpectNear(Quaternion::LookRotation({0, 0, -1}) * Vector3::right(), {-1, 0, 0});
  // Straight down is parallel to the world's up, which therefore cannot fix the roll, so only the
  // forward direction is checked.
  Quaternion down = Quaternion::LookRotation({0, -1, 0});
  ExpectNear(down * Vector3::forward(), {0, -1, 0});
  // A zero direction gives the identity rotation.
  EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero()) == Quaternion::identity());
  // The up hint is honoured when not parallel to forward.
  ExpectNear(Quaternion::LookRotation(Vector3::forward(), Vector3::right()) * Vector3::up(), {1, 0, 0});

  Quaternion ft = Quaternion::FromToRotation(Vector3::right(), Vector3::up());
  EXPECT_NEAR(ft.z, 0.7071068f, 1e-6f);
  // Opposite vectors have a zero cross product and so no single axis of rotation. Any
  // perpendicular one will do, which is why the test checks where the vector lands and not the
  // quaternion.
  ExpectNear(Quaternion::FromToRotation(Vector3::forward(), Vector3::back()) * Vector3::forward(),
             Vector3::back());

  Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 90, 0);
  EXPECT_TRUE(Quaternion::Slerp(a, b, 0.5f) == Quaternion::Euler(0, 45, 0));
  EXPECT_TRUE(Quaternion::Slerp(a, b, 2.0f) == b) << "t is clamped";
  EXPECT_NEAR(Quaternion::Angle(a, b), 90, 1e-3f);
  // The step is limited to 30 of the 90 degrees between the two.
  EXPECT_TRUE(Quaternion::RotateTowards(a, b, 30) == Quaternion::Euler(0, 30, 0));
  ExpectNear(Quaternion::Inverse(b) * (b * Vector3(1, 2, 3)), {1, 2, 3});
  float angle;
  Vector3 axis;
  Quaternion::Euler(0, 0, 60).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 60, 1e-4f);
  ExpectNear(axis, Vector3::forward());
}

TEST(MatrixTest, TrsInverseAndProjection) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
  // (1,0,0) scaled to (2,0,0), yawed to (0,0,-2), moved to (1,2,1).
  ExpectNear(m.MultiplyPoint3x4({1, 0, 0}), {1, 2, 1});
  // A direction is scaled and rotated but not moved, so the translation (1,2,3) leaves no trace
  // here.
  ExpectNear(m.MultiplyVector({1, 0, 0}), {0, 0, -2});
  // The rotation keeps volume, so only the scale counts: 2 * 2 * 2 = 8.
  EXPECT_NEAR(m.determinant(), 8, 1e-4f);
  ExpectNear(m.inverse().MultiplyPoint3x4({1, 2, 1}), {1, 0, 0});
  Matrix4x4 id = m * m.inverse();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(id[i], Matrix4x4::identity()[i], 1e-5f) << i;
  ExpectNear(m.lossyScale(), {2, 2, 2});
  EXPECT_TRUE(m.rotation() == Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(m(0, 3), 1);  // row 0, column 3: translation x
  EXPECT_EQ(m.GetColumn(3).y, 2);
  // A scale of 0 on y flattens space and cannot be undone; the zero matrix stands for "no
  // inverse", so callers can test for it.
  EXPECT_TRUE(Matrix4x4::Scale({1, 0, 1}).inverse() == Matrix4x4::zero()) << "singular";

  // Near and far planes map to -1 and +1.
  Matrix4x4 p = Matrix4x4::Perspective(90, 1, 1, 10);
  // The projection looks down negative z, so the near plane at 1 and the far plane at 10 are given
  // as -1 and -10. MultiplyPoint is used because it divides by w, which a perspective result
  // needs.
  EXPECT_NEAR(p.MultiplyPoint({0, 0, -1}).z, -1, 1e-5f);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, -10}).z, 1, 1e-5f);
  EXPECT_NEAR(p.MultiplyPoint({1, 0, -1}).x, 1, 1e-5f) << "90 degrees: x = z at the edge";
}

TEST(GeometryTest, BoundsRectPlane) {
  // The second argument is the full size, so the box reaches 1 from its center on each axis.
  Bounds b({0, 0, 0}, {2, 2, 2});
  EXPECT_TRUE(b.Contains({1, 0, 0})) << "faces are inside";
  EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
  ExpectNear(b.ClosestPoint({5, 5, 0}), {1, 1, 0});
  // The nearest face is at x = 1, 2 away, and the result is the square of that.
  EXPECT_NEAR(b.SqrDistance({3, 0, 0}), 4, 1e-5f);
  float d;
  // The ray starts at x = -5 and meets the near face at x = -1, hence 4.
  ASSERT_TRUE(b.IntersectRay(Ray({-5, 0, 0}, {1, 0, 0}), d));
  EXPECT_NEAR(d, 4, 1e-5f);
  EXPECT_FALSE(b.IntersectRay(Ray({-5, 0, 0}, {-1, 0, 0}), d));
  EXPECT_TRUE(b.IntersectRay(Ray({0, 0, 0}, {0, 1, 0}), d));
  EXPECT_EQ(d, 0) << "an origin inside hits at once";
  b.Encapsulate(Vector3(3, 0, 0));
  // Including x = 3 stretches the box to the span -1 to 3, which moves the center to 1 and makes
  // the width 4.
  ExpectNear(b.center, {1, 0, 0});
  ExpectNear(b.size(), {4, 2, 2});
  // The other box spans 3 to 5 and only touches at x = 3. Bounds count touching as intersecting,
  // unlike Rect below.
  EXPECT_TRUE(b.Intersects(Bounds({4, 0, 0}, {2, 2, 2})));

  Rect r(0, 0, 10, 5);
  EXPECT_TRUE(r.Contains({0, 0}));
  EXPECT_FALSE(r.Contains({10, 0})) << "max edge is outside";
  EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5))) << "touching is not overlapping";
  EXPECT_TRUE(r.Overlaps(Rect(9, 4, 5, 5)));
  // With a width of -10 the rectangle runs from x = 10 back to 0, so 5 lies inside.
  EXPECT_TRUE(Rect(10, 0, -10, 5).Contains({5, 1})) << "negative width";
  EXPECT_EQ(Rect::NormalizedToPoint(r, {0.5f, 1}), Vector2(5, 5));

  Plane pl(Vector3::up(), Vector3(0, 2, 0));
  // The distance is minus the dot product of the normal and a point on the plane. A plane 2 above
  // the origin therefore stores -2, and the point at height 5 is 5 - 2 = 3 away.
  EXPECT_EQ(pl.distance, -2);
  EXPECT_NEAR(pl.GetDistanceToPoint({0, 5, 0}), 3, 1e-6f);
  float enter;
  ASSERT_TRUE(pl.Raycast(Ray({0, 5, 0}, {0, -1, 0}), enter));
  EXPECT_NEAR(enter, 3, 1e-6f);
  // A ray parallel to the plane never meets it.
  EXPECT_FALSE(pl.Raycast(Ray({0, 5, 0}, {1, 0, 0}), enter));
  EXPECT_FALSE(pl.Raycast(Ray({0, 5, 0}, {0, 1, 0}), enter));
  // A false result can still fill in the distance: the plane lies opposite to the ray's direction,
  // so the value is negative.
  EXPECT_LT(enter, 0) << "behind the origin";
  // The order of the points decides which way the normal faces; swapping the last two would turn
  // it down.
  Plane three({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  ExpectNear(three.normal, Vector3::up());
}

TEST(ColorTest, ConversionsAndParsing) {
  Color32 c(Color(1, 0.5f, 0, 1));
  // 0.5 * 255 is 127.5, which rounds up to 128.
  EXPECT_EQ(c, Color32(255, 128, 0, 255));
  EXPECT_EQ(Color32(Color(2, -1, 0, 1)), Color32(255, 0, 0, 255)) << "clamped";
  Color parsed;
  ASSERT_TRUE(TryParseHtmlString("#FF800080", parsed));
  // The hex pair 80 is 128, used here for both green and alpha.
  EXPECT_NEAR(parsed.g, 128 / 255.0f, 1e-6f);
  EXPECT_NEAR(parsed.a, 128 / 255.0f, 1e-6f);
  // In the short form each digit is doubled, so this reads as 00FF00, and with no alpha given the
  // color is opaque.
  ASSERT_TRUE(TryParseHtmlString("#0F0", parsed));
  EXPECT_TRUE(parsed == Color::green());
  // Five digits match none of the accepted lengths, and G is not a hex digit.
  EXPECT_FALSE(TryParseHtmlString("#12345", parsed));
  EXPECT_FALSE(TryParseHtmlString("#GG0000", parsed));
  EXPECT_FALSE(TryParseHtmlString("", parsed));
  EXPECT_EQ(ToHtmlStringRGBA(Color::red()), "FF0000FF");
  // Hue runs from 0 to 1 rather than in degrees, so green lies at one third and blue at two
  // thirds.
  EXPECT_TRUE(Color::HSVToRGB(1.0f / 3, 1, 1) == Color::green());
  float h, s, v;
  Color::RGBToHSV(Color(0, 0, 1), h, s, v);
  EXPECT_NEAR(h, 2.0f / 3, 1e-6f);
  EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), 0.5f) == Color(0.5f, 0.5f, 0.5f, 1));
}

}  // namespace
}  // namespace kestrel::engine
