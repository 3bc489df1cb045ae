#include "net/lobby/LobbyTcpConnection.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <deque>
#include <thread>

#include "core/Log.h"
#include "net/lobby/LobbyFrameCutter.h"

namespace kestrel::net {

namespace {

using asio::ip::tcp;

// One TCP client: replaced by every connect, dropped by Close. Completions
// carry it, so a completion of a replaced client can tell it is late.
struct Client {
  explicit Client(asio::io_context& io) : socket(io) {}
  ~Client() {
    for (auto& b : writes) PacketBufferPool::ReturnBuffer(std::move(b));
  }
  tcp::socket socket;
  std::deque<PacketBufferPtr> writes;  // the front one is being written
  bool writing = false;
};

}  // namespace

struct LobbyTcpConnection::Impl {
  explicit Impl(LobbyTcpConnection& owner) : self(owner), work(asio::make_work_guard(io)) {}

  LobbyTcpConnection& self;
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::thread thread;

  mutable std::mutex lock;  // guards everything below and every use of the client's socket
  std::shared_ptr<Client> client;
  tcp::endpoint remote;
  LobbyFrameCutter cutter;
  // No read is outstanding while the received queue is at its bound (set under the lock).
  std::atomic<bool> readStopped{false};

  void EnsureThread() {
    if (!thread.joinable()) thread = std::thread([this] { io.run(); });
  }

  // Closed flag, state 0, then the failure count (the order the main thread reads them back in).
  void MarkFailed() {
    self.SetClosed(true);
    self.ReportState(0);
    self.CountFailure();
  }

  void DropClientLocked() {
    if (!client) return;
    asio::error_code ignored;
    client->socket.close(ignored);
    client.reset();
  }

  void OnConnect(const std::shared_ptr<Client>& c, const asio::error_code& ec) {
    std::lock_guard guard(lock);
    if (c != client) return;
    if (ec) {
      Log::ErrorFormat("Lobby connect to {0} failed: {1}", remote.address().to_string() + ":" + std::to_string(remote.port()),
                       ec.message());
      DropClientLocked();
      MarkFailed();
      return;
    }
    BeginReadLocked();
    self.ReportState(2);
  }

  void BeginReadLocked() {
    self.SetClosed(false);
    std::span<uint8_t> room = cutter.FreeSpace(ReadSize);
    std::shared_ptr<Client> c = client;
    c->socket.async_read_some(asio::buffer(room.data(), room.size()),
                              [this, c](const asio::error_code& ec, size_t n) { OnRead(c, ec, n); });
  }

  void OnRead(const std::shared_ptr<Client>& c, const asio::error_code& ec, size_t n) {
    std::lock_guard guard(lock);
    if (c != client) return;
    if (ec) {
      if (ec == asio::error::eof) {
        Log::Notice("The lobby server closed the connection");
      } else {
        Log::ErrorFormat("Lobby receive failed: {0}", ec.message());
      }
      DropClientLocked();
      MarkFailed();
      return;
    }
    if (!CutLocked(static_cast<int>(n))) return;
    if (self.QueueAtBound()) {
      // The main thread is behind: the server's bytes wait in the socket
      // (TCP's window stops the server) until it has taken the queue down.
      // The flag goes up before the second look, so a take in between is seen.
      readStopped = true;
      if (!self.QueueAtHalf()) return;
      readStopped = false;
    }
    BeginReadLocked();
  }

  // Queues the complete frames, as many as the queue's bound leaves room for; false when a bad frame closed the client.
  bool CutLocked(int n) {
    const int packets = self.MaxQueuedPackets() - self.GetReceivedQueue().Count();
    const int bytes = self.MaxQueuedBytes() - self.QueuedBytes();
    int badLength = 0;
    int cut = 0;
    const bool good = cutter.Commit(n, self.GetReceivedQueue(), badLength, std::max(packets, 0), std::max(bytes, 0), &cut);
    self.AddQueuedBytes(cut);
    if (good) return true;
    Log::ErrorFormat("Lobby frame of {0} bytes exceeds the limit of {1}; connection closed", badLength, MaxFrameLength);
    cutter.Reset();
    DropClientLocked();
    MarkFailed();
    return false;
  }

  // I/O thread: the main thread took the queue down to half.
  void ResumeRead() {
    std::lock_guard guard(lock);
    if (!readStopped || !client) return;
    if (!CutLocked(0)) return;
    if (self.QueueAtBound()) return;
    readStopped = false;
    BeginReadLocked();
  }

  void StartWriteLocked(const std::shared_ptr<Client>& c) {
    c->writing = true;
    const PacketBuffer& b = *c->writes.front();
    asio::async_write(c->socket, asio::buffer(b.Data(), static_cast<size_t>(b.Length())),
                      [this, c](const asio::error_code& ec, size_t) { OnWrite(c, ec); });
  }

