/*
 * Checks the per-key user counts of the material pools and the overlay component that shows them
 * as text. The counts live in one process-wide manager: Acquire and Release change them, Summary
 * formats them, and MaterialPoolSummaryText copies that summary into a named child's text each
 * frame. Since the manager outlives a test, counts left by one test can be seen by the next.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "render/MaterialPoolManager.h"
#include "render/MaterialPoolSummaryText.h"
#include "support/LogCapture.h"

namespace kestrel::render {
namespace {

using engine::Ref;
using Pool = MaterialPoolManager::Pool;

TEST(MaterialPoolManagerTest, CountsUsersPerPoolAndSummarisesBothPools) {
  // The exact summary strings below hold only when both pools are empty at the start.
  auto& m = MaterialPoolManager::GetInstance();
  m.Acquire(Pool::Shared, "rock");
  m.Acquire(Pool::Shared, "grass");
  m.Acquire(Pool::Shared, "rock");
  m.Acquire(Pool::Instance, "rock");
  EXPECT_EQ(m.Users(Pool::Shared, "rock"), 2);
  EXPECT_EQ(m.Users(Pool::Instance, "rock"), 1) << "the pools count apart";
  EXPECT_EQ(m.Summary(), "Shared materials\nrock x 2\ngrass x 1\n----\nInstanced materials\nrock x 1\n");

  EXPECT_TRUE(m.Release(Pool::Instance, "rock"));
  EXPECT_FALSE(m.Release(Pool::Instance, "rock")) << "a key no longer held changes nothing";
  EXPECT_TRUE(m.Entries(Pool::Instance).empty());
  EXPECT_EQ(m.Summary(), "Shared materials\nrock x 2\ngrass x 1\n----\nInstanced materials\n");
}

class MaterialPoolSummaryTextTest : public ::testing::Test {
 protected:
  // Moves the manual clock on and ticks the player once, which is what drives the component's
  // update; nothing refreshes without this call.
  void Frame() {
    clock->AdvanceSeconds(0.1);
    player.Tick();
  }
  // Declared before the player, whose initialiser uses it; members are built in declaration order.
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  testing::LogCapture log;
};

TEST_F(MaterialPoolSummaryTextTest, RefreshesItsChildTextEveryFrame) {
  Ref<engine::GameObject> root = engine::GameObject::Create("Overlay");
  Ref<engine::GameObject> child = engine::GameObject::Create(MaterialPoolSummaryText::kTextChildName);
  child->transform()->SetParent(root->transform(), false);
  Ref<engine::Text> text = child->AddComponent<engine::Text>();
  root->AddComponent<MaterialPoolSummaryText>();

  Frame();
  EXPECT_EQ(text->text(), MaterialPoolManager::GetInstance().Summary());
  MaterialPoolManager::GetInstance().Acquire(Pool::Shared, "water");
  Frame();
  // Looks for one line instead of the full text, so keys held since another test do not matter.
  EXPECT_NE(text->text().find("water x 1"), std::string::npos) << text->text();
}

TEST_F(MaterialPoolSummaryTextTest, MissingTextIsReportedOnceAndSwitchesItOff) {
  Ref<engine::GameObject> root = engine::GameObject::Create("Overlay");
  // The child has the expected name but no Text component, so the lookup fails on the component
  // and not on the name.
  engine::GameObject::Create(MaterialPoolSummaryText::kTextChildName)->transform()->SetParent(root->transform(), false);
  Ref<MaterialPoolSummaryText> readout = root->AddComponent<MaterialPoolSummaryText>();
  Frame();
  // The second frame would log the error again if the first had not disabled the component.
  Frame();
  EXPECT_FALSE(readout->enabled());
  EXPECT_EQ(log.Count(engine::LogType::Error, "no text element"), 1u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::render
