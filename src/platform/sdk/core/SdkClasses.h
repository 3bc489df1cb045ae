#pragma once
// Every lookup of the SDK layer by class name goes through this registry:
// adapter classes by the name a configuration entry gives ("class"), version
// markers ("_" + name + "_VERSION" answering getVersion), and the class
// operations of kits that may or may not be linked into the build
// (GroupDevice's groupDeviceId, the crash adapter's reportCustomException:).
//
// The layer's own classes are registered on first use (RegisterBuiltins);
// each adapter adds its factory and marker there. Tests may register more.
// Thread-safe; operations are called outside the registry's lock.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::platform::sdk {

class SDKProxy;

using ClassArgs = std::map<std::string, std::string>;
/// A class operation: arguments by key; a text result or nothing.
using ClassOperation = std::function<std::optional<std::string>(const ClassArgs& args)>;
using ProxyFactory = std::function<std::unique_ptr<SDKProxy>()>;

class SdkClasses {
 public:
  static constexpr const char* kGetVersion = "getVersion";

  static void RegisterFactory(const std::string& className, ProxyFactory factory);
  static void RegisterOperation(const std::string& className, const std::string& operation, ClassOperation op);
  /// The marker class of an adapter or layer name and its getVersion.
  static void RegisterVersion(const std::string& name, const std::string& version);
  /// Forgets a class with its operations (tests; kits that go away).
  static void Remove(const std::string& className);

  /// A new instance of an adapter class; null when the name has no factory.
  static std::unique_ptr<SDKProxy> Create(const std::string& className);
  static bool Responds(const std::string& className, const std::string& operation);
  /// Calls a class operation; nothing when the class or operation is absent.
  static std::optional<std::string> Call(const std::string& className, const std::string& operation,
                                         const ClassArgs& args = {});
  /// Back to the layer's own classes only (tests).
  static void ResetToBuiltins();

  static std::string VersionMarker(const std::string& name) { return "_" + name + "_VERSION"; }
  static std::string VersionBanner(const std::string& name, const std::string& version) {
    return "SDK_VER:" + name + "=" + version;
  }
};

/// The layer's classes (markers; each adapter adds its own line).
void RegisterBuiltinSdkClasses();

}  // namespace kestrel::platform::sdk
