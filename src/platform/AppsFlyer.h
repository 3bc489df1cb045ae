#pragma once
// The install-attribution tracker and its invitation links. No tracker is
// here: the stand-in keeps its settings, counts launch reports, records
// events, links, tokens and recorded invitations; an invitation link request
// waits until the test completes it (with a link or none), on the calling
// thread or a worker thread, as the tracker's own queue would.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

struct TrackerSettings {
  std::string devKey, appleAppId, currencyCode;
  std::optional<std::string> customerUserId;
  bool delegateSet = false, isDebug = false, shouldCollectDeviceName = false, isStopTracking = false;
};

/// What an invitation link is built from.
struct InviteLinkGenerator {
  std::optional<std::string> channel, referrerName, referrerUid, referrerImageUrl, campaign;
  std::map<std::string, std::string> parameters;  ///< extra link parameters, as JSON texts
};

class IAppsFlyer {
 public:
  using Generator = std::function<InviteLinkGenerator&(InviteLinkGenerator& generator)>;
  using LinkDone = std::function<void(const std::optional<std::string>& url)>;
  virtual ~IAppsFlyer() = default;
  virtual TrackerSettings Settings() const = 0;
  virtual void Configure(const TrackerSettings& settings) = 0;
  virtual void TrackAppLaunch() = 0;
  virtual void TrackEvent(const std::string& name, const std::string& valuesJson) = 0;
  virtual bool ContinueUserActivity(const std::string& webpageUrl) = 0;
  virtual void HandleOpenUrl(const std::string& url) = 0;
  virtual void RegisterUninstall(const std::string& deviceToken) = 0;
  virtual void SetInviteOneLink(const std::string& oneLinkId) = 0;
  virtual void GenerateInviteUrl(Generator generator, LinkDone done) = 0;
  virtual void TrackInvite(const std::optional<std::string>& channel, const std::string& parametersJson) = 0;
};

class AppsFlyerStandIn final : public IAppsFlyer {
 public:
  TrackerSettings Settings() const override;
  void Configure(const TrackerSettings& settings) override;
  void TrackAppLaunch() override;
  void TrackEvent(const std::string& name, const std::string& valuesJson) override;
  bool ContinueUserActivity(const std::string& webpageUrl) override;
  void HandleOpenUrl(const std::string& url) override;
  void RegisterUninstall(const std::string& deviceToken) override;
  void SetInviteOneLink(const std::string& oneLinkId) override;
  void GenerateInviteUrl(Generator generator, LinkDone done) override;
  void TrackInvite(const std::optional<std::string>& channel, const std::string& parametersJson) override;

  /// Completes the oldest link request; the generator it built, or nothing when none waits.
  std::optional<InviteLinkGenerator> CompleteInvite(const std::optional<std::string>& url, bool onWorker = false);
  void SetContinueAnswer(bool answer);
  int launches() const;
  std::vector<std::pair<std::string, std::string>> events() const;
  std::vector<std::string> urls() const;  ///< opened and continued addresses
  std::vector<std::string> uninstallTokens() const;
  std::string oneLink() const;
  std::vector<std::pair<std::string, std::string>> invites() const;  ///< channel ("" when none), parameters

 private:
  struct Waiting {
    Generator generator;
    LinkDone done;
  };
  mutable std::mutex mutex_;
  TrackerSettings settings_;
  int launches_ = 0;
  bool continueAnswer_ = true;
  std::vector<std::pair<std::string, std::string>> events_, invites_;
  std::vector<std::string> urls_, tokens_;
  std::string oneLink_;
  std::vector<Waiting> waiting_;
};

using AppsFlyer = ServiceSlot<IAppsFlyer, AppsFlyerStandIn>;

}  // namespace kestrel::platform
