/*
 * Runs one battle link over TCP with asio: lookup, connect, key exchange, then a loop of reads
 * beside a queue of writes. Each read goes to the receiver, whose result decides whether to read
 * on, pause, or send the client's public value; in that last case reading waits until the value is
 * written. Sends and closes may come from other threads, so one lock guards the socket and the
 * queue. The handlers hold a shared pointer to the connection, which keeps Impl and its buffers
 * alive while an operation is pending.
 */
#include "net/battle/runtime/BattleConnection.h"

#include <array>
#include <atomic>
#include <mutex>

#include "core/Log.h"
#include "core/RingBuffer.h"
#include "net/battle/runtime/BattleReceiver.h"
#include "net/battle/runtime/detail/BattleIo.h"
#include "net/crypto/ChaCha20.h"

namespace kestrel::net {

using asio::ip::tcp;

namespace {

constexpr size_t kReceiveBufferSize = 8192;

struct PendingWrite {
  NetWriterChunkPtr chunk;  // none: the client's public value
  int count = 0;
};

// Close makes pending operations end with this error, which the handlers don't treat as a loss of
// the link.
bool Aborted(const asio::error_code& ec) { return ec == asio::error::operation_aborted; }

}  // namespace

struct BattleConnection::Impl {
  Impl(detail::BattleIo& io, std::shared_ptr<ClientLink> l, std::shared_ptr<BattleMessageRegistry> registry,
       const BattleLinkSettings& settings)
      : resolver(io.Context()), socket(io.Context()), link(l), receiver(l, std::move(registry), settings) {}

  // Socket, closed flag, send cipher and send queue: under `lock`.
  std::mutex lock;
  tcp::resolver resolver;
  tcp::socket socket;
  bool closed = false;
  std::unique_ptr<crypto::ChaCha20Array> sendCipher;
  RingBuffer<PendingWrite> writes;  // the front one is being written
  // A member and not a local, since the write reads from it after the call that queued it has
  // returned.
  std::array<uint8_t, BattleReceiver::KeyLength> ownKey{};

