#pragma once
// The game's script files: one (enciphered) file per module under the script
// root in the persistent data folder, found by the fourth module searcher,
// plus a plain loader over the built-in text assets.

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct lua_State;

namespace kestrel::script {

/// The script root: persistent data root + the script folder, computed on
/// first use and again only after a new provider is installed or the
/// engine's folders are configured anew. Main thread only.
class LuaScriptRoot {
 public:
  static constexpr const char* kFolder = "lua/";
  /// Where the persistent data root comes from (ends with a separator). The
  /// application installs it at start-up, before the first GetRoot.
  static void SetPersistentRootProvider(std::function<std::string()> provider);
  static const std::string& GetRoot();
};

class LuaFileSearcher {
 public:
  static constexpr const char* kSuffix = ".lua";
  static constexpr const char* kChunkPrefix = "@lua/";
  static constexpr const char* kNotFound = "\n\tno script file '%s'";
  static constexpr const char* kLoadFailed = "error loading script module '%s': %s";
  static constexpr const char* kFailurePrefix = "script searcher failed: ";

  /// A package.searchers entry: the module's loader, or a not-found message.
  /// The file's bytes pass through the script cipher first. Only source
  /// chunks load: Lua does not verify bytecode, and a damaged file could take
  /// the process down.
  static int Load(lua_State* L);
};

/// Plain scripts from the built-in text assets, for the custom-loader list.
class LuaScriptLoader {
 public:
  /// Where the built-in text assets live; the engine installs it.
  using AssetReader = std::function<std::optional<std::string>(const std::string& path)>;
  static void SetAssetReader(AssetReader reader);
  /// Rewrites '.' in the name to '/' and returns the asset's bytes, or nothing.
  static std::optional<std::string> Load(std::string& name);
  static std::function<std::optional<std::string>(std::string&)> CreateLoaderDelegate();
};

}  // namespace kestrel::script
