/*
 * Runs the client's end of a battle connection from the main thread's Update: Open builds a
 * connection and a link as a pair, the socket side posts events to the link, and DispatchEvents
 * takes them off and calls the handlers and callbacks. The state turns connected only when a Ready
 * event is dispatched, and SendMessage drops messages before that. impl_->lock guards the state
 * and the pair; the hooks shared by all clients have a mutex of their own. Callbacks on the
 * dispatch path run with neither lock held, so they may close or reconnect.
 */
#include "net/battle/runtime/BattleSocketClient.h"

#include <atomic>
#include <mutex>

#include "core/Log.h"
#include "net/battle/runtime/BattleMessageRegistry.h"
#include "net/battle/runtime/NetWriter.h"
#include "net/battle/runtime/detail/BattleIo.h"

namespace kestrel::net {

namespace {

// One set for the whole process, shared by every client. Callers copy a function out under mutex
// and call it after unlocking, so a hook may itself replace the hooks.
struct Hooks {
  std::mutex mutex;
  std::function<bool()> suspended;
  std::function<bool()> battleRunning;
  std::function<void(engine::DateTime)> sent;
  std::function<void(engine::DateTime)> received;
};

Hooks& TheHooks() {
  static Hooks* hooks = new Hooks();  // read from socket threads to the end of the process
  return *hooks;
}

int64_t SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TellSent() {
  std::function<void(engine::DateTime)> hook;
  {
    std::lock_guard lock(TheHooks().mutex);
    hook = TheHooks().sent;
  }
  if (hook) hook(engine::DateTime::UtcNow());
}

}  // namespace

struct BattleSocketClient::Impl {
  // Declared first, so it is destroyed last, after the connection that was given a reference to
  // it.
  detail::BattleIo io;

  mutable std::mutex lock;  // the client's own lock
  int state = StateClosed;
  std::shared_ptr<BattleConnection> connection;
  std::shared_ptr<ClientLink> link;
  SendChunkCallback sendCallback;
  // Counts nanoseconds. Open gives the link the same clock, so link times and lastReceive can be
  // compared with one now.
  MonotonicClock clock = &SteadyNow;
  BattleQueueLimits limits;

