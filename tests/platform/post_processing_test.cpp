// The post-processing stand-in: sheets made once per shader name, the colour
// formulas on worked values (neutral inputs change nothing), the curve
// samples and the recorded full-screen triangle.
#include <gtest/gtest.h>

#include "platform/PostProcessing.h"
#include "support/VectorNear.h"

namespace kestrel::platform {
namespace {

using engine::Vector3;
using engine::Vector4;
using kestrel::testing::ExpectNear;

// Each formula is tried on its neutral input as well as on values that move the channels apart, so
// a mixed-up channel shows.
TEST(PostProcessingTest, ColourFormulasOnWorkedValues) {
  ExpectNear(ColorUtilities::ComputeColorBalance(0, 0), Vector3(1, 1, 1));
  ExpectNear(ColorUtilities::ComputeColorBalance(100, 0), Vector3(1.5f, 1, 0.5f));
  ExpectNear(ColorUtilities::ComputeColorBalance(0, 100), Vector3(0.75f, 1.5f, 0.75f));
  ExpectNear(ColorUtilities::ComputeLift({1, 1, 1, 0}), Vector3(0, 0, 0));
  // The results fit channel + w - 1: 1.2 + 0.1 - 1 = 0.3 for red and 0.8 + 0.1 - 1 = -0.1 for
  // blue. Lift may go below zero.
  ExpectNear(ColorUtilities::ComputeLift({1.2f, 1, 0.8f, 0.1f}), Vector3(0.3f, 0.1f, -0.1f));
  ExpectNear(ColorUtilities::ComputeInverseGamma({1, 1, 1, 0}), Vector3(1, 1, 1));
  // Fits 1 / (channel + w): 2 gives 0.5 and 0.5 gives 2. In the next check the sum is -1, and the
  // result stops at 1000.
  ExpectNear(ColorUtilities::ComputeInverseGamma({2, 0.5f, 1, 0}), Vector3(0.5f, 2, 1));
  ExpectNear(ColorUtilities::ComputeInverseGamma({0, 0, 0, -1}), Vector3(1000, 1000, 1000));  // never divides by 0
  ExpectNear(ColorUtilities::ComputeGain({1, 1, 1, 0}), Vector3(1, 1, 1));
  ExpectNear(ColorUtilities::ComputeGain({0.5f, 1, 2, 0.5f}), Vector3(1, 1.5f, 2.5f));
  // Gain fits channel + w, here -1, and is held at 0 instead of turning negative.
  ExpectNear(ColorUtilities::ComputeGain({0, 0, 0, -1}), Vector3(0, 0, 0));

  const GradingCurve line = GradingCurve::Identity();
  EXPECT_FLOAT_EQ(line.samples[0], 0);
  EXPECT_FLOAT_EQ(line.samples[127], 1);
  // The 128 samples run from 0 to 1 inclusive, so sample i is i / 127 and the one at 64 lies
  // slightly above one half.
  EXPECT_FLOAT_EQ(line.samples[64], 64.0f / 127.0f);
  EXPECT_FLOAT_EQ(GradingCurve::Constant(0.5f).samples[100], 0.5f);
}

TEST(PostProcessingTest, SheetsPerShaderNameAndTheRecordedTriangle) {
  PropertySheetFactory factory;
  // The reference is kept while another sheet is added, so the factory must not move its sheets
  // when it grows.
  PropertySheet& a = factory.Get("Test/Lut");
  EXPECT_EQ(&factory.Get("Test/Lut"), &a);
  EXPECT_NE(&factory.Get("Test/Final"), &a);
  EXPECT_EQ(factory.size(), 2u);
  ASSERT_TRUE(a.material());
  EXPECT_EQ(a.material()->shader()->name(), "Test/Lut");
  a.EnableKeyword("GRADING_2D");
  a.properties().SetFloat("_Contribution", 0.5f);
  EXPECT_TRUE(a.IsKeywordEnabled("GRADING_2D"));
  a.ClearKeywords();
  EXPECT_FALSE(a.IsKeywordEnabled("GRADING_2D"));
  // Clearing keywords leaves the property values alone.
  EXPECT_FLOAT_EQ(a.properties().GetFloat("_Contribution"), 0.5f);

  using Id = engine::RenderTargetIdentifier;
  engine::CommandBuffer b;
  BlitFullscreenTriangle(b, Id::CameraTarget(), Id::Temporary(7), &a, 1, true);
  BlitFullscreenTriangle(b, Id::Temporary(7), Id::CameraTarget(), nullptr, 3);
  // The first blit asks for a clear and records three commands: set target, clear, draw. The
  // second records two, without the clear, so the draws sit at 2 and 4.
  ASSERT_EQ(b.sizeInCommands(), 5u);
  EXPECT_EQ(b.commands()[0].target, Id::Temporary(7));
  EXPECT_EQ(b.commands()[1].kind, engine::CommandBuffer::Kind::kClearRenderTarget);
  EXPECT_EQ(b.commands()[2].material, a.material());
  EXPECT_EQ(b.commands()[2].pass, 1);
  EXPECT_EQ(b.commands()[4].material, nullptr) << "no sheet: a plain copy";
  // The pass given was 3, but without a sheet it is not used and -1 is recorded.
  EXPECT_EQ(b.commands()[4].pass, -1);

  auto settings = std::make_shared<ColorGradingSettings>();
  EXPECT_FLOAT_EQ(settings->master.samples[127], 1);
  EXPECT_FLOAT_EQ(settings->hueVsHue.samples[0], 0.5f);
}

}  // namespace
}  // namespace kestrel::platform
