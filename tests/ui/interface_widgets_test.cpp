// The canvas toolkit pieces: the radial group's angles and sectors, the
// circular touch area's edge, and the gradient effect's colours by mode.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/SerializedAsset.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/MeshEffect.h"
#include "ui/InterfaceWidgets.h"
#include "ui/UIRoot.h"
#include "support/LogCapture.h"
#include "ui/UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::Color;

class InterfaceWidgetsTest : public UiTestBase {
 protected:
  // Builds a group under the canvas with the given number of plain children. Layout is not called
  // here, so a test can set the fields first and then call Frame or Layout.
  engine::Ref<RadialLayoutGroup> Group(int children) {
    engine::Ref<engine::GameObject> go = Child("Radial");
    auto group = go->AddComponent<RadialLayoutGroup>();
    for (int i = 0; i < children; ++i) Child("Item" + std::to_string(i), go);
    return group;
  }
};

TEST_F(InterfaceWidgetsTest, ARadialGroupSpreadsItsArcAndFindsTheSectorOfADirection) {
  auto one = Group(1);
  one->fixedStep = false;
  // A lone item has no arc to share and sits at the start angle. The frame runs the pending
  // layout, which clears the dirty mark. Index 1 is out of range and comes back as false with
  // angle 0.
  one->startAngle = 40;
  Frame();
  EXPECT_FALSE(one->IsDirty());
  EXPECT_EQ(one->GetItemAngle(0), std::make_pair(true, 40.0f));
  EXPECT_EQ(one->GetItemAngle(1), std::make_pair(false, 0.0f));

  auto five = Group(5);
  five->fixedStep = false;
  five->centreArc = true;
  five->startAngle = 10;
  five->alignment = 0;
  five->radius = 100;
  five->Layout();
  // The arc covers 90 degrees centred on the start angle: 10 + 45 = 55 for the first item, then 90
  // / 4 = 22.5 less for each next one, down to 10 - 45 = -35.
  const float want[5] = {55, 32.5f, 10, -12.5f, -35};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(five->GetItemAngle(i).second, want[i], 1e-4) << i;
  const auto pos = five->children()[2]->anchoredPosition();
  // The factor turns degrees into radians: the middle item, at 10 degrees and radius 100, lands at
  // x = 98.48. The anchor check matters because the layout pins children to the top left corner.
  EXPECT_NEAR(pos.x, 100 * std::cos(10 * 0.017453292f), 1e-3);
  EXPECT_EQ(five->children()[2]->anchorMin(), engine::Vector2(0, 1));
  EXPECT_EQ(five->GetSectorIndex({std::cos(0.5f), std::sin(0.5f)}), 1) << "28.6 degrees is within 11.25 of 32.5";
  // This points at 180 degrees, 125 away from the nearest item at 55, so no sector matches.
  EXPECT_EQ(five->GetSectorIndex({-1, 0}), -1);
}

TEST_F(InterfaceWidgetsTest, TheCircularAreaTakesPointsStrictlyInsideItsCircle) {
  // This object is not put under the canvas, so the test destroys it itself at the end.
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("Touch");
  auto rect = engine::RectTransform::Of(go);
  rect->SetSizeDelta({100, 100});
  go->transform()->SetPosition({500, 500, 0});
  auto area = go->AddComponent<CircleTouchArea>();
  // The rectangle is 100 wide around 500, so the radius is 50: 49 units away is inside and exactly
  // 50 is not. The point (540, 540) is 56.6 away.
  EXPECT_TRUE(area->IsRaycastLocationValid({549, 500}, nullptr));
  EXPECT_FALSE(area->IsRaycastLocationValid({550, 500}, nullptr));
  EXPECT_FALSE(area->IsRaycastLocationValid({540, 540}, nullptr)) << "inside the square, outside the circle";
  engine::VertexHelper vh;
  vh.AddVert({}, engine::Color32(255, 255, 255, 255), {});
  area->OnPopulateMesh(vh);
  EXPECT_EQ(vh.currentVertCount(), 0);
  engine::Object::DestroyImmediate(go.get());
}

