// The outline and highlight cameras on the engine's camera pass: the outline
// mask only while a source's renderer is visible, its composite and globals;
// the highlight's visibility check by layer and graphics level, and its mask,
// half-size blur and composite run at once.
#include <gtest/gtest.h>

#include <vector>

#include "engine/CommandBuffer.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "render/culling/HighlightCameras.h"
#include "render/culling/VisibilityProbe.h"
#include "support/FrameDriver.h"

namespace kestrel::render {
namespace {

using engine::GameObject;
using engine::Ref;
using Kind = engine::CommandBuffer::Kind;

// Hands out a fixed list. Entries are appended and not assigned, since out may already hold those
// of other sources.
struct Outlined : IOutlineSource {
  std::vector<OutlineEntry> entries;
  void AppendOutlines(std::vector<OutlineEntry>& out) override { out.insert(out.end(), entries.begin(), entries.end()); }
};
struct Highlighted : IHighlightSource {
  std::vector<HighlightEntry> entries;
  void AppendHighlights(std::vector<HighlightEntry>& out) override {
    out.insert(out.end(), entries.begin(), entries.end());
  }
};

// The cameras under test take their input from static engine state such as the screen size, the
// records and the graphics level, so the fixture sets it up and puts it back around each test.
class HighlightCamerasTest : public ::testing::Test, public kestrel::testing::FrameDriver {
 protected:
  HighlightCamerasTest() {
    NewPlayer();
    engine::Screen::SetResolution(1920, 1080);
    material = engine::Material::Create(engine::Shader::Define("Test/Highlight"));
  }
  // The records and the level are static and outlive the fixture. One test lowers the level to 3,
  // which would otherwise carry over into the next.
  ~HighlightCamerasTest() override {
    engine::Graphics::ClearRecords(true);
    VisibilityProbe::Level = 4;
  }
  /// A renderer in front of the cameras the tests put at the origin, so they can see it.
  Ref<engine::MeshRenderer> Body(const char* name) {
    Ref<GameObject> o = GameObject::Create(name);
    o->transform()->SetPosition({0, 0, 5});
    return o->AddComponent<engine::MeshRenderer>();
  }
  // Leaves out the blits and keeps the order of recording, so index 0 is the first entry drawn.
  std::vector<engine::Graphics::Record> Draws() const {
    std::vector<engine::Graphics::Record> out;
    for (const auto& r : engine::Graphics::records())
      if (r.kind == Kind::kDrawRenderer) out.push_back(r);
    return out;
  }
  Ref<engine::Material> material;
};

TEST_F(HighlightCamerasTest, TheOutlineMaskIsMadeOnlyWhileASourcesRendererIsVisible) {
  Ref<GameObject> go = GameObject::Create("OutlineCamera");
  auto camera = go->AddComponent<engine::Camera>();
  auto outline = go->AddComponent<OutlineCamera>();
  outline->Material = material;
  // Chosen to give short numbers on a 1920 x 1080 screen: 2.16 / 1080 = 0.002 and 2.16 / 1920 =
  // 0.001125, the two globals checked below.
  outline->OutlineWidth = 2.16f;
  EXPECT_FALSE(go->activeSelf()) << "made inactive";
  EXPECT_EQ(camera->commandBufferCount(), 0) << "an outline camera never activated draws nothing";
  Frame(0.02);
  EXPECT_TRUE(engine::Graphics::records().empty());

  // Activation is what attaches the command buffer to the camera, and deactivation at the end of
  // the test takes it off again.
  go->SetActive(true);
  EXPECT_EQ(camera->GetCommandBuffers(engine::CameraEvent::kBeforeImageEffects).size(), 1u);
  Outlined source;
  auto body = Body("Body");
  // One renderer is listed twice. The last field picks the pass, so the pair covers both the mask
  // pass and the alternate pass.
  source.entries = {{body, 0, false}, {body, 1, true}};
  outline->AddTarget(&source);
  // The body is in front of the camera, so it has to be marked as culled to count as not visible.
  body->SetCulled(true);
  // Taken before any mask is made. The same count at the end shows that each temporary target was
  // given back.
  const int inUse = engine::RenderTexture::TemporaryInUse();
  Frame(0.02);
  EXPECT_FALSE(outline->AnyVisible());
  EXPECT_TRUE(Draws().empty());
  ASSERT_FALSE(engine::Graphics::records().empty());
  EXPECT_EQ(engine::Graphics::records().back().kind, Kind::kBlit) << "the image is copied as it is";
  EXPECT_EQ(engine::Graphics::records().back().material, nullptr);

  body->SetCulled(false);
  // Drops the plain copy of the frame before, so that the records below belong to the visible
  // frame alone.
  engine::Graphics::ClearRecords();
  Frame(0.02);
  EXPECT_TRUE(outline->AnyVisible());
  const auto draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].pass, OutlineCamera::kMaskPass);
  EXPECT_EQ(draws[1].pass, OutlineCamera::kAlternatePass);
  ASSERT_NE(draws[0].target, nullptr);
  EXPECT_EQ(draws[0].target->format(), engine::RenderTextureFormat::kR8);
  EXPECT_EQ(draws[0].target->width(), 1920) << "the screen without a size source";
  EXPECT_EQ(engine::Graphics::records().back().pass, OutlineCamera::kCompositePass);
  EXPECT_NEAR(engine::Graphics::GetGlobalFloat(engine::Shader::PropertyToID(OutlineCamera::kWidthName)), 0.002f, 1e-6f);
  EXPECT_NEAR(engine::Graphics::GetGlobalFloat(engine::Shader::PropertyToID(OutlineCamera::kWidthAspectName)),
              0.001125f, 1e-7f);
  EXPECT_EQ(engine::RenderTexture::TemporaryInUse(), inUse) << "the mask went back to the pool";

