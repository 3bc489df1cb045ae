// The debug recorder and the overlay switch's events.

#include <gtest/gtest.h>

#include <memory>

#include "battle/BattleContext.h"
#include "battle/debug/DebugRecorder.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "support/FrameDriver.h"

namespace kestrel::battle {
namespace {

struct Local final : IBattleCharacter {
  uint64_t GetPackedId() const override { return 0; }
  int GetTeamId() const override { return 1; }
  bool IsDead() const override { return false; }
  // Standing at the origin makes a recorded distance equal to the length of the event's position.
  engine::Vector3 GetPosition() const override { return {0, 0, 0}; }
};
struct Agent final : IBattleAgent {
  void Tick() override {}
  void Teardown() override {}
  // The character lives inside the agent, so the pointer is good as long as the agent is.
  IBattleCharacter* GetCharacter() override { return &character; }
  Local character;
};

TEST(DebugRecorderTest, RecordsOnlyWithALocalPlayerWithFrameAndDistance) {
  kestrel::testing::FrameDriver driver;
  driver.NewPlayer();
  DebugRecorder recorder;
  recorder.RecordPointEvent(1, {3, 4, 0});
  EXPECT_TRUE(recorder.GetRecords().empty());  // no battle

  ActiveBattle::SetContext(std::make_unique<BattleContext>());
  Agent agent;
  ActiveBattle::GetContext()->SetLocalAgent(&agent);
  auto object = engine::GameObject::Create("thing");
  object->transform()->SetPosition({0, 0, 2});
  recorder.RecordPointEvent(7, {3, 4, 0});
  recorder.RecordObjectEvent(object, 8);
  // A null object is still recorded. Its distance becomes -1, which no real distance can be.
  recorder.RecordObjectEvent(nullptr, 9);
  ASSERT_EQ(recorder.GetRecords().size(), 3u);
  // The point (3, 4, 0) is sqrt(9 + 16) = 5 away from the player.
  EXPECT_FLOAT_EQ(recorder.GetRecords()[0].distance, 5);
  EXPECT_EQ(recorder.GetRecords()[1].kind, 1);
  EXPECT_FLOAT_EQ(recorder.GetRecords()[1].distance, 2);
  EXPECT_FLOAT_EQ(recorder.GetRecords()[2].distance, -1);
  EXPECT_EQ(recorder.GetRecords()[2].frame, engine::Time::frameCount());
  // The agent is a local variable that the context holds by plain pointer, so it is detached
  // before the context is cleared.
  ActiveBattle::GetContext()->SetLocalAgent(nullptr);
  ActiveBattle::Clear();
  // No further frame runs in this test, so the object is destroyed at once instead of being
  // queued.
  engine::Object::DestroyImmediate(object.get());
}

}  // namespace
}  // namespace kestrel::battle
