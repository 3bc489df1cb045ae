/*
 * Hands received objective messages to the single objective controller and turns two player
 * messages into hints naming that player. The commands hold nothing beyond their message: each
 * Execute reads its fields and calls the controller or the shared hint helper.
 */
#include "battle/routing/FeedbackCommands.h"

#include <vector>

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/modes/ObjectiveController.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/ports/Hints.h"

namespace kestrel::battle::routing {

namespace {
ObjectiveController& Feedback() { return *ComponentSingleton<ObjectiveController>::GetInstance().get(); }
}  // namespace

void FeedbackValueCommand::Execute() { Feedback().ApplyServerState(message_->Data.Field1); }

void FeedbackSetValueCommand::Execute() { CommandCenter::SetSelfValue(&Feedback(), message_->Data.Field1); }

// The site the objective device is in.
void FeedbackSelectCommand::Execute() { Feedback().SetCurrentSite(message_->Data.Field1.value); }

// One site's state kind (the byte of field 1) and whether it goes without a hint.
void FeedbackEntryCommand::Execute() {
  // Field 2 is the site and goes first, field 1 the kind and goes second; wire order and argument
  // order differ.
  const auto& d = message_->Data;
  Feedback().OnSiteState(d.Field2.value, d.Field1.value, d.Field3.value);
}

// Session, character and spawn record are checked in turn, and the first one missing ends the
// call. The session is the active battle's, looked up when the command runs.
void ShowPlayerNameHint(int hintId, int playerId) {
  BattleSession* session = ActiveBattle::GetSession();
  if (!session) return;
  IBattleCharacter* character = session->FindCharacter(playerId);
  const CharacterSpawnInfo* spawn = character ? character->GetSpawnInfo() : nullptr;
  if (!spawn) return;
  Hints::ShowScrollForSide(hintId, spawn->GetDisplayName(), spawn->GetTeamId());
}

void PlayerNameHintCommand::Execute() { ShowPlayerNameHint(1, message_->Data.Field1.value); }
void PlayerNameHintCommandB::Execute() { ShowPlayerNameHint(2, message_->Data.Field1.value); }

}  // namespace kestrel::battle::routing
