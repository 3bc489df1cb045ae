#include "host/AppEvents.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/AppController.h"
#include "engine/TaskQueue.h"
#include "platform/DataKit.h"
#include "platform/Firebase.h"
#include "platform/GameCenter.h"
#include "platform/MobileAds.h"
#include "platform/NotificationCenter.h"
#include "platform/Store.h"
#include "platform/WebView.h"
#include "platform/sdk/services/Browser.h"

namespace kestrel::host {

namespace {

constexpr const char* kOwnMark = "vantelsdk_local_notify";
// A friend's game request link as the social network's app hands it over, and the sign-in's return link.
constexpr const char* kRequestLink =
    "fb1001://authorize#target_url=https%3A%2F%2Fexample.com%2Fkestrel%3Frequest_ids%3D5551%2C5552";
constexpr const char* kInviteLink = "kestrel://invite/1002";
constexpr const char* kSignInLink = "com.example.kestrel:/oauth2redirect?code=sample";
constexpr const char* kPush =
    R"({"aps":{"alert":{"title":"Kestrel","body":"A friend waits in the lobby"}},"ext":{"kind":"party"}})";

std::optional<platform::NotificationRequest> Reminder(const platform::NotificationCenterStandIn& centre) {
  for (const platform::NotificationRequest& r : centre.PendingRequests()) {
    if (r.userInfoJson.find(kOwnMark) != std::string::npos) return r;
  }
  return std::nullopt;
}

// When a scheduled request is due: after its delay, or at once.
std::string DueText(const platform::NotificationRequest& r) {
  if (!r.triggerSeconds) return "due at once";
  std::ostringstream text;
  text << "due in " << *r.triggerSeconds << " s";
  return text.str();
}

std::string YesNo(bool b) { return b ? "yes" : "no"; }

// The web view of the open invite page, while it is open.
std::shared_ptr<platform::WebViewStandIn> InvitePage() {
  if (!platform::sdk::BrowserOpener::current()) return nullptr;
  platform::WebKitStandIn* kit = platform::WebKit::StandIn();
  std::shared_ptr<platform::WebViewStandIn> page = kit ? kit->last() : nullptr;
  if (!page || page->Url().value_or("").find("invite.example.com") == std::string::npos) return nullptr;
  return page;
}

// The newest of the ad stand-in's rewarded ads in a state, or null.
std::shared_ptr<platform::RewardedAdStandIn> NewestAd(bool (platform::RewardedAdStandIn::*in)() const) {
  std::shared_ptr<platform::RewardedAdStandIn> found;
  if (platform::MobileAdsStandIn* ads = platform::MobileAds::StandIn()) {
    for (const auto& ad : ads->ads()) {
      if (((*ad).*in)()) found = ad;
    }
  }
  return found;
}

}  // namespace

int PlayerAlerts::Show(const platform::AlertContent& content, ButtonHandler pressed) {
  constexpr const char* kRate = "Rate now";
  const std::vector<std::string>& others = content.otherButtons;
  const auto rate = std::find(others.begin(), others.end(), kRate);
  if (rate == others.end()) return headless_.Show(content, std::move(pressed));
  // The headless presenter presses the first button: hand it the rating button first, so its ids and its
  // log stay the one account of every alert, and map its press back to the button's own index.
  const int index = static_cast<int>(rate - others.begin()) + (content.cancelButton.empty() ? 0 : 1);
  platform::AlertContent rateFirst = content;
  rateFirst.cancelButton = kRate;
  return headless_.Show(rateFirst, [index, pressed = std::move(pressed)](int) {
    if (pressed) pressed(index);
  });
}

void AppEvents::WaitOrStop(const Say& say, const char* what) {
  if (++waited_ < kPageFrames) return;
  say(std::string("device: ") + what + "; the device's events stop");
  step_ = kDone;
}

void AppEvents::Frame(engine::AppController& controller, bool signedIn, const Say& say) {
  platform::NotificationCenterStandIn* centre = platform::NotificationCenter::StandIn();
  if (step_ == kDone || !signedIn || !centre) return;
  switch (step_) {
    case 0: {
      // The game's notifications take the centre's delegate when they first ask (its first reminder);
      // the push service may have asked before.
      if (!centre->delegate()) return;
      int answered = 0;
      while (centre->AnswerAuthorization(true)) ++answered;
      say("device: the player allows the game's notifications (" + std::to_string(answered) + " question(s)); " +
          std::to_string(centre->PendingRequests().size()) + " reminder(s) scheduled");
      break;
    }
    case 1:
      controller.DidFailToRegisterForRemoteNotificationsWithError("no network");
      controller.DidRegisterForRemoteNotificationsWithDeviceToken(std::string("\x5a\x11\x07\x42sample-device", 17));
      say("device: the push service failed once, then registered the device");
      if (platform::FirebaseStandIn* messaging = platform::Firebase::StandIn()) {
        messaging->NewToken("sample-push-token");
        // The messaging service answers the game's token request and its topic subscription, then a data
        // message arrives while the game is in front.
        const bool token = messaging->CompleteInstanceId({"sample-push-token", "sample-instance", std::nullopt});
        const bool topic = messaging->CompleteTopic(std::nullopt);
        if (platform::IMessagingDelegate* delegate = messaging->messagingDelegate()) {
          delegate->didReceiveMessage(R"({"kind":"news","id":"7"})");
        }
        say("device: the messaging service answered the token request (" + YesNo(token) +
            ") and the topic subscription (" + YesNo(topic) + ")");
      }
      break;
    case 2: {
      controller.DidReceiveRemoteNotification(kPush);
      const std::optional<uint64_t> shown = centre->Present({"push-1", kPush});
      // The player taps the push's banner.
      const bool opened = centre->Open({"push-1", kPush});
      say("device: a push arrived while the game is in front (presentation " +
          (shown ? std::to_string(*shown) : std::string("none")) + ") and the player opened it (completed " +
          YesNo(opened) + ")");
      break;
    }
    case 3: {
      const std::optional<platform::NotificationRequest> request = Reminder(*centre);
      if (!request) {
        say("device: no reminder of the game's is scheduled; none shown");
        break;
      }
      const engine::LocalNotification reminder{request->identifier, request->userInfoJson};
      const std::optional<uint64_t> shown = centre->Present(reminder);
      const bool opened = centre->Open(reminder);
      // The older systems' entry for the same reminder.
      controller.DidReceiveLocalNotification(reminder);
      say("device: the game's reminder " + reminder.identifier + " shown in front (presentation " +
          (shown ? std::to_string(*shown) : std::string("none")) + ") and opened (completed " + YesNo(opened) +
          "); it was " + DueText(*request));
      break;
    }
    case 4:
      controller.WillResignActive();
      controller.DidEnterBackground();
      say("device: the game went to the background");
      break;
    case 5:
      if (++waited_ < kBackgroundFrames) return;
      controller.WillEnterForeground();
      controller.DidBecomeActive();
      say("device: the game came back to the front");
      break;
    case 6: {
      const bool withOptions = controller.OpenUrlWithOptions(kRequestLink, {{"source", "social"}});
      const bool fromSource = controller.OpenUrlFromSourceApplication(kInviteLink, "com.example.messages", "");
      const bool handled = controller.HandleOpenUrl(kSignInLink);
      say("device: links opened the game: the game request (taken " + YesNo(withOptions) + "), the invite (taken " +
          YesNo(fromSource) + "), the sign-in's return (taken " + YesNo(handled) + ")");
      break;
    }
    case 7: {
      platform::StoreStandIn* store = platform::Store::StandIn();
      const bool answered =
          store && store->AnswerProducts({{"sample.gems.small", "A few gems", 0.99, "USD"},
                                          {"sample.gems.large", "Many gems", 4.99, "EUR"}});
      say(std::string("device: the store ") +
          (answered ? "answered the game's product request with 2 products" : "had no product request to answer"));
      break;
    }
    case 8:
      // A purchase interrupted in an earlier session goes on: its steps, one update each (the game
      // takes a finished purchase and leaves the rest of its update for the next).
      if (platform::StoreStandIn* store = platform::Store::StandIn()) {
        store->Update({{"sample-transaction-7", "sample.gems.small", 0, "", 0, ""}});
        store->Update({{"sample-transaction-7", "sample.gems.small", 1, "sample-receipt", 0, ""}});
        store->Update({{"sample-transaction-8", "sample.gems.large", 4, "", 0, ""},
                       {"sample-transaction-9", "sample.gems.large", 2, "", 2, "cancelled"},
                       {"sample-transaction-6", "sample.gems.small", 3, "", 0, ""}});
      }
      say("device: the store's queue went on with an earlier purchase (bought), one waiting for approval, one "
          "cancelled and one restored");
      break;
    case 9: {
      // The invite link's page: the game opens it when the scripts hear of the link.
      std::shared_ptr<platform::sdk::BrowserViewControllerModern> screen = platform::sdk::BrowserOpener::current();
      std::shared_ptr<platform::WebViewStandIn> page = InvitePage();
      if (!screen || !page) {
        WaitOrStop(say, "no invite page opened");
        return;
      }
      const std::string url = page->Url().value_or("");
      const bool went = page->Navigate(url + "#welcome", "A friend's invite");
      say("device: the invite page " + url + " is shown and goes to its welcome (taken " + YesNo(went) + ", title '" +
          page->Title() + "')");
      break;
    }
    case 10: {
      std::shared_ptr<platform::WebViewStandIn> page = InvitePage();
      if (!page) {
        WaitOrStop(say, "the invite page went away before it called the game");
        return;
      }
      const std::string origin = platform::UrlOrigin(page->Url().value_or("")).value_or("");
      const size_t before = page->evaluated().size();
      auto post = [&](const std::string& body, const std::string& from) {
        page->Post({platform::sdk::BrowserViewControllerModern::kHandlerName, body, true, from});
      };
      post(R"({"id":1,"name":"getStartupData"})", origin);
      post(R"({"id":2,"name":"transparentBackground"})", origin);
      post(R"({"id":3,"name":"shareInvite"})", origin);
      post(R"({"id":"n-4","name":"notifyLua","asyncCall":true,"args":{"accept":true}})", origin);
      // An advert's frame of another site, and a body whose escape is broken: neither is answered.
      post(R"({"id":5,"name":"getStartupData"})", "https://ads.example.net");
      post("%7B%zz", origin);
      const std::vector<std::string> all = page->evaluated();
      const std::vector<std::string> answers(all.begin() + static_cast<long>(std::min(before, all.size())), all.end());
      auto answered = [&](const char* needle) {
        return std::any_of(answers.begin(), answers.end(),
                           [&](const std::string& a) { return a.find(needle) != std::string::npos; });
      };
      say("device: the invite page called the game " + std::to_string(answers.size()) +
          " time(s) answered: its start-up data " + YesNo(answered("\"friend\"")) + ", see-through " +
          YesNo(answered("\"transparentable\":true")) + ", an unknown function refused " +
          YesNo(answered("no native method name")) + "; see-through now " + YesNo(page->transparent()));
      break;
    }
    case 11: {
      std::shared_ptr<platform::sdk::BrowserViewControllerModern> screen = platform::sdk::BrowserOpener::current();
      if (!screen) {
        WaitOrStop(say, "the invite page's screen went away before its alert");
        return;
      }
      // The page's own alert and confirm boxes, which the web view hands to the screen.
      pageAlert_ = std::make_shared<int>(0);
      std::weak_ptr<int> answers = pageAlert_;
      screen->runAlertPanel("Your friend is waiting", [answers] {
        if (auto a = answers.lock()) *a += 1;
      });
      screen->runConfirmPanel("Join your friend's room?", [answers](bool ok) {
        if (auto a = answers.lock()) *a += ok ? 10 : 100;
      });
      say("device: the invite page asked with an alert and a confirm box");
      break;
    }
    case 12: {
      std::shared_ptr<platform::WebViewStandIn> page = InvitePage();
      if (!page || !pageAlert_ || *pageAlert_ < 101) {
        WaitOrStop(say, "the invite page's alert and confirm box were not answered");
        return;
      }
      // The device runs short of memory first: the page's screen stops its loading.
      std::shared_ptr<platform::sdk::BrowserViewControllerModern> screen = platform::sdk::BrowserOpener::current();
      if (screen) screen->didReceiveMemoryWarning();
      const bool quiet = screen && !screen->networkActivityIndicator();
      const size_t loads = page->loads().size();
      page->TerminateContentProcess();
      const bool reloaded = page->loads().size() == loads + 1;
      page->Navigate("https://invite.example.com/kestrel/missing", "", true);
      say("device: the player closed the page's alert and cancelled its confirm box; the device warned of low memory "
          "(the page's activity indicator off " + YesNo(quiet) + "); the page's process ended and it loaded again (" +
          YesNo(reloaded) + "), then a page failed to load");
      pageAlert_.reset();
      break;
    }
    case 13: {
      std::shared_ptr<platform::WebViewStandIn> page = InvitePage();
      if (!page) {
        WaitOrStop(say, "the invite page went away before it asked to close");
        return;
      }
      const std::string origin = platform::UrlOrigin(page->Url().value_or("")).value_or("");
      page->Post({platform::sdk::BrowserViewControllerModern::kHandlerName, R"({"id":6,"name":"closeBrowser"})", true,
                  origin});
      say("device: the invite page asked to close");
      break;
    }
    case 14:
      // The screen goes on the next turn of the main queue.
      if (platform::sdk::BrowserOpener::isOpened()) {
        WaitOrStop(say, "the invite page's screen stayed open");
        return;
      }
      say("device: the invite page's screen went away");
      break;
    case 15: {
      // The ad network finishes loading the game's rewarded ad.
      const std::shared_ptr<platform::RewardedAdStandIn> loading = NewestAd(&platform::RewardedAdStandIn::loading);
      if (!loading) {
        say("device: no rewarded ad is loading");
        step_ = kDone;
        return;
      }
      const bool loaded = loading->CompleteLoad();
      say("device: the rewarded ad of unit " + loading->adUnitId() + " finished loading (" + YesNo(loaded) + ")");
      break;
    }
    case 16: {
      // The game shows it: the player watches it to its end and closes it.
      const std::shared_ptr<platform::RewardedAdStandIn> shown = NewestAd(&platform::RewardedAdStandIn::presented);
      if (!shown) {
        WaitOrStop(say, "the game did not show the rewarded ad");
        return;
      }
      const bool watched = shown->DidPresent() && shown->EarnReward();
      const bool closed = shown->Dismiss();
      say("device: the player watched the rewarded ad to its end (" + YesNo(watched) + ") and closed it (" +
          YesNo(closed) + ")");
      break;
    }
    case 17: {
      // The ad the closed one left preloading finishes too; the game shows it once more.
      const std::shared_ptr<platform::RewardedAdStandIn> loading = NewestAd(&platform::RewardedAdStandIn::loading);
      if (!loading) {
        WaitOrStop(say, "no second rewarded ad is loading");
        return;
      }
      say("device: the next rewarded ad finished loading (" + YesNo(loading->CompleteLoad()) + ")");
      break;
    }
    case 18: {
      // Another screen covers the game: the ad cannot be presented.
      const std::shared_ptr<platform::RewardedAdStandIn> shown = NewestAd(&platform::RewardedAdStandIn::presented);
      if (!shown) {
        WaitOrStop(say, "the game did not show the next rewarded ad");
        return;
      }
      say("device: the next rewarded ad failed to present (" + YesNo(shown->FailToPresent("another screen is up")) +
          ")");
      break;
    }
    case 19: {
      // The analytics kit the game started at its set-up reports its start done.
      platform::DataKitStandIn* kit = platform::DataKit::StandIn();
      const int services = kit ? kit->serviceStarts() : 0;
      const bool answered = kit && kit->AnswerStart(1);
      say("device: the analytics kit finished its start (" + YesNo(answered) + "); its service started " +
          YesNo(kit && kit->serviceStarts() > services));
      break;
    }
    case 20: {
      // The player signs out in the platform's game centre app; the game's sign-in hears of it.
      platform::GameCenterStandIn* centre = platform::GameCenterService::StandIn();
      if (centre) centre->SetAuthenticated(false);
      const bool told = centre && centre->Authenticate(std::nullopt, std::nullopt);
      say("device: the player signed out of the game centre app (the game told " + YesNo(told) + ")");
      step_ = kDone;
      return;
    }
    default:
      return;
  }
  ++step_;
  waited_ = 0;
}

}  // namespace kestrel::host
