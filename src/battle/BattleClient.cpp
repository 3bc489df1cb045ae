#include "battle/BattleClient.h"

#include <exception>

#include "core/Log.h"
#include "net/battle/messages/BattleBuildCheck.h"
#include "net/battle/messages/catalog.gen.h"

namespace kestrel::battle {

namespace {

// Creates the catalogue's class for the id and hands the read message to the client.
class CatalogueHandler final : public net::IMessageHandler {
 public:
  CatalogueHandler(const net::BattleMessageInfo& info, BattleClient& client) : info_(info), client_(client) {}
  std::unique_ptr<net::IBattleMessage> CreateMessage() const override { return info_.create(); }
  void Invoke(net::BattleSocketClient&, net::IBattleMessage& message) const override { client_.Dispatch(message); }

 private:
  const net::BattleMessageInfo& info_;
  BattleClient& client_;
};

}  // namespace

BattleClient::BattleClient(net::IMessageChannelSet* channels, BattleSessionInfo* info)
    : channels_(channels), info_(info) {}

void BattleClient::RegisterHandlers(net::BattleMessageRegistry& registry) {
  registry.Add<net::BattleMessage1014>(this, [this](net::BattleSocketClient&, net::BattleMessage1014& m) {
    if (!net::BattleBuildCheck::Check(m)) ++buildCheckFailures_;
    Dispatch(m);
  });
  // Everything else the server may send; of two classes of one id the first listed is the battle
  // connection's (the other pair belongs to the latency probe's connections).
  for (const net::BattleMessageInfo& info : net::BattleMessageTypes()) {
    if (info.direction == net::BattleDirection::ClientToServer) continue;
    registry.Add(info.id, this, std::make_shared<CatalogueHandler>(info, *this));
  }
}

void BattleClient::SetHandler(uint32_t id, MessageHandler handler) {
  if (handler) {
    handlers_[id] = std::move(handler);
  } else {
    handlers_.erase(id);
  }
}

void BattleClient::Dispatch(net::IBattleMessage& message) {
  auto it = handlers_.find(message.Id());
  if (it == handlers_.end()) {
    ++dropped_;
    lastDropped_ = message.Id();
    return;
  }
  // Copied: a handler may replace its own entry.
  MessageHandler handler = it->second;
  handler(message);
}

}  // namespace kestrel::battle
