/*
 * Holds instance-id and topic requests in two separate queues and completes each queue oldest
 * first, either on the calling thread or on a worker. Completion takes the callback out under the
 * mutex and runs it after unlocking, so the callback may issue new requests. The messaging
 * delegate is held as a plain pointer and is called outside the lock as well.
 */
#include "platform/Firebase.h"

#include <thread>
#include <utility>

namespace kestrel::platform {

namespace {

template <class F>
void Run(F f, bool onWorker) {
  if (onWorker) {
    // Joining at once means the callback has finished when Run returns, so callers may capture
    // locals by reference. Only the thread identity differs from a direct call.
    std::thread(std::move(f)).join();
  } else {
    f();
  }
}

// The caller must hold the mutex that guards `waiting`. Nothing is returned only for an empty
// queue, which keeps that case distinct from a queued callback that is itself empty.
template <class T>
std::optional<T> TakeOldest(std::vector<T>& waiting) {
  if (waiting.empty()) return std::nullopt;
  T first = std::move(waiting.front());
  waiting.erase(waiting.begin());
  return first;
}

}  // namespace

bool FirebaseStandIn::HasDefaultApp() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return configures_ > 0;
}

void FirebaseStandIn::Configure() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++configures_;
}

void FirebaseStandIn::SetMessagingDelegate(IMessagingDelegate* delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The delegate is not owned: it must outlive its registration, or be replaced with null before
  // it is destroyed.
  delegate_ = delegate;
}

void FirebaseStandIn::InstanceId(InstanceIdDone done) {
  std::lock_guard<std::mutex> lock(mutex_);
  idWaiting_.push_back(std::move(done));
}

void FirebaseStandIn::SubscribeToTopic(const std::string& topic, TopicDone done) {
  std::lock_guard<std::mutex> lock(mutex_);
  topicCalls_.push_back("+" + topic);
  // Subscribes and unsubscribes share one queue. After "+news" and then "-news", the first
  // CompleteTopic answers the subscribe and the second the unsubscribe.
  topicWaiting_.push_back(std::move(done));
}

void FirebaseStandIn::UnsubscribeFromTopic(const std::string& topic, TopicDone done) {
  std::lock_guard<std::mutex> lock(mutex_);
  topicCalls_.push_back("-" + topic);
  topicWaiting_.push_back(std::move(done));
}

void FirebaseStandIn::LogEvent(const std::string& name, const std::string& parametersJson) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.emplace_back(name, parametersJson);
}

bool FirebaseStandIn::CompleteInstanceId(const InstanceIdResult& result, bool onWorker) {
  std::optional<InstanceIdDone> done;
  {
    // Holding the lock through Run would deadlock with a worker: its callback would wait for the
    // mutex while this thread waited in join.
    std::lock_guard<std::mutex> lock(mutex_);
    done = TakeOldest(idWaiting_);
  }
  if (!done) return false;
  Run([&] { (*done)(result); }, onWorker);
  return true;
}

bool FirebaseStandIn::CompleteTopic(const std::optional<std::string>& error, bool onWorker) {
  std::optional<TopicDone> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done = TakeOldest(topicWaiting_);
  }
  if (!done) return false;
  Run([&] { (*done)(error); }, onWorker);
  return true;
}

void FirebaseStandIn::NewToken(const std::string& token) {
  // The getter locks and unlocks by itself, so the delegate is called with the mutex free. With no
  // delegate set, the token is dropped, not kept for a later one.
  IMessagingDelegate* d = messagingDelegate();
  if (d) d->didReceiveRegistrationToken(token);
}

int FirebaseStandIn::configures() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return configures_;
}

IMessagingDelegate* FirebaseStandIn::messagingDelegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return delegate_;
}

std::vector<std::string> FirebaseStandIn::topicCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return topicCalls_;
}

std::vector<std::pair<std::string, std::string>> FirebaseStandIn::events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

}  // namespace kestrel::platform
