#include "net/battle/runtime/BattleSocketClient.h"

#include <array>
#include <cstdint>
#include <asio.hpp>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "net/battle/runtime/BattleMessageRegistry.h"
#include "net/battle/runtime/CoroutineDecoder.h"
#include "net/battle/runtime/NetByteQueue.h"
#include "net/battle/runtime/NetWriter.h"

namespace kestrel::net {

namespace {

using asio::ip::tcp;

enum EventKind { kReady = 1, kConnectFailed = 2, kMessage = 3, kClosed = 4, kUnregisteredId = 5 };

struct ClientEvent {
  int kind = 0;
  std::shared_ptr<const IMessageHandler> handler;
  std::unique_ptr<IBattleMessage> message;
  uint32_t id = 0;
};

enum Stage { kFirstByte, kData, kFailed };

// One connect's socket side. Every use of the socket, the event list and the
// attached flag is under `lock`; the completions on the I/O thread take it too.
struct Connection {
  Connection(asio::io_context& io, std::shared_ptr<BattleMessageRegistry> r)
      : resolver(io), socket(io), registry(std::move(r)) {}

  std::mutex lock;
  bool attached = true;
  std::deque<ClientEvent> events;

  tcp::resolver resolver;
  tcp::socket socket;
  std::shared_ptr<BattleMessageRegistry> registry;
  std::array<uint8_t, BattleSocketClient::ReceiveBufferSize> buffer{};
  NetByteQueue received;  // bytes not parsed yet
  CoroutineDecoder decoder;
  ClientEvent reading;  // the message being decoded, if any
  Stage stage = kFirstByte;
  std::deque<std::vector<uint8_t>> writes;  // the front one is being written

  void PostLocked(ClientEvent e) {
    if (attached) events.push_back(std::move(e));
  }
  void PostLocked(int kind) {
    ClientEvent e;
    e.kind = kind;
    PostLocked(std::move(e));
  }
};

using ConnectionPtr = std::shared_ptr<Connection>;

void StartRead(const ConnectionPtr& c);

void StartWrite(const ConnectionPtr& c) {
  asio::async_write(c->socket, asio::buffer(c->writes.front()), [c](const asio::error_code& ec, size_t) {
    std::lock_guard guard(c->lock);
    if (!c->attached) return;
    if (ec) {
      // The loss itself reaches the client through the receive side.
      if (ec != asio::error::operation_aborted) Log::ErrorFormat("Battle send failed: {0}", ec.message());
      c->writes.clear();
      return;
    }
    c->writes.pop_front();
    if (!c->writes.empty()) StartWrite(c);
  });
}

// Parses what has arrived; false when reading must stop.
bool ParseLocked(Connection& c) {
  for (;;) {
    if (!c.reading.message) {
      uint64_t id = 0;
      {
        NetByteQueue::Access access(c.received);
        const uint8_t* first = access.Peek(1);
        if (!first) return true;
        const int n = VarIntLength(*first);
        const uint8_t* p = access.Peek(static_cast<size_t>(n));
        if (!p) return true;
        id = DecodeVarUIntPayload(p, n);
        access.Consume(static_cast<size_t>(n));
      }
      const uint32_t id32 = static_cast<uint32_t>(id);
      // An id past 32 bits must not wrap onto a registered one.
      std::shared_ptr<const IMessageHandler> handler = id <= UINT32_MAX ? c.registry->Find(id32) : nullptr;
      if (!handler) {
        ClientEvent e;
        e.kind = kUnregisteredId;
        e.id = id32;
        c.PostLocked(std::move(e));
        return false;
      }
      c.reading.kind = kMessage;
      c.reading.message = handler->CreateMessage();
      c.reading.handler = std::move(handler);
      c.decoder.Start(*c.reading.message, c.received);
    }
    switch (c.decoder.Step()) {
      case CoroutineDecoder::Outcome::NeedMoreBytes:
        return true;
      case CoroutineDecoder::Outcome::Complete:
      case CoroutineDecoder::Outcome::NothingToRun:
        c.PostLocked(std::move(c.reading));
        c.reading = ClientEvent{};
        break;
      case CoroutineDecoder::Outcome::FormatError:
        c.reading = ClientEvent{};
        c.PostLocked(kClosed);
        return false;
    }
  }
}

void OnRead(const ConnectionPtr& c, const asio::error_code& ec, size_t n) {
  std::lock_guard guard(c->lock);
  if (!c->attached) return;
  if (ec || n == 0) {
    if (ec == asio::error::operation_aborted) return;
    if (ec && ec != asio::error::eof) Log::ErrorFormat("Battle receive failed: {0}", ec.message());
    c->PostLocked(kClosed);
    return;
  }
  if (c->stage == kFirstByte) {
    if (c->buffer[0] == 1) {
      Log::Error("The battle server asks for an enciphered connection, which this client does not offer");
      c->stage = kFailed;
      c->PostLocked(kClosed);
      return;
    }
    // Plain operation. The server sends nothing more until the client has spoken.
    c->stage = kData;
    c->PostLocked(kReady);
    StartRead(c);
    return;
  }
  c->received.Push(c->buffer.data(), n);
  if (ParseLocked(*c)) StartRead(c);
}

void StartRead(const ConnectionPtr& c) {
  c->socket.async_read_some(asio::buffer(c->buffer),
                            [c](const asio::error_code& ec, size_t n) { OnRead(c, ec, n); });
}

void OnConnected(const ConnectionPtr& c, const asio::error_code& ec) {
  std::lock_guard guard(c->lock);
  if (!c->attached) return;
  if (ec) {
    if (ec == asio::error::operation_aborted) return;
    Log::ErrorFormat("Battle connect failed: {0}", ec.message());
    c->PostLocked(kConnectFailed);
    return;
  }
  asio::error_code ignored;
  c->socket.set_option(tcp::no_delay(true), ignored);
  StartRead(c);
}

}  // namespace

struct BattleSocketClient::Impl {
  Impl() : work(asio::make_work_guard(io)) {}

  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::thread thread;

