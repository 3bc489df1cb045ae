// The scene's render target: installing and removing providers, the client
// cameras it points at the provider's texture and back, their own re-binding
// before culling and rendering, the blit to the screen, the change event.
#include <gtest/gtest.h>

#include "engine/CommandBuffer.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "render/CameraRenderTarget.h"

namespace kestrel::render::testing {
namespace {

using engine::Ref;

// Stands in for a real provider: it counts the calls and remembers the size last asked for.
// Release only counts and keeps the texture.
struct CountingProvider final : IRenderTargetProvider {
  int allocations = 0, releases = 0;
  int width = 0, height = 0;
  Ref<engine::RenderTexture> texture;
  void Allocate(int w, int h) override {
    ++allocations;
    width = w, height = h;
    texture = engine::RenderTexture::Create(w, h);
  }
  Ref<engine::RenderTexture> GetColorTexture() const override { return texture; }
  void Release() override { ++releases; }
};

// The render target sits on its own object, and the client cameras the tests add are tracked in
// objects, so that no test has to clean them up.
class CameraTargetTest : public engine::testing::EngineTest {
 protected:
  CameraTargetTest() {
    engine::Graphics::ClearRecords(true);
    root = engine::GameObject::Create("Battle");
    target = root->AddComponent<CameraRenderTarget>();
  }
  // The body of a test has returned by now and its locals are gone, so a provider declared there
  // must already have been uninstalled. The client cameras go before the object that holds the
  // target.
  ~CameraTargetTest() override {
    for (auto& o : objects) engine::Object::DestroyImmediate(o.get());
    engine::Object::DestroyImmediate(root.get());
  }
  Ref<CameraTargetClient> Client(const std::string& name, bool intoTarget) {
    Ref<engine::GameObject> go = engine::GameObject::Create(name);
    objects.push_back(go);
    // The object stays inactive while it is put together, because enabling is what makes a client
    // join the camera list. By then its camera and its flag must both be set.
    go->SetActive(false);
    go->AddComponent<engine::Camera>();
    Ref<CameraTargetClient> client = go->AddComponent<CameraTargetClient>();
    client->renderIntoTarget = intoTarget;
    go->SetActive(true);
    return client;
  }
  Ref<engine::GameObject> root;
  Ref<CameraRenderTarget> target;
  std::vector<Ref<engine::GameObject>> objects;
};

TEST_F(CameraTargetTest, InstallingPointsEveryListedCameraAtTheTextureAndRemovingSendsThemBack) {
  // Both clients join before the provider is installed, since the install writes the texture only
  // to cameras listed at that moment.
  Ref<CameraTargetClient> world = Client("World", true);
  Ref<CameraTargetClient> passive = Client("Passive", false);
  EXPECT_FALSE(target->IsBlitActive());
  ASSERT_TRUE(target->GetBlitHook());
  Ref<engine::Camera> blit = target->GetBlitHook()->gameObject()->GetComponent<engine::Camera>();
  EXPECT_EQ(blit->depth(), CameraRenderTarget::kBlitDepth);
  // An empty culling mask keeps this camera from drawing scene objects, which leaves it the copy
  // to the screen alone.
  EXPECT_EQ(blit->cullingMask(), 0);
  EXPECT_EQ(blit->clearFlags, 4);

  CountingProvider p;
  // The size is given before the provider, because installing is what calls Allocate, and it
  // passes on the size known at that time.
  target->SetResolution(320, 180);
  target->SetProvider(&p);
  EXPECT_EQ(p.width, 320);
  EXPECT_EQ(world->GetCamera()->targetTexture(), p.texture);
  EXPECT_EQ(passive->GetCamera()->targetTexture(), p.texture) << "listed, so pointed at it";
  EXPECT_TRUE(target->IsBlitActive());

  // Installing the same pointer twice must not allocate again, or the cameras would go on holding
  // the earlier texture.
  target->SetProvider(&p);
  EXPECT_EQ(p.allocations, 1);
  EXPECT_EQ(p.releases, 0) << "the same provider again is left alone";

  // Null uninstalls. The provider is released once and the cameras' target becomes null, which
  // means the screen.
  target->SetProvider(nullptr);
  EXPECT_EQ(p.releases, 1);
  EXPECT_FALSE(world->GetCamera()->targetTexture());
  EXPECT_FALSE(passive->GetCamera()->targetTexture());
  EXPECT_FALSE(target->IsBlitActive());
}

TEST_F(CameraTargetTest, OnlyFlaggedClientsRebindBeforeRenderingAndTheBlitCopiesTheTextureToTheScreen) {
  CountingProvider p;
  target->SetProvider(&p);
  Ref<CameraTargetClient> late = Client("Late", true);
  Ref<CameraTargetClient> passive = Client("Passive", false);
  EXPECT_FALSE(late->GetCamera()->targetTexture()) << "enabled after the install";
  // Joining the list did not bind the late camera; the client's own hook does so within this
  // frame.
  engine::Camera::RenderFrame();
  EXPECT_EQ(late->GetCamera()->targetTexture(), p.texture);
  EXPECT_EQ(late->GetCamera()->targetColorBuffer(), p.texture->colorBuffer());
  EXPECT_EQ(late->GetCamera()->targetDepthBuffer(), p.texture->depthBuffer());
  EXPECT_FALSE(passive->GetCamera()->targetTexture()) << "its hooks never re-bind it";

  const auto& records = engine::Graphics::records();
  ASSERT_FALSE(records.empty());
  // The blit has to be the last record, or whatever was drawn into the texture after it would not
  // reach the screen this frame.
  EXPECT_EQ(records.back().kind, engine::CommandBuffer::Kind::kBlit);
  EXPECT_EQ(records.back().source, p.texture);
  EXPECT_FALSE(records.back().target) << "to the screen";

  late->SetEnabled(false);
  EXPECT_FALSE(late->GetCamera()->targetTexture()) << "a disabled client goes back to the screen";
  target->SetProvider(nullptr);  // the provider is this test's
}

TEST_F(CameraTargetTest, TheCameraListChangesOnlyWhenAClientJoinsOrLeaves) {
  int changes = 0;
  // The listener list is static and the lambda refers to a local, so the token is needed to take
  // the listener out before the test returns.
  const int token = CameraRenderTarget::AddCamerasChangedListener([&] { ++changes; });
  Ref<CameraTargetClient> c = Client("C", true);
  EXPECT_EQ(changes, 1);
  // The client already joined when it was enabled. A duplicate is dropped without an event, and so
  // is the second removal below.
  CameraRenderTarget::AddCamera(c.get());
  EXPECT_EQ(changes, 1);
  c->SetEnabled(false);
  EXPECT_EQ(changes, 2);
  CameraRenderTarget::RemoveCamera(c.get());
  EXPECT_EQ(changes, 2);
  CameraRenderTarget::RemoveCamerasChangedListener(token);
  EXPECT_EQ(CameraRenderTarget::CameraCount(), 0u);
}

TEST(RenderTextureTargetTest, AllocatingAgainReplacesTheTextureWithAPointFilteredOne) {
  RenderTextureTarget t;
  t.Allocate(64, 32);
  // This reference is kept across the second Allocate on purpose: it tests false once its object
  // is destroyed, which is how the test sees that the old texture is gone.
  Ref<engine::RenderTexture> first = t.GetColorTexture();
  EXPECT_EQ(first->depth(), 24);
  EXPECT_EQ(first->filterMode, engine::FilterMode::kPoint);
  EXPECT_FALSE(first->useMipMap);
  EXPECT_EQ(t.GetDepthBuffer(), first->depthBuffer());
  t.Allocate(128, 64);
  EXPECT_FALSE(first) << "the old texture was released and destroyed";
  EXPECT_EQ(t.GetColorTexture()->width(), 128);
  t.Release();
  EXPECT_FALSE(t.GetColorTexture());
}

}  // namespace
}  // namespace kestrel::render::testing
