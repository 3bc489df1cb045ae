/*
 * Serves one client connection at a time on an asio thread, while other threads script it and wait
 * for results. Incoming bytes pass the key exchange, if there is one, and enter a queue that Parse
 * decodes message by message, recording each and sending the responder's answers. Outgoing
 * messages pass SendBytes, which holds or enciphers them, then Write, which queues them, and
 * StartWrite, which keeps one write in flight. Connections belong to the I/O thread, so public
 * calls that touch one post to it; settings, records and counters are shared under one mutex, with
 * a condition variable to wake the waits.
 */
#include "peers/BattlePeer.h"

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "core/Log.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/battle/runtime/BattleLinkSettings.h"
#include "net/battle/runtime/CoroutineDecoder.h"
#include "net/battle/runtime/NetByteQueue.h"
#include "net/battle/runtime/NetWriter.h"
#include "net/crypto/ChaCha20.h"
#include "net/crypto/KeyExchange.h"
#include "peers/RequestAudit.h"

namespace kestrel::peers {

using asio::ip::tcp;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr uint32_t kHeartbeatId = 2000;
constexpr uint32_t kUnregisteredId = 999;
constexpr uint32_t kUnknownMessageId = 4000;
constexpr size_t kKeyLength = 16;
constexpr std::chrono::milliseconds kChunkGap{2};

struct Connection {
  explicit Connection(asio::io_context& io) : socket(io), pause(io), gap(io) {}

  tcp::socket socket;
  asio::steady_timer pause;
  asio::steady_timer gap;  // between the chunks of a message sent in chunks
  std::array<uint8_t, 8192> buffer{};
  BattlePeer::Mode mode = BattlePeer::Mode::Plain;
  bool handshakeDone = false;
  bool failed = false;
  bool open = true;
  std::array<uint8_t, kKeyLength> privateValue{};
  std::array<uint8_t, kKeyLength> publicValue{};
  Bytes clientKey;
  std::array<uint8_t, 12> nonce{};
  std::unique_ptr<net::crypto::ChaCha20Array> sendCipher;
  net::NetByteQueue queue;
  net::CoroutineDecoder decoder;
  std::unique_ptr<net::IBattleMessage> reading;
  uint32_t readingId = 0;
  struct Out {
    Bytes bytes;
    bool pauseAfter = false;  // a chunk of a message: the next write waits a moment
  };
  std::deque<Out> writes;  // the front one is being written
  size_t chunksLeft = 0;   // chunks still to cut the coming messages into
  std::vector<Bytes> held;   // sends before the handshake
  size_t receivedBytes = 0;
  Bytes floodUnit;  // one encoded message, repeated while floodLeft lasts
  size_t floodLeft = 0;
};

using ConnectionPtr = std::shared_ptr<Connection>;

}  // namespace

struct BattlePeer::Impl : std::enable_shared_from_this<BattlePeer::Impl> {
  Impl() : work(asio::make_work_guard(io)), acceptor(io) {}

  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  tcp::acceptor acceptor;
  std::thread thread;
  int port = 0;

  // Settings, records and counters: under mutex.
  mutable std::mutex mutex;
  std::condition_variable changed;
  Mode mode = Mode::Plain;
  Opening opening = Opening::Normal;
  std::string nonce = net::BattleLinkSettings::Current().nonce;
  std::vector<std::shared_ptr<net::IBattleMessage>> greeting;
  std::map<uint32_t, Responder> responders;
  Observer observer;
  std::map<uint32_t, std::function<std::unique_ptr<net::IBattleMessage>()>> classes;
  std::vector<Received> received;
  int heartbeats = 0;
  int accepts = 0;
  int decodeErrors = 0;
  bool clientConnected = false;
  bool handshakeDone = false;
  size_t receivedBytes = 0;
  size_t floodSent = 0;
  size_t trickledStart = 0;
  size_t chunksSent = 0;
  RequestAudit audit;

  // I/O thread only.
  ConnectionPtr current;

