/*
 * Plays the store in memory, with one mutex guarding the lists and the payment flag. Product
 * requests queue up until AnswerProducts or FailProducts takes the oldest, and Update passes
 * transactions on. Handlers and observers run with the mutex released, so they may call back into
 * the store, for example to finish a transaction.
 */
#include "platform/Store.h"

#include <algorithm>
#include <thread>

namespace kestrel::platform {

namespace {
/// Runs on a worker thread and waits for it, as the store's own queue would.
void RunMaybeOnWorker(bool onWorker, const std::function<void()>& work) {
  if (!onWorker) return work();
  // Joining at once keeps the caller's locals alive for the work, which captures them by
  // reference.
  std::thread(work).join();
}
}  // namespace

void StoreStandIn::AddObserver(IStoreObserver* observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The pointer is not owned, and an observer added twice is called twice; RemoveObserver drops
  // both entries.
  observers_.push_back(observer);
}

void StoreStandIn::RemoveObserver(IStoreObserver* observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase(observers_, observer);
}

void StoreStandIn::RequestProducts(const std::set<std::string>& identifiers, ProductsHandler done,
                                   FailureHandler failed) {
  std::lock_guard<std::mutex> lock(mutex_);
  // `requests_` is the lasting record, while `waiting_` shrinks as requests are answered.
  requests_.push_back(identifiers);
  waiting_.push_back({std::move(done), std::move(failed)});
}

bool StoreStandIn::CanMakePayments() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return allowed_;
}

void StoreStandIn::AddPayment(const std::string& productIdentifier, int quantity) {
  std::lock_guard<std::mutex> lock(mutex_);
  // One entry per unit: a quantity of 3 records the product three times, zero or less records
  // nothing.
  for (int i = 0; i < quantity; ++i) payments_.push_back(productIdentifier);
}

void StoreStandIn::FinishTransaction(const std::string& transactionIdentifier) {
  std::lock_guard<std::mutex> lock(mutex_);
  finished_.push_back(transactionIdentifier);
}

void StoreStandIn::SetPaymentsAllowed(bool allowed) {
  std::lock_guard<std::mutex> lock(mutex_);
  allowed_ = allowed;
}

std::vector<std::set<std::string>> StoreStandIn::productRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Removes the request under the lock before its handler runs, so no request is answered twice.
std::optional<StoreStandIn::Waiting> StoreStandIn::TakeWaiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (waiting_.empty()) return std::nullopt;
  Waiting w = std::move(waiting_.front());
  waiting_.erase(waiting_.begin());
  return w;
}

bool StoreStandIn::AnswerProducts(const std::vector<StoreProduct>& products, bool onWorker) {
  std::optional<Waiting> w = TakeWaiting();
  if (!w) return false;
  RunMaybeOnWorker(onWorker, [&] {
    // An empty handler is skipped, but the request still counts as answered.
    if (w->done) w->done(products);
  });
  return true;
}

bool StoreStandIn::FailProducts(const std::string& error) {
  std::optional<Waiting> w = TakeWaiting();
  if (!w) return false;
  if (w->failed) w->failed(error);
  return true;
}

void StoreStandIn::Update(const std::vector<StoreTransaction>& transactions, bool onWorker) {
  // Works on a copy, so observers can add or remove themselves during the update; changes take
  // effect from the next one.
  std::vector<IStoreObserver*> observers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    observers = observers_;
  }
  RunMaybeOnWorker(onWorker, [&] {
    for (IStoreObserver* o : observers) o->updatedTransactions(transactions);
  });
}

std::vector<std::string> StoreStandIn::payments() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return payments_;
}

std::vector<std::string> StoreStandIn::finished() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_;
}

}  // namespace kestrel::platform
