#pragma once
// The application store: product information requests and the payment queue
// with its transactions. The stand-in keeps product requests until the test
// answers them (with products or an error), records payments and finished
// transactions, and hands the test's transaction updates to the observers,
// on the calling thread or on a worker thread as the store does.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

struct StoreProduct {
  std::string identifier, localizedTitle;
  double price = 0;
  std::string currencyCode = "USD";  ///< of the product's price locale
};

enum class TransactionState : int { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };

struct StoreTransaction {
  std::string identifier;
  std::string productIdentifier;
  int state = 0;        ///< a TransactionState value (others are possible)
  std::string receipt;  ///< the transaction's own receipt bytes
  int errorCode = 0;    ///< 2: the user cancelled
  std::string errorDescription;
};

class IStoreObserver {
 public:
  virtual ~IStoreObserver() = default;
  virtual void updatedTransactions(const std::vector<StoreTransaction>& transactions) = 0;
};

class IStore {
 public:
  using ProductsHandler = std::function<void(const std::vector<StoreProduct>& products)>;
  using FailureHandler = std::function<void(const std::string& error)>;
  virtual ~IStore() = default;
  virtual void AddObserver(IStoreObserver* observer) = 0;
  virtual void RemoveObserver(IStoreObserver* observer) = 0;
  /// One of the two handlers runs once, on any thread.
  virtual void RequestProducts(const std::set<std::string>& identifiers, ProductsHandler done,
                               FailureHandler failed) = 0;
  virtual bool CanMakePayments() const = 0;
  virtual void AddPayment(const std::string& productIdentifier, int quantity) = 0;
  virtual void FinishTransaction(const std::string& transactionIdentifier) = 0;
};

class StoreStandIn final : public IStore {
 public:
  void AddObserver(IStoreObserver* observer) override;
  void RemoveObserver(IStoreObserver* observer) override;
  void RequestProducts(const std::set<std::string>& identifiers, ProductsHandler done, FailureHandler failed) override;
  bool CanMakePayments() const override;
  void AddPayment(const std::string& productIdentifier, int quantity) override;
  void FinishTransaction(const std::string& transactionIdentifier) override;

  void SetPaymentsAllowed(bool allowed);
  /// The identifiers of each product request made, oldest first.
  std::vector<std::set<std::string>> productRequests() const;
  /// Answers the oldest waiting request; false when none waits.
  bool AnswerProducts(const std::vector<StoreProduct>& products, bool onWorker = false);
  bool FailProducts(const std::string& error);
  /// A transaction update for every observer.
  void Update(const std::vector<StoreTransaction>& transactions, bool onWorker = false);
  std::vector<std::string> payments() const;
  std::vector<std::string> finished() const;

 private:
  struct Waiting {
    ProductsHandler done;
    FailureHandler failed;
  };
  std::optional<Waiting> TakeWaiting();
  mutable std::mutex mutex_;
  std::vector<IStoreObserver*> observers_;
  std::vector<std::set<std::string>> requests_;
  std::vector<Waiting> waiting_;
  std::vector<std::string> payments_, finished_;
  bool allowed_ = true;
};

using Store = ServiceSlot<IStore, StoreStandIn>;

}  // namespace kestrel::platform
