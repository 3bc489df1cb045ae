#pragma once
// The rewarded-ads provider over the mobile ads service, one per process.
// Per ad unit it keeps the ad loading or loaded (whether a request can be
// shown); per ad slot the ad last started (what status queries answer).
// A request that finds no ready ad starts a load and is told "not ready"
// at once; after a shown ad is rewarded or dismissed the next one loads.
//
// Everything runs on the main thread, where ads are presented; no locks.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/MobileAds.h"
#include "platform/sdk/adapters/AdProvider.h"

namespace kestrel::platform::sdk {

class GoogleAdProvider;

/// A request record that is also the presented ad's delegate.
class GoogleAdRequestRecord final : public AdRequestRecord, public IRewardedAdDelegate {
 public:
  using AdRequestRecord::AdRequestRecord;

  void rewardedAdUserDidEarnReward(IRewardedAd& ad) override;
  void rewardedAdDidPresent(IRewardedAd& ad) override;
  void rewardedAdDidDismiss(IRewardedAd& ad) override;
  void rewardedAdDidFailToPresent(IRewardedAd& ad, const std::string& error) override;

  /// After a reward or a dismissal: drops the unit's shown ad and loads the
  /// next one ahead, reporting nothing.
  void showAdSucc(IRewardedAd& ad);
  /// Reports the error unless this record loads ahead; drops the failed ad
  /// (null: one no longer held) from the unit and the slot where a newer ad
  /// has not replaced it.
  void showAdFail(const IRewardedAd* ad, int64_t code, const std::string& msg);

  std::shared_ptr<GoogleAdProvider> gsdk;
};

class GoogleAdProvider final : public AdProviderBase, public std::enable_shared_from_this<GoogleAdProvider> {
 public:
  static std::shared_ptr<GoogleAdProvider> instance();

  /// Both tables empty.
  void init();
  /// init, then starts the ads service with the adapter's settings.
  void initWithArgs(const nlohmann::json& args, Result result);
  /// Starts the ads service; test devices are "test_devices" then "Simulator".
  void initGoogleAd(const nlohmann::json& args);
  void showAdWith(const std::shared_ptr<AdRequestRecord>& record) override;
  void showAdReal(const std::shared_ptr<IRewardedAd>& ad, const std::shared_ptr<GoogleAdRequestRecord>& record);
  int getAdStatusWith(const std::optional<std::string>& adId) const;

  void DropUnit(const std::string& unitId) { unitIdMapping_.erase(unitId); }
  /// Drops the ad from the unit's and the slot's entries that still hold it.
  void DropFailed(const IRewardedAd* ad, const std::string& unitId, const std::string& adId);

 private:
  GoogleAdProvider() = default;
  std::map<std::string, std::shared_ptr<IRewardedAd>> unitIdMapping_;
  std::map<std::string, std::shared_ptr<IRewardedAd>> adIdMapping_;
};

}  // namespace kestrel::platform::sdk
