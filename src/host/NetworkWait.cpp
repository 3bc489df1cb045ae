/*
 * Plays the device's part in a start without a network: it swaps in alerts that stay open, then
 * changes the link's flags and presses alert buttons in a fixed order. Begin has to run first,
 * because Frame does nothing without the alerts it installs. A Frame call carries out at most one
 * step and returns without advancing while that step's condition is unmet, so it is called again
 * until done() holds. The last step installs a headless presenter and lets go of the kept alerts.
 */
#include "host/NetworkWait.h"

#include "platform/Alert.h"
#include "platform/Reachability.h"

namespace kestrel::host {

namespace {

platform::ReachabilityStandIn* Link() { return platform::Reachability::StandIn(); }

// Joins the labels with slashes, cancel button first: cancel "A" with others "B" and "C" gives
// "A/B/C". With an empty cancel label the text starts at "B", without a leading slash.
std::string Buttons(const platform::AlertContent& c) {
  std::string text = c.cancelButton;
  for (const std::string& b : c.otherButtons) text += (text.empty() ? "" : "/") + b;
  return text;
}

// The newest open alert, when there is one.
const platform::AlertStandIn::Shown* Open(const platform::AlertStandIn& alerts,
                                           std::vector<platform::AlertStandIn::Shown>& shown) {
  // The list is copied into the caller's vector because the returned pointer points into it; it
  // holds only while that vector lives unchanged.
  shown = alerts.shown();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if (it->open) return &*it;
  }
  return nullptr;
}

}  // namespace

void NetworkWait::Begin() {
  if (platform::ReachabilityStandIn* link = Link()) link->SetFlags(0);
  alerts_ = std::make_shared<platform::AlertStandIn>();
  platform::Alerts::Install(alerts_);
}

void NetworkWait::Frame(const Say& say) {
  platform::ReachabilityStandIn* link = Link();
  if (step_ == kDone || !link || !alerts_) return;
  std::vector<platform::AlertStandIn::Shown> shown;
  switch (step_) {
    case 0:
      // The SDK watches the link once it has found nothing reachable.
      if (!link->Monitoring() || !link->HasHandler()) return;
      link->SetFlags(platform::reach::kReachable | platform::reach::kConnectionRequired);
      say("device: the link changed but still needs a connection; the SDK's start still waits (monitoring " +
          std::string(link->Monitoring() ? "on" : "off") + ")");
      break;
    case 1:
    case 2: {
      const platform::AlertStandIn::Shown* alert = Open(*alerts_, shown);
      if (!alert) return;
      const std::string title = alert->content.title;
      const std::string buttons = Buttons(alert->content);
      // The link turns reachable before the press, so this Retry already finds the network; in
      // step 1 the flags stay as they were.
      if (step_ == 2) link->SetFlags(platform::reach::kReachable);
      const bool pressed = alerts_->Press(1, alert->id);
      say("device: the alert '" + title + "' (" + buttons + ") shown; the player pressed Retry " +
          (step_ == 1 ? "while still offline" : "with the network back") + " (pressed " + (pressed ? "yes" : "no") +
          ", alerts open " + std::to_string(alerts_->openCount()) + ", monitoring " +
          (link->Monitoring() ? "on" : "off") + ")");
      // The return skips the increment below, which would move the step to 101, where done() is
      // false.
      if (step_ == 2) {
        platform::Alerts::Install(std::make_shared<platform::HeadlessAlertPresenter>());
        alerts_.reset();
        step_ = kDone;
        return;
      }
      break;
    }
    default:
      return;
  }
  ++step_;
}

}  // namespace kestrel::host
