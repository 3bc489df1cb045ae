#pragma once
// What game code reaches of the battle channel set.

#include <string>

#include "core/Callback.h"

namespace kestrel::net {

class IBattleHandlerObject;
class IBattleMessage;

class IMessageChannelSet {
 public:
  virtual ~IMessageChannelSet() = default;
  virtual bool IsChannelConnected(int id) const = 0;
  virtual int NextSerial() = 0;
  virtual void Connect(int id, const std::string& host, int port, IBattleHandlerObject* handler) = 0;
  virtual void Connect(int id, IBattleHandlerObject* handler) = 0;
  virtual void RegisterHandlers(int id, Callback<> connected, Callback<int> status, Callback<> error,
                                Callback<> closed) = 0;
  virtual void Send(int id, const IBattleMessage& message) = 0;
  virtual void EnableHeartbeat(int id, bool enabled) = 0;
  /// Closes the channel (its Closed handlers run) and removes it.
  virtual void CloseChannel(int id) = 0;
  /// Forgets the handlers registered for the id.
  virtual void RemoveHandlers(int id) = 0;
};

}  // namespace kestrel::net
