/*
 * Login, logout, language and FAQ calls are appended as text to one list, so their relative order
 * can be checked afterwards. Install is kept apart from that list, and a repeated install replaces
 * the earlier one. The getters return copies taken under the mutex.
 */
#include "platform/Helpshift.h"

namespace kestrel::platform {

void HelpshiftStandIn::Install(const HelpshiftInstall& install) {
  std::lock_guard<std::mutex> lock(mutex_);
  install_ = install;
}

void HelpshiftStandIn::Login(const std::string& identifier, const std::string& email) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Both parts are written even when empty: identifier "42" with no email gives "login:42:".
  calls_.push_back("login:" + identifier + ":" + email);
}

void HelpshiftStandIn::Logout() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back("logout");
}

void HelpshiftStandIn::SetLanguage(const std::string& language) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back("language:" + language);
}

void HelpshiftStandIn::ShowFAQs(ViewController* from, const FaqConfig& config) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back("faq");
  // Both lists grow together under one lock, so the same index in screens_ and presenters_
  // describes one FAQ call, as does the "faq" entry of that rank in calls_.
  screens_.push_back(config);
  presenters_.push_back(from);
}

std::optional<HelpshiftInstall> HelpshiftStandIn::installed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return install_;
}

std::vector<std::string> HelpshiftStandIn::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<FaqConfig> HelpshiftStandIn::screens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return screens_;
}

std::vector<ViewController*> HelpshiftStandIn::presenters() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return presenters_;
}

}  // namespace kestrel::platform
