#pragma once
// The battle controls' test battle: the heads-up fixture battle with a real
// local agent and character, the saved settings in a temp folder, and a clean
// input state.

#include <gtest/gtest.h>

#include <memory>

#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/InputState.h"
#include "character/core/Character.h"
#include "character/core/ItemKinds.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/SampleTables.h"
#include "support/HudBattle.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/UiTestBase.h"
#include "ui/misc/SmallViews.h"
#include "util/SettingsStore.h"

namespace kestrel::ui::testing {

/// A running battle whose local agent has a real character (sample tables), and a settings store in a temp folder.
class ControlBattle : public UiTestBase {
 protected:
  ControlBattle() {
    battle::PlayerBattleRecord r;
    r.Field3.SetValue(1);
    r.Field8.SetValue(1);
    r.Field10.Field1.SetValue(1001);  // the sample loadout items
    r.Field11.Field1.SetValue(1002);
    character::RegisterItemKinds();
    kestrel::testing::LogCapture quiet;
    spawn = battle::CharacterSpawnInfo::Create(r, {});
    character = character::Character::Create(*spawn, false);
    EXPECT_NE(character, nullptr) << quiet.Dump();
    agentObject = engine::GameObject::Create("LocalAgent");
    agent = agentObject->AddComponent<character::LocalCharacterAgent>();
    agent->SetCharacter(character.get());
    battle.Context().SetLocalAgent(agent.get());
    SettingsView::SetStoreSource([this] { return &store; });
    battle::InputState::GetInstance().ResetAll();
  }
  ~ControlBattle() override {
    SettingsView::SetStoreSource(nullptr);
    battle.Context().SetLocalAgent(nullptr);
    battle::InputState::GetInstance().ResetAll();
    engine::Object::DestroyImmediate(agentObject.get());
    if (character) character->Destroy();
  }

  void Motion(int state) { character->SetMotionState({state, 0, 0}); }
  static battle::InputState& Input() { return battle::InputState::GetInstance(); }
  util::GeneralSettings& General() { return store.Record().general; }

  config::testing::ScopedSampleTables tables;
  kestrel::testing::HudBattle battle;
  std::unique_ptr<battle::CharacterSpawnInfo> spawn;
  std::unique_ptr<character::Character> character;
  engine::Ref<engine::GameObject> agentObject;
  engine::Ref<character::LocalCharacterAgent> agent;
  kestrel::testing::TempDir dir;
  util::SettingsStore store{dir.path()};
};

}  // namespace kestrel::ui::testing