TEST_F(InterfaceWidgetsTest, TheGradientColoursVerticesByModeAndAZeroSizeTakesTheMiddle) {
  engine::Ref<engine::GameObject> go = Child("Shade");
  auto effect = go->AddComponent<UIGradientEffect>();
  const Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
  effect->SetColor(0, red);
  effect->SetColor(1, blue);
  effect->SetColor(1, blue);
  EXPECT_EQ(effect->dirtyCount(), 2) << "an equal colour changes nothing";
  effect->SetDirection(UIGradientEffect::kHorizontal);
  EXPECT_EQ(effect->angle(), 0);
  // The order is bottom left, top left, top right, bottom right, so vertex 0 is at the bottom and
  // vertex 1 at the top.
  auto quad = [](float w, float h) {
    engine::VertexHelper vh;
    const engine::Color32 white(255, 255, 255, 255);
    vh.AddVert({0, 0, 0}, white, {});
    vh.AddVert({0, h, 0}, white, {});
    vh.AddVert({w, h, 0}, white, {});
    vh.AddVert({w, 0, 0}, white, {});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
    return vh;
  };
  engine::VertexHelper vh = quad(100, 50);
  // In the horizontal direction, at angle 0, the colours change with height. Six indices
  // afterwards mean that the two triangles were not split.
  effect->ModifyMesh(vh, engine::Rect(0, 0, 100, 50));
  EXPECT_EQ(vh.vertices()[0].color, engine::Color32(blue)) << "bottom: colour 2";
  EXPECT_EQ(vh.vertices()[1].color, engine::Color32(red)) << "top: colour 1";
  EXPECT_EQ(vh.currentIndexCount(), 6);

  // The gradient is now measured over the vertices themselves. Their height is 0, so a relative
  // position would need a division by zero; the middle is taken instead. The tolerance of 0.01
  // covers 8-bit colour, where one half becomes 127 or 128 of 255.
  effect->SetBoundsMode(UIGradientEffect::kVertexBounds);
  engine::VertexHelper flat = quad(100, 0);
  effect->ModifyMesh(flat, engine::Rect(0, 0, 100, 0));
  const engine::Color mid = flat.vertices()[0].color;
  EXPECT_NEAR(mid.r, 0.5f, 0.01f) << "no height: the middle of the gradient";
  EXPECT_NEAR(mid.b, 0.5f, 0.01f);
}

TEST_F(InterfaceWidgetsTest, TheHitTestHonoursTheCircleOnTheGraphicAndAFilterAbove) {
  engine::Ref<engine::GameObject> go = Child("Touch");
  engine::RectTransform::Of(go)->SetSizeDelta({100, 100});
  go->transform()->SetPosition({500, 500, 0});
  auto area = go->AddComponent<CircleTouchArea>();
  EXPECT_EQ(engine::EventSystem::HitTest({500, 540}), go);
  EXPECT_EQ(engine::EventSystem::HitTest({545, 545}), nullptr) << "a corner of the square is outside the circle";
  area->SetEnabled(false);
  EXPECT_EQ(engine::EventSystem::HitTest({500, 540}), nullptr) << "a disabled area takes nothing";
  area->SetEnabled(true);

  // A filter on a parent of a plain graphic refuses for it too.
  engine::Ref<engine::GameObject> holder = Child("Holder");
  engine::RectTransform::Of(holder)->SetSizeDelta({100, 100});
  holder->transform()->SetPosition({200, 200, 0});
  // The holder cannot be hit itself but still filters for its child. (245, 245) lies inside the
  // icon's square, yet 63.6 from the centre and so outside the holder's radius of 50.
  holder->AddComponent<CircleTouchArea>()->raycastTarget = false;
  engine::Ref<engine::GameObject> icon = Child("Icon", holder);
  engine::RectTransform::Of(icon)->SetSizeDelta({100, 100});
  icon->AddComponent<engine::Image>();
  EXPECT_EQ(engine::EventSystem::HitTest({200, 210}), icon);
  EXPECT_EQ(engine::EventSystem::HitTest({245, 245}), nullptr);
}

