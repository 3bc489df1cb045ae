/*
 * Finds script modules for Lua's require in two ways. LuaFileSearcher::Load is a searcher that
 * maps a dotted name to a file under a cached root, decrypts its bytes and compiles them, while
 * LuaScriptLoader is a custom loader that passes the name to a replaceable asset reader. The root
 * is rebuilt when the provider or the configuration count changes.
 */
#include "script/LuaFileSearcher.h"

#include <lua.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <filesystem>

#include "core/Refusals.h"
#include "engine/Application.h"
#include "net/crypto/Cipher.h"
#include "script/LuaEnv.h"

namespace kestrel::script {
namespace {

std::function<std::string()>& RootProvider() {
  static std::function<std::string()> p;
  return p;
}

LuaScriptLoader::AssetReader& AssetReaderFn() {
  static LuaScriptLoader::AssetReader r;
  return r;
}

// Replaces each dot, so "ui.main.view" becomes "ui/main/view" and a name ending in ".lua" would
// end in "/lua".
std::string Dotted(std::string name) {
  std::replace(name.begin(), name.end(), '.', '/');
  return name;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open '" + path + "'");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read '" + path + "'");
  return bytes;
}

}  // namespace

namespace {
struct RootCache {
  // Tells a root that was never built from one built at configuration count 0.
  bool made = false;
  uint64_t configuration = 0;
  std::string root;
};
RootCache& Cache() {
  static RootCache cache;
  return cache;
}
}  // namespace

void LuaScriptRoot::SetPersistentRootProvider(std::function<std::string()> provider) {
  RootProvider() = std::move(provider);
  // The count may not have changed, so the cache is dropped by hand to make GetRoot ask the new
  // provider.
  Cache().made = false;
}

const std::string& LuaScriptRoot::GetRoot() {
  RootCache& c = Cache();
  const uint64_t now = engine::Application::ConfigurationCount();
  if (!c.made || c.configuration != now) {
    std::string base = RootProvider() ? RootProvider()() : std::string();
    c.root = base + kFolder;
    c.configuration = now;
    c.made = true;
  }
  return c.root;
}

int LuaFileSearcher::Load(lua_State* L) {
  std::string name;
  std::string chunk;
  std::string chunkName;
  std::string failure;
  bool missing = false;
  std::string path;
  // Nothing below may let a C++ exception into the script call.
  try {
    if (lua_type(L, 1) != LUA_TSTRING) throw std::invalid_argument("the module name is not a string");
    name = lua_tostring(L, 1);
    std::string modulePath = Dotted(name);
    path = LuaScriptRoot::GetRoot() + modulePath + kSuffix;
    std::error_code ec;
    // The error_code form does not throw, and a path that cannot be examined counts as missing. A
    // missing file returns text, so require tries the next searcher; a failed read or decryption
    // raises and ends the require.
    if (!std::filesystem::is_regular_file(path, ec)) {
      missing = true;
    } else {
      std::vector<uint8_t> bytes = ReadAll(path);
      // Decrypt gets the name as the script wrote it, dots included, not modulePath.
      bytes = net::crypto::CipherFacade::Decrypt(std::move(bytes), name);
      chunk.assign(bytes.begin(), bytes.end());
      chunkName = std::string(kChunkPrefix) + modulePath;
    }
  } catch (const std::exception& e) {
    failure = std::string(kFailurePrefix) + "module '" + name + "': " + e.what();
    Refusals::Record(Refusals::Kind::Script, path.empty() ? name : path, e.what());
  }
  if (!failure.empty()) return luaL_error(L, "%s", failure.c_str());
  if (missing) {
    lua_pushfstring(L, kNotFound, path.c_str());
    return 1;
  }
  if (luaL_loadbufferx(L, chunk.data(), chunk.size(), chunkName.c_str(), "t") != LUA_OK) {
    std::string err = ErrorText(L, -1);
    Refusals::Record(Refusals::Kind::Script, path, err);
    return luaL_error(L, kLoadFailed, name.c_str(), err.c_str());
  }
  return 1;
}

void LuaScriptLoader::SetAssetReader(AssetReader reader) { AssetReaderFn() = std::move(reader); }

// Rewrites the caller's name even when nothing is returned. The custom-loader searcher passes a
// copy and builds the chunk name from the rewritten form.
std::optional<std::string> LuaScriptLoader::Load(std::string& name) {
  name = Dotted(name);
  if (!AssetReaderFn()) return std::nullopt;
  return AssetReaderFn()(std::string(LuaScriptRoot::kFolder) + name);
}

std::function<std::optional<std::string>(std::string&)> LuaScriptLoader::CreateLoaderDelegate() {
  return [](std::string& name) { return Load(name); };
}

}  // namespace kestrel::script
