#pragma once
// Push messaging, instance ids and analytics of the push service. No service
// is here: the stand-in records configuration, the messaging delegate, topic
// calls and analytics events; instance-id and topic requests wait until the
// test completes them, on the calling thread or a worker thread, as the
// service's own queue would. The test can also hand the delegate a new token.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

class IMessagingDelegate {
 public:
  virtual ~IMessagingDelegate() = default;
  virtual void didReceiveRegistrationToken(const std::string& token) = 0;
  virtual void didReceiveMessage(const std::string& messageJson) = 0;
};

/// An instance-id answer; each part absent when the service gave none.
struct InstanceIdResult {
  std::optional<std::string> token, instanceId, error;  ///< error: its localized description
};

class IFirebase {
 public:
  using InstanceIdDone = std::function<void(const InstanceIdResult& result)>;
  using TopicDone = std::function<void(const std::optional<std::string>& error)>;
  virtual ~IFirebase() = default;
  virtual bool HasDefaultApp() const = 0;
  virtual void Configure() = 0;
  virtual void SetMessagingDelegate(IMessagingDelegate* delegate) = 0;
  virtual void InstanceId(InstanceIdDone done) = 0;
  virtual void SubscribeToTopic(const std::string& topic, TopicDone done) = 0;
  virtual void UnsubscribeFromTopic(const std::string& topic, TopicDone done) = 0;
  virtual void LogEvent(const std::string& name, const std::string& parametersJson) = 0;
};

class FirebaseStandIn final : public IFirebase {
 public:
  bool HasDefaultApp() const override;
  void Configure() override;
  void SetMessagingDelegate(IMessagingDelegate* delegate) override;
  void InstanceId(InstanceIdDone done) override;
  void SubscribeToTopic(const std::string& topic, TopicDone done) override;
  void UnsubscribeFromTopic(const std::string& topic, TopicDone done) override;
  void LogEvent(const std::string& name, const std::string& parametersJson) override;

  /// Answers the oldest instance-id request; false when none waits.
  bool CompleteInstanceId(const InstanceIdResult& result, bool onWorker = false);
  /// Answers the oldest topic call (error nothing: success); false when none waits.
  bool CompleteTopic(const std::optional<std::string>& error, bool onWorker = false);
  /// Hands the messaging delegate a new registration token.
  void NewToken(const std::string& token);
  int configures() const;
  IMessagingDelegate* messagingDelegate() const;
  std::vector<std::string> topicCalls() const;  ///< "+topic" subscribe, "-topic" unsubscribe
  std::vector<std::pair<std::string, std::string>> events() const;

 private:
  mutable std::mutex mutex_;
  int configures_ = 0;
  IMessagingDelegate* delegate_ = nullptr;
  std::vector<InstanceIdDone> idWaiting_;
  std::vector<TopicDone> topicWaiting_;
  std::vector<std::string> topicCalls_;
  std::vector<std::pair<std::string, std::string>> events_;
};

using Firebase = ServiceSlot<IFirebase, FirebaseStandIn>;

}  // namespace kestrel::platform
