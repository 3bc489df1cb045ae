#pragma once
// Received changes of one player's character or of the local player's own
// agent: an int event, a float, an attribute, an item count, two item time
// windows, a flag, the position query switch and an item release notice.
// The attribute and flag commands keep the value they replaced, which a
// replay puts back before running them again.

#include "battle/commands/CommandLayers.h"
#include "battle/routing/PlainCommands.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"

namespace kestrel::battle::routing {

KESTREL_PLAIN_COMMAND(CharacterValueEventCommand, 38, true)
KESTREL_PLAIN_COMMAND(CharacterFloatCommand, 530, false)
KESTREL_PLAIN_COMMAND(LocalPositionQueryCommand, 656, false)
KESTREL_PLAIN_COMMAND(ItemTimeWindowCommand, 681, false)
KESTREL_PLAIN_COMMAND(ItemTimeWindowCommandB, 682, false)
KESTREL_PLAIN_COMMAND(ItemCountCommand, 680, false)
KESTREL_PLAIN_COMMAND(LocalItemReleaseCommand, 367, true)

/// Hint 11200 follows the local character's flag.
class CharacterFlagCommand final : public MessageCommand<CharacterFlagCommand, net::BattleMessage347> {
 public:
  static constexpr int kFlagHint = 11200;
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override {
    previous_ = false;
    MessageCommand<CharacterFlagCommand, net::BattleMessage347>::Dispose();
  }

 private:
  bool previous_ = false;
};

class CharacterAttributeCommand final : public MessageCommand<CharacterAttributeCommand, net::BattleMessage371> {
 public:
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override {
    previous_ = 0;
    MessageCommand<CharacterAttributeCommand, net::BattleMessage371>::Dispose();
  }

 private:
  float previous_ = 0;
};

}  // namespace kestrel::battle::routing
