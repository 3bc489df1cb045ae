// Command buffers recorded and run at once: temporary targets by property id
// from the render-texture pool, a target with another's depth, renderer
// draws with their pass, blits, global values, and ids never taken.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/CommandBuffer.h"
#include "engine/Texture.h"
#include "support/LogCapture.h"

namespace kestrel::engine::testing {
namespace {

using Kind = CommandBuffer::Kind;
using Id = RenderTargetIdentifier;

class CommandBufferTest : public EngineTest {
 protected:
  ~CommandBufferTest() override { Graphics::ClearRecords(true); }
};

TEST_F(CommandBufferTest, ABufferRunsInOrderWithItsTemporariesFromThePool) {
  const int mask = Shader::PropertyToID("_TestMask"), half = Shader::PropertyToID("_TestHalf");
  const int global = Shader::PropertyToID("_TestGlobalMask"), width = Shader::PropertyToID("_TestWidth");
  auto renderer = GameObject::Create("Body")->AddComponent<MeshRenderer>();
  Ref<Material> material = Material::Create(Shader::Define("Test/Outline"));
  Ref<RenderTexture> depth = RenderTexture::Create(64, 32, 24);
  Ref<RenderTexture> camera = RenderTexture::Create(64, 32, 24);
  Graphics::SetActiveTarget(camera);
  const int inUse = RenderTexture::TemporaryInUse();

  CommandBuffer b;
  b.GetTemporaryRT(mask, 64, 32, 0, FilterMode::kBilinear, RenderTextureFormat::kR8);
  b.SetRenderTarget(Id::Temporary(mask), Id::Of(depth));
  b.ClearRenderTarget(false, true, Color(0, 0, 0, 0));
  b.DrawRenderer(renderer, material, 1, 5);
  b.GetTemporaryRT(half, 32, 16, 0, FilterMode::kBilinear, RenderTextureFormat::kR8);
  b.Blit(Id::Temporary(mask), Id::Temporary(half), material, 2);
  b.SetGlobalTexture(global, Id::Temporary(half));
  b.SetGlobalFloat(width, 0.002f);
  b.SetRenderTarget(Id::CameraTarget());
  b.Blit(Id::Temporary(half), Id::CurrentActive(), material, 4);
  ASSERT_EQ(b.sizeInCommands(), 10u);
  EXPECT_EQ(b.commands()[0].format, RenderTextureFormat::kR8);
  EXPECT_EQ(b.commands()[1].depth, Id::Of(depth)) << "a target with its own depth";

  Graphics::ExecuteCommandBuffer(b);
  Ref<RenderTexture> maskTexture = Graphics::GetTemporary(mask);
  Ref<RenderTexture> halfTexture = Graphics::GetTemporary(half);
  ASSERT_TRUE(maskTexture && halfTexture);
  EXPECT_EQ(halfTexture->width(), 32);
  EXPECT_EQ(RenderTexture::TemporaryInUse(), inUse + 2);
  const auto& r = Graphics::records();
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[1].kind, Kind::kClearRenderTarget);
  EXPECT_EQ(r[1].target, maskTexture);
  EXPECT_EQ(r[2].renderer, renderer);
  EXPECT_EQ(r[2].target, maskTexture);
  EXPECT_EQ(r[2].pass, 5);
  EXPECT_EQ(r[2].submesh, 1);
  EXPECT_EQ(r[3].source, maskTexture);
  EXPECT_EQ(r[3].target, halfTexture);
  EXPECT_EQ(r[5].source, halfTexture);
  EXPECT_EQ(r[5].target, camera) << "back on the camera's target";
  EXPECT_EQ(Graphics::GetGlobalTexture(global), halfTexture);
  EXPECT_FLOAT_EQ(Graphics::GetGlobalFloat(width), 0.002f);