TEST_F(InterfaceWidgetsTest, ABuiltGraphicMeshCarriesTheGradientWhileTheEffectIsOn) {
  engine::Ref<engine::GameObject> go = Child("Shaded");
  engine::RectTransform::Of(go)->SetSizeDelta({100, 50});
  auto image = go->AddComponent<engine::Image>();
  auto effect = go->AddComponent<UIGradientEffect>();
  effect->SetDirection(UIGradientEffect::kHorizontal);
  engine::VertexHelper vh;
  // Build starts the mesh afresh and clears the dirty mark, so vh can be reused: after the second
  // build it holds 4 vertices, not 8.
  engine::GraphicMesh::Build(*image, vh);
  EXPECT_FALSE(engine::GraphicMesh::IsVerticesDirty(image.get()));

  const Color red(1, 0, 0, 1);
  effect->SetColor(0, red);
  EXPECT_TRUE(engine::GraphicMesh::IsVerticesDirty(image.get())) << "a setting change marks the graphic";
  engine::GraphicMesh::Build(*image, vh);
  EXPECT_FALSE(engine::GraphicMesh::IsVerticesDirty(image.get()));
  ASSERT_EQ(vh.currentVertCount(), 4);
  EXPECT_EQ(vh.vertices()[1].color, engine::Color32(red)) << "the top takes colour 1 over the graphic's rectangle";
  EXPECT_EQ(vh.vertices()[0].color, engine::Color32(Color::white()));

  // Switching the effect off marks the graphic as well; without that, the tinted mesh would stay
  // until something else changed.
  effect->SetEnabled(false);
  EXPECT_TRUE(engine::GraphicMesh::IsVerticesDirty(image.get()));
  engine::GraphicMesh::Build(*image, vh);
  EXPECT_EQ(vh.vertices()[1].color, engine::Color32(Color::white())) << "a disabled effect leaves the mesh";
}

// A prefab sets the gradient through its setters; a colour list longer than the four colours is refused.
TEST_F(InterfaceWidgetsTest, APrefabConfiguresTheGradient) {
  engine::RegisterUiComponents();
  RegisterInterfaceComponents();
  auto asset = engine::SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Shaded",
      "components": [{"type": "RectTransform"}, {"type": "Image"},
                     {"type": "UIGradientEffect", "fields": {"direction": 2, "angle": 45, "offset": [0.1, 0.2],
                      "boundsMode": 1, "colorSpace": 1, "ignoreAspect": false, "colors": [[1, 0, 0], [0, 0, 1, 0.5]]}}]}})",
                                              "shaded.prefab");
  ASSERT_NE(asset, nullptr);
  auto made = asset->Instantiate(canvas->transform());
  ASSERT_EQ(made.size(), 1u);
  auto effect = made[0]->GetComponent<UIGradientEffect>();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->direction(), UIGradientEffect::kAngle);
  EXPECT_FLOAT_EQ(effect->angle(), 45);
  EXPECT_FLOAT_EQ(effect->offsetY(), 0.2f);
  EXPECT_EQ(effect->boundsMode(), UIGradientEffect::kVertexBounds);
  EXPECT_EQ(effect->colorSpace(), 1);
  EXPECT_FALSE(effect->ignoreAspect());
  // A colour given as three numbers gets alpha 1; the second entry brings its own 0.5.
  EXPECT_EQ(effect->color(0), Color(1, 0, 0, 1));
  EXPECT_EQ(effect->color(1), Color(0, 0, 1, 0.5f));
  EXPECT_EQ(effect->color(2), Color::white()) << "colours the prefab leaves out stay white";

  ::kestrel::testing::LogCapture log;
  // Parsing and instantiating still succeed with five colours. Only the field is refused, and as a
  // whole, so not even its first red entry is applied.
  auto refused = engine::SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Five",
      "components": [{"type": "RectTransform"}, {"type": "Image"},
                     {"type": "UIGradientEffect", "fields": {"colors": [[1, 0, 0], [1, 0, 0], [1, 0, 0], [1, 0, 0], [1, 0, 0]]}}]}})",
                                                "five.prefab");
  ASSERT_NE(refused, nullptr);
  auto five = refused->Instantiate(canvas->transform());
  ASSERT_EQ(five.size(), 1u);
  EXPECT_EQ(five[0]->GetComponent<UIGradientEffect>()->color(0), Color::white()) << "a refused list sets nothing";
  EXPECT_EQ(log.Count(engine::LogType::Error, "'colors'"), 1u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::ui::testing
