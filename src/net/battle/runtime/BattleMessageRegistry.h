#pragma once
// One table per battle channel from message id to the handler that creates
// and consumes that message. The first handler filed under an id keeps it.
//
// Handler objects file their methods explicitly:
//
//   void RegisterHandlers(BattleMessageRegistry& r) override {
//     r.Add<BattleMessage2001>(this, [this](BattleSocketClient&, BattleMessage2001& m) { OnPong(m); });
//   }
//
// Registration runs on the main thread; Find runs on the socket thread, so
// the table takes its own lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "net/battle/runtime/IBattleMessage.h"

namespace kestrel::net {

class BattleSocketClient;
class BattleMessageRegistry;

class IMessageHandler {
 public:
  virtual ~IMessageHandler() = default;
  virtual std::unique_ptr<IBattleMessage> CreateMessage() const = 0;
  virtual void Invoke(BattleSocketClient& client, IBattleMessage& message) const = 0;
};

template <class TMessage>
class MessageHandler final : public IMessageHandler {
 public:
  using Callback = std::function<void(BattleSocketClient&, TMessage&)>;
  explicit MessageHandler(Callback callback) : callback_(std::move(callback)) {}

  std::unique_ptr<IBattleMessage> CreateMessage() const override { return std::make_unique<TMessage>(); }
  void Invoke(BattleSocketClient& client, IBattleMessage& message) const override {
    auto* typed = dynamic_cast<TMessage*>(&message);
    if (!typed) throw std::bad_cast();
    if (callback_) callback_(client, *typed);
  }

 private:
  Callback callback_;
};

/// An object whose message handler methods a channel dispatches to.
class IBattleHandlerObject {
 public:
  virtual ~IBattleHandlerObject() = default;
  virtual void RegisterHandlers(BattleMessageRegistry& registry) = 0;
};

class BattleMessageRegistry {
 public:
  /// Files the handler under TMessage's id for owner, unless the id is taken.
  template <class TMessage>
  bool Add(const IBattleHandlerObject* owner, typename MessageHandler<TMessage>::Callback callback) {
    return Add(TMessage::MessageId, owner, std::make_shared<MessageHandler<TMessage>>(std::move(callback)));
  }
  bool Add(uint32_t id, const IBattleHandlerObject* owner, std::shared_ptr<const IMessageHandler> handler);

  /// Lets the object file its handlers; a null object does nothing.
  void RegisterHandlers(IBattleHandlerObject* object);
  /// Forgets every handler the object filed.
  void UnregisterHandlers(const IBattleHandlerObject* owner);

  /// The handler of the id, or null.
  std::shared_ptr<const IMessageHandler> Find(uint32_t id) const;
  size_t Count() const;

 private:
  struct Entry {
    const IBattleHandlerObject* owner;
    std::shared_ptr<const IMessageHandler> handler;
  };
  mutable std::mutex mutex_;
  std::unordered_map<uint32_t, Entry> entries_;
};

}  // namespace kestrel::net