  mutable std::mutex lock;  // the client's own lock
  int state = StateClosed;
  ConnectionPtr connection;
  NetWriter writer;
};

BattleSocketClient::BattleSocketClient(std::shared_ptr<BattleMessageRegistry> registry)
    : registry_(registry ? std::move(registry) : std::make_shared<BattleMessageRegistry>()),
      impl_(std::make_unique<Impl>()) {}

BattleSocketClient::~BattleSocketClient() {
  Close();
  // Let the aborted completions run out, then stop the thread.
  impl_->work.reset();
  if (impl_->thread.joinable()) impl_->thread.join();
}

void BattleSocketClient::Connect(const std::string& host, int port) {
  Close();
  if (port <= 0 || port > 65535) {
    Log::ErrorFormat("Battle connect to {0}:{1} refused: bad port", host, port);
    // Reported like any connect failure, so the channel's failure path runs.
    std::lock_guard guard(impl_->lock);
    impl_->connection = std::make_shared<Connection>(impl_->io, registry_);
    impl_->state = StateConnecting;
    std::lock_guard inner(impl_->connection->lock);
    impl_->connection->PostLocked(kConnectFailed);
    return;
  }
  std::lock_guard guard(impl_->lock);
  if (!impl_->thread.joinable()) impl_->thread = std::thread([this] { impl_->io.run(); });
  ConnectionPtr c = std::make_shared<Connection>(impl_->io, registry_);
  impl_->connection = c;
  impl_->state = StateConnecting;
  std::lock_guard inner(c->lock);
  c->resolver.async_resolve(
      host, std::to_string(port), [c](const asio::error_code& ec, const tcp::resolver::results_type& results) {
        std::lock_guard g(c->lock);
        if (!c->attached) return;
        if (ec) {
          if (ec == asio::error::operation_aborted) return;
          Log::ErrorFormat("Battle host lookup failed: {0}", ec.message());
          c->PostLocked(kConnectFailed);
          return;
        }
        asio::async_connect(c->socket, results,
                            [c](const asio::error_code& e, const tcp::endpoint&) { OnConnected(c, e); });
      });
}

void BattleSocketClient::Close() {
  ConnectionPtr c;
  {
    std::lock_guard guard(impl_->lock);
    if (!impl_->connection) return;
    impl_->state = StateClosed;
    c = std::move(impl_->connection);
  }
  std::lock_guard guard(c->lock);
  c->attached = false;
  c->events.clear();
  asio::error_code ignored;
  c->resolver.cancel();
  c->socket.close(ignored);
}

int BattleSocketClient::GetState() const {
  std::lock_guard guard(impl_->lock);
  return impl_->state;
}

void BattleSocketClient::SendMessage(const IBattleMessage& message) {
  std::lock_guard guard(impl_->lock);
  NetWriter& w = impl_->writer;
  w.Reset();
  w.WriteVarUInt(message.Id());
  message.Write(w);
  const ConnectionPtr& c = impl_->connection;
  if (!c) return;
  std::lock_guard inner(c->lock);
  if (!c->socket.is_open()) return;
  c->writes.push_back(w.CopyBytes());
  w.Reset();
  if (c->writes.size() == 1) StartWrite(c);
}

void BattleSocketClient::Update() {
  for (;;) {
    ConnectionPtr c;
    {
      std::lock_guard guard(impl_->lock);
      c = impl_->connection;
    }
    if (!c) return;
    ClientEvent e;
    {
      std::lock_guard guard(c->lock);
      if (c->events.empty()) return;
      e = std::move(c->events.front());
      c->events.pop_front();
    }
    switch (e.kind) {
      case kReady: {
        {
          std::lock_guard guard(impl_->lock);
          if (impl_->connection != c) continue;
          impl_->state = StateConnected;
        }
        if (auto cb = OnReady) cb();
        break;
      }
      case kConnectFailed:
        Close();
        if (auto cb = OnConnectFailed) cb();
        break;
      case kMessage:
        if (e.handler && e.message) e.handler->Invoke(*this, *e.message);
        break;
      case kClosed:
        Close();
        if (auto cb = OnClosed) cb();
        break;
      case kUnregisteredId: {
        Close();
        if (auto cb = OnClosed) cb();
        if (auto cb = OnUnregisteredId) cb(e.id);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace kestrel::net
