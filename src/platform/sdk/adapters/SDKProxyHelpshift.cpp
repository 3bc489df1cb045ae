/*
 * Passes configuration and player events on to the support service. initSDK installs the service
 * once its three required settings are present, and this has to happen before cast is used. In
 * cast the type picks the action: one branch builds a FaqConfig from the JSON parameters and opens
 * the screen, two others forward login and logout, and an unlisted type does nothing.
 */
#include "platform/sdk/adapters/SDKProxyHelpshift.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/Helpshift.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/core/VantelSDKContext.h"

namespace kestrel::platform::sdk {

using nlohmann::json;

namespace {

}  // namespace

void SDKProxyHelpshift::initSDK(TriSDKDelegate* delegate) {
  SDKProxyBase::initSDK(delegate);
  json meta = VantelSDKContext::metaDataForClass(kClassName);
  HelpshiftInstall install;
  install.apiKey = TextField(meta, "api_key").value_or("");
  install.domain = TextField(meta, "domain").value_or("");
  install.appId = TextField(meta, "app_id").value_or("");
  // One absent or empty setting is enough to stop the install and report code 1.
  if (install.apiKey.empty() || install.domain.empty() || install.appId.empty()) {
    SdkLogError("[Helpshift] set api_key, domain and app_id in sdkconfig.json");
    if (delegate) delegate->initDelegate(kName, 1, std::nullopt);
    return;
  }
  // Logging needs a JSON true; the text "true" or the number 1 leaves it off.
  install.logging = meta.contains("debuggable") && meta["debuggable"].is_boolean() && meta["debuggable"].get<bool>();
  install.providerRegistered = true;
  Helpshift::Get().Install(install);
  if (delegate) delegate->initDelegate(kName, 0, std::nullopt);
}

void SDKProxyHelpshift::cast(const std::string& type, const Bytes& params, const Bytes&) {
  json p = ParseOptions(params);
  IHelpshift& support = Helpshift::Get();
  if (type == "CAST_SHOW_FAQ") {
    FaqConfig config;
    if (p.contains("tags") && p["tags"].is_array()) {
      for (const json& t : p["tags"]) {
        // Entries that are not text are skipped: ["vip", 7] gives the single tag "vip".
        if (t.is_string()) config.tags.push_back(t.get<std::string>());
      }
    }
    json metadata = p.contains("meta_data") && p["meta_data"].is_object() ? p["meta_data"] : json::object();
    config.metadataJson = json{{"metadata", metadata}, {"tags", config.tags}}.dump();
    if (p.contains("custom_issue_fields")) {
      const json& fields = p["custom_issue_fields"];
      config.issueFieldsJson = fields.dump();
      // The language is the second element of a two-element array: ["x", "fr"] sets "fr", and a
      // number such as 7 is set as "7". With another shape the current language stays.
      if (fields.is_object() && fields.contains("language") && fields["language"].is_array() &&
          fields["language"].size() == 2) {
        const json& language = fields["language"][1];
        support.SetLanguage(language.is_string() ? language.get<std::string>() : language.dump());
      }
    }
    config.filterOperator = 0;
    config.gotoConversationAfterContactUs = true;
    support.ShowFAQs(VantelSDKContext::sharedInstance().gameViewController(), config);
  } else if (type == "CAST_LOGIN_SUCCESS") {
    support.Login(TextField(p, "uid").value_or(""), "");
  } else if (type == "CAST_LOGOUT_SUCCESS") {
    support.Logout();
  }
}

}  // namespace kestrel::platform::sdk