  go->SetActive(false);
  EXPECT_EQ(camera->commandBufferCount(), 0);
  // The camera was given a pointer to source, which is a local, so the camera's object is
  // destroyed while source still exists.
  engine::Object::DestroyImmediate(go.get());
  engine::Object::DestroyImmediate(body->gameObject().get());
}

TEST_F(HighlightCamerasTest, HighlightEntriesPickTheirPassAndVisibilityByLayerAndLevel) {
  struct Case {
    int mode;
    bool alternate;
    int pass;
  } cases[] = {{2, true, 6}, {3, false, 0}, {1, false, 1}, {0, true, 5}};
  // Mode and flag choose the pass together. Mode 3 falls back to pass 0, and the flagged entries
  // land on 5 and 6, clear of passes 2 to 4 that the blits of the next test use.
  for (const Case& k : cases) EXPECT_EQ((HighlightEntry{nullptr, 0, k.mode, k.alternate, 0}.Pass()), k.pass);

  auto body = Body("Body");
  // Only the layer modulo 32 counts: 35 - 32 = 3 matches the mask 1 << 3, while layer 4 does not.
  // The reduction matters because shifting a 32-bit value by 32 or more is undefined in C++.
  EXPECT_TRUE((HighlightEntry{body, 0, 0, false, 35}.IsVisible(1 << 3))) << "layer 35 is bit 3";
  EXPECT_FALSE((HighlightEntry{body, 0, 0, false, 4}.IsVisible(1 << 3)));
  // A mask of -1 admits each layer, so the missing renderer alone makes this entry invisible.
  EXPECT_FALSE((HighlightEntry{nullptr, 0, 0, false, 3}.IsVisible(-1)));

  Ref<GameObject> go = GameObject::Create("HighlightCamera");
  auto camera = go->AddComponent<engine::Camera>();
  auto highlight = go->AddComponent<HighlightCamera>();
  EXPECT_TRUE(camera->forceIntoRenderTexture);
  highlight->Material = material;
  Highlighted source;
  source.entries = {{body, 0, 2, true, 0}};
  highlight->AddTarget(&source);
  // The same entry is checked at level 3 and then at level 4, so the level alone explains the
  // different answers. The check is repeated after the change, before the result is read.
  VisibilityProbe::Level = 3;
  highlight->CheckVisible();
  EXPECT_TRUE(highlight->AnyVisible());
  VisibilityProbe::Level = 4;
  highlight->CheckVisible();
  EXPECT_FALSE(highlight->AnyVisible()) << "graphics level 4 never highlights";
  engine::Object::DestroyImmediate(go.get());
  engine::Object::DestroyImmediate(body->gameObject().get());
}

