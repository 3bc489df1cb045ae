#pragma once
// The device's side of the application's life on --app-events, once the
// player is signed in and the game has asked to show its reminder: the player
// allows notifications, the push service registers the device (its first try
// fails) and the messaging service answers the game's token and topic requests
// and sends a data message, a push arrives, is shown while the game is in front and opened, the game's
// reminder is shown in front and opened, the game goes to the background and
// comes back, a friend's invite link opens the game in each of the
// platform's three ways, the store answers the game's product request and its
// queue goes on with earlier purchases; then the invite link's page, which the
// game opens, calls the game's page functions, asks with an alert and a
// confirm box, loses its process and closes itself; the game's rewarded ad
// finishes loading, is shown, watched to its end and closed; the analytics
// kit reports its start done; last the player signs out of the platform's game
// centre. One step a frame, each reported.

#include <functional>
#include <memory>
#include <string>

#include "platform/Alert.h"

namespace kestrel::engine {
class AppController;
}

namespace kestrel::host {

/// The native alerts as the player answers them on --app-events: the game's
/// rating question with its "Rate now", every other alert with its default
/// button, as the headless presenter would.
class PlayerAlerts final : public platform::IAlertPresenter {
 public:
  int Show(const platform::AlertContent& content, ButtonHandler pressed) override;

 private:
  platform::HeadlessAlertPresenter headless_;
};

class AppEvents {
 public:
  using Say = std::function<void(const std::string&)>;
  /// One step a frame; nothing while the game is not signed in or has not
  /// asked to show a reminder yet, and nothing once every step ran.
  void Frame(engine::AppController& controller, bool signedIn, const Say& say);

 private:
  static constexpr int kDone = 100;
  /// Frames the game stays in the background.
  static constexpr int kBackgroundFrames = 30;
  /// Frames any step may wait for the page, its screen or the ad.
  static constexpr int kPageFrames = 120;
  /// Counts a frame spent waiting on the current step; past kPageFrames it says what never came and
  /// ends the events, so a page or ad that never answers cannot hold the road.
  void WaitOrStop(const Say& say, const char* what);
  int step_ = 0;
  /// The page's alert and confirm answers: 1 for the alert, 10 or 100 for the confirm's OK or Cancel.
  std::shared_ptr<int> pageAlert_;
  int waited_ = 0;
};

}  // namespace kestrel::host