  void OnWrite(const std::shared_ptr<Client>& c, const asio::error_code& ec) {
    std::lock_guard guard(lock);
    if (c != client) return;  // its pending buffers go back with the client
    if (ec) {
      Log::ErrorFormat("Lobby send failed: {0}", ec.message());
      DropClientLocked();
      MarkFailed();
      return;
    }
    PacketBufferPool::ReturnBuffer(std::move(c->writes.front()));
    c->writes.pop_front();
    if (c->writes.empty()) {
      c->writing = false;
    } else {
      StartWriteLocked(c);
    }
  }

  void Enqueue(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    if (bytes.size() > static_cast<size_t>(PacketBufferPool::MaxBufferSize)) {
      Log::ErrorFormat("Lobby send of {0} bytes exceeds the largest frame; not sent", bytes.size());
      return;
    }
    std::lock_guard guard(lock);
    if (!client || !client->socket.is_open() || self.IsClosed()) return;
    // The send works on its own copy, so the caller's buffer may go back to its pool at once.
    PacketBufferPtr copy = PacketBufferPool::RentBuffer(static_cast<int>(bytes.size()));
    copy->SetLength(static_cast<int>(bytes.size()));
    std::memcpy(copy->Data(), bytes.data(), bytes.size());
    client->writes.push_back(std::move(copy));
    if (!client->writing) StartWriteLocked(client);
  }
};

LobbyTcpConnection::LobbyTcpConnection() : impl_(std::make_unique<Impl>(*this)) {}

LobbyTcpConnection::~LobbyTcpConnection() {
  {
    std::lock_guard guard(impl_->lock);
    impl_->DropClientLocked();
  }
  impl_->work.reset();
  impl_->io.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

void LobbyTcpConnection::Connect(const std::string& host, int port) {
  asio::error_code ec;
  const asio::ip::address address = asio::ip::make_address(host, ec);
  if (ec || port <= 0 || port > 65535) {
    // No name resolution: the lobby address is numeric. The failure is reported,
    // so the sign-in flow does not wait for a state that never comes.
    Log::ErrorFormat("Lobby connect: '{0}' port {1} is not a numeric IP address and port", host, port);
    Close();
    CountFailure();
    return;
  }
  Impl& m = *impl_;
  {
    std::lock_guard guard(m.lock);
    if (m.client) {
      m.DropClientLocked();
      SetClosed(true);
      ReportState(0);
    }
  }
  try {
    std::lock_guard guard(m.lock);
    m.EnsureThread();
    auto c = std::make_shared<Client>(m.io);
    m.remote = tcp::endpoint(address, static_cast<unsigned short>(port));
    c->socket.open(m.remote.protocol());
    c->socket.set_option(tcp::no_delay(true));
    m.client = c;
    m.cutter.Reset();
    m.readStopped = false;
    c->socket.async_connect(m.remote, [&m, c](const asio::error_code& e) { m.OnConnect(c, e); });
    // Reported under the lock, so the completion's 2 or 0 cannot come first.
    ReportState(1);
  } catch (const std::exception& e) {
    Log::ErrorFormat("Lobby connect to {0} failed to start: {1}", host, e.what());
    std::lock_guard guard(m.lock);
    m.DropClientLocked();
    m.MarkFailed();
  }
}

void LobbyTcpConnection::OnReceivedTaken() {
  if (!impl_->readStopped.load() || !QueueAtHalf()) return;
  Impl* m = impl_.get();
  asio::post(m->io, [m] { m->ResumeRead(); });
}

void LobbyTcpConnection::Close() {
  std::lock_guard guard(impl_->lock);
  impl_->readStopped = false;
  impl_->cutter.Reset();
  impl_->DropClientLocked();
  SetClosed(true);
  ReportState(0);
}

void LobbyTcpConnection::SendBytes(std::span<const uint8_t> bytes) { impl_->Enqueue(bytes); }

void LobbyTcpConnection::Send(const PacketBuffer& buffer) { impl_->Enqueue(buffer.Bytes()); }

bool LobbyTcpConnection::IsConnected() {
  if (IsClosed()) return false;
  std::lock_guard guard(impl_->lock);
  if (!impl_->client || !impl_->client->socket.is_open()) return false;
  // Readable with nothing to read means the peer has closed.
  pollfd p{impl_->client->socket.native_handle(), POLLIN, 0};
  if (::poll(&p, 1, 1) > 0 && (p.revents & (POLLIN | POLLHUP))) {
    int available = 0;
    if (::ioctl(p.fd, FIONREAD, &available) == 0 && available == 0) return false;
  }
  return !IsClosed();
}

}  // namespace kestrel::net