// Calls Render directly instead of running a frame. The records are read straight after it
// returns, which proves that the buffer was executed within the call.
TEST_F(HighlightCamerasTest, TheHighlightRenderRecordsMaskBlurAndCompositeAndRunsThemAtOnce) {
  Ref<GameObject> go = GameObject::Create("HighlightCamera");
  auto highlight = go->AddComponent<HighlightCamera>();
  highlight->Material = material;
  auto body = Body("Body");
  auto hidden = Body("Hidden");
  hidden->SetCulled(true);
  Highlighted source;
  source.entries = {{body, 1, 1, false, 0}, {hidden, 0, 0, false, 0}};
  highlight->AddTarget(&source);
  // An odd, tiny size for the halving: 3 / 2 gives 1, but 1 / 2 gives 0, which is no valid texture
  // size and has to be raised to 1.
  Ref<engine::RenderTexture> screen = engine::RenderTexture::Create(1, 3, 24);
  // The composite goes to whatever target is active, so this has to be set before Render.
  engine::Graphics::SetActiveTarget(screen);
  int before = 0, after = 0;
  const int inUse = engine::RenderTexture::TemporaryInUse();
  // The two callbacks record into the highlight's own buffer. That is how a caller places commands
  // between the steps of Render.
  engine::CommandBuffer& b = *highlight->GetCommandBuffer();
  const int mask = engine::Shader::PropertyToID(HighlightCamera::kMaskName);
  highlight->Render(
      {1, 3},
      [&] {
        ++before;
        // Binds the temporary mask, so the entries are drawn into it; the R8 format checked below
        // shows that they were.
        b.SetRenderTarget(engine::RenderTargetIdentifier::Temporary(mask));
      },
      [&] {
        ++after;
        b.SetRenderTarget(engine::RenderTargetIdentifier::CameraTarget());
      });
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  const auto draws = Draws();
  ASSERT_EQ(draws.size(), 1u) << "the collected entries, visible ones only";
  EXPECT_EQ(draws[0].pass, 1);
  ASSERT_NE(draws[0].target, nullptr);
  EXPECT_EQ(draws[0].target->format(), engine::RenderTextureFormat::kR8);
  // The submesh comes through from the second field of the entry.
  EXPECT_EQ(draws[0].submesh, 1);
  const auto& r = engine::Graphics::records();
  std::vector<int> blitPasses;
  Ref<engine::RenderTexture> half;
  for (const auto& rec : r) {
    if (rec.kind != Kind::kBlit) continue;
    blitPasses.push_back(rec.pass);
    // The first blit is the one that fills a half-size target, so its target is the one to
    // measure.
    if (!half) half = rec.target;
  }
  EXPECT_EQ(blitPasses, (std::vector<int>{-1, 2, 3, 4}));
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->width(), 1);
  EXPECT_EQ(half->height(), 1) << "1 x 3 gives half-size targets of 1 x 1";
  EXPECT_EQ(r.back().target, screen) << "the composite goes to the active target";
  // The mask is a temporary texture. A global still naming it after its release would let later
  // shaders read a texture that the pool may hand to someone else.
  EXPECT_EQ(engine::Graphics::GetGlobalTexture(engine::Shader::PropertyToID(HighlightCamera::kGlobalMaskName)), nullptr);
  EXPECT_EQ(engine::RenderTexture::TemporaryInUse(), inUse) << "every target released";
  engine::Object::DestroyImmediate(go.get());
  engine::Object::DestroyImmediate(body->gameObject().get());
  engine::Object::DestroyImmediate(hidden->gameObject().get());
}

}  // namespace
}  // namespace kestrel::render
