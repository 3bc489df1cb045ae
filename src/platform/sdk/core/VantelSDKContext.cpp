/*
 * Builds the merged SDK configuration when the shared context is constructed and answers lookups
 * from it. The constructor reads the bundled text and passes it through Merge; a failure at either
 * step is logged and leaves config_ null. The static lookups are layered: metaDataForClass and
 * Switch go through sdkConfigForClass, which goes through sdkConfig and so creates the shared
 * context on first use. Pointers they return point into that context's map.
 */
#include "platform/sdk/core/VantelSDKContext.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/core/SharedInstance.h"
#include "platform/sdk/core/SdkClasses.h"

namespace kestrel::platform::sdk {

using nlohmann::json;

VantelSDKContext::VantelSDKContext() {
  std::optional<std::string> bytes = SdkBundle::Read(kConfigResource);
  if (!bytes) {
    SdkLogError(kLoadFailed);
    return;
  }
  std::string error;
  std::optional<json> merged = Merge(*bytes, &error);
  if (!merged) {
    SdkLogError(std::string(kNotJson) + error);
    return;
  }
  config_ = std::make_unique<json>(std::move(*merged));
}

VantelSDKContext::~VantelSDKContext() = default;

VantelSDKContext& VantelSDKContext::sharedInstance() { return SharedInstance<VantelSDKContext>::Get(); }

void VantelSDKContext::ResetShared() { SharedInstance<VantelSDKContext>::Reset(); }

const json* VantelSDKContext::sdkConfig() { return sharedInstance().config(); }

const json* VantelSDKContext::sdkConfigForClass(const std::string& className) {
  const json* config = sdkConfig();
  if (!config || !config->is_object()) return nullptr;
  auto it = config->find(className);
  return it == config->end() ? nullptr : &*it;
}

json VantelSDKContext::metaDataForClass(const std::string& className) {
  const json* entry = sdkConfigForClass(className);
  if (!entry || !entry->is_object()) return json::object();
  auto it = entry->find("meta_data");
  return it != entry->end() && it->is_object() ? *it : json::object();
}

bool VantelSDKContext::Switch(const std::string& key) {
  const json* value = sdkConfigForClass(key);
  return value && value->is_boolean() && value->get<bool>();
}

void VantelSDKContext::setSdkConfig(const json* config) {
  // Stores a deep copy, so the caller keeps its own object; pointers handed out earlier by the
  // lookups dangle once the old map is replaced.
  config_ = config ? std::make_unique<json>(*config) : nullptr;
}

std::optional<std::string> VantelSDKContext::groupDeviceId() const {
  return SdkClasses::Call("GroupDevice", "groupDeviceId");
}

std::optional<json> VantelSDKContext::Merge(std::string_view text, std::string* error) {
  std::optional<json> parsed = ParseJson(text, error);
  if (!parsed) return std::nullopt;
  json& root = *parsed;
  json merged = json::object();
  if (!root.is_object()) return merged;  // nothing to merge from a scalar or an array
  auto sdks = root.find("sdks");
  if (sdks != root.end() && sdks->is_array()) {
    // Each entry is copied, so erasing its class leaves the array intact. For example,
    // {"sdks":[{"class":"A","x":1}],"debug":true} becomes {"A":{"x":1},"debug":true}.
    for (json entry : *sdks) {
      if (!entry.is_object()) continue;
      auto cls = entry.find("class");
      if (cls == entry.end() || !cls->is_string()) continue;
      std::string name = cls->get<std::string>();
      // The name was copied out first because this erase invalidates cls.
      entry.erase("class");
      merged[name] = std::move(entry);
    }
  }
  // Without this the raw array would be copied below as a key of its own.
  root.erase("sdks");
  // Copied last, so a top-level key replaces an adapter entry of the same name.
  for (auto& [key, value] : root.items()) merged[key] = value;
  return merged;
}

}  // namespace kestrel::platform::sdk
