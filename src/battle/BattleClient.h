#pragma once
// The battle message router in its least form: the handler object of battle
// channel 2. It files a handler for every message the server may send, so a
// known message never ends the battle connection; the build check (1014) is
// checked against this build's texts, and every other message goes to the
// handler that game code or the scripts set for its id, or is read and
// dropped. An id outside the catalogue still closes the connection: the
// stream has no lengths to skip it by.
//
// Handlers run on the main thread inside the channel's update.

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "net/battle/runtime/BattleMessageRegistry.h"

namespace kestrel {
class BattleSessionInfo;
}
namespace kestrel::net {
class IMessageChannelSet;
}

namespace kestrel::battle {

class BattleClient final : public net::IBattleHandlerObject {
 public:
  using MessageHandler = std::function<void(net::IBattleMessage& message)>;

  BattleClient(net::IMessageChannelSet* channels, BattleSessionInfo* info);

  void RegisterHandlers(net::BattleMessageRegistry& registry) override;

  /// The handler of received messages of this id (replaces an earlier one; empty removes it).
  void SetHandler(uint32_t id, MessageHandler handler);
  bool HasHandler(uint32_t id) const { return handlers_.count(id) != 0; }

  /// Messages read and dropped so far, and the id of the last one.
  int DroppedCount() const { return dropped_; }
  uint32_t LastDroppedId() const { return lastDropped_; }
  /// Build checks that failed.
  int BuildCheckFailures() const { return buildCheckFailures_; }

  net::IMessageChannelSet* Channels() const { return channels_; }
  BattleSessionInfo* SessionInfo() const { return info_; }

  /// Called for every message the registry hands over.
  void Dispatch(net::IBattleMessage& message);

 private:
  net::IMessageChannelSet* channels_;
  BattleSessionInfo* info_;
  std::unordered_map<uint32_t, MessageHandler> handlers_;
  int dropped_ = 0;
  uint32_t lastDropped_ = 0;
  int buildCheckFailures_ = 0;
};

}  // namespace kestrel::battle
