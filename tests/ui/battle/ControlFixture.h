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
#include "support/ControlPrefab.h"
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
    EXPECT_NE(character, nullptr) << "the sample character";
    SettingsView::SetStoreSource([this] { return &store; });
    battle::InputState::GetInstance().ResetAll();
  }
  ~ControlBattle() override {
    SettingsView::SetStoreSource(nullptr);
    battle::InputState::GetInstance().ResetAll();
  }

  void Motion(int state) { character->SetMotionState({state, 0, 0}); }
  static battle::InputState& Input() { return battle::InputState::GetInstance(); }
  util::GeneralSettings& General() { return store.Record().general; }

  config::testing::ScopedSampleTables tables;
  kestrel::testing::HudBattle battle;
  kestrel::testing::LocalControlCharacter local;
  std::unique_ptr<character::Character>& character = local.character;
  engine::Ref<character::LocalCharacterAgent>& agent = local.agent;
  kestrel::testing::TempDir dir;
  util::SettingsStore store{dir.path()};
};

}  // namespace kestrel::ui::testing
