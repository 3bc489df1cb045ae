/*
 * Records what a payment client sends and lets purchases be finished by hand. Purchase stores its
 * three callbacks in waiting_; Succeed or Fail later removes the oldest set through Take and runs
 * the callbacks that apply. Initialize and LoadProducts instead answer before they return. One
 * mutex guards the state, and callbacks run without it so that they can start another purchase or
 * read the records.
 */
#include "platform/PaymentKit.h"

#include <thread>

namespace kestrel::platform {

void PaymentKitStandIn::CreateShared() {
  std::lock_guard<std::mutex> lock(mutex_);
  shared_ = true;
}

void PaymentKitStandIn::SetLogReceiver(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  logReceiver_ = on;
}

void PaymentKitStandIn::Initialize(const PaymentKitConfig& config, Done done) {
  bool ok;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inits_.push_back(config);
    // The answer is read in the same locked block that records the configuration, so a concurrent
    // SetInitAnswer cannot fall between the two.
    ok = initAnswer_;
  }
  if (done) done(ok);
}

void PaymentKitStandIn::UserLogin(const PaymentUser& user) {
  std::lock_guard<std::mutex> lock(mutex_);
  logins_.push_back(user);
}

void PaymentKitStandIn::UserLogout() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++logouts_;
}

void PaymentKitStandIn::LoadProducts(const std::vector<std::string>& identifiers, Done done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    loads_.push_back(identifiers);
  }
  // Loading reports true for any list, even an empty one; initAnswer_ affects Initialize alone.
  if (done) done(true);
}

void PaymentKitStandIn::Purchase(const std::string& productId, const PurchaseInfo& info,
                                 std::function<void(uint64_t)> status, std::function<void(const std::string&)> success,
                                 std::function<void(const PaymentError&)> failure) {
  std::lock_guard<std::mutex> lock(mutex_);
  // purchases_ is the lasting history, while waiting_ shrinks as purchases finish. Both are
  // appended under one lock, so their order agrees.
  purchases_.emplace_back(productId, info);
  waiting_.push_back({std::move(status), std::move(success), std::move(failure)});
}

void PaymentKitStandIn::SetInitAnswer(bool ok) {
  std::lock_guard<std::mutex> lock(mutex_);
  initAnswer_ = ok;
}

std::optional<PaymentKitStandIn::Waiting> PaymentKitStandIn::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (waiting_.empty()) return std::nullopt;
  // Moving the callbacks out and erasing the entry under one lock means a purchase can be
  // completed once only, even if two threads call Succeed and Fail together.
  Waiting w = std::move(waiting_.front());
  waiting_.erase(waiting_.begin());
  return w;
}

namespace {
void Run(bool onWorker, const std::function<void()>& work) {
  if (onWorker) {
    // Joining makes the call synchronous on either path, which lets `work` refer to the caller's
    // locals. A callback on the worker must not wait for the calling thread, since that thread is
    // blocked here.
    std::thread(work).join();
  } else {
    work();
  }
}
}  // namespace

bool PaymentKitStandIn::Succeed(const std::string& resultJson, bool onWorker) {
  std::optional<Waiting> w = Take();
  if (!w) return false;
  Run(onWorker, [&] {
    // The state callback comes before the result, with the fixed state 1. Empty callbacks are
    // skipped, yet the purchase still counts as completed.
    if (w->status) w->status(1);
    if (w->success) w->success(resultJson);
  });
  return true;
}

bool PaymentKitStandIn::Fail(const PaymentError& error, bool onWorker) {
  std::optional<Waiting> w = Take();
  if (!w) return false;
  Run(onWorker, [&] {
    // Here the state comes from the error itself: an orderState of 5 gives status(5), then
    // failure(error).
    if (w->status) w->status(error.orderState);
    if (w->failure) w->failure(error);
  });
  return true;
}

bool PaymentKitStandIn::shared() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shared_;
}
std::vector<PaymentKitConfig> PaymentKitStandIn::initializations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inits_;
}
std::vector<PaymentUser> PaymentKitStandIn::logins() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logins_;
}
int PaymentKitStandIn::logouts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logouts_;
}
std::vector<std::vector<std::string>> PaymentKitStandIn::productLoads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loads_;
}
std::vector<std::pair<std::string, PurchaseInfo>> PaymentKitStandIn::purchases() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return purchases_;
}

}  // namespace kestrel::platform
