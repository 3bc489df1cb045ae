/*
 * Applies received server messages to a character or to the local player's agent. A command finds
 * its target first, mostly through the session, and ends without a word when the session,
 * character or agent is not there, so a message that comes too early or too late changes nothing.
 * The attribute and flag commands also remember the value they overwrite, which ties their Execute
 * and PrepareReplay together: the second relies on what the first stored.
 */
#include "battle/routing/CharacterStateCommands.h"

#include <limits>

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/routing/ReceivedCommands.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/ports/Hints.h"

namespace kestrel::battle::routing {

namespace {
/// Milliseconds on the wire, taken unsigned.
// Divided, not multiplied by 0.001f (not exact in a float): 1500 ms is 1.5 s exactly.
float Seconds(const net::NetU32& ms) { return static_cast<float>(ms.value) / 1000.0f; }

/// The local agent of a session that has a local player yet; null otherwise.
IBattleAgent* LocalAgent(BattleSession* session) {
  // Id 0 means the session has not been given its local player yet, so an agent found now is not
  // used.
  if (!session || session->GetLocalPlayerId() == 0) return nullptr;
  return BattleSession::GetLocalAgent();
}
}  // namespace

void CharacterValueEventCommand::Execute() {
  BattleSession* session = GetSession();
  // The record is optional in the message; without it there is neither a player id nor a value to
  // raise.
  const auto& record = message_->Data.Field1;
  if (!session || !record) return;
  if (IBattleCharacter* character = session->FindCharacter(record->Field1.value)) {
    character->RaiseValueEvent(record->Field2);
  }
}

void CharacterFloatCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  IBattleCharacter* character = session->FindCharacter(message_->Data.Field1.value);
  if (!character) return;
  // A character may have no float target at the moment; the value is then dropped, not kept for
  // later.
  if (auto* target = character->GetServerFloatTarget()) CommandCenter::SetFloatB(target, message_->Data.Field2.value);
}

void LocalPositionQueryCommand::Execute() {
  // Without a local agent nothing is switched.
  if (IBattleAgent* local = BattleSession::GetLocalAgent()) local->SetPositionQueryEnabled(message_->Data.Field1.value);
}

void ItemTimeWindowCommand::Execute() {
  const auto& d = message_->Data;
  if (IBattleAgent* local = LocalAgent(GetSession())) {
    // The message's third field goes in before its second: Field2 = 4000 and Field3 = 1500 arrive
    // as 1.5 s, then 4.0 s.
    local->SetItemWindowA(static_cast<int32_t>(d.Field1.value), Seconds(d.Field3), Seconds(d.Field2));
  }
}

void ItemTimeWindowCommandB::Execute() {
  const auto& d = message_->Data;
  if (IBattleAgent* local = LocalAgent(GetSession())) {
    local->SetItemWindowB(static_cast<int32_t>(d.Field1.value), Seconds(d.Field3), Seconds(d.Field2));
  }
}

void ItemCountCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  if (IBattleCharacter* character = session->FindCharacter(d.Field1.value)) {
    character->TryUseItemConfig(static_cast<int32_t>(d.Field2.value), static_cast<int32_t>(d.Field3.value));
  }
}

void LocalItemReleaseCommand::Execute() {
  BattleSession* session = GetSession();
  // A release that names another player must not reach the local agent. Of the slot number the low
  // 16 bits are used, so 0x10005 tells slot 5.
  if (!session || message_->Data.Field1.value != session->GetLocalPlayerId()) return;
  // Without a local agent, or a controller for the slot, nothing is told.
  if (IBattleAgent* local = BattleSession::GetLocalAgent()) {
    (void)local->NotifyItemReleased(static_cast<uint16_t>(message_->Data.Field2.value & 0xFFFF));
  }
}

void CharacterAttributeCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  // Without its character the command does nothing.
  IBattleCharacter* character = session->FindCharacter(d.Field1.value);
  if (!character) return;
  // Read before the write, since PrepareReplay needs the value that was there before this command.
  previous_ = character->GetAttribute(d.Field2, 0.0f);
  character->SetAttribute(d.Field2, d.Field3.value);
}

// Puts the old value back so that the next Execute records it again. With 3 replaced by 5, a
// second run without this step would store 5 as the previous value.
void CharacterAttributeCommand::PrepareReplay() {
  BattleSession* session = GetSession();
  if (!session) return;
  if (IBattleCharacter* character = session->FindCharacter(message_->Data.Field1.value)) {
    character->SetAttribute(message_->Data.Field2, previous_);
  }
}

void CharacterFlagCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  IBattleCharacter* character = session->FindCharacter(d.Field1.value);
  if (!character) return;
  previous_ = character->GetServerFlag();
  character->SetServerFlag(d.Field2.value);
  // The flag is set for whichever character is named, but the hint belongs to the local player's
  // screen.
  if (d.Field1.value != session->GetLocalPlayerId()) return;
  // A raised flag still hides the hint while the character is in state group B.
  if (!d.Field2.value || character->IsInStateGroupB()) {
    Hints::Hide(kFlagHint);
  } else {
    Hints::Show(kFlagHint);
  }
}

// The hint is not touched here: the Execute that follows shows or hides it again for the local
// player.
void CharacterFlagCommand::PrepareReplay() {
  BattleSession* session = GetSession();
  if (!session) return;
  if (IBattleCharacter* character = session->FindCharacter(message_->Data.Field1.value)) {
    character->SetServerFlag(previous_);
  }
}

}  // namespace kestrel::battle::routing
