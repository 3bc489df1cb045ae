/*
 * Turns sign-in kit events into hub reports. initSDK has to succeed first: it stores the hub in
 * delegate_ and installs the kit's callback. From then on login merely starts the kit, whose
 * answer comes back through didSignInForUser and goes out as loginDelegate. sync_call answers at
 * once from what the kit already holds. Both paths build the user text with googleUserToDict, so
 * the object has one shape.
 */
#include "platform/sdk/adapters/SDKProxyGoogle.h"

#include <nlohmann/json.hpp>

#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/core/VantelSDKContext.h"

namespace kestrel::platform::sdk {

namespace {

// Checks the type at each level, so a malformed entry counts as a missing one:
// {"meta_data":{"client_id":"abc"}} gives "abc", while a client_id of 42 gives nullopt instead of
// a JSON exception.
std::optional<std::string> ClientId() {
  const nlohmann::json* entry = VantelSDKContext::sdkConfigForClass(SDKProxyGoogle::kClassName);
  if (!entry || !entry->is_object()) return std::nullopt;
  auto meta = entry->find("meta_data");
  if (meta == entry->end() || !meta->is_object()) return std::nullopt;
  auto id = meta->find("client_id");
  if (id == meta->end() || !id->is_string()) return std::nullopt;
  return id->get<std::string>();
}

}  // namespace

void SDKProxyGoogle::initSDK(TriSDKDelegate* delegate) {
  std::optional<std::string> clientId = ClientId();
  if (!clientId) {
    SdkLog("google client id not configure!!!");
    if (delegate) delegate->initDelegate(kName, 1, nlohmann::json{{"msg", "google client id not configure!"}}.dump());
    return;
  }
  SdkLog("google client id: " + *clientId);
  // Stored before the callback is installed, because didSignInForUser drops a result that arrives
  // while delegate_ is null.
  delegate_.store(delegate);
  IGoogleSignIn& kit = GoogleSignIn::Get();
  kit.SetPresentingViewController(VantelSDKContext::sharedInstance().gameViewController());
  // The callback holds a bare this, so the adapter has to live as long as the kit may call it.
  kit.SetDelegate([this](const std::optional<GoogleUser>& user, const std::optional<GoogleError>& error) {
    didSignInForUser(user, error);
  });
  kit.SetClientId(*clientId);
  if (delegate) delegate->initDelegate(kName, 0, std::nullopt);
}

void SDKProxyGoogle::login(const Bytes&) { GoogleSignIn::Get().SignIn(); }

void SDKProxyGoogle::logout(const Bytes&) {
  GoogleSignIn::Get().SignOut();
  if (TriSDKDelegate* d = delegate_.load()) d->logoutDelegate(kName, 0, std::nullopt);
}

Bytes SDKProxyGoogle::sync_call(const std::string& type, const Bytes&, const Bytes&) {
  if (type != "SYNC_GET_CURRENT_USER") return "{}";
  IGoogleSignIn& kit = GoogleSignIn::Get();
  bool has = kit.HasPreviousSignIn();
  SdkLog(std::string("hasSignIn: ") + (has ? "1" : "0"));
  if (!has) {
    SdkLog("has no current user");
    return "{}";
  }
  SdkLog("has current user");
  kit.RestorePreviousSignIn();  // completes later through the sign-in callback
  // Read while the restore may still be running, so it can be empty; the caller then gets "{}" and
  // has to wait for the login report.
  std::optional<GoogleUser> user = kit.CurrentUser();
  if (!user || user->idToken.empty()) return "{}";
  return googleUserToDict(*user, false);
}

std::string SDKProxyGoogle::googleUserToDict(const GoogleUser& user, bool pretty) {
  nlohmann::json ext = nlohmann::json::object();
  // Absent optional fields are left out rather than written as null; without a profile, ext_params
  // is an empty object.
  if (user.profile) {
    const GoogleProfile& p = *user.profile;
    if (p.email) ext["email"] = *p.email;
    ext["display_name"] = p.name;
    if (p.familyName) ext["family_name"] = *p.familyName;
    if (p.givenName) ext["given_name"] = *p.givenName;
  }
  nlohmann::json dict = {{"channel", kName},
                         {"channel_product_code", ""},
                         {"token", user.idToken},
                         {"user_id", user.userId},
                         {"ext_params", ext}};
  // The profile is personal data: the line stays, its values do not.
  SdkLog("Google sign-in succeeded");
  SdkLog("Google profile: (withheld)");
  return pretty ? PrettyJson(dict) : dict.dump();
}

void SDKProxyGoogle::didSignInForUser(const std::optional<GoogleUser>& user, const std::optional<GoogleError>& error) {
  TriSDKDelegate* d = delegate_.load();
  if (!d) return;
  // An error wins even if a user came with it. With neither, a default GoogleError fills code and
  // msg, so the failure report keeps both fields.
  if (error || !user) {
    GoogleError e = error.value_or(GoogleError{});
    d->loginDelegate(kName, 1, nlohmann::json{{"code", e.code}, {"msg", e.description}}.dump());
    return;
  }
  d->loginDelegate(kName, 0, googleUserToDict(*user, true));
}

void SDKProxyGoogle::didDisconnectWithUser() { SdkLog("Google didDisconnectWithUser"); }

bool SDKProxyGoogle::handleOpenURL(const std::string& url) { return GoogleSignIn::Get().HandleUrl(url); }

bool SDKProxyGoogle::openURLWithOptions(const std::string& url, const LaunchOptions&) {
  return GoogleSignIn::Get().HandleUrl(url);
}

bool SDKProxyGoogle::openURLSourceApplication(const std::string& url, const std::string&, const std::string&) {
  return GoogleSignIn::Get().HandleUrl(url);
}

}  // namespace kestrel::platform::sdk
