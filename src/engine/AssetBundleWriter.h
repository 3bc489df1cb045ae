#pragma once
// Writes the asset bundle container that AssetBundle reads (layout in
// AssetBundle.h). Used by the bundle build tool and by tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::engine {

class AssetBundleWriter {
 public:
  explicit AssetBundleWriter(std::string bundleName) : bundleName_(std::move(bundleName)) {}

  /// Adds an asset; false (with the reason in `error`) for an empty or too long
  /// name or type, or a (name, type) pair already added.
  bool Add(std::string name, std::string typeName, std::vector<uint8_t> bytes, std::string* error = nullptr);
  bool Add(std::string name, std::string typeName, std::string_view bytes, std::string* error = nullptr) {
    return Add(std::move(name), std::move(typeName), std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
  }
  size_t count() const { return assets_.size(); }

  /// The container bytes.
  std::vector<uint8_t> Build() const;

 private:
  struct Asset {
    std::string name;
    std::string typeName;
    std::vector<uint8_t> bytes;
  };
  std::string bundleName_;
  std::vector<Asset> assets_;
};

}  // namespace kestrel::engine
