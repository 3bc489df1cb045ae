/*
 * Runs one connection by passing calls to a socket client and turning the client's callbacks into
 * the channel's events. CreateClient must come before Connect; once the connection is ready,
 * Connected is raised and the heartbeat timer is switched on. Event handlers may tear the channel
 * down while they run, so the code works on local copies of the client pointer and of each event.
 * Dispose ends it all: the client is closed, the timer stopped and the client dropped.
 */
#include "net/channels/MessageChannel.h"

#include <exception>

#include "core/Log.h"
#include "net/battle/messages/messages_link.gen.h"
#include "net/battle/runtime/BattleMessageRegistry.h"
#include "net/battle/runtime/BattleSocketClient.h"
#include "net/channels/PeriodicTimer.h"

namespace kestrel::net {

MessageChannel::MessageChannel(int id, TimerService& timers)
    : id_(id), registry_(std::make_shared<BattleMessageRegistry>()) {
  // The timer exists from the start but stays disabled until OnReady, so no tick does work before
  // there is a connection.
  heartbeat_ = timers.CreateTimer(HeartbeatInterval, [this] { OnHeartbeatTimer(); });
  heartbeat_->SetEnabled(false);
}

MessageChannel::~MessageChannel() {
  if (heartbeat_) heartbeat_->Dispose();
}

void MessageChannel::CreateClient() {
  auto client = std::make_shared<BattleSocketClient>(registry_);
  client->OnClosed = [this] { OnConnectionLost(); };
  client->OnUnregisteredId = [this](uint32_t id) { OnUnregisteredId(id); };
  // The client gets its callbacks before it is published under the lock, so a tick never meets one
  // half set up.
  std::lock_guard lock(lock_);
  client_ = std::move(client);
}

void MessageChannel::Connect(const std::string& host, int port) {
  std::shared_ptr<BattleSocketClient> client = client_;
  if (!client) {
    Log::ErrorFormat("Battle channel {0} has no client to connect", id_);
    return;
  }
  client->Connect(host, port);
  client->OnReady = [this] { OnReady(); };
  client->OnConnectFailed = [this] { OnConnectFailed(); };
}

bool MessageChannel::Send(const IBattleMessage& message) {
  std::shared_ptr<BattleSocketClient> client = client_;
  return client && client->SendMessage(message);
}

void MessageChannel::Update() {
  // Held here: a handler may dispose this channel from inside the client's Update.
  if (std::shared_ptr<BattleSocketClient> client = client_) client->Update();
}

int MessageChannel::ClientState() const {
  std::shared_ptr<BattleSocketClient> client = client_;
  return client ? client->GetState() : BattleSocketClient::StateClosed;
}

MessageChannel::QueueReport MessageChannel::ClientQueue() const {
  std::shared_ptr<BattleSocketClient> client = client_;
  QueueReport report;
  if (!client) return report;
  const BattleQueueLimits limits = client->QueueLimits();
  report.maxMessages = limits.maxMessages;
  report.maxBytes = limits.maxBytes;
  report.peakMessages = client->PeakQueuedMessages();
  report.peakBytes = client->PeakQueuedBytes();
  return report;
}

bool MessageChannel::IsConnected() const { return ClientState() == BattleSocketClient::StateConnected; }
bool MessageChannel::IsActive() const { return ClientState() != BattleSocketClient::StateClosed; }

void MessageChannel::SetHeartbeat(bool enabled) {
  if (heartbeat_) heartbeat_->SetEnabled(enabled);
}

// Leaves client_ in place; only Dispose drops it. A second call therefore closes the client again
// and raises Closed again, unless ClearEvents came between.
void MessageChannel::Close() {
  if (std::shared_ptr<BattleSocketClient> client = client_) {
    try {
      client->Close();
    } catch (const std::exception& e) {
      Log::ErrorFormat("Closing battle channel {0} failed: {1}", id_, e.what());
      Callback<> closed = Closed;
      closed();
      throw;
    }
  }
  Callback<> closed = Closed;
  closed();
}

void MessageChannel::Dispose() {
  // An error from Close is kept until the end, so the timer and the client go in any case before
  // the caller hears of it.
  std::exception_ptr error;
  try {
    Close();
  } catch (...) {
    error = std::current_exception();
  }
  // Outside the channel lock: a running tick may be waiting for it.
  if (heartbeat_) {
    heartbeat_->Dispose();
    heartbeat_.reset();
  }
  // Declared outside the locked block, so that if this is the last reference the client is
  // destroyed after the lock is released.
  std::shared_ptr<BattleSocketClient> gone;
  {
    std::lock_guard lock(lock_);
    gone = std::move(client_);
  }
  if (error) std::rethrow_exception(error);
}

void MessageChannel::AddHandlerObject(IBattleHandlerObject* object) { registry_->RegisterHandlers(object); }

void MessageChannel::RemoveHandlerObject(IBattleHandlerObject* object) {
  if (object) registry_->UnregisterHandlers(object);
}

void MessageChannel::ClearEvents() {
  Connected = nullptr;
  Error = nullptr;
  Closed = nullptr;
  Status = nullptr;
}

void MessageChannel::SetHeartbeatSentHook(HeartbeatSentHook hook) {
  std::lock_guard lock(lock_);
  heartbeatSent_ = std::move(hook);
}

// The lock is held for the whole tick, so Dispose cannot take the client away in the middle of a
// send. The hook runs under it too and must not call anything that takes the lock again, such as
// SetHeartbeatSentHook, since the mutex is not recursive.
void MessageChannel::OnHeartbeatTimer() {
  std::lock_guard lock(lock_);
  if (!client_) return;
  if (client_->GetState() != BattleSocketClient::StateConnected) return;
  if (heartbeatSent_) heartbeatSent_(std::chrono::steady_clock::now());
  const BattleMessage2000 heartbeat;
  client_->SendMessage(heartbeat);
}

void MessageChannel::OnReady() {
  Callback<> connected = Connected;
  Connected = nullptr;  // never again for this channel
  connected();
  // Comes after the handlers, so a heartbeat they switched off is on again here. If they disposed
  // the channel, the timer is gone and SetHeartbeat does nothing.
  SetHeartbeat(true);
}

// A failed connect leaves the channel in place for another attempt.
void MessageChannel::OnConnectFailed() {
  Callback<int> status = Status;
  Status = nullptr;
  status(1);
}

// A lost connection ends the channel.
void MessageChannel::OnConnectionLost() {
  // A copy, because the handler the channel set installs here removes the channel, which clears
  // Error while it is still running.
  Callback<> error = Error;
  error();
}

// Raises Error just as a lost connection does, so in a channel set one unknown id ends the
// channel.
void MessageChannel::OnUnregisteredId(uint32_t id) {
  Log::ErrorFormat("Battle channel {0} received message id {1}, which has no handler", id_, id);
  Callback<> error = Error;
  error();
}

}  // namespace kestrel::net
