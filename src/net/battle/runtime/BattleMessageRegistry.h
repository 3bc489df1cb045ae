#pragma once
// One table per battle channel from message id to the handler that creates
// and consumes that message. The first handler filed under an id keeps it, so
// of two classes sharing an id (1 and 1B, 2 and 2B) the one filed first is
// what a received id creates.
//
// Handler objects file their methods explicitly, in declaration order:
//
//   void RegisterHandlers(BattleMessageRegistry& r) override {
//     r.Add<BattleMessage2001>(this, [this](BattleSocketClient&, BattleMessage2001& m) { OnPong(m); });
//   }
//
// and free functions file as static handlers:
//
//   r.AddStatic<BattleMessage2001>(&OnPong);   // void OnPong(BattleSocketClient&, BattleMessage2001&)
//
// A handler's message class must be a battle message with the public statics
// MessageId, HandlerType and CallbackType; the templates check that, and the
// callback's parameters, when the registration compiles.
//
// Registration runs on the main thread; Find runs on the socket thread, so
// the table takes its own lock.

#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "net/battle/runtime/IBattleMessage.h"
#include "net/battle/runtime/MessageHandler.h"

namespace kestrel::net {

class BattleMessageRegistry;

/// A battle message class as a handler may name it.
template <class T>
concept BattleMessageClass = std::derived_from<T, IBattleMessage> && std::default_initializable<T> && requires {
  { T::MessageId } -> std::convertible_to<uint32_t>;
  typename T::HandlerType;
  typename T::CallbackType;
} && std::derived_from<typename T::HandlerType, IMessageHandler>;

/// An object whose message handler methods a channel dispatches to.
class IBattleHandlerObject {
 public:
  virtual ~IBattleHandlerObject() = default;
  virtual void RegisterHandlers(BattleMessageRegistry& registry) = 0;
};

class BattleMessageRegistry {
 public:
  /// Files the handler under TMessage's id for owner, unless the id is taken.
  template <BattleMessageClass TMessage, class F>
    requires std::invocable<F&, BattleSocketClient&, TMessage&>
  bool Add(const IBattleHandlerObject* owner, F&& callback) {
    using Handler = typename TMessage::HandlerType;
    using Callback = typename TMessage::CallbackType;
    return Add(TMessage::MessageId, owner, std::make_shared<Handler>(Callback(std::forward<F>(callback))));
  }
  /// Files a free function as an unbound handler (no owner).
  template <BattleMessageClass TMessage>
  bool AddStatic(void (*handler)(BattleSocketClient&, TMessage&)) {
    using Handler = typename TMessage::HandlerType;
    using Callback = typename TMessage::CallbackType;
    return Add(TMessage::MessageId, nullptr, std::make_shared<Handler>(Callback(handler)));
  }
  bool Add(uint32_t id, const IBattleHandlerObject* owner, std::shared_ptr<const IMessageHandler> handler);

  /// Lets the object file its handlers; a null object does nothing.
  void RegisterHandlers(IBattleHandlerObject* object);
  /// Runs a registration of free functions (a handler type's static handlers).
  void RegisterStaticHandlers(void (*registerAll)(BattleMessageRegistry&));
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