  // The predicate runs with the mutex held, so it must read the fields directly: a public getter
  // would lock the same mutex again and deadlock. On a timeout the predicate is tested once more
  // and its value returned.
  template <class P>
  bool Wait(std::chrono::milliseconds timeout, P pred) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, pred);
  }
  void Notify() { changed.notify_all(); }

  void Accept() {
    auto self = shared_from_this();
    auto c = std::make_shared<Connection>(io);
    acceptor.async_accept(c->socket, [self, c](const asio::error_code& ec) {
      if (ec) return;
      self->OnAccepted(c);
      self->Accept();
    });
  }

  void OnAccepted(const ConnectionPtr& c) {
    // An old connection that is still open is closed while it is current, so clientConnected drops
    // to false before the new client sets it to true again.
    if (current) Close(current);
    current = c;
    asio::error_code ignored;
    c->socket.set_option(tcp::no_delay(true), ignored);
    Opening how;
    std::vector<std::shared_ptr<net::IBattleMessage>> hello;
    {
      std::lock_guard lock(mutex);
      ++accepts;
      clientConnected = true;
      handshakeDone = false;
      receivedBytes = 0;
      c->mode = mode;
      how = opening;
      hello = greeting;
      std::string n = nonce;
      // The cipher takes exactly 12 bytes: "abc" becomes abc and nine spaces, and a longer nonce
      // is cut.
      n.resize(12, ' ');
      std::copy(n.begin(), n.end(), c->nonce.begin());
    }
    audit.OnConnection();
    Notify();
    Read(c);
    if (how == Opening::Silent) return;
    if (c->mode == Mode::Plain) {
      Bytes opener{0};
      if (how == Opening::DataAfterMode) {
        for (const auto& m : hello) {
          Bytes b = Encode(*m);
          opener.insert(opener.end(), b.begin(), b.end());
        }
        // These messages are in the opener already; left in hello, they would be sent twice by
        // FinishHandshake.
        hello.clear();
      }
      Write(c, std::move(opener));
      FinishHandshake(c, hello);
      return;
    }
    net::crypto::KeyExchange::MakeKeyPair(c->publicValue, c->privateValue);
    Bytes opener{1};
    if (how == Opening::DegenerateKey) {
      Bytes one(kKeyLength, 0);
      one[0] = 1;
      opener.insert(opener.end(), one.begin(), one.end());
    } else {
      opener.insert(opener.end(), c->publicValue.begin(), c->publicValue.end());
    }
    if (how == Opening::ExtraKeyBytes) opener.push_back(0x5A);
    if (how == Opening::SplitKey) {
      Bytes rest(opener.begin() + 6, opener.end());
      opener.resize(6);
      Write(c, std::move(opener));
      c->pause.expires_after(std::chrono::milliseconds(150));
      auto self = shared_from_this();
      c->pause.async_wait([self, c, rest](const asio::error_code& ec) mutable {
        // Cancelling the timer does not stop a handler already queued with success, so open is
        // tested as well.
        if (!ec && c->open) self->Write(c, std::move(rest));
      });
      return;
    }
    // The opening goes straight to Write, because SendBytes would hold it back until the handshake
    // it is part of is done.
    Write(c, std::move(opener));
  }

  // Plain: after the mode byte; enciphered: once the client's value is in.
  void FinishHandshake(const ConnectionPtr& c, const std::vector<std::shared_ptr<net::IBattleMessage>>& hello) {
    // This must come first, or SendBytes would put the messages below back into held. chunksLeft
    // is set only now, so an opener that is already queued goes out whole.
    c->handshakeDone = true;
    {
      std::lock_guard lock(mutex);
      handshakeDone = true;
      c->chunksLeft = trickledStart;
    }
    Notify();
    for (const auto& m : hello) SendBytes(c, Encode(*m));
    std::vector<Bytes> held = std::move(c->held);
    for (Bytes& b : held) SendBytes(c, std::move(b));
  }

  void Read(const ConnectionPtr& c) {
    auto self = shared_from_this();
    c->socket.async_read_some(asio::buffer(c->buffer), [self, c](const asio::error_code& ec, size_t n) {
      if (ec || n == 0) {
        self->Gone(c);
        return;
      }
      self->OnBytes(c, c->buffer.data(), n);
      // OnBytes may have closed the connection when no shared key came out. The next read reuses
      // the buffer, so it starts only after OnBytes has returned.
      if (c->open) self->Read(c);
    });
  }

  void OnBytes(const ConnectionPtr& c, const uint8_t* data, size_t n) {
    if (c->mode == Mode::Enciphered && !c->handshakeDone) {
      // TCP may split the client's value or join it to what follows. If 10 bytes arrive and then
      // 9, the first 10 and the next 6 complete the value, and the last 3 go on as message bytes.
      const size_t take = std::min(n, kKeyLength - c->clientKey.size());
      c->clientKey.insert(c->clientKey.end(), data, data + take);
      data += take;
      n -= take;
      if (c->clientKey.size() < kKeyLength) return;
      auto shared = net::crypto::KeyExchange::ComputeSharedKey(c->privateValue, c->clientKey);
      if (!shared) {
        Close(c);
        return;
      }
      std::array<uint8_t, 32> key;
      std::copy(shared->begin(), shared->end(), key.begin());
      std::copy(shared->begin(), shared->end(), key.begin() + 16);
      // Both ciphers must stand before FinishHandshake, which sends messages, and before the
      // leftover bytes are appended to the queue.
      c->sendCipher = std::make_unique<net::crypto::ChaCha20Array>(key, 0, c->nonce);
      c->queue.SetCipher(key, 0, c->nonce);
      std::vector<std::shared_ptr<net::IBattleMessage>> hello;
      {
        std::lock_guard lock(mutex);
        hello = greeting;
      }
      FinishHandshake(c, hello);
      if (n == 0) return;
    }
    c->queue.Append(data, n);
    c->receivedBytes += n;
    {
      std::lock_guard lock(mutex);
      receivedBytes = c->receivedBytes;
    }
    Parse(c);
  }

  // Decodes as many messages as the queue holds and returns when the next one is incomplete.
  // Encode puts no length in front of a body, so a message's end is found only by decoding it.
  // After an unknown id or a format error the next start cannot be found, and failed stops the
  // parsing for good, though the connection stays open.
  void Parse(const ConnectionPtr& c) {
    while (!c->failed) {
      if (!c->reading) {
        uint64_t id = 0;
        {
          net::NetByteQueue::Access access(c->queue);
          const uint8_t* first = access.Peek(1);
          if (!first) return;
          const int len = net::VarIntLength(*first);
          const uint8_t* p = access.Peek(static_cast<size_t>(len));
          if (!p) return;
          id = net::DecodeVarUIntPayload(p, len);
          access.Consume(static_cast<size_t>(len));
        }
        std::function<std::unique_ptr<net::IBattleMessage>()> create;
        {
          std::lock_guard lock(mutex);
          auto it = classes.find(static_cast<uint32_t>(id));
          // The id was read as 64 bits; without the range test, 4294969296 would be taken for
          // 2000.
          if (id <= UINT32_MAX && it != classes.end()) create = it->second;
        }
        const net::BattleMessageInfo* info = id <= UINT32_MAX ? net::FindBattleMessage(static_cast<uint32_t>(id)) : nullptr;
        if (!create && !info) {
          audit.OnUndecodable(static_cast<uint32_t>(id), "no message has this id");
          Record(Received{static_cast<uint32_t>(id), nullptr}, true);
          c->failed = true;
          return;
        }
        c->reading = create ? create() : info->create();
        c->readingId = static_cast<uint32_t>(id);
        c->decoder.Start(*c->reading, c->queue);
      }
      const auto outcome = c->decoder.Step();
      if (outcome == net::CoroutineDecoder::Outcome::NeedMoreBytes) return;
      if (outcome != net::CoroutineDecoder::Outcome::Complete) {
        audit.OnUndecodable(c->readingId, "its bytes do not decode as that message");
        Record(Received{c->readingId, nullptr}, true);
        c->failed = true;
        return;
      }
      Received r{c->readingId, std::shared_ptr<net::IBattleMessage>(std::move(c->reading))};
      Responder responder;
      {
        std::lock_guard lock(mutex);
        auto it = responders.find(r.id);
        if (it != responders.end()) responder = it->second;
      }
      audit.OnDecoded(r.id, *r.message);
      Record(r, false);
      if (responder) {
        // Called without the mutex, so a responder may use the peer's getters and setters. It runs
        // on the I/O thread, so it must not wait for further messages: nothing is read until it
        // returns.
        for (const auto& answer : responder(r)) {
          if (answer) SendBytes(c, Encode(*answer));
        }
      }
    }
  }

  // The observer runs outside the mutex and before the message is recorded, so once a wait sees
  // the new count, the observer has already returned. A message that cannot be decoded reaches the
  // observer and the error count, but not received.
  void Record(Received r, bool error) {
    Observer watch;
    {
      std::lock_guard lock(mutex);
      watch = observer;
    }
    if (watch) watch(r);
    {
      std::lock_guard lock(mutex);
      if (error) {
        ++decodeErrors;
      } else {
        if (r.id == kHeartbeatId) ++heartbeats;
        received.push_back(std::move(r));
      }
    }
    Notify();
  }

  // The stream cipher advances with every byte, so bytes must be enciphered in the order in which
  // they are written. Both steps happen here on the I/O thread, and writes is first in, first out.
  void SendBytes(const ConnectionPtr& c, Bytes bytes) {
    if (!c->open || bytes.empty()) return;
    if (c->mode == Mode::Enciphered && !c->handshakeDone) {
      c->held.push_back(std::move(bytes));
      return;
    }
    if (c->sendCipher) c->sendCipher->Process(bytes);
    Write(c, std::move(bytes));
  }

  void Write(const ConnectionPtr& c, Bytes bytes) {
    // Asked before queueing: a non-empty queue means that a write or a chunk gap is pending, and
    // its handler starts the next one. A second async_write on the socket at the same time could
    // mix the bytes of two messages.
    const bool idle = c->writes.empty();
    if (c->chunksLeft > 0 && bytes.size() > 1) {
      // Cut where the reader is mid-value: chunk lengths cycle through 1, 2, 3 and 5 bytes, and each
      // chunk goes out on its own a moment before the next, so the client reads the message a few
      // bytes at a time.
      static constexpr size_t kLengths[] = {1, 2, 3, 5};
      size_t at = 0;
      size_t chunks = 0;
      // With 5 chunks left, a 12-byte message is cut into 1, 2, 3, 5 and 1 bytes. With 3 left, it
      // goes out as 1, 2, 3 and a rest of 6. The lengths start again at 1 for each message, while
      // chunksLeft runs on.
      for (; at < bytes.size() && c->chunksLeft > 0; ++chunks, --c->chunksLeft) {
        const size_t n = std::min(kLengths[chunks % 4], bytes.size() - at);
        c->writes.push_back({Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(at + n)),
                             true});
        at += n;
      }
      if (at < bytes.size()) c->writes.push_back({Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end())});
      std::lock_guard lock(mutex);
      chunksSent += chunks;
    } else {
      c->writes.push_back({std::move(bytes)});
    }
    if (idle) StartWrite(c);
  }

  void StartWrite(const ConnectionPtr& c) {
    auto self = shared_from_this();
    // The write uses the front element's bytes until its handler runs. Adding to the back of a
    // deque leaves references to its elements valid, and the front is removed only in the handler.
    asio::async_write(c->socket, asio::buffer(c->writes.front().bytes), [self, c](const asio::error_code& ec, size_t) {
      if (ec) {
        c->writes.clear();
        return;
      }
      const bool pause = c->writes.front().pauseAfter;
      c->writes.pop_front();
      if (c->writes.empty()) {
        self->FloodMore(c);
      } else if (pause) {
        c->gap.expires_after(kChunkGap);
        c->gap.async_wait([self, c](const asio::error_code& waited) {
          // A closed connection writes no more: what is left goes, so a close waiting on it is not held.
          if (waited || !c->open) {
            c->writes.clear();
            return;
          }
          if (!c->writes.empty()) self->StartWrite(c);
        });
      } else {
        self->StartWrite(c);
      }
    });
  }

  // One batch of the flood at a time, each once the last is out: the peer
  // holds 64 KiB however long the flood, and stalls when the client stops reading.
  void FloodMore(const ConnectionPtr& c) {
    if (!c->open || c->floodLeft == 0 || c->floodUnit.empty() || !c->writes.empty()) return;
    // A 100-byte message goes out in batches of 655 copies, 65500 bytes; one longer than 64 KiB
    // goes one at a time.
    const size_t n = std::min(c->floodLeft, std::max<size_t>(1, 65536 / c->floodUnit.size()));
    Bytes batch;
    batch.reserve(n * c->floodUnit.size());
    for (size_t i = 0; i < n; ++i) batch.insert(batch.end(), c->floodUnit.begin(), c->floodUnit.end());
    c->floodLeft -= n;
    {
      std::lock_guard lock(mutex);
      floodSent += n;
    }
    SendBytes(c, std::move(batch));
  }

  // The write queue is left alone, because a write in flight still uses its front element; the
  // handlers clear it once the closed socket fails them.
  void Close(const ConnectionPtr& c) {
    if (!c->open) return;
    c->open = false;
    asio::error_code ignored;
    c->pause.cancel();
    c->gap.cancel();
    c->socket.shutdown(tcp::socket::shutdown_both, ignored);
    c->socket.close(ignored);
    Gone(c);
  }

  void Gone(const ConnectionPtr& c) {
    c->open = false;
    // The pending read of a replaced connection ends with an error after the new client is in; it
    // must not report the new one as gone.
    if (current != c) return;
    {
      std::lock_guard lock(mutex);
      clientConnected = false;
    }
    Notify();
  }

  // After a close requested while writes are still queued: close once they are out.
  void CloseAfterWrites(const ConnectionPtr& c) {
    if (c->writes.empty()) {
      Close(c);
      return;
    }
    auto self = shared_from_this();
    // Posting itself again instead of blocking lets the write handlers run in between. A failed
    // write clears the queue, which ends the wait too. FloodMore refills the queue in the same
    // handler that empties it, so a running flood goes out in full before the close.
    asio::post(io, [self, c] { self->CloseAfterWrites(c); });
  }
};

