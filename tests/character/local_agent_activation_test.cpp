// The local agent's activation: game event 31, the battle controls view
// opened and three other views hidden; deactivation hides the controls view.
// Views the interface cannot give are logged, not thrown out of the engine.

#include <gtest/gtest.h>

#include <any>
#include <memory>

#include "CharacterFixture.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "support/LogCapture.h"
#include "support/ViewStage.h"
#include "ui/BaseView.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"

namespace kestrel::character {
namespace {

// Creates a local agent, switches it off and on with SetEnabled, and reads back through
// ViewCommands which views are visible. SetUp binds four empty view classes to ids, registers them
// with the ViewManager singleton and makes that manager the target of the commands, so a command
// by id ends at one of these views. The bindings, the command target and the event listeners are
// reached through static calls and outlive a test, which is why TearDown clears them.
class ControlsView : public ui::BaseView {};
class OtherViewA : public ui::BaseView {};
class OtherViewB : public ui::BaseView {};
class OtherViewC : public ui::BaseView {};

class LocalAgentActivationTest : public testing::AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    ui::ViewTypeMap::Clear();
    ui::ViewTypeMap::Bind<ControlsView>(LocalCharacterAgent::kControlsView);
    // The spectating, device and camera views the controls replace.
    ui::ViewTypeMap::Bind<OtherViewA>(19);
    ui::ViewTypeMap::Bind<OtherViewB>(16);
    ui::ViewTypeMap::Bind<OtherViewC>(25);
    views.RegisterView<ControlsView>("Controls");
    views.RegisterView<OtherViewA>("OtherA");
    views.RegisterView<OtherViewB>("OtherB");
    views.RegisterView<OtherViewC>("OtherC");
    ui::ViewCommands::SetTarget(std::make_shared<ui::ViewCommandTarget>(&views));
  }
  void TearDown() override {
    // The views close first, while their id bindings and the command target are still in place.
    views.CloseAll(nullptr);
    ui::ViewCommands::SetTarget(nullptr);
    ui::ViewTypeMap::Clear();
    EventMessenger::Cleanup();
    AgentWorld::TearDown();
  }
  ui::ViewManager& views = ui::ViewManager::GetInstance();
  ::kestrel::testing::ViewStage stage;
};

TEST_F(LocalAgentActivationTest, ActivationShowsTheControlsAndHidesThreeViewsDeactivationHidesTheControls) {
  Live(10);
  auto* agent = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(ui::ViewCommands::IsVisible(LocalCharacterAgent::kControlsView)) << "enabled on creation";

  int events = 0;
  Callback<> count([&] { ++events; });
  // Added after the agent was made, so the activation on creation is not counted and the one event
  // expected below comes from SetEnabled(true).
  EventMessenger::AddListener(EventIds::At(LocalCharacterAgent::kActivatedEvent), count);
  agent->SetEnabled(false);
  EXPECT_FALSE(ui::ViewCommands::IsVisible(LocalCharacterAgent::kControlsView));

  // Opened first, because views that were never shown would pass the hidden checks without the
  // agent doing anything.
  for (int id : {19, 16, 25}) ui::ViewCommands::Open(id, 0, std::any());
  agent->SetEnabled(true);
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(ui::ViewCommands::IsVisible(LocalCharacterAgent::kControlsView));
  for (int id : {19, 16, 25}) EXPECT_FALSE(ui::ViewCommands::IsVisible(id)) << id;
}

TEST_F(LocalAgentActivationTest, AViewTheInterfaceCannotGiveIsLoggedAndTheAgentStillActivates) {
  // Cleared before the agent is made, since creating it already activates it and asks for the
  // views.
  ui::ViewTypeMap::Clear();  // no view has an id now
  Live(10);
  kestrel::testing::LogCapture capture;
  auto* agent = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(agent->enabled());
  // At least one error is asked for, so the test does not depend on how many views are reported
  // one by one.
  EXPECT_GE(capture.Count(engine::LogType::Error, "the activation's views"), 1u);
  EXPECT_NO_THROW(agent->SetEnabled(false));
}

}  // namespace
}  // namespace kestrel::character
