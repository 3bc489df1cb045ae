#include "host/AppEvents.h"

#include <optional>
#include <vector>

#include "engine/AppController.h"
#include "platform/Firebase.h"
#include "platform/NotificationCenter.h"
#include "platform/Store.h"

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

std::optional<engine::LocalNotification> Reminder(const platform::NotificationCenterStandIn& centre) {
  for (const platform::NotificationRequest& r : centre.PendingRequests()) {
    if (r.userInfoJson.find(kOwnMark) != std::string::npos) return engine::LocalNotification{r.identifier, r.userInfoJson};
  }
  return std::nullopt;
}

std::string YesNo(bool b) { return b ? "yes" : "no"; }

}  // namespace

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
      if (platform::FirebaseStandIn* messaging = platform::Firebase::StandIn()) messaging->NewToken("sample-push-token");
      say("device: the push service failed once, then registered the device");
      break;
    case 2: {
      controller.DidReceiveRemoteNotification(kPush);
      const std::optional<uint64_t> shown = centre->Present({"push-1", kPush});
      say("device: a push arrived while the game is in front (presentation " +
          (shown ? std::to_string(*shown) : std::string("none")) + ")");
      break;
    }
    case 3: {
      const std::optional<engine::LocalNotification> reminder = Reminder(*centre);
      if (!reminder) {
        say("device: no reminder of the game's is scheduled; none shown");
        break;
      }
      const std::optional<uint64_t> shown = centre->Present(*reminder);
      const bool opened = centre->Open(*reminder);
      // The older systems' entry for the same reminder.
      controller.DidReceiveLocalNotification(*reminder);
      say("device: the game's reminder " + reminder->identifier + " shown in front (presentation " +
          (shown ? std::to_string(*shown) : std::string("none")) + ") and opened (completed " + YesNo(opened) + ")");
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
      step_ = kDone;
      return;
    default:
      return;
  }
  ++step_;
}

}  // namespace kestrel::host