  // The receive side: only the I/O thread.
  std::shared_ptr<ClientLink> link;
  std::array<uint8_t, kReceiveBufferSize> buffer{};
  BattleReceiver receiver;
  // A copy of the receiver's state for IsEnciphered, which can then be asked off the I/O thread
  // without touching the receiver.
  std::atomic<bool> enciphered{false};
};

namespace {

using Ptr = std::shared_ptr<BattleConnection>;
using Impl = BattleConnection::Impl;

void StartRead(const Ptr& self, Impl& c);

// Under c.lock.
void StartWriteLocked(const Ptr& self, Impl& c) {
  // One write is in flight at a time. Its entry stays at the front until the handler pops it,
  // because asio doesn't own the bytes it is sending.
  PendingWrite& front = c.writes.PeekFront();
  const uint8_t* data = front.chunk ? front.chunk->Bytes.data() : c.ownKey.data();
  const size_t size = static_cast<size_t>(front.count);
  asio::async_write(c.socket, asio::buffer(data, size), [self, &c](const asio::error_code& ec, size_t sent) {
    bool keySend = false;
    bool keySentWhole = false;
    {
      std::lock_guard guard(c.lock);
      PendingWrite done = c.writes.PopFront();  // a chunk goes back to its pool here
      keySend = !done.chunk;
      keySentWhole = !ec && sent == static_cast<size_t>(done.count);
      if (ec) {
        // The loss reaches the client through the receive side; the chunks go back to their pools.
        if (!Aborted(ec) && !c.closed) {
          Log::ErrorFormat("Battle send failed: {0}", ec.message());
          asio::error_code ignored;
          c.socket.shutdown(tcp::socket::shutdown_both, ignored);
        }
        c.writes.Clear();
      } else if (!c.writes.Empty() && !c.closed) {
        StartWriteLocked(self, c);
      }
    }
    // Done after the lock is released: the mutex is not recursive, so an onSent that calls
    // SendBytes would otherwise deadlock.
    if (!ec) {
      c.link->SetLastSend(c.link->Now());
      if (c.link->onSent) c.link->onSent();
    }
    if (keySend && !Aborted(ec) && c.link->IsAttached()) {
      // OnRead started no new read after queuing the public value; the reading takes up again here
      // if the receiver agrees.
      if (c.receiver.OnKeySent(keySentWhole)) StartRead(self, c);
    }
  });
}

void OnRead(const Ptr& self, Impl& c, const asio::error_code& ec, size_t n) {
  if (Aborted(ec)) return;
  {
    std::lock_guard guard(c.lock);
    if (c.closed) return;
  }
  if (ec || n == 0) {
    // End of file is the peer's ordinary close, so it is not logged, but it still posts Closed
    // below.
    if (ec && ec != asio::error::eof) Log::ErrorFormat("Battle receive failed: {0}", ec.message());
    c.link->Post(ClientEvent::Closed);
    return;
  }
  // The bytes are handled before another read is started, since that read reuses the same buffer.
  const BattleReceiver::Result r = c.receiver.OnReceived(c.buffer.data(), n);
  c.enciphered = c.receiver.IsEnciphered();
  // A full queue stops the reads here; the link's onRoom resumes them.
  if (r.paused) return;
  if (r.sendKey) {
    std::lock_guard guard(c.lock);
    if (c.closed) return;
    // The cipher is set and the public value queued under one lock, so whatever SendBytes queues
    // from then on is enciphered and goes after the value. The value itself bypasses SendBytes and
    // stays plain.
    c.sendCipher = std::make_unique<crypto::ChaCha20Array>(c.receiver.StreamKey(), 0, c.receiver.Nonce());
    std::copy(c.receiver.OwnKey().begin(), c.receiver.OwnKey().end(), c.ownKey.begin());
    // Sent as it is, ahead of everything else.
    c.writes.PushBack(PendingWrite{nullptr, static_cast<int>(c.ownKey.size())});
    if (c.writes.GetCount() == 1) StartWriteLocked(self, c);
    return;
  }
  if (r.receiveMore) StartRead(self, c);
}

// Takes the lock itself, so callers must have released it.
void StartRead(const Ptr& self, Impl& c) {
  std::lock_guard guard(c.lock);
  if (c.closed) return;
  c.socket.async_read_some(asio::buffer(c.buffer),
                           [self, &c](const asio::error_code& ec, size_t n) { OnRead(self, c, ec, n); });
}

void OnConnected(const Ptr& self, Impl& c, const asio::error_code& ec) {
  if (Aborted(ec)) return;
  {
    std::lock_guard guard(c.lock);
    if (c.closed) return;
    if (!ec) {
      asio::error_code ignored;
      // Turns off Nagle's delay so small messages go out at once; the link works without it, so a
      // failure is ignored.
      c.socket.set_option(tcp::no_delay(true), ignored);
    }
  }
  if (ec) {
    Log::ErrorFormat("Battle connect failed: {0}", ec.message());
    c.link->Post(ClientEvent::ConnectFailed);
    return;
  }
  StartRead(self, c);
}

}  // namespace

BattleConnection::BattleConnection(detail::BattleIo& io, std::shared_ptr<ClientLink> link,
                                   std::shared_ptr<BattleMessageRegistry> registry, const BattleLinkSettings& settings)
    : impl_(std::make_unique<Impl>(io, std::move(link), std::move(registry), settings)) {}

BattleConnection::~BattleConnection() = default;

// The object has to be owned by a shared_ptr already, or shared_from_this throws.
void BattleConnection::Connect(const std::string& host, int port) {
  Ptr self = shared_from_this();
  Impl& c = *impl_;
  std::lock_guard guard(c.lock);
  c.resolver.async_resolve(host, std::to_string(port),
                           [self, &c](const asio::error_code& ec, const tcp::resolver::results_type& results) {
                             if (Aborted(ec)) return;
                             if (ec) {
                               Log::ErrorFormat("Battle host lookup failed: {0}", ec.message());
                               c.link->Post(ClientEvent::ConnectFailed);
                               return;
                             }
                             // Held across the check and the start of the connect, so Close cannot
                             // come between them.
                             std::lock_guard g(c.lock);
                             if (c.closed) return;
                             asio::async_connect(c.socket, results, [self, &c](const asio::error_code& e, const tcp::endpoint&) {
                               OnConnected(self, c, e);
                             });
                           });
}

void BattleConnection::SendBytes(NetWriterChunkPtr chunk, int count) {
  Impl& c = *impl_;
  std::lock_guard guard(c.lock);
  if (c.closed || !chunk || count <= 0) return;  // the chunk goes back to its pool
  // Enciphers in place while queuing, under the same lock: a stream cipher's output depends on
  // position, so chunks must be processed in the order they are sent.
  if (c.sendCipher) c.sendCipher->Process(std::span<uint8_t>(chunk->Bytes.data(), static_cast<size_t>(count)));
  c.writes.PushBack(PendingWrite{std::move(chunk), count});
  // A count of 1 means no write was in flight; otherwise the running write's handler starts this
  // one.
  if (c.writes.GetCount() == 1) StartWriteLocked(shared_from_this(), c);
}

void BattleConnection::Close() {
  Impl& c = *impl_;
  std::lock_guard guard(c.lock);
  if (c.closed) return;
  // With this set, OnRead returns before posting Closed, so a local close isn't reported as a lost
  // link.
  c.closed = true;
  asio::error_code ignored;
  c.resolver.cancel();
  c.socket.close(ignored);
}

void BattleConnection::ResumeReading() {
  Ptr self = shared_from_this();
  Impl& c = *impl_;
  // On the I/O thread, which owns the receive side.
  asio::post(c.socket.get_executor(), [self, &c] {
    {
      std::lock_guard guard(c.lock);
      if (c.closed) return;
    }
    const BattleReceiver::Result r = c.receiver.Resume();
    // If the receiver asks for no more, the reads stay stopped until the next resume.
    if (r.receiveMore) StartRead(self, c);
  });
}

bool BattleConnection::IsEnciphered() const { return impl_->enciphered.load(); }

}  // namespace kestrel::net
