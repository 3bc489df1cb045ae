#pragma once
// A loopback battle server for the channel tests: accepts clients on
// 127.0.0.1, sends the mode byte (0, plain) when told, records the message
// ids each client sends and can send ids or close. Own I/O thread; the waits
// block up to 10 s and report whether the condition was met.

#include <asio.hpp>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/battle/runtime/NetWriter.h"

namespace kestrel::net::test {

class BattlePeer {
 public:
  explicit BattlePeer(bool sendModeByte = true) : sendModeByte_(sendModeByte), acceptor_(io_) {
    using asio::ip::tcp;
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(ep.protocol());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind(ep);
    acceptor_.listen();
    Accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~BattlePeer() {
    asio::post(io_, [this] {
      asio::error_code ignored;
      acceptor_.close(ignored);
      for (auto& c : clients_) c->socket.close(ignored);
    });
    io_.stop();
    thread_.join();
  }

  int Port() const { return acceptor_.local_endpoint().port(); }

  /// The mode byte to the latest client (for peers made without it).
  void SendModeByte() { SendBytes({0}); }
  /// The id to the client accepted n-th (from 1); 0 means the latest.
  void SendId(uint64_t id, size_t client = 0) {
    NetWriter w;
    w.WriteVarUInt(id);
    SendBytes(w.CopyBytes(), client);
  }
  void CloseLatest() {
    asio::post(io_, [this] {
      asio::error_code ignored;
      if (!clients_.empty()) clients_.back()->socket.close(ignored);
    });
  }

  bool WaitForAccepts(size_t n) {
    return Wait([&] { return clients_.size() >= n; });
  }
  /// Waits until the client accepted n-th (from 1) has sent `count` ids in all.
  bool WaitForIds(size_t client, size_t count) {
    return Wait([&] { return clients_.size() >= client && clients_[client - 1]->ids.size() >= count; });
  }
  std::vector<uint32_t> Ids(size_t client) {
    std::lock_guard lock(mutex_);
    return client <= clients_.size() ? clients_[client - 1]->ids : std::vector<uint32_t>{};
  }

 private:
  struct Client {
    explicit Client(asio::io_context& io) : socket(io) {}
    asio::ip::tcp::socket socket;
    std::array<uint8_t, 4096> buffer{};
    std::vector<uint8_t> pending;
    std::vector<uint32_t> ids;  // under the peer's mutex
  };

  template <class P>
  bool Wait(P pred) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), pred);
  }

  void Accept() {
    auto c = std::make_shared<Client>(io_);
    acceptor_.async_accept(c->socket, [this, c](const asio::error_code& ec) {
      if (ec) return;
      {
        std::lock_guard lock(mutex_);
        clients_.push_back(c);
      }
      changed_.notify_all();
      if (sendModeByte_) Write(c, {0});
      Read(c);
      Accept();
    });
  }

  void Read(const std::shared_ptr<Client>& c) {
    c->socket.async_read_some(asio::buffer(c->buffer), [this, c](const asio::error_code& ec, size_t n) {
      if (ec) return;
      c->pending.insert(c->pending.end(), c->buffer.begin(), c->buffer.begin() + static_cast<std::ptrdiff_t>(n));
      size_t used = 0;
      {
        std::lock_guard lock(mutex_);
        for (;;) {
          uint64_t id = 0;
          const int k = ReadVarUInt(std::span<const uint8_t>(c->pending).subspan(used), id);
          if (k == 0) break;
          used += static_cast<size_t>(k);
          c->ids.push_back(static_cast<uint32_t>(id));
        }
      }
      c->pending.erase(c->pending.begin(), c->pending.begin() + static_cast<std::ptrdiff_t>(used));
      changed_.notify_all();
      Read(c);
    });
  }

  void Write(const std::shared_ptr<Client>& c, std::vector<uint8_t> bytes) {
    auto keep = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
    asio::async_write(c->socket, asio::buffer(*keep), [keep](const asio::error_code&, size_t) {});
  }

  void SendBytes(std::vector<uint8_t> bytes, size_t client = 0) {
    asio::post(io_, [this, client, bytes = std::move(bytes)]() mutable {
      if (clients_.empty() || client > clients_.size()) return;
      Write(client == 0 ? clients_.back() : clients_[client - 1], std::move(bytes));
    });
  }

  const bool sendModeByte_;
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<Client>> clients_;
};

}  // namespace kestrel::net::test
