#pragma once
// The scripts' small records: the keychain (`vantelKeychain`), the user
// defaults, plain files under the documents folder (`FileSaver`) and bundle
// resources. Keychain and defaults values are records (text to text) or a
// single text, in the stores' explicit encoding.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"
#include "platform/sdk/core/SdkScriptModule.h"

namespace kestrel::platform::sdk {

class vantelKeychain {
 public:
  /// Replaces whatever the key held.
  static void vantelsdk_save(const std::string& key, const StoredValue& value);
  static std::optional<StoredValue> vantelsdk_load(const std::string& key);
  static void vantelsdk_delete(const std::string& key);
};

class FileSaver {
 public:
  /// Writes (or appends) `content` at `relativePath` below the documents
  /// folder, creating folders; a path that would leave the folder is refused
  /// (logged, nothing written). False when nothing was written.
  static bool writefile(const std::string& relativePath, const std::string& content, bool append);
};

/// The application's documents and caches folders.
std::string DocumentsFolder();
std::string CachesFolder();

/// The rows of the keychain, defaults, file and bundle functions.
std::vector<SdkFunctionRow> StoreSdkFunctions();

}  // namespace kestrel::platform::sdk
