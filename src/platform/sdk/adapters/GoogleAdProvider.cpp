/*
 * Loads and presents rewarded ads, with the request record acting as the ad's delegate. A request
 * either presents the unit's ready ad or makes sure one is loading; ad events then come back to
 * the record, which tells the outcome delegate and asks the provider for the next ad. Both tables
 * share ownership of the ads, and entries are removed by ad identity when a load or presentation
 * fails. The record gets its provider pointer in showAdWith, so the follow-up steps depend on that
 * call.
 */
#include "platform/sdk/adapters/GoogleAdProvider.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sdk/core/SdkBundle.h"

namespace kestrel::platform::sdk {

namespace {
void AdLog(const std::string& line) { SdkLog("GAdSDK: " + line); }
}  // namespace

const char* AdStatusText(int status) {
  switch (status) {
    case kAdNotLoaded:
      return "not loaded";
    case kAdLoading:
      return "loading";
    case kAdLoaded:
      return "loaded";
    case kAdLoadError:
      return "load error";
    default:
      return "bad state";
  }
}

// --- record ------------------------------------------------------------------

void GoogleAdRequestRecord::rewardedAdUserDidEarnReward(IRewardedAd& ad) {
  if (auto outcome = delegate.lock()) outcome->adCompleted(*adInfo);
  showAdSucc(ad);
}

void GoogleAdRequestRecord::rewardedAdDidPresent(IRewardedAd&) {
  if (auto outcome = delegate.lock()) outcome->adShowSucc(*adInfo);
}

void GoogleAdRequestRecord::rewardedAdDidDismiss(IRewardedAd& ad) {
  if (auto outcome = delegate.lock()) outcome->adClose(*adInfo);
  showAdSucc(ad);
}

void GoogleAdRequestRecord::rewardedAdDidFailToPresent(IRewardedAd& ad, const std::string&) {
  showAdFail(&ad, kAdDisplayError, kAdDisplayErrorText);
}

void GoogleAdRequestRecord::showAdSucc(IRewardedAd& ad) {
  // The same record is reused for the next load, and the flag silences both the immediate "not
  // ready" answer and a later load failure.
  isPreload = true;
  auto self = shared_from_this();  // the provider may drop the last other holder
  if (!gsdk) return;
  // Must come before showAdWith, which would otherwise find the shown ad under this unit and start
  // no load. The slot's entry stays until showAdWith overwrites it with the new ad.
  gsdk->DropUnit(ad.adUnitId());
  gsdk->showAdWith(self);
}

void GoogleAdRequestRecord::showAdFail(const IRewardedAd* ad, int64_t code, const std::string& msg) {
  auto self = shared_from_this();
  if (!isPreload) {
    // Reported before the drop, so a status query made inside adErr still sees the tables as they
    // were.
    if (auto outcome = delegate.lock()) outcome->adErr(*adInfo, code, msg);
  }
  if (gsdk) gsdk->DropFailed(ad, adInfo->adUnitId, adInfo->adId);
}

// --- provider ----------------------------------------------------------------

std::shared_ptr<GoogleAdProvider> GoogleAdProvider::instance() {
  // Held by a shared_ptr from the start because showAdWith calls shared_from_this; make_shared
  // cannot reach the private constructor.
  static const std::shared_ptr<GoogleAdProvider> provider(new GoogleAdProvider());
  return provider;
}

void GoogleAdProvider::init() {
  unitIdMapping_.clear();
  adIdMapping_.clear();
}

void GoogleAdProvider::DropFailed(const IRewardedAd* ad, const std::string& unitId, const std::string& adId) {
  // A load that was dropped for a newer one may fail late: the newer ad stays.
  if (auto it = unitIdMapping_.find(unitId); it != unitIdMapping_.end() && it->second.get() == ad) {
    unitIdMapping_.erase(it);
  }
  // Checked apart from the unit, since two units may serve one slot: if the slot now holds the
  // second unit's ad, a failure of the first clears only the first unit's entry.
  if (auto it = adIdMapping_.find(adId); it != adIdMapping_.end() && it->second.get() == ad) adIdMapping_.erase(it);
}

void GoogleAdProvider::initWithArgs(const nlohmann::json& args, Result) {
  init();
  initGoogleAd(args);
}

void GoogleAdProvider::initGoogleAd(const nlohmann::json& args) {
  IMobileAds& ads = MobileAds::Get();
  ads.Start([] {});
  std::vector<std::string> devices;
  if (args.is_object()) {
    auto list = args.find("test_devices");
    if (list != args.end() && list->is_array()) {
      // Entries that are not strings are skipped: ["a", 5] gives "a" and "Simulator". A missing or
      // non-array list gives "Simulator" alone.
      for (const auto& id : *list) {
        if (id.is_string()) devices.push_back(id.get<std::string>());
      }
    }
  }
  devices.push_back("Simulator");
  ads.SetTestDeviceIdentifiers(devices);
}

void GoogleAdProvider::showAdWith(const std::shared_ptr<AdRequestRecord>& record) {
  auto google = std::dynamic_pointer_cast<GoogleAdRequestRecord>(record);
  if (!google) {
    AdLog("error ad's type");
    return;
  }
  google->gsdk = shared_from_this();
  const bool preload = google->isPreload;
  const AdRequestInfo& info = *google->adInfo;
  auto found = unitIdMapping_.find(info.adUnitId);
  if (found != unitIdMapping_.end()) {
    AdLog(" has rewarded ad");
    // An ad that is present but not ready falls through to the "not ready" answer below, so
    // repeated requests do not start a second load for the unit.
    if (found->second->IsReady()) {
      AdLog(" show rewarded directly");
      showAdReal(found->second, google);
      return;
    }
  } else {
    AdLog(" load reward");
    std::shared_ptr<IRewardedAd> ad = MobileAds::Get().CreateRewardedAd(info.adUnitId);
    ad->SetCustomRewardText(info.orderId);
    // Stored before Load is called, so a failure callback finds the entries it has to drop.
    unitIdMapping_[info.adUnitId] = ad;
    adIdMapping_[info.adId] = ad;
    // Weak, so the callback does not itself keep the ad alive. If the ad is gone by the time the
    // load fails, lock() gives null, which matches no table entry, and a newer ad stays in place.
    std::weak_ptr<IRewardedAd> loading = ad;
    ad->Load([google, loading](const std::optional<std::string>& error) {
      if (error) {
        AdLog("Loading Failed");
        google->showAdFail(loading.lock().get(), kAdLoadFailed, kAdLoadFailedText);
      } else {
        AdLog("Loading Succeeded");
      }
    });
  }
  if (!preload) {
    // Told at once; the caller asks the status and requests again when loaded.
    if (auto outcome = google->delegate.lock()) outcome->adErr(info, kAdNotReady, kAdNotReadyText);
  }
}

void GoogleAdProvider::showAdReal(const std::shared_ptr<IRewardedAd>& ad,
                                  const std::shared_ptr<GoogleAdRequestRecord>& record) {
  ad->Present(record->viewController, record);
}

int GoogleAdProvider::getAdStatusWith(const std::optional<std::string>& adId) const {
  if (!adId || adId->empty()) return kAdBadState;
  auto it = adIdMapping_.find(*adId);
  // A failed load removes its entry, so the slot goes from loading back to "not loaded" and the
  // next request can load again.
  if (it == adIdMapping_.end()) return kAdNotLoaded;
  return it->second->IsReady() ? kAdLoaded : kAdLoading;
}

}  // namespace kestrel::platform::sdk
