#pragma once
// The mobile ads service: start-up, test devices and rewarded ads, each
// loaded for one ad unit with a custom reward text for the server-side
// verification, then presented from a view controller to a delegate.
//
// No ad network is here: the stand-in records start-ups, test devices and
// every rewarded ad it made; the test finishes each ad's load (with an error
// or none) and drives the presented ad's delegate (presented, reward earned,
// dismissed, failed to present). The service calls back on the main thread,
// as the real one does.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

class ViewController;
class IRewardedAd;

class IRewardedAdDelegate {
 public:
  virtual ~IRewardedAdDelegate() = default;
  virtual void rewardedAdUserDidEarnReward(IRewardedAd& ad) = 0;
  virtual void rewardedAdDidPresent(IRewardedAd& ad) = 0;
  virtual void rewardedAdDidDismiss(IRewardedAd& ad) = 0;
  virtual void rewardedAdDidFailToPresent(IRewardedAd& ad, const std::string& error) = 0;
};

class IRewardedAd {
 public:
  /// Nothing on success, else the error's description.
  using LoadDone = std::function<void(const std::optional<std::string>& error)>;
  virtual ~IRewardedAd() = default;
  virtual std::string adUnitId() const = 0;
  virtual void SetCustomRewardText(const std::string& text) = 0;
  virtual void Load(LoadDone done) = 0;
  virtual bool IsReady() const = 0;
  /// The ad keeps the delegate until it is dismissed or fails to present.
  virtual void Present(ViewController* from, std::shared_ptr<IRewardedAdDelegate> delegate) = 0;
};

class IMobileAds {
 public:
  virtual ~IMobileAds() = default;
  virtual void Start(std::function<void()> done) = 0;
  virtual void SetTestDeviceIdentifiers(const std::vector<std::string>& ids) = 0;
  virtual std::shared_ptr<IRewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;
};

class RewardedAdStandIn final : public IRewardedAd {
 public:
  explicit RewardedAdStandIn(std::string unitId) : unitId_(std::move(unitId)) {}
  std::string adUnitId() const override { return unitId_; }
  void SetCustomRewardText(const std::string& text) override;
  void Load(LoadDone done) override;
  bool IsReady() const override;
  void Present(ViewController* from, std::shared_ptr<IRewardedAdDelegate> delegate) override;

  /// Finishes the waiting load (error nothing: loaded); false when none waits.
  bool CompleteLoad(const std::optional<std::string>& error = std::nullopt);
  // The presented ad's delegate reports; false when the ad is not presented.
  bool DidPresent();
  bool EarnReward();
  bool Dismiss();
  bool FailToPresent(const std::string& error);

  std::optional<std::string> customRewardText() const;
  int loads() const;
  bool loading() const;
  bool presented() const;
  ViewController* presenter() const;

 private:
  std::shared_ptr<IRewardedAdDelegate> Presented() const;
  std::shared_ptr<IRewardedAdDelegate> TakePresented();  ///< the ad is no longer shown
  mutable std::mutex mutex_;
  std::string unitId_;
  std::optional<std::string> rewardText_;
  LoadDone waiting_;
  int loads_ = 0;
  bool ready_ = false;
  ViewController* presenter_ = nullptr;
  std::shared_ptr<IRewardedAdDelegate> delegate_;
};

class MobileAdsStandIn final : public IMobileAds {
 public:
  void Start(std::function<void()> done) override;
  void SetTestDeviceIdentifiers(const std::vector<std::string>& ids) override;
  std::shared_ptr<IRewardedAd> CreateRewardedAd(const std::string& adUnitId) override;

  int starts() const;
  std::vector<std::string> testDevices() const;
  /// Every rewarded ad made, oldest first.
  std::vector<std::shared_ptr<RewardedAdStandIn>> ads() const;

 private:
  mutable std::mutex mutex_;
  int starts_ = 0;
  std::vector<std::string> testDevices_;
  std::vector<std::shared_ptr<RewardedAdStandIn>> ads_;
};

using MobileAds = ServiceSlot<IMobileAds, MobileAdsStandIn>;

}  // namespace kestrel::platform
