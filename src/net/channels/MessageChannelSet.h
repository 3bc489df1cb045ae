#pragma once
// The battle connection's channels by id. Channel 2 is the battle server;
// further channels take ids from NextSerial (10000, 10001, ...). Until the
// battle login has been accepted, channel 2 sends only the login message
// (1005) and silently drops everything else; other ids are never held back.
//
// Handlers registered per id hear their channel's events; they are looked up
// when an event fires, so they may be registered before or after the channel
// exists, and they outlive channels. A channel is removed after Error and
// Closed and kept after Status, so it can be connected again.
//
// Main thread only (the heartbeats run on timer threads inside the channels).

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/channels/IMessageChannelSet.h"
#include "net/channels/MessageChannel.h"

namespace kestrel::net {

/// Raised by the connect operations; the text says which case it was.
class ChannelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ChannelHandlers {
  Callback<> connected;
  Callback<> error;
  Callback<> closed;
  Callback<int> status;
};

class MessageChannelSet final : public IMessageChannelSet {
 public:
  static constexpr int BattleChannel = 2;
  static constexpr int FirstSerial = 10000;
  static constexpr int LoginMessageId = 1005;

  explicit MessageChannelSet(TimerService& timers);
  ~MessageChannelSet() override;
  MessageChannelSet(const MessageChannelSet&) = delete;
  MessageChannelSet& operator=(const MessageChannelSet&) = delete;

  bool IsChannelConnected(int id) const override;
  int NextSerial() override;
  /// Raises ChannelError when no channel could be made or it is already connected.
  void Connect(int id, const std::string& host, int port, IBattleHandlerObject* handler) override;
  /// Connects again to the address of channel 2's last connect; ChannelError without one.
  void Connect(int id, IBattleHandlerObject* handler) override;
  void Send(int id, const IBattleMessage& message) override;
  void EnableHeartbeat(int id, bool enabled) override;
  void CloseChannel(int id) override;
  void RegisterHandlers(int id, Callback<> connected, Callback<int> status, Callback<> error,
                        Callback<> closed) override;
  void UnregisterHandlers(int id, Callback<> connected, Callback<int> status, Callback<> error, Callback<> closed);
  void RemoveHandlers(int id) override;
  void AddHandlerObject(int id, IBattleHandlerObject* object);
  void RemoveHandlerObject(int id, IBattleHandlerObject* object);
  /// Each channel's socket events, each in its own error guard.
  void UpdateAll();
  /// Disposes every channel (their Closed handlers run), then empties both maps.
  void CloseAll();

  std::shared_ptr<MessageChannel> GetChannel(int id) const;
  std::shared_ptr<MessageChannel> GetOrCreateChannel(int id, IBattleHandlerObject* handler);
  std::shared_ptr<MessageChannel> CreateChannel(int id, IBattleHandlerObject* handler);
  void RemoveChannel(const std::shared_ptr<MessageChannel>& channel);
  ChannelHandlers* GetHandlers(int id);

  size_t ChannelCount() const { return channels_.size(); }
  size_t HandlerSetCount() const { return handlers_.size(); }
  const std::string& Host() const { return host_; }
  int Port() const { return port_; }

  // Hooks filled by higher layers.
  /// Whether the battle login has been accepted (stage above 1); unset means not yet.
  void SetLoginAcceptedSource(std::function<bool()> source) { loginAccepted_ = std::move(source); }
  /// Given to every channel made from now on.
  void SetHeartbeatSentHook(MessageChannel::HeartbeatSentHook hook) { heartbeatSent_ = std::move(hook); }
  /// Told of every message Send handed to a socket (the heartbeats are the channels' own and not among them).
  using SentHook = std::function<void(int id, const IBattleMessage& message)>;
  void SetSentHook(SentHook hook) { sent_ = std::move(hook); }

 private:
  void Relay(const std::weak_ptr<MessageChannel>& channel, Callback<> ChannelHandlers::*list, bool remove);

  TimerService& timers_;
  std::map<int, std::shared_ptr<MessageChannel>> channels_;
  // UpdateAll's copy of the channels (an update may open or close one), kept
  // between frames so a frame allocates nothing; a nested UpdateAll makes its own.
  std::vector<std::shared_ptr<MessageChannel>> updating_;
  bool inUpdate_ = false;
  std::map<int, ChannelHandlers> handlers_;
  std::set<int> preLoginAllowed_{LoginMessageId};
  std::string host_;
  int port_ = 0;
  int nextSerial_ = FirstSerial;
  std::function<bool()> loginAccepted_;
  MessageChannel::HeartbeatSentHook heartbeatSent_;
  SentHook sent_;
};

}  // namespace kestrel::net
