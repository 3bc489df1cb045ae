#pragma once
// The customer-support service: installation, the player's login, the
// support language and the FAQ screen with its configuration. No service is
// here: the stand-in records every call (the screen is shown as state).

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

class ViewController;

struct HelpshiftInstall {
  std::string apiKey, domain, appId;
  bool logging = false;
  bool providerRegistered = false;
};

struct FaqConfig {
  int filterOperator = 0;
  std::vector<std::string> tags;             ///< the FAQ filter's tags
  std::string metadataJson = "{}";           ///< custom metadata of issues (with the tags)
  std::optional<std::string> issueFieldsJson;  ///< custom issue fields, unchanged
  bool gotoConversationAfterContactUs = false;
};

class IHelpshift {
 public:
  virtual ~IHelpshift() = default;
  virtual void Install(const HelpshiftInstall& install) = 0;
  virtual void Login(const std::string& identifier, const std::string& email) = 0;
  virtual void Logout() = 0;
  virtual void SetLanguage(const std::string& language) = 0;
  virtual void ShowFAQs(ViewController* from, const FaqConfig& config) = 0;
};

class HelpshiftStandIn final : public IHelpshift {
 public:
  void Install(const HelpshiftInstall& install) override;
  void Login(const std::string& identifier, const std::string& email) override;
  void Logout() override;
  void SetLanguage(const std::string& language) override;
  void ShowFAQs(ViewController* from, const FaqConfig& config) override;

  std::optional<HelpshiftInstall> installed() const;
  /// "login:<id>:<email>", "logout", "language:<l>", "faq" in order.
  std::vector<std::string> calls() const;
  std::vector<FaqConfig> screens() const;
  std::vector<ViewController*> presenters() const;

 private:
  mutable std::mutex mutex_;
  std::optional<HelpshiftInstall> install_;
  std::vector<std::string> calls_;
  std::vector<FaqConfig> screens_;
  std::vector<ViewController*> presenters_;
};

using Helpshift = ServiceSlot<IHelpshift, HelpshiftStandIn>;

}  // namespace kestrel::platform
