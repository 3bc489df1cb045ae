#pragma once
// Received commands for the battle's rule variants: the selected variant's
// mode and value and its setting, and the owner of a variant. The variants
// are the battle scene's variant switcher's; a variant whose body has no
// rules, or an id the switcher does not list, changes nothing.

#include "battle/routing/PlainCommands.h"
#include "net/battle/messages/messages_notices.gen.h"

namespace kestrel::battle::routing {

KESTREL_PLAIN_COMMAND(VariantValueCommand, 110, true)
/// Also broadcasts the setting (event 40: key, value) to whoever listens.
KESTREL_PLAIN_COMMAND(VariantSettingCommand, 120, true)

class VariantOwnerCommand final : public PlainCommand<VariantOwnerCommand, net::BattleMessage112, true> {
 public:
  /// Shown for a variant another player took, in session mode 1 only.
  static constexpr int kTakenHint = 62;
  static constexpr int kHintMode = 1;
  void Execute() override;
};

}  // namespace kestrel::battle::routing
