#pragma once
// The heartbeat a battle channel sends every 2 s while connected; no fields.

#include "net/battle/runtime/IBattleMessage.h"

namespace kestrel::net {

class BattleMessage2000 final : public IBattleMessage {
 public:
  static constexpr uint32_t MessageId = 2000;
  uint32_t Id() const override { return MessageId; }
  void Write(NetWriter&) const override {}
};

}  // namespace kestrel::net
