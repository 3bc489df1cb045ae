// The radar chart and its mesh, the video image, the world point marker and
// the gizmo sphere.
#include <gtest/gtest.h>

#include <stdexcept>

#include "UiTestBase.h"
#include "engine/Media.h"
#include "engine/Screen.h"
#include "engine/ui/CanvasUpdate.h"
#include "ui/SceneWidgets.h"

namespace kestrel::ui::testing {
namespace {

// The canvas update registry is shared by the whole process, so the destructor resets it; a
// graphic left queued by one test would otherwise reach the next test's update pass.
class SceneWidgets : public UiTestBase {
 protected:
  ~SceneWidgets() override { engine::CanvasUpdateRegistry::Reset(); }
};

TEST_F(SceneWidgets, RadarValuesBecomeSpokesAndPercentLabels) {
  auto object = Child("Radar");
  engine::RectTransform::Of(object)->SetSizeDelta({200, 100});
  auto chart = object->AddComponent<RadarChart>();
  chart->graphic = object->AddComponent<RadarGraphic>();
  for (int i = 0; i < RadarChart::kValueCount; ++i) chart->labels[i] = Child("L", object)->AddComponent<engine::Text>();
  // Each value is held to 0..1 and then mapped to 0.1 + 0.9 * v. So 0.5 gives 0.55, 2 counts as 1
  // and gives 1, and -1 counts as 0 and gives 0.1. The labels show the held value before that
  // mapping, hence "0" and not "10" for the first.
  const float values[] = {0, 0.5f, 1, 2, -1};
  for (int i = 0; i < 5; ++i) chart->SetValue(i, values[i]);
  EXPECT_THROW(chart->SetValue(5, 1), std::out_of_range);
  chart->Refresh();
  const std::vector<float> expected{0.1f, 0.55f, 1, 1, 0.1f};
  ASSERT_EQ(chart->display().size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(chart->display()[i], expected[i], 1e-6) << i;
  const char* texts[] = {"0", "50", "100", "100", "0"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(chart->labels[i]->text(), texts[i]);

  engine::CanvasUpdateRegistry::PerformUpdate();
  const engine::VertexHelper& mesh = chart->graphic->mesh();
  // One centre vertex plus one tip for each of the five axes; each triangle joins the centre to
  // two neighbouring tips.
  ASSERT_EQ(mesh.currentVertCount(), 6);
  ASSERT_EQ(mesh.currentIndexCount(), 15) << "five triangles";
  // The last triangle has to wrap from tip 5 back to tip 1, or the fan would stay open.
  EXPECT_EQ(std::vector<int>(mesh.indices().end() - 3, mesh.indices().end()), (std::vector<int>{0, 5, 1}));
  const engine::Vector3 centre = mesh.vertices()[0].position;
  // Vertex 3 is the tip of axis 2, whose value is 1. Its angle is 2 * 72 = 144 degrees, so y is
  // 100 * cos(144°), about -80.9. The length 100 is half the width; half the height would give
  // only 50.
  EXPECT_NEAR(mesh.vertices()[3].position.y - centre.y, 100 * std::cos(2 * 3.14159265f * 2 / 5), 1e-3)
      << "a 200 by 100 rect gives spokes of up to 100 vertically too";
  EXPECT_NEAR(mesh.vertices()[1].position.y - centre.y, 10, 1e-3) << "axis 0 up, at the minimum";

  chart->graphic->SetValues({1, 1});
  engine::CanvasUpdateRegistry::PerformUpdate();
  EXPECT_EQ(chart->graphic->mesh().currentVertCount(), 0) << "two values draw nothing";
}

TEST_F(SceneWidgets, AVideoImageShowsThePlayersPicture) {
  auto object = Child("Video");
  auto player = object->AddComponent<engine::VideoPlayer>();
  auto image = object->AddComponent<engine::RawImage>();
  object->AddComponent<VideoImage>();
  Frame(0.1);
  EXPECT_FALSE(image->texture);
  auto texture = engine::GameObject::Create("Texture");
  player->SetTargetTexture(engine::Ref<engine::Object>(texture.get()));
  Frame(0.1);
  EXPECT_EQ(image->texture, engine::Ref<engine::Object>(texture.get()));
}

TEST_F(SceneWidgets, AWorldPointMarkerShrinksWithDistanceAndHidesBehind) {
  auto eye = engine::GameObject::Create("Eye");
  auto camera = eye->AddComponent<engine::Camera>();
  auto marker = Child("Marker")->transform();
  WorldPointMarker m(marker);
  // Without a bound target and camera, Update throws.
  EXPECT_THROW(m.Update(), std::logic_error);
  engine::Vector3 at{0, 0, 15};
  // The lambda captures `at` by reference, so assigning to it below moves the target without
  // another Bind.
  m.Bind([&] { return at; }, camera);
  m.Update();
  // Both distances fit 1 - z / 150: 15 gives 0.9 and 30 gives 0.8.
  EXPECT_NEAR(marker->localScale().x, 0.9f, 1e-5);
  EXPECT_NEAR(marker->position().x, 0.5f * engine::Screen::width(), 1e-3);
  at = {0, 0, 30};
  m.Update();
  EXPECT_NEAR(marker->localScale().x, 0.8f, 1e-5);
  // The same formula would give about 1.07 here, so the zero scale shows that a point behind the
  // camera is a case of its own.
  at = {0, 0, -10};
  m.Update();
  EXPECT_EQ(marker->localScale().x, 0) << "behind the camera: hidden";
}

TEST_F(SceneWidgets, AGizmoSphereDrawsInItsColourAndPutsThePassColourBack) {
  auto object = Child("Gizmo");
  object->transform()->SetPosition({1, 2, 3});
  auto sphere = object->AddComponent<GizmoSphere>();
  engine::Gizmos::RunPass();
  ASSERT_EQ(engine::Gizmos::Spheres().size(), 1u);
  const engine::GizmoSphere drawn = engine::Gizmos::Spheres()[0];
  EXPECT_EQ(drawn.centre, engine::Vector3(1, 2, 3));
  EXPECT_FLOAT_EQ(drawn.radius, 0.5f);
  EXPECT_EQ(drawn.colour, engine::Color(0, 1, 0, 1));
  EXPECT_EQ(engine::Gizmos::color(), engine::Color::white());
  sphere->SetEnabled(false);
  engine::Gizmos::RunPass();
  EXPECT_TRUE(engine::Gizmos::Spheres().empty());
  // Destroying a sphere that is already disabled must still leave no drawer registered, since the
  // gizmo list outlives the test.
  engine::Object::DestroyImmediate(engine::Ref<engine::Object>(object.get()));
  EXPECT_EQ(engine::Gizmos::DrawerCount(), 0u);
}

}  // namespace
}  // namespace kestrel::ui::testing
