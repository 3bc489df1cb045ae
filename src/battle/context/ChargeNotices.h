#pragma once
// The battle context's charge event: the server's notices that a character's
// item charge runs, raised by the battle decoder. A system of the context
// (BattleContext::AddSystem), made on first use. Main thread only.

#include <cstdint>
#include <memory>

#include "battle/context/ContextEvent.h"

namespace kestrel::battle {

class BattleContext;

/// Groups by the character named first (or else second) and the kind (0 or 1).
struct ChargeNotice {
  bool skip = false;
  uint32_t milliseconds = 0;
  uint8_t firstCharacterId = 0;
  uint8_t secondCharacterId = 0;
  int32_t kind = 0;
  uint8_t count = 0;
};

class ChargeNotices {
 public:
  ContextEvent<ChargeNotice> Noticed;
  /// The context's event (made the first time it is asked for); subscribers may keep it weakly.
  static std::shared_ptr<ChargeNotices> Of(BattleContext& context);
  static void Raise(BattleContext& context, const ChargeNotice& notice) { Of(context)->Noticed.Raise(notice); }
};

}  // namespace kestrel::battle
