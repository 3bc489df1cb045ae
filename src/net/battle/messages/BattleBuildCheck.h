#pragma once
// The build check of the battle link: the client sends its five build texts
// in a BattleMessage1014 and checks a received one against the same texts,
// exactly (no trimming or case folding).

#include "net/battle/messages/messages_link.gen.h"
#include "net/battle/runtime/BattleLinkSettings.h"

namespace kestrel::net {

class BattleBuildCheck {
 public:
  /// A new message carrying the texts of the current link settings.
  static BattleMessage1014 Make();
  /// True when all five texts match; at the first difference logs one error
  /// naming the field and compares no further.
  static bool Check(const BattleMessage1014& message);
  static bool Check(const BattleMessage1014& message, const BattleLinkSettings& settings);
};

}  // namespace kestrel::net
