#pragma once
// The ad provider layer under the rewarded-ads adapter: one request as the
// scripts made it, the record of that request inside a provider, the
// outcome callbacks a record reports to, and the provider base. A provider
// owns the loaded ads and loads the next one ahead after each is shown.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kestrel::platform {
class ViewController;
}

namespace kestrel::platform::sdk {

/// One ad request of the scripts.
struct AdRequestInfo {
  int32_t cbid = 0;       ///< the call id every reply goes to
  std::string adId;       ///< the game's ad slot
  std::string adUnitId;   ///< the ad network's unit serving it
  std::string adService;  ///< the ad service's name
  std::string orderId;    ///< given to the network as the reward's custom text
};

/// What a request comes to. Every callback has a do-nothing default.
class AdOutcomeDelegate {
 public:
  virtual ~AdOutcomeDelegate() = default;
  virtual void adShowSucc(const AdRequestInfo&) {}
  virtual void adClick(const AdRequestInfo&) {}
  virtual void adClose(const AdRequestInfo&) {}
  virtual void adLoadSucc(const AdRequestInfo&) {}
  virtual void adCompleted(const AdRequestInfo&) {}
  virtual void adErr(const AdRequestInfo&, int64_t /*code*/, const std::string& /*msg*/) {}
};

/// A request inside the provider layer.
class AdRequestRecord : public std::enable_shared_from_this<AdRequestRecord> {
 public:
  AdRequestRecord(ViewController* viewController, std::string appId, std::shared_ptr<const AdRequestInfo> adInfo)
      : appId(std::move(appId)), adInfo(std::move(adInfo)), viewController(viewController) {}
  virtual ~AdRequestRecord() = default;

  bool isPreload = false;  ///< loads the next ad ahead: reports no errors
  std::string appId;
  std::shared_ptr<const AdRequestInfo> adInfo;
  ViewController* viewController = nullptr;  ///< not owned
  std::weak_ptr<AdOutcomeDelegate> delegate;
};

/// A record that adds nothing (for video providers).
class VideoAdRequestRecord final : public AdRequestRecord {
 public:
  using AdRequestRecord::AdRequestRecord;
};

/// A provider: neither operation does anything here.
class AdProviderBase {
 public:
  using Result = std::function<void(int code)>;
  virtual ~AdProviderBase() = default;
  virtual void initWithAppId(const std::string& /*appId*/, Result /*result*/) {}
  virtual void showAdWith(const std::shared_ptr<AdRequestRecord>& /*record*/) {}
};

/// The status a provider answers for an ad slot.
enum AdStatus : int {
  kAdNotLoaded = 1097,
  kAdLoading = 1098,
  kAdLoaded = 1099,
  kAdLoadError = -1098,
  kAdBadState = -1099,
};
const char* AdStatusText(int status);

// Outcome errors.
inline constexpr int kAdDisplayError = -97;
inline constexpr int kAdNotReady = -98;
inline constexpr int kAdLoadFailed = -99;
inline constexpr const char* kAdDisplayErrorText = "ad display error";
inline constexpr const char* kAdNotReadyText = "ad not ready";
inline constexpr const char* kAdLoadFailedText = "ad load failed";

}  // namespace kestrel::platform::sdk
