/*
 * Checks how a battle session renders its capture camera into temporary textures, from the plain
 * one-shot Capture to a portrait of a character. The fixture registers a main and a capture camera
 * with the battle manager and enters one agent as player 7. Portrait tests place walls around that
 * agent's head and read the chosen viewpoint from the capture camera afterwards. A texture from
 * Capture or CapturePortrait is released by the caller, while the function from
 * MakePortraitCapture returns a shared pointer that gives its texture back by itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleFixture.h"
#include "battle/BattleManager.h"
#include "battle/session/BattleAgents.h"
#include "engine/Camera.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "render/CameraRenderTarget.h"
#include "settings/BattleSettings.h"

namespace kestrel::battle {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::RenderTexture;
using engine::Vector3;

struct Character final : IBattleCharacter {
  explicit Character(int id) : id(id) {}
  uint64_t GetPackedId() const override { return static_cast<uint64_t>(id); }
  int GetTeamId() const override { return 2; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return id; }
  // Keeps the whole sequence and not just the last value, so a missing switch back to off would
  // show.
  void SetCaptureState(bool on) override { states.push_back(on); }
  int id;
  std::vector<bool> states;
};

struct Agent final : IBattleAgent {
  explicit Agent(Character* c) : character(c) {}
  void Tick() override {}
  void Teardown() override {}
  IBattleCharacter* GetCharacter() override { return character; }
  // Portraits are aimed at this point; the walls and the expected camera positions are all laid
  // out relative to it.
  Vector3 GetHeightOffsetPosition() const override { return head; }
  Character* character;
  Vector3 head{0, 1.5f, 0};
};

class RenderCaptureTest : public testing::BattleFixture {
 protected:
  RenderCaptureTest() : killer(7), agent(&killer) {
    // This is the size Capture falls back to when neither an active render target nor the main
    // camera's texture supplies one.
    engine::Screen::SetResolution(640, 360);
    Context().GetPlayers()[7] = &agent;
    main = Make("main");
    capture = Make("capture");
    BattleManager::GetInstance()->mainCamera = main->GetComponent<engine::Camera>();
    BattleManager::GetInstance()->captureCamera = capture->GetComponent<engine::Camera>();
  }
  ~RenderCaptureTest() override {
    // The walls carry colliders, which could block the view in a later test if they were left
    // standing.
    for (auto& go : objects) engine::Object::DestroyImmediate(go.get());
  }
  Ref<GameObject> Make(const char* name) {
    auto go = GameObject::Create(name);
    go->AddComponent<engine::Camera>();
    objects.push_back(go);
    return go;
  }
  engine::Camera& CaptureCamera() { return *capture->GetComponent<engine::Camera>(); }
  // The box is thin in x and z, so a wall in front blocks that line of sight but leaves the lines
  // to the left and right open.
  void Wall(Vector3 at) {
    auto go = GameObject::Create("wall");
    go->transform()->SetPosition(at);
    go->transform()->SetLocalScale({0.2f, 3, 0.2f});
    go->AddComponent<engine::BoxCollider>();
    objects.push_back(go);
  }

  Character killer;
  Agent agent;
  Ref<GameObject> main, capture;
  std::vector<Ref<GameObject>> objects;
};

TEST_F(RenderCaptureTest, OneRenderAtThePoseIntoAScreenSizedTemporaryTexture) {
  auto parent = GameObject::Create("rig");
  objects.push_back(parent);
  // The camera starts under a parent so that the test can see Capture detach it and apply the pose
  // in world space.
  CaptureCamera().transform()->SetParent(parent->transform());
  const int renders = CaptureCamera().renderCount();
  Ref<RenderTexture> texture = BattleSession::Capture({1, 2, 3}, Quaternion::identity());
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 640);
  EXPECT_EQ(texture->height(), 360);
  EXPECT_EQ(texture->depth(), 24);
  EXPECT_EQ(CaptureCamera().renderCount(), renders + 1);
  EXPECT_FALSE(CaptureCamera().isActiveAndEnabled()) << "disabled again";
  EXPECT_FALSE(CaptureCamera().targetTexture());
  EXPECT_FALSE(CaptureCamera().transform()->parent()) << "detached from its rig";
  EXPECT_EQ(CaptureCamera().transform()->position(), Vector3(1, 2, 3));
  RenderTexture::ReleaseTemporary(texture);

  // The main camera's target, then an active render target, set the size.
  main->GetComponent<engine::Camera>()->SetTargetTexture(RenderTexture::Create(320, 200));
  // The screen is still 640 wide, so 320 shows the main camera's texture winning over it. That
  // texture stays set for the last step, where 800 shows the active target winning over both.
  texture = BattleSession::Capture({}, Quaternion::identity());
  EXPECT_EQ(texture->width(), 320);
  RenderTexture::ReleaseTemporary(texture);
  auto holder = GameObject::Create("target");
  objects.push_back(holder);
  holder->AddComponent<render::CameraRenderTarget>()->SetActiveTargetSize(render::IntPair{800, 450});
  texture = BattleSession::Capture({}, Quaternion::identity());
  EXPECT_EQ(texture->width(), 800);
  RenderTexture::ReleaseTemporary(texture);
}

TEST_F(RenderCaptureTest, NothingRendersWithoutTheManagerOrItsCameras) {
  BattleManager::GetInstance()->captureCamera = nullptr;
  EXPECT_FALSE(BattleSession::Capture({}, Quaternion::identity()));
  BattleManager::End();
  EXPECT_FALSE(BattleSession::Capture({}, Quaternion::identity()));
  // The count is read through the fixture's own handle, which does not depend on the manager that
  // has just been ended.
  EXPECT_EQ(CaptureCamera().renderCount(), 0);
  EXPECT_FALSE(Session().CapturePortrait(7));
}

TEST_F(RenderCaptureTest, ARemoteKillerWalledInFrontAndOnTheRightIsPhotographedFromTheLeft) {
  const float d = settings::BattleSettings::GetInstance().InterfaceSettings.DeathFreezeDistance;
  auto portrait = [&] {
    Ref<RenderTexture> texture = Session().CapturePortrait(7);
    EXPECT_TRUE(texture);
    RenderTexture::ReleaseTemporary(texture);
    return CaptureCamera().transform()->position();
  };
  EXPECT_EQ(portrait(), agent.head + Vector3(0, 0, d)) << "the open front first";
  // At 0.6 of the distance the wall stands between the head and the front viewpoint. The order
  // tried is front (+z), right (+x), left (-x), and both walls stay up, so the third portrait
  // finds the first two blocked.
  Wall(agent.head + Vector3(0, 0, d * 0.6f));
  EXPECT_EQ(portrait(), agent.head + Vector3(d, 0, 0));
  Wall(agent.head + Vector3(d * 0.6f, 0, 0));
  EXPECT_EQ(portrait(), agent.head + Vector3(-d, 0, 0));
  // Seen from -x the face lies towards +x, so the camera's forward vector should be close to (1,
  // 0, 0).
  const Vector3 look = CaptureCamera().transform()->rotation() * Vector3::forward();
  EXPECT_NEAR(look.x, 1, 1e-4) << "looking back at the face";
  EXPECT_EQ(killer.states, (std::vector<bool>{true, false, true, false, true, false}));
  EXPECT_FALSE(Session().CapturePortrait(9)) << "nobody with that id";
}

TEST_F(RenderCaptureTest, PortraitsGoBackToThePoolWhenOverwrittenOrDropped) {
  const BattleSession::PortraitCapture take = BattleSession::MakePortraitCapture();
  const int used = RenderTexture::TemporaryInUse();
  std::shared_ptr<void> held = take(7);
  ASSERT_TRUE(held);
  EXPECT_EQ(RenderTexture::TemporaryInUse(), used + 1);
  // The new texture is taken while the old one is still held, and the assignment then lets the old
  // one go. That leaves one in use and at least one free.
  held = take(7);
  EXPECT_EQ(RenderTexture::TemporaryInUse(), used + 1) << "the overwritten one went back";
  held.reset();
  EXPECT_EQ(RenderTexture::TemporaryInUse(), used);
  // In use plus free is the number of textures the pool has. If another take leaves the sum
  // unchanged, it was served from the free ones.
  const int made = RenderTexture::TemporaryInUse() + RenderTexture::TemporaryFree();
  held = take(7);
  EXPECT_EQ(RenderTexture::TemporaryInUse() + RenderTexture::TemporaryFree(), made) << "a released texture is reused";
  held.reset();
  EXPECT_FALSE(take(9));
}

}  // namespace
}  // namespace kestrel::battle
