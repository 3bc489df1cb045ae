#pragma once
// The publisher's payment kit: configuration and initialisation, the
// player's login and logout, product loading and purchases with their state,
// success and failure. No kit is here: the stand-in records what it was
// given, answers initialisation and product loading as the test sets, and
// keeps a purchase waiting until the test completes it, on the calling
// thread or a worker thread as the kit does.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

struct PaymentKitConfig {
  std::string appId;
  std::optional<std::string> environmentId;
  std::string advertisingId, vendorId, groupDeviceId, businessId;
  std::optional<std::string> keyFilePath, language, notifyUrl, countryId, userId, userInfoJson;
  std::optional<bool> closeLoadingUi;
  int locale = 2;
  std::optional<int> orientation;
};

struct PaymentUser {
  std::string userId;
  std::string infoJson = "null";
  std::optional<std::string> notifyUrl;
};

struct PurchaseInfo {
  std::string orderId;
  std::optional<std::string> amountJson, currency, productName, attachInfo;
};

struct PaymentError {
  int64_t code = 0;
  std::string description, domain;
  uint64_t orderState = 0;
};

class IPaymentKit {
 public:
  static constexpr const char* kErrorDomain = "OfficialPayErrorDomain";
  static constexpr int64_t kCancelledCode = 20000000;
  using Done = std::function<void(bool ok)>;
  virtual ~IPaymentKit() = default;
  virtual void CreateShared() = 0;
  virtual void SetLogReceiver(bool on) = 0;
  virtual void Initialize(const PaymentKitConfig& config, Done done) = 0;
  virtual void UserLogin(const PaymentUser& user) = 0;
  virtual void UserLogout() = 0;
  virtual void LoadProducts(const std::vector<std::string>& identifiers, Done done) = 0;
  virtual void Purchase(const std::string& productId, const PurchaseInfo& info,
                        std::function<void(uint64_t state)> status, std::function<void(const std::string& resultJson)> success,
                        std::function<void(const PaymentError& error)> failure) = 0;
};

class PaymentKitStandIn final : public IPaymentKit {
 public:
  void CreateShared() override;
  void SetLogReceiver(bool on) override;
  void Initialize(const PaymentKitConfig& config, Done done) override;
  void UserLogin(const PaymentUser& user) override;
  void UserLogout() override;
  void LoadProducts(const std::vector<std::string>& identifiers, Done done) override;
  void Purchase(const std::string& productId, const PurchaseInfo& info, std::function<void(uint64_t)> status,
                std::function<void(const std::string&)> success,
                std::function<void(const PaymentError&)> failure) override;

  void SetInitAnswer(bool ok);
  /// Completes the oldest purchase; false when none waits.
  bool Succeed(const std::string& resultJson, bool onWorker = false);
  bool Fail(const PaymentError& error, bool onWorker = false);

  bool shared() const;
  std::vector<PaymentKitConfig> initializations() const;
  std::vector<PaymentUser> logins() const;
  int logouts() const;
  std::vector<std::vector<std::string>> productLoads() const;
  std::vector<std::pair<std::string, PurchaseInfo>> purchases() const;

 private:
  struct Waiting {
    std::function<void(uint64_t)> status;
    std::function<void(const std::string&)> success;
    std::function<void(const PaymentError&)> failure;
  };
  std::optional<Waiting> Take();
  mutable std::mutex mutex_;
  bool shared_ = false, logReceiver_ = false, initAnswer_ = true;
  std::vector<PaymentKitConfig> inits_;
  std::vector<PaymentUser> logins_;
  int logouts_ = 0;
  std::vector<std::vector<std::string>> loads_;
  std::vector<std::pair<std::string, PurchaseInfo>> purchases_;
  std::vector<Waiting> waiting_;
};

using PaymentKit = ServiceSlot<IPaymentKit, PaymentKitStandIn>;

}  // namespace kestrel::platform
