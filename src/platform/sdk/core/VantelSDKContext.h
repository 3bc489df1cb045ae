#pragma once
// The SDK layer's process-wide context: the merged configuration read once
// from the bundle's "vantelsdk/sdkconfig.json", and the game's root view
// controller that adapters present from.
//
// The merged map holds, side by side, one key per adapter entry (its
// "class", the entry without "class" as value; a later entry of the same
// class wins) and every other top-level key of the file. A missing or
// malformed file leaves no map, so every lookup yields nothing.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace kestrel::platform {
class ViewController;
}

namespace kestrel::platform::sdk {

template <class T>
class SharedInstance;

class VantelSDKContext {
 public:
  static constexpr const char* kConfigResource = "vantelsdk/sdkconfig.json";
  static constexpr const char* kLoadFailed = "!!ERROR: config file vantelsdk/sdkconfig.json load failed";
  static constexpr const char* kNotJson = "!!ERROR: config file vantelsdk/sdkconfig.json not a json format\n ";

  /// Created, and the file read, on the first call (once under concurrent first use).
  static VantelSDKContext& sharedInstance();
  /// The shared context's merged map, or null.
  static const nlohmann::json* sdkConfig();
  /// The value stored under a class name (or any other key), or null.
  static const nlohmann::json* sdkConfigForClass(const std::string& className);
  /// The "meta_data" object of a class's entry; an empty object when there is none.
  static nlohmann::json metaDataForClass(const std::string& className);
  /// True only when the merged map holds `key` as the boolean true.
  static bool Switch(const std::string& key);

  ViewController* gameViewController() const { return gameViewController_; }
  void setGameViewController(ViewController* controller) { gameViewController_ = controller; }
  const nlohmann::json* config() const { return config_.get(); }
  /// Null clears the map.
  void setSdkConfig(const nlohmann::json* config);
  /// The publisher group's device id from the "GroupDevice" kit; nothing without the kit.
  std::optional<std::string> groupDeviceId() const;

  /// The merge of a configuration text (no logging); nothing and the parser's
  /// description in `error` when it is not JSON.
  static std::optional<nlohmann::json> Merge(std::string_view text, std::string* error = nullptr);

  /// Forgets the shared context, so the next use reads the file again (tests).
  static void ResetShared();

  ~VantelSDKContext();

 private:
  template <class>
  friend class SharedInstance;
  VantelSDKContext();
  ViewController* gameViewController_ = nullptr;
  std::unique_ptr<nlohmann::json> config_;
};

}  // namespace kestrel::platform::sdk
