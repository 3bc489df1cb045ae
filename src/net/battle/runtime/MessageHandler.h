#pragma once
// What a battle channel's registry files per message id: a descriptor that
// creates the message of its class for a received id and hands the finished
// message to the handler's callback.

#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>

#include "net/battle/runtime/IBattleMessage.h"

namespace kestrel::net {

class BattleSocketClient;

class IMessageHandler {
 public:
  virtual ~IMessageHandler() = default;
  virtual std::unique_ptr<IBattleMessage> CreateMessage() const = 0;
  virtual void Invoke(BattleSocketClient& client, IBattleMessage& message) const = 0;
  /// As Invoke; a handler that keeps the message past its call moves it out.
  virtual void InvokeOwned(BattleSocketClient& client, std::unique_ptr<IBattleMessage>& message) const {
    Invoke(client, *message);
  }
};

template <class TMessage>
using MessageHandlerCallback = std::function<void(BattleSocketClient&, TMessage&)>;

template <class TMessage>
class MessageHandler final : public IMessageHandler {
 public:
  using Callback = MessageHandlerCallback<TMessage>;
  explicit MessageHandler(Callback callback) : callback_(std::move(callback)) {}

  std::unique_ptr<IBattleMessage> CreateMessage() const override { return std::make_unique<TMessage>(); }
  /// A message of another class is std::bad_cast.
  void Invoke(BattleSocketClient& client, IBattleMessage& message) const override {
    auto* typed = dynamic_cast<TMessage*>(&message);
    if (!typed) throw std::bad_cast();
    if (callback_) callback_(client, *typed);
  }

 private:
  Callback callback_;
};

/// Who sends a message type: the client, the server or both.
enum class BattleDirection { ClientToServer, ServerToClient, Both };

}  // namespace kestrel::net
