// A character agent as the battle camera's target, on a live battle's real
// session: what the session reports of it, the pose it gives, and that a
// released agent leaves the camera.
#include <gtest/gtest.h>

#include "battle/session/CameraRig.h"
#include "battle/session/Focus.h"
#include "character/LiveCharacterBattle.h"
#include "engine/Clock.h"

namespace kestrel::character::testing {
namespace {

TEST(AgentCameraTarget, AFocusedAgentIsFollowedAsItsCharacterAndLeavesTheCameraWhenReleased) {
  // The character outlives the battle's objects: the released agent goes with them at the end.
  std::unique_ptr<Character> character;
  LiveCharacterBattle battle(3);
  LiveCharacterBattle::Remote remote = battle.MakeRemote(false);
  ASSERT_NE(remote.agent, nullptr);
  character = std::move(remote.character);
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  session.SetFocus(remote.agent);
  // The record is made by the context's set-up or by the first target it is told of.
  const battle::CameraTargetRecord* record = battle::ActiveBattle::GetContext()->GetCameraTargetRecord();
  ASSERT_NE(record, nullptr);
  battle::ICameraTarget* target = session.GetCameraTarget();
  ASSERT_NE(target, nullptr) << "the agent names its own view";
  EXPECT_EQ(target, remote.agent->GetCameraTarget());
  EXPECT_EQ(record->kind, battle::ICameraTarget::kCharacterView);
  EXPECT_EQ(record->characterId, 3);
  EXPECT_TRUE(record->remote) << "the focus is not the local agent";

  battle::CameraPose pose;
  target->LateUpdatePose(pose);
  EXPECT_EQ(pose.position, character->GetViewEyePosition());
  EXPECT_EQ(pose.rotation, character->GetViewEyeRotation());

  // The camera may go on following a view after its focus went elsewhere; the view must not outlive that.
  session.SetFocus(nullptr);
  ASSERT_EQ(session.GetCameraTarget(), target);
  remote.agent->Release();
  EXPECT_EQ(session.GetCameraTarget(), nullptr);
  EXPECT_EQ(record->kind, 0);
}

// An item state that moves the character at once starts a pose blend: the camera eases from the pose it
// showed to the new one, moving once a frame however often it is asked, and lands on it at the end; an
// agent focused again shows its pose at once.
TEST(AgentCameraTarget, APoseBlendEasesTheCameraOntoAJumpedPoseOnceAFrame) {
  std::unique_ptr<Character> character;
  LiveCharacterBattle battle(3);
  // Without a view the camera sits at the character's view point, which the test moves.
  Character::SetViewMaker({});
  LiveCharacterBattle::Remote remote = battle.MakeRemote(false);
  auto clock = std::make_shared<engine::ManualClock>();
  engine::Player player(clock);
  ASSERT_NE(remote.agent, nullptr);
  character = std::move(remote.character);
  battle::ICameraTarget* target = remote.agent->GetCameraTarget();
  ASSERT_NE(target, nullptr);
  const auto frame = [&](double seconds) {
    clock->AdvanceSeconds(seconds);
    player.Tick();
  };
  const auto near = [](const engine::Vector3& a, const engine::Vector3& b) {
    return engine::Vector3::Distance(a, b) < 1e-4f;
  };
  battle::CameraPose pose;
  frame(0.0625);
  target->UpdatePose(pose);
  const engine::Vector3 from = character->GetViewEyePosition();
  EXPECT_TRUE(near(pose.position, from)) << "no blend: the camera takes the pose as it is";

  // The view jumps four metres aside.
  character->SetViewPoint(character->GetViewPoint() + engine::Vector3(4, 0, 0));
  const engine::Vector3 to = character->GetViewEyePosition();
  ASSERT_FALSE(near(from, to));
  remote.agent->StartPoseBlend(0.25f);
  EXPECT_TRUE(remote.agent->IsPoseBlending());
  frame(0.0625);
  target->UpdatePose(pose);
  target->LateUpdatePose(pose);
  const engine::Vector3 quarter = from + (to - from) * 0.25f;
  EXPECT_TRUE(near(pose.position, quarter)) << "a quarter of the way, once in the frame";
  frame(0.0625);
  target->UpdatePose(pose);
  EXPECT_TRUE(near(pose.position, quarter + (to - quarter) * 0.5f)) << "half of what was left";
  frame(0.0625);
  target->UpdatePose(pose);
  frame(0.0625);
  target->UpdatePose(pose);
  EXPECT_TRUE(near(pose.position, to));
  EXPECT_FALSE(remote.agent->IsPoseBlending());

  character->SetViewPoint(character->GetViewPoint() + engine::Vector3(-6, 0, 0));
  remote.agent->StartPoseBlend(0.25f);
  remote.agent->PrepareFocus();
  EXPECT_FALSE(remote.agent->IsPoseBlending());
  frame(0.0625);
  target->UpdatePose(pose);
  EXPECT_TRUE(near(pose.position, character->GetViewEyePosition()))
      << "focused again: no blend from a pose shown long ago";
  remote.agent->Release();
}

// A put-out player watching a mate focuses a watcher of its own (the spectator roster); the camera looks
// through the mate's agent, so the mate counts as focused and its view gives its hit feedback.
TEST(AgentCameraTarget, TheMateAWatcherLooksThroughIsFocusedAndNoOtherCharacter) {
  std::unique_ptr<Character> watched;
  std::unique_ptr<Character> other;
  LiveCharacterBattle battle(3);
  LiveCharacterBattle::Remote mate = battle.MakeRemote(false);
  LiveCharacterBattle::Remote second = battle.MakeRemote(false);
  ASSERT_NE(mate.agent, nullptr);
  ASSERT_NE(second.agent, nullptr);
  watched = std::move(mate.character);
  other = std::move(second.character);
  struct Watcher final : battle::IFocusTarget {
    battle::IBattleAgent* through = nullptr;
    battle::ICameraTarget* GetCameraTarget() override {
      auto* focus = dynamic_cast<battle::IFocusTarget*>(through);
      return focus ? focus->GetCameraTarget() : nullptr;
    }
  } watcher;
  watcher.through = mate.agent;
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  EXPECT_FALSE(watched->IsFocused());
  session.SetFocus(&watcher);
  EXPECT_TRUE(watched->IsFocused());
  EXPECT_FALSE(other->IsFocused());
  session.SetFocus(second.agent);
  EXPECT_FALSE(watched->IsFocused());
  EXPECT_TRUE(other->IsFocused()) << "a focused agent of its own";
  session.SetFocus(&watcher);
  session.SetFocus(nullptr);
  EXPECT_FALSE(watched->IsFocused()) << "with no focus the camera's last target focuses nothing";
  EXPECT_FALSE(other->IsFocused());
  mate.agent->Release();
  second.agent->Release();
}

}  // namespace
}  // namespace kestrel::character::testing