  // A second buffer releases them; the pool takes them back and the global is cleared.
  CommandBuffer release;
  release.SetGlobalTexture(global, Id::None());
  release.ReleaseTemporaryRT(half);
  release.ReleaseTemporaryRT(mask);
  Graphics::ExecuteCommandBuffer(release);
  EXPECT_EQ(RenderTexture::TemporaryInUse(), inUse);
  EXPECT_EQ(Graphics::GetTemporary(mask), nullptr);
  EXPECT_EQ(Graphics::GetGlobalTexture(global), nullptr);
  b.Clear();
  EXPECT_EQ(b.sizeInCommands(), 0u);
}

TEST_F(CommandBufferTest, AnIdNeverTakenIsLoggedAndReadsAsNoTexture) {
  const int missing = Shader::PropertyToID("_TestMissing");
  CommandBuffer b;
  b.SetRenderTarget(Id::Temporary(missing));
  b.ClearRenderTarget(true, true, Color(0, 0, 0, 0));
  b.ReleaseTemporaryRT(missing);
  kestrel::testing::LogCapture log;
  Graphics::ExecuteCommandBuffer(b);
  EXPECT_EQ(log.Errors(), 2u) << log.Dump();
  ASSERT_EQ(Graphics::records().size(), 2u);
  EXPECT_EQ(Graphics::records()[1].target, nullptr);

  Ref<RenderTexture> a = RenderTexture::Create(4, 4, 0), c = RenderTexture::Create(4, 4, 0);
  Graphics::Blit(a, c, nullptr, -1);
  EXPECT_EQ(Graphics::records().back().source, a);
  EXPECT_EQ(Graphics::records().back().target, c);
}

TEST_F(CommandBufferTest, ProfilingRangesNestAndAnEndThatClosesNoOpenRangeIsLogged) {
  kestrel::testing::LogCapture log;
  CommandBuffer b;
  b.BeginSample("outer");
  b.BeginSample("inner");
  b.Blit(Id::None(), Id::CameraTarget());
  b.EndSample("inner");
  Graphics::ExecuteCommandBuffer(b);
  EXPECT_EQ(Graphics::OpenSamples(), (std::vector<std::string>{"outer"})) << "still open across buffers";

  CommandBuffer c;
  c.EndSample("inner");
  c.EndSample("outer");
  c.EndSample("outer");
  Graphics::ExecuteCommandBuffer(c);
  EXPECT_TRUE(Graphics::OpenSamples().empty());
  EXPECT_EQ(log.Count(LogType::Error, "\"inner\" ended but \"outer\" is open"), 1u) << log.Dump();
  EXPECT_EQ(log.Count(LogType::Error, "\"outer\" ended but none is open"), 1u) << log.Dump();
  size_t ends = 0;
  for (const auto& r : Graphics::records()) ends += r.kind == Kind::kEndSample;
  EXPECT_EQ(ends, 2u) << "only the ends that closed a range";
}

TEST_F(CommandBufferTest, RenderTexturesAreCreatedFromThePoolOrOnRequestAndHideFlagsAreCopied) {
  Ref<RenderTexture> made = RenderTexture::Create(8, 8, 0);
  EXPECT_FALSE(made->IsCreated());
  EXPECT_EQ(made->wrapMode, TextureWrapMode::kRepeat);
  EXPECT_TRUE(made->Create());
  EXPECT_TRUE(made->IsCreated());
  made->Release();
  EXPECT_FALSE(made->IsCreated()) << "released memory is made again on the next Create";
  Ref<RenderTexture> pooled = RenderTexture::GetTemporary(4, 4);
  EXPECT_TRUE(pooled->IsCreated());
  RenderTexture::ReleaseTemporary(pooled);

  Texture2D texture("t", 2, 2, TextureFormat::kRGBA32);
  texture.hideFlags = HideFlags::kHideAndDontSave;
  Texture2D copy(texture);
  EXPECT_EQ(copy.hideFlags, 61u);
  EXPECT_NE(copy.GetInstanceID(), texture.GetInstanceID());
}

}  // namespace
}  // namespace kestrel::engine::testing