BattlePeer::BattlePeer() : impl_(std::make_shared<Impl>()) {}

BattlePeer::~BattlePeer() { Stop(); }

// Meant to be called once: Stop drops the work guard, and nothing restarts the io_context. The
// mode given here, even by default, replaces one set earlier. The first accept is set up before
// the thread starts, so the acceptor is not used by two threads at once.
int BattlePeer::Start(Mode mode, int port) {
  SetMode(mode);
  tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port));
  impl_->acceptor.open(ep.protocol());
  impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
  impl_->acceptor.bind(ep);
  impl_->acceptor.listen();
  impl_->port = impl_->acceptor.local_endpoint().port();
  impl_->Accept();
  impl_->thread = std::thread([impl = impl_] { impl->io.run(); });
  return impl_->port;
}

// Joins the I/O thread, so it must not be called from an observer or responder. The closing is
// posted because the sockets belong to that thread. A second call finds no joinable thread and
// returns.
void BattlePeer::Stop() {
  if (!impl_->thread.joinable()) return;
  auto impl = impl_;
  asio::post(impl->io, [impl] {
    asio::error_code ignored;
    impl->acceptor.close(ignored);
    if (impl->current) impl->Close(impl->current);
    impl->current.reset();
  });
  // Closing ends every pending operation, so the thread runs out of work.
  impl->work.reset();
  impl->thread.join();
}

