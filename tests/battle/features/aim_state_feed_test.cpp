// What the aim feed gives the local agent: the crosshair's state on each change and the held item's
// spread when it changes.
#include "battle/features/AimStateFeed.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"

namespace kestrel::settings {
namespace {

struct Agent {
  Agent() : object(engine::GameObject::Create("LocalAgent")) {
    agent = object->AddComponent<character::LocalCharacterAgent>();
    agent->GetAimComponent().SetListener([this](const battle::PanelState& s) { states.push_back(s); },
                                         [this] { ++closes; });
  }
  ~Agent() { engine::Object::DestroyImmediate(object.get()); }
  engine::Ref<engine::GameObject> object;
  engine::Ref<character::LocalCharacterAgent> agent;
  std::vector<battle::PanelState> states;
  int closes = 0;
};

TEST(AimStateFeed, EmptyHandsCloseOnceAndTheSpreadIsGivenOnlyWhenItChanges) {
  Agent a;
  a.agent->SetSpreadAngle(7);  // left from an earlier hold
  AimStateFeed feed;
  feed.Update(a.agent.get());
  EXPECT_EQ(a.agent->GetSpreadAngle(), 0) << "a new agent's spread at once";
  ASSERT_FALSE(a.states.empty());
  EXPECT_TRUE(a.states.back().close) << "empty hands show no crosshair";
  const size_t published = a.states.size();

  // The same empty hands next frame: neither the state nor the spread is given again.
  a.agent->SetSpreadAngle(3);
  feed.Update(a.agent.get());
  EXPECT_EQ(a.states.size(), published);
  EXPECT_EQ(a.agent->GetSpreadAngle(), 3);

  // Followed again after the battle's end: both given anew.
  feed.End();
  EXPECT_EQ(a.closes, 1) << "the source closed at the end";
  feed.Update(a.agent.get());
  EXPECT_EQ(a.agent->GetSpreadAngle(), 0);
  EXPECT_GT(a.states.size(), published);
  feed.Update(nullptr);
  EXPECT_EQ(feed.published(), std::nullopt);
}

}  // namespace
}  // namespace kestrel::settings