  int64_t lastReceive = 0;  // main thread
};

void BattleSocketClient::SetWatchdogSources(std::function<bool()> timeoutsSuspended,
                                            std::function<bool()> battleRunning) {
  std::lock_guard lock(TheHooks().mutex);
  TheHooks().suspended = std::move(timeoutsSuspended);
  TheHooks().battleRunning = std::move(battleRunning);
}

void BattleSocketClient::SetActivityHooks(std::function<void(engine::DateTime)> sent,
                                          std::function<void(engine::DateTime)> received) {
  std::lock_guard lock(TheHooks().mutex);
  TheHooks().sent = std::move(sent);
  TheHooks().received = std::move(received);
}

BattleSocketClient::BattleSocketClient(std::shared_ptr<BattleMessageRegistry> registry)
    : registry_(registry ? std::move(registry) : std::make_shared<BattleMessageRegistry>()),
      impl_(std::make_unique<Impl>()) {
  impl_->lastReceive = impl_->clock();
  TellSent();
}

BattleSocketClient::~BattleSocketClient() {
  Close();
  impl_->io.Stop();
}

void BattleSocketClient::SetClock(MonotonicClock clock) {
  std::lock_guard guard(impl_->lock);
  impl_->clock = clock ? std::move(clock) : MonotonicClock(&SteadyNow);
  impl_->lastReceive = impl_->clock();
}

void BattleSocketClient::SetQueueLimits(const BattleQueueLimits& limits) {
  std::lock_guard guard(impl_->lock);
  impl_->limits = limits;
}

BattleQueueLimits BattleSocketClient::QueueLimits() const {
  std::lock_guard guard(impl_->lock);
  return impl_->limits;
}

size_t BattleSocketClient::PeakQueuedMessages() const {
  std::lock_guard guard(impl_->lock);
  return impl_->link ? impl_->link->PeakMessages() : 0;
}

size_t BattleSocketClient::PeakQueuedBytes() const {
  std::lock_guard guard(impl_->lock);
  return impl_->link ? impl_->link->PeakBytes() : 0;
}

void BattleSocketClient::Connect(const std::string& host, int port) {
  if (port <= 0 || port > 65535) {
    Close();
    Log::ErrorFormat("Battle connect to {0}:{1} refused: bad port", host, port);
    // Reported like any connect failure, so the channel's failure path runs.
    Open([](BattleConnection&) {});
    // The event waits in the link, so OnConnectFailed runs from DispatchEvents and not from inside
    // Connect.
    std::shared_ptr<ClientLink> link;
    {
      std::lock_guard guard(impl_->lock);
      link = impl_->link;
    }
    if (link) link->Post(ClientEvent::ConnectFailed);
    return;
  }
  Open([&](BattleConnection& c) { c.Connect(host, port); });
}

void BattleSocketClient::Open(const std::function<void(BattleConnection&)>& start) {
  // Ahead of the guard below, because Close takes the same non-recursive lock; it also leaves at
  // most one connection per client.
  Close();
  impl_->io.EnsureRunning();
  std::lock_guard guard(impl_->lock);
  auto link = std::make_shared<ClientLink>(impl_->clock, impl_->limits);
  link->onSent = &TellSent;
  auto connection =
      std::make_shared<BattleConnection>(impl_->io, link, registry_, BattleLinkSettings::Current());
  // A strong pointer here would let the link keep the connection alive; once the connection is
  // gone, onRoom does nothing.
  std::weak_ptr<BattleConnection> weak = connection;
  link->onRoom = [weak] {
    if (auto c = weak.lock()) c->ResumeReading();
  };
  impl_->connection = connection;
  impl_->link = link;
  impl_->sendCallback = [connection](NetWriterChunkPtr chunk, int count) {
    connection->SendBytes(std::move(chunk), count);
  };
  impl_->state = StateConnecting;
  impl_->lastReceive = impl_->clock();
  // start runs under the client's lock, as does the sent hook after it, so neither may call a
  // client method that takes that lock.
  start(*connection);
  TellSent();
}

void BattleSocketClient::Close() {
  std::shared_ptr<BattleConnection> connection;
  std::shared_ptr<ClientLink> link;
  {
    std::lock_guard guard(impl_->lock);
    if (!impl_->connection) return;
    // State and callback change under the lock, so a SendMessage that gets the lock later is
    // dropped and not handed to a closed connection.
    impl_->state = StateClosed;
    connection = std::move(impl_->connection);
    link = std::move(impl_->link);
    impl_->sendCallback = nullptr;
  }
  connection->Close();
  // After the client's lock: the two are never held together.
  link->Detach();
}

int BattleSocketClient::GetState() const {
  std::lock_guard guard(impl_->lock);
  return impl_->state;
}

std::shared_ptr<BattleConnection> BattleSocketClient::Connection() const {
  std::lock_guard guard(impl_->lock);
  return impl_->connection;
}

int64_t BattleSocketClient::LastSendTime() const {
  std::lock_guard guard(impl_->lock);
  return impl_->link ? impl_->link->LastSend() : 0;
}

bool BattleSocketClient::SendMessage(const IBattleMessage& message) {
  // Held through the whole write and flush, so messages sent from several threads do not mix their
  // chunks. A message's Write must not call back into the client's locking methods.
  std::lock_guard guard(impl_->lock);
  if (impl_->state != StateConnected || !impl_->sendCallback) {
    Log::Notice("Battle message " + std::to_string(message.Id()) + " dropped: the battle connection is not up");
    return false;
  }
  std::unique_ptr<NetWriter> writer = NetWriter::Get();
  try {
    writer->WriteVarUInt(message.Id());
    message.Write(*writer);
  } catch (...) {
    // A partial message never reaches the socket.
    NetWriter::Release(std::move(writer));
    throw;
  }
  writer->Flush(impl_->sendCallback);
  NetWriter::Release(std::move(writer));
  return true;
}

void BattleSocketClient::ConnectionWatchdog() {
  std::function<bool()> suspended;
  std::function<bool()> battleRunning;
  {
    std::lock_guard lock(TheHooks().mutex);
    suspended = TheHooks().suspended;
    battleRunning = TheHooks().battleRunning;
  }
  if (suspended && suspended()) return;
  std::shared_ptr<ClientLink> link;
  int64_t now = 0;
  {
    std::lock_guard guard(impl_->lock);
    if (impl_->state != StateConnected) return;
    link = impl_->link;
    now = impl_->clock();
  }
  const auto limit = std::chrono::nanoseconds(battleRunning && battleRunning() ? BattleSilenceLimit : IdleSilenceLimit);
  const int limitSeconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
  // Silence of exactly the limit is allowed. With a limit of 10 s, a last send 10.0 s ago passes
  // and one 10.1 s ago closes the connection.
  if (now - link->LastSend() > limit.count()) {
    Log::Notice("No battle send completed for more than " + std::to_string(limitSeconds) + " s; the connection is closed");
    Close();
    TellSent();
    if (auto cb = OnClosed) cb();
    return;
  }
  if (now - impl_->lastReceive > limit.count()) {
    Log::Notice("No battle message arrived for more than " + std::to_string(limitSeconds) + " s; the connection is closed");
    Close();
    impl_->lastReceive = now;
    if (auto cb = OnClosed) cb();
  }
}

void BattleSocketClient::CheckBacklog() {
  std::shared_ptr<ClientLink> link;
  {
    std::lock_guard guard(impl_->lock);
    if (impl_->state == StateClosed) return;
    link = impl_->link;
  }
  if (!link) return;
  const BattleQueueLimits& limits = link->Limits();
  const int64_t since = link->BacklogSince();
  // A since of 0 means no backlog is running. With a maxBacklog of 2000 ms and since at 5 s, the
  // connection closes once Now is past 7 s.
  if (since == 0 || link->Now() - since <= std::chrono::nanoseconds(limits.maxBacklog).count()) return;
  Log::ErrorFormat(
      "The battle server sends faster than the client takes its messages: the connection's queue stayed at its "
      "limit of {0} messages or {1} bytes for more than {2} ms; the connection is closed",
      limits.maxMessages, limits.maxBytes, limits.maxBacklog.count());
  Close();
  if (auto cb = OnClosed) cb();
}

void BattleSocketClient::Update() {
  ConnectionWatchdog();
  DispatchEvents();
  // Last, so this frame's dispatch can take messages off the queue before the backlog is judged.
  CheckBacklog();
}

void BattleSocketClient::DispatchEvents() {
  size_t handed = 0;
  int64_t start = 0;
  for (;;) {
    // Fetched anew on each pass, as a callback may have closed or replaced the connection; the
    // count carries on, so the budget holds for the whole frame.
    std::shared_ptr<ClientLink> link;
    {
      std::lock_guard guard(impl_->lock);
      link = impl_->link;
    }
    if (!link) return;
    // The frame's budget: what is left waits for the next frame, in order.
    const BattleQueueLimits& limits = link->Limits();
    if (handed == 0) start = link->Now();
    if (handed >= limits.dispatchPerFrame) return;
    // The time is tested only after the first message, so a tiny dispatchTime still lets one
    // message through per frame.
    if (handed > 0 && link->Now() - start > std::chrono::nanoseconds(limits.dispatchTime).count()) return;
    ClientEvent e;
    if (!link->Take(e)) return;
    switch (e.kind) {
      case ClientEvent::Ready: {
        {
          std::lock_guard guard(impl_->lock);
          // A Ready taken from a link that was replaced meanwhile must not mark the new connection
          // as connected.
          if (impl_->link != link) continue;
          impl_->state = StateConnected;
          impl_->lastReceive = impl_->clock();
        }
        if (auto cb = OnReady) cb();
        break;
      }
      case ClientEvent::ConnectFailed:
        // Closing before the callback lets it call Connect without the new connection being closed
        // afterwards; the closing cases below keep the same order.
        Close();
        if (auto cb = OnConnectFailed) cb();
        break;
      case ClientEvent::Message: {
        ++handed;
        impl_->lastReceive = link->Now();
        std::function<void(engine::DateTime)> received;
        {
          std::lock_guard lock(TheHooks().mutex);
          received = TheHooks().received;
        }
        if (received) received(engine::DateTime::UtcNow());
        // The event holds the handler found at parse time, so a message already queued still
        // reaches it after UnregisterHandlers.
        if (e.handler && e.message) e.handler->InvokeOwned(*this, e.message);
        break;
      }
      case ClientEvent::Closed:
        Close();
        if (auto cb = OnClosed) cb();
        break;
      case ClientEvent::UnregisteredId:
        Close();
        if (auto cb = OnClosed) cb();
        if (auto cb = OnUnregisteredId) cb(e.id);
        break;
      default:
        break;
    }
  }
}

}  // namespace kestrel::net