int BattlePeer::Port() const { return impl_->port; }

void BattlePeer::SetMode(Mode mode) {
  std::lock_guard lock(impl_->mutex);
  impl_->mode = mode;
}

void BattlePeer::SetOpening(Opening opening) {
  std::lock_guard lock(impl_->mutex);
  impl_->opening = opening;
}

void BattlePeer::SetTrickledStart(size_t chunks) {
  std::lock_guard lock(impl_->mutex);
  impl_->trickledStart = chunks;
}

void BattlePeer::SetNonce(std::string nonce) {
  std::lock_guard lock(impl_->mutex);
  impl_->nonce = std::move(nonce);
}

void BattlePeer::SetGreeting(std::vector<std::shared_ptr<net::IBattleMessage>> messages) {
  std::lock_guard lock(impl_->mutex);
  impl_->greeting = std::move(messages);
}

// The function runs on the I/O thread and must return an object, since Parse dereferences it.
// Setting an empty function brings back the catalogue's class.
void BattlePeer::SetMessageClass(uint32_t id, std::function<std::unique_ptr<net::IBattleMessage>()> create) {
  std::lock_guard lock(impl_->mutex);
  impl_->classes[id] = std::move(create);
}

void BattlePeer::SetResponder(uint32_t id, Responder responder) {
  std::lock_guard lock(impl_->mutex);
  impl_->responders[id] = std::move(responder);
}

