#include "battle/BattleClient.h"

#include <exception>
#include <stdexcept>

#include "core/Log.h"
#include "net/battle/messages/BattleBuildCheck.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::battle {

namespace {

// Creates the catalogue's class for the id and hands the read message to the client.
class CatalogueHandler final : public net::IMessageHandler {
 public:
  CatalogueHandler(const net::BattleMessageInfo& info, BattleClient& client) : info_(info), client_(client) {}
  std::unique_ptr<net::IBattleMessage> CreateMessage() const override { return info_.create(); }
  // Only the channel's owned form reaches the routes; a borrowed message goes to the scripts' handlers.
  void Invoke(net::BattleSocketClient&, net::IBattleMessage& message) const override { client_.Dispatch(message); }
  void InvokeOwned(net::BattleSocketClient&, std::unique_ptr<net::IBattleMessage>& message) const override {
    client_.Dispatch(std::move(message));
  }

 private:
  const net::BattleMessageInfo& info_;
  BattleClient& client_;
};

}  // namespace

BattleClient::BattleClient(net::IMessageChannelSet* channels, BattleSessionInfo* info)
    : channels_(channels), info_(info) {}

BattleClient* BattleClient::Current() {
  return dynamic_cast<BattleClient*>(net::NetworkManager::GetInstance().GetClient());
}

void BattleClient::RegisterHandlers(net::BattleMessageRegistry& registry) {
  // Everything the server may send; of two classes of one id the first listed is the battle
  // connection's (the other pair belongs to the latency probe's connections).
  for (const net::BattleMessageInfo& info : net::BattleMessageTypes()) {
    if (info.direction == net::BattleDirection::ClientToServer) continue;
    registry.Add(info.id, this, std::make_shared<CatalogueHandler>(info, *this));
  }
}

bool BattleClient::AddRoute(uint32_t id, Route route) {
  if (!route || routes_.count(id)) return false;
  routes_.emplace(id, std::move(route));
  return true;
}

void BattleClient::SetHandler(uint32_t id, MessageHandler handler) {
  if (handler) {
    handlers_[id] = std::move(handler);
  } else {
    handlers_.erase(id);
  }
}

const net::BattleData11& BattleClient::FindPlayerEntry(const net::BattleMessage1006Fields& start, uint32_t playerId) {
  for (const auto* list : {&start.Field6, &start.Field7}) {
    for (const net::BattleData11& entry : *list) {
      if (entry.Field1 && entry.Field1->Value() == playerId) return entry;
    }
  }
  throw std::out_of_range("the battle start lists no entry of player " + std::to_string(playerId));
}

void BattleClient::Dispatch(std::unique_ptr<net::IBattleMessage> message) {
  if (!message) return;
  const uint32_t id = message->Id();
  ++received_[id];
  // The build check is the reply's own handler; a scripts' handler of the id still hears it.
  const bool checked = id == net::BattleMessage1014::MessageId;
  if (checked) {
    if (auto* check = dynamic_cast<net::BattleMessage1014*>(message.get()); check && !net::BattleBuildCheck::Check(*check)) {
      ++buildCheckFailures_;
    }
  }
  auto route = routes_.find(id);
  if (route == routes_.end()) {
    if (!checked || handlers_.count(id)) Dispatch(*message);
    return;
  }
  // A route that fails ends only its own call.
  try {
    route->second(message);
  } catch (const std::exception& e) {
    Log::Error("battle message " + std::to_string(id) + ": its handler failed: " + e.what());
  }
}

void BattleClient::Dispatch(net::IBattleMessage& message) {
  auto it = handlers_.find(message.Id());
  if (it == handlers_.end()) {
    ++dropped_;
    lastDropped_ = message.Id();
    ++(IsNoActionId(lastDropped_) ? noActionById_ : droppedById_)[lastDropped_];
    return;
  }
  // Copied: a handler may replace its own entry.
  MessageHandler handler = it->second;
  handler(message);
}

}  // namespace kestrel::battle
