#pragma once
// The application controller: the platform's application delegate. The
// platform (here the host) creates the class whose name is set as the
// controller class, by that name, and hands it the application's life: the
// launch, activity changes, notifications and URLs to open.
//
// The engine's own handling, which subclasses call after their own work:
// resigning active takes the focus from the current player and becoming
// active gives it back; entering the background pauses it and entering the
// foreground resumes it; terminating asks it to quit. URLs are taken as deep
// links: recorded and answered as handled.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::engine {

using LaunchOptions = std::map<std::string, std::string>;

/// A local notification the platform delivers to the application.
struct LocalNotification {
  std::string identifier;
  std::string userInfoJson;  ///< the notification's user information, JSON text
};

class AppController {
 public:
  virtual ~AppController() = default;

  virtual bool DidFinishLaunchingWithOptions(const LaunchOptions& options);
  virtual void WillResignActive();
  virtual void DidEnterBackground();
  virtual void WillEnterForeground();
  virtual void DidBecomeActive();
  virtual void WillTerminate();
  virtual void DidRegisterForRemoteNotificationsWithDeviceToken(const std::string& token);
  virtual void DidFailToRegisterForRemoteNotificationsWithError(const std::string& error);
  virtual void DidReceiveLocalNotification(const LocalNotification& notification);
  /// `payloadJson`: the remote notification's payload as JSON text.
  virtual void DidReceiveRemoteNotification(const std::string& payloadJson);
  virtual bool OpenUrlWithOptions(const std::string& url, const LaunchOptions& options);
  virtual bool OpenUrlFromSourceApplication(const std::string& url, const std::string& sourceApplication,
                                            const std::string& annotation);
  virtual bool HandleOpenUrl(const std::string& url);

  /// URLs the engine's handling took, oldest first.
  const std::vector<std::string>& engineUrls() const { return engineUrls_; }
  bool launched() const { return launched_; }

  // The controller class the platform creates, by name.
  using Factory = std::function<std::unique_ptr<AppController>()>;
  static void RegisterClass(const std::string& name, Factory factory);
  static void SetControllerClassName(const std::string& name);
  /// "AppController" (the engine's own) unless a class name was set.
  static std::string ControllerClassName();
  /// The controller of the set class name; the engine's own when that name has no class.
  static std::unique_ptr<AppController> Create();

 private:
  std::vector<std::string> engineUrls_;
  bool launched_ = false;
};

}  // namespace kestrel::engine