void BattlePeer::SetObserver(Observer observer) {
  std::lock_guard lock(impl_->mutex);
  impl_->observer = std::move(observer);
}

// Send and Flood run this on the caller's thread, so the message may change or be destroyed once
// they return.
Bytes BattlePeer::Encode(const net::IBattleMessage& message) {
  net::NetWriter w;
  w.WriteVarUInt(message.Id());
  message.Write(w);
  return w.CopyBytes();
}

void BattlePeer::Send(const net::IBattleMessage& message) { SendRaw(Encode(message)); }

// Without a client the bytes are dropped; they are not kept for the next one.
void BattlePeer::SendRaw(Bytes bytes) {
  auto impl = impl_;
  asio::post(impl->io, [impl, bytes = std::move(bytes)]() mutable {
    if (impl->current) impl->SendBytes(impl->current, std::move(bytes));
  });
}

void BattlePeer::SendFault(Fault fault) {
  net::NetWriter w;
  switch (fault) {
    case Fault::Garbage:
      // The build check (1014) whose first text claims a length beyond any limit.
      w.WriteVarUInt(1014);
      w.WriteVarUInt(0xFFFFFFFFull);
      w.WriteBytes(Bytes(8, 0x02));
      SendRaw(w.CopyBytes());
      return;
    case Fault::UnregisteredId:
      w.WriteVarUInt(kUnregisteredId);
      SendRaw(w.CopyBytes());
      return;
    case Fault::UnknownWithBody:
      w.WriteVarUInt(kUnknownMessageId);
      for (uint8_t b : {1, 2, 3}) w.WriteU8(b);
      SendRaw(w.CopyBytes());
      return;
    case Fault::CloseMidMessage: {
      w.WriteVarUInt(1014);
      w.WriteString("half of a build text");
      Bytes half = w.CopyBytes();
      half.resize(half.size() / 2);
      auto impl = impl_;
      // Sending and closing share one handler, so no other send can be queued between them and
      // follow the half message.
      asio::post(impl->io, [impl, half = std::move(half)]() mutable {
        if (!impl->current) return;
        impl->SendBytes(impl->current, std::move(half));
        impl->CloseAfterWrites(impl->current);
      });
      return;
    }
  }
}

