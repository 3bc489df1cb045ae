/*
 * Keeps the battle channels by id and, apart from them, the handlers that game code registers by
 * id. Connect creates a channel when the id has none, and CreateChannel wires its events to look
 * up the handlers of that id at the moment an event fires. Error and Closed also take the channel
 * out of the set, through RemoveChannel. UpdateAll drives the channels, and since handlers may add
 * or remove channels during any event, loops that can reach handlers run over copies of the map.
 */
#include "net/channels/MessageChannelSet.h"

#include <exception>
#include <vector>

#include "core/Log.h"
#include "engine/Text.h"
#include "net/battle/runtime/IBattleMessage.h"
#include "net/channels/PeriodicTimer.h"

namespace kestrel::net {

namespace {

// The copy also holds a reference to each channel, so one removed during the loop stays alive
// until the loop is done.
std::vector<std::shared_ptr<MessageChannel>> Snapshot(const std::map<int, std::shared_ptr<MessageChannel>>& map) {
  std::vector<std::shared_ptr<MessageChannel>> list;
  list.reserve(map.size());
  for (const auto& [id, channel] : map) list.push_back(channel);
  return list;
}

[[noreturn]] void Fail(std::string_view format, int id) {
  throw ChannelError(engine::FormatText(format, id));
}

}  // namespace

MessageChannelSet::MessageChannelSet(TimerService& timers) : timers_(timers) {}

MessageChannelSet::~MessageChannelSet() {
  // Nobody is told any more: the owners of the handlers may be gone.
  handlers_.clear();
  for (const auto& channel : Snapshot(channels_)) {
    // Disposing a channel closes its client, which may throw; an exception that left the
    // destructor would end the program.
    channel->ClearEvents();
    try {
      channel->Dispose();
    } catch (...) {
    }
  }
}

bool MessageChannelSet::IsChannelConnected(int id) const {
  std::shared_ptr<MessageChannel> channel = GetChannel(id);
  return channel && channel->IsConnected();
}

int MessageChannelSet::NextSerial() { return nextSerial_++; }

// The handler object is used only when a new channel is created; a channel that already exists
// under the id keeps the one it has.
void MessageChannelSet::Connect(int id, const std::string& host, int port, IBattleHandlerObject* handler) {
  std::shared_ptr<MessageChannel> channel = GetOrCreateChannel(id, handler);
  if (!channel) Fail("Battle channel {0} could not be created", id);
  if (channel->IsConnected()) Fail("Battle channel {0} is already connected", id);
  // Stored before the attempt, so the overload without an address can retry even when this connect
  // fails. Other ids leave the stored address alone.
  if (id == BattleChannel) {
    host_ = host;
    port_ = port;
  }
  channel->Connect(host, port);
}

void MessageChannelSet::Connect(int id, IBattleHandlerObject* handler) {
  // Tested first, so a refused reconnect does not leave a new, unconnected channel in the set.
  if (host_.empty()) Fail("Battle channel {0} cannot reconnect: no address was connected before", id);
  std::shared_ptr<MessageChannel> channel = GetOrCreateChannel(id, handler);
  if (!channel) Fail("Battle channel {0} could not be created", id);
  if (channel->IsConnected()) Fail("Battle channel {0} is already connected", id);
  channel->Connect(host_, port_);
}

void MessageChannelSet::Send(int id, const IBattleMessage& message) {
  // Until login is accepted, the battle channel drops all but the listed ids without an error.
  // With no loginAccepted_ function set, they are dropped as well. Other channels are not held
  // back.
  if (id == BattleChannel && !preLoginAllowed_.contains(static_cast<int>(message.Id()))) {
    if (!loginAccepted_ || !loginAccepted_()) return;
  }
  std::shared_ptr<MessageChannel> channel = GetChannel(id);
  // The sent_ hook hears only of messages the channel reports as sent, so a count built on it
  // leaves out the dropped ones.
  if (channel && channel->Send(message) && sent_) sent_(id, message);
}

void MessageChannelSet::EnableHeartbeat(int id, bool enabled) {
  if (std::shared_ptr<MessageChannel> channel = GetChannel(id)) channel->SetHeartbeat(enabled);
}

void MessageChannelSet::CloseChannel(int id) {
  std::shared_ptr<MessageChannel> channel = GetChannel(id);
  if (!channel) return;
  std::exception_ptr error;
  try {
    channel->Close();
  } catch (...) {
    error = std::current_exception();
  }
  // The relay of Closed has usually removed the channel by now, and this second call finds little
  // to do. It matters when a Closed handler throws, because the relay then stops before its own
  // removal.
  RemoveChannel(channel);
  if (error) std::rethrow_exception(error);
}

void MessageChannelSet::RegisterHandlers(int id, Callback<> connected, Callback<int> status, Callback<> error,
                                         Callback<> closed) {
  // Handlers belong to the id, not to a channel: they can be registered before the channel exists,
  // and they stay for the next one when it is removed.
  ChannelHandlers& set = handlers_[id];
  if (connected) set.connected = set.connected + connected;
  if (status) set.status = set.status + status;
  if (error) set.error = set.error + error;
  if (closed) set.closed = set.closed + closed;
}

void MessageChannelSet::UnregisterHandlers(int id, Callback<> connected, Callback<int> status, Callback<> error,
                                           Callback<> closed) {
  ChannelHandlers* set = GetHandlers(id);
  if (!set) return;
  if (connected) set->connected = set->connected - connected;
  if (status) set->status = set->status - status;
  if (error) set->error = set->error - error;
  if (closed) set->closed = set->closed - closed;
}

void MessageChannelSet::RemoveHandlers(int id) { handlers_.erase(id); }

void MessageChannelSet::AddHandlerObject(int id, IBattleHandlerObject* object) {
  // Unlike the registered handlers, an object is not remembered for later: with no channel under
  // the id, the call has no effect.
  if (std::shared_ptr<MessageChannel> channel = GetChannel(id)) channel->AddHandlerObject(object);
}

void MessageChannelSet::RemoveHandlerObject(int id, IBattleHandlerObject* object) {
  if (std::shared_ptr<MessageChannel> channel = GetChannel(id)) channel->RemoveHandlerObject(object);
}

void MessageChannelSet::UpdateAll() {
  // Catches per channel, so one that throws does not keep the others from their update in this
  // frame.
  auto update = [](const std::shared_ptr<MessageChannel>& channel) {
    try {
      channel->Update();
    } catch (const std::exception& e) {
      Log::Exception(e);
    } catch (...) {
      Log::Exception(std::current_exception());
    }
  };
  // A handler can call UpdateAll again from inside an update. The inner call takes its own
  // snapshot, because clearing or refilling updating_ would break the outer loop that is walking
  // it.
  if (inUpdate_) {
    for (const auto& channel : Snapshot(channels_)) update(channel);
    return;
  }
  inUpdate_ = true;
  updating_.clear();
  for (const auto& [id, channel] : channels_) updating_.push_back(channel);
  for (const auto& channel : updating_) update(channel);
  // The channels are not held past the frame: a closed one goes now.
  updating_.clear();
  inUpdate_ = false;
}

void MessageChannelSet::CloseAll() {
  // The events are left in place here, so Closed handlers still run, and their relay erases
  // entries from channels_ during the loop. The handlers are forgotten only afterwards.
  for (const auto& channel : Snapshot(channels_)) {
    try {
      channel->Dispose();
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
  channels_.clear();
  handlers_.clear();
}

std::shared_ptr<MessageChannel> MessageChannelSet::GetChannel(int id) const {
  auto it = channels_.find(id);
  return it == channels_.end() ? nullptr : it->second;
}

std::shared_ptr<MessageChannel> MessageChannelSet::GetOrCreateChannel(int id, IBattleHandlerObject* handler) {
  if (std::shared_ptr<MessageChannel> channel = GetChannel(id)) return channel;
  return CreateChannel(id, handler);
}

std::shared_ptr<MessageChannel> MessageChannelSet::CreateChannel(int id, IBattleHandlerObject* handler) {
  auto channel = std::make_shared<MessageChannel>(id, timers_);
  channel->CreateClient();
  if (heartbeatSent_) channel->SetHeartbeatSentHook(heartbeatSent_);
  // The channel owns these callbacks, so a shared pointer captured in them would make it own
  // itself and never be freed.
  std::weak_ptr<MessageChannel> weak = channel;
  channel->Connected = Callback<>([this, weak] { Relay(weak, &ChannelHandlers::connected, false); });
  channel->Error = Callback<>([this, weak] { Relay(weak, &ChannelHandlers::error, true); });
  channel->Closed = Callback<>([this, weak] { Relay(weak, &ChannelHandlers::closed, true); });
  // A failed connect does not remove the channel, so Status has no removal step, unlike Error and
  // Closed.
  channel->Status = Callback<int>([this, weak](const int& value) {
    std::shared_ptr<MessageChannel> c = weak.lock();
    if (!c) return;
    if (ChannelHandlers* set = GetHandlers(c->GetId())) {
      Callback<int> status = set->status;
      status(value);
    }
  });
  channel->AddHandlerObject(handler);
  // Replacing a stale channel of the same id must not leave it running.
  if (std::shared_ptr<MessageChannel> old = GetChannel(id)) RemoveChannel(old);
  channels_[id] = channel;
  return channel;
}

void MessageChannelSet::Relay(const std::weak_ptr<MessageChannel>& weak, Callback<> ChannelHandlers::*list,
                              bool remove) {
  // The reference keeps the channel alive through its handlers and its removal. The handlers run
  // first and still find the channel in the set.
  std::shared_ptr<MessageChannel> channel = weak.lock();
  if (!channel) return;
  if (ChannelHandlers* set = GetHandlers(channel->GetId())) {
    // A copy, since a handler may change this list or erase the whole entry through RemoveHandlers
    // while it runs.
    Callback<> handlers = set->*list;
    handlers();
  }
  if (remove) RemoveChannel(channel);
}

void MessageChannelSet::RemoveChannel(const std::shared_ptr<MessageChannel>& channel) {
  if (!channel) return;
  // The argument may refer to a pointer that goes away during the removal, so a reference of its
  // own is held.
  std::shared_ptr<MessageChannel> hold = channel;
  // Must come before Dispose, which closes the channel and would raise Closed, and so lead back
  // here. It also means that after an Error the Closed handlers are not called.
  hold->ClearEvents();
  auto it = channels_.find(hold->GetId());
  // Erases only this very channel. If an Error handler closes channel 1 and connects 1 anew, the
  // relay then removes the old channel, and the new entry under 1 stays.
  if (it != channels_.end() && it->second == hold) channels_.erase(it);
  hold->Dispose();
}

// The pointer holds until the entry is erased; adding other ids does not move it.
ChannelHandlers* MessageChannelSet::GetHandlers(int id) {
  auto it = handlers_.find(id);
  return it == handlers_.end() ? nullptr : &it->second;
}

}  // namespace kestrel::net
