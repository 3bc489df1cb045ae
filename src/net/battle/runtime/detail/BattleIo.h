#pragma once
// The I/O service of one battle client: an Asio context run by a thread of
// its own, started on first use. Included only by the runtime's sources.

#include <asio.hpp>
#include <mutex>
#include <thread>

namespace kestrel::net::detail {

class BattleIo {
 public:
  BattleIo() : work_(asio::make_work_guard(context_)) {}
  ~BattleIo() { Stop(); }
  BattleIo(const BattleIo&) = delete;
  BattleIo& operator=(const BattleIo&) = delete;

  asio::io_context& Context() { return context_; }
  void EnsureRunning() {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { context_.run(); });
  }
  /// Lets the outstanding completions run out, then ends the thread.
  void Stop() {
    work_.reset();
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) thread_.join();
  }

 private:
  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::mutex mutex_;
  std::thread thread_;
};

}  // namespace kestrel::net::detail