void BattlePeer::Flood(const net::IBattleMessage& message, size_t count) {
  auto impl = impl_;
  asio::post(impl->io, [impl, unit = Encode(message), count]() mutable {
    const ConnectionPtr& c = impl->current;
    if (!c || !c->open) return;
    c->floodUnit = std::move(unit);
    c->floodLeft += count;
    impl->FloodMore(c);
  });
}

size_t BattlePeer::ChunksSent() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->chunksSent;
}

size_t BattlePeer::FloodSent() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->floodSent;
}

void BattlePeer::CloseClient() {
  auto impl = impl_;
  asio::post(impl->io, [impl] {
    if (impl->current) impl->CloseAfterWrites(impl->current);
  });
}

// Tests the present state, so a client that came and left before the call is not seen.
bool BattlePeer::WaitForClient(std::chrono::milliseconds timeout) {
  return impl_->Wait(timeout, [&] { return impl_->clientConnected; });
}

// Counts over the peer's whole life: to wait for a reconnect, take AcceptCount() beforehand and
// pass that plus 1.
bool BattlePeer::WaitForAccepts(int count, std::chrono::milliseconds timeout) {
  return impl_->Wait(timeout, [&] { return impl_->accepts >= count; });
}

bool BattlePeer::WaitForHandshake(std::chrono::milliseconds timeout) {
  // handshakeDone keeps its value after a client leaves, so clientConnected has to be tested with
  // it.
  return impl_->Wait(timeout, [&] { return impl_->clientConnected && impl_->handshakeDone; });
}

bool BattlePeer::WaitForMessages(size_t count, std::chrono::milliseconds timeout) {
  return impl_->Wait(timeout, [&] { return impl_->received.size() >= count; });
}

bool BattlePeer::WaitForHeartbeats(int count, std::chrono::milliseconds timeout) {
  return impl_->Wait(timeout, [&] { return impl_->heartbeats >= count; });
}

bool BattlePeer::WaitForClientGone(std::chrono::milliseconds timeout) {
  return impl_->Wait(timeout, [&] { return !impl_->clientConnected; });
}

// The vector is a copy, but its message objects are shared with the record.
std::vector<BattlePeer::Received> BattlePeer::Messages() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

size_t BattlePeer::MessageCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received.size();
}

int BattlePeer::HeartbeatCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->heartbeats;
}

int BattlePeer::AcceptCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->accepts;
}

int BattlePeer::DecodeErrorCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->decodeErrors;
}

// Starts again at 0 with each accepted client, unlike the other counters.
size_t BattlePeer::ReceivedByteCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->receivedBytes;
}

RequestAudit& BattlePeer::Audit() { return impl_->audit; }
const RequestAudit& BattlePeer::Audit() const { return impl_->audit; }

}  // namespace kestrel::peers
