#include "platform/sdk/services/KeychainFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <lua.hpp>

#include "engine/Application.h"
#include "platform/sdk/core/SdkBundle.h"

namespace kestrel::platform::sdk {

namespace fs = std::filesystem;

std::string DocumentsFolder() { return (fs::path(engine::Application::persistentDataPath()) / "Documents").string(); }
std::string CachesFolder() { return engine::Application::temporaryCachePath(); }

void vantelKeychain::vantelsdk_save(const std::string& key, const StoredValue& value) {
  IKeyValueStore& store = Keychain::Get();
  store.Remove(key);
  store.Save(key, value);  // failures count as nothing stored
}

std::optional<StoredValue> vantelKeychain::vantelsdk_load(const std::string& key) { return Keychain::Get().Load(key); }

void vantelKeychain::vantelsdk_delete(const std::string& key) { Keychain::Get().Remove(key); }

namespace {

size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// A relative path that stays inside its folder once "." and ".." are resolved.
bool StaysInside(const fs::path& relative) {
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
  fs::path normal = relative.lexically_normal();
  if (normal.empty() || normal == ".") return false;
  auto first = *normal.begin();
  return first != "..";
}

}  // namespace

bool FileSaver::writefile(const std::string& relativePath, const std::string& content, bool append) {
  fs::path rel(relativePath);
  fs::path full = fs::path(DocumentsFolder()) / rel;
  if (!StaysInside(rel)) {
    SdkLogError("writefile: refused a path outside the documents folder: " + relativePath);
    return false;
  }
  std::error_code ec;
  if (!fs::exists(full, ec)) {
    fs::create_directories(full.parent_path(), ec);
    std::ofstream(full, std::ios::binary);
  }
  std::ofstream out(full, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  if (!out) return false;  // left unwritten, as the platform's file handle would
  out << content;
  out.close();
  SdkLog("writefile: " + full.string() + " " + std::to_string(append ? 1 : 0) + " " +
         std::to_string(CodePoints(content)));
  return true;
}

namespace {

// A value of a record pair as text: strings and numbers only, numbers as their decimal text.
std::optional<std::string> PairText(lua_State* L, int index) {
  int t = lua_type(L, index);
  if (t != LUA_TSTRING && t != LUA_TNUMBER) return std::nullopt;
  lua_pushvalue(L, index);  // a copy, so a number key never disturbs the traversal
  const char* s = lua_tostring(L, -1);
  std::string text = s ? s : "";
  lua_pop(L, 1);
  if (!sdkarg::IsUtf8(text)) return std::nullopt;
  return text;
}

std::map<std::string, std::string> ReadRecord(lua_State* L, int index) {
  luaL_checktype(L, index, LUA_TTABLE);
  std::map<std::string, std::string> record;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    auto key = PairText(L, -2);
    auto value = PairText(L, -1);
    if (key && value) record[*key] = *value;
    lua_pop(L, 1);
  }
  return record;
}

void PushRecordOrNil(lua_State* L, const std::optional<StoredValue>& value) {
  if (!value || value->kind != StoredValue::Kind::Record) {
    lua_pushnil(L);
    return;
  }
  lua_createtable(L, 0, static_cast<int>(value->record.size()));
  for (const auto& [k, v] : value->record) {
    lua_pushlstring(L, k.data(), k.size());
    lua_pushlstring(L, v.data(), v.size());
    lua_settable(L, -3);
  }
}

std::string Key(lua_State* L) { return sdkarg::Text(L, 1).value_or(""); }

int SaveToKeychain(lua_State* L) {
  std::string key = Key(L);
  auto record = ReadRecord(L, 2);
  vantelKeychain::vantelsdk_save(key, StoredValue::Record(std::move(record)));
  return 0;
}

int LoadFromKeychain(lua_State* L) {
  PushRecordOrNil(L, vantelKeychain::vantelsdk_load(Key(L)));
  return 1;
}

int DeleteFromKeychain(lua_State* L) {
  vantelKeychain::vantelsdk_delete(Key(L));
  return 0;
}

int SaveToUserDefault(lua_State* L) {
  std::string key = Key(L);
  auto record = ReadRecord(L, 2);
  IKeyValueStore& store = UserDefaults::Get();
  store.Save(key, StoredValue::Record(std::move(record)));
  store.Synchronize();
  return 0;
}

int LoadFromUserDefault(lua_State* L) {
  PushRecordOrNil(L, UserDefaults::Get().Load(Key(L)));
  return 1;
}

int DeleteFromUserDefault(lua_State* L) {
  IKeyValueStore& store = UserDefaults::Get();
  store.Remove(Key(L));
  store.Synchronize();
  return 0;
}

std::optional<std::string> ResourcePath(const std::optional<std::string>& name) {
  if (!name || name->empty()) return std::nullopt;
  // A resource lies inside the bundle: a name that climbs out of it or starts at
  // the root names none, as the writes keep to the documents folder.
  if (!StaysInside(fs::path(*name))) return std::nullopt;
  std::string path = SdkBundle::Path(*name);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  return path;
}

int Lread(lua_State* L) {
  std::optional<std::string> path = ResourcePath(sdkarg::Text(L, 1));
  std::optional<std::string> text;
  if (path) {
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    if (in && sdkarg::IsUtf8(out.str())) text = out.str();
  }
  sdkarg::PushText(L, text);
  return 1;
}

int ReadFile(lua_State* L) {
  std::optional<std::string> path = sdkarg::Text(L, 1);
  std::string bytes;
  if (path) {
    std::error_code ec;
    if (fs::is_regular_file(*path, ec)) {
      std::ifstream in(*path, std::ios::binary);
      std::ostringstream out;
      out << in.rdbuf();
      if (in) bytes = out.str();
    }
  }
  sdkarg::PushBytes(L, bytes);
  return 1;
}

int GetPath(lua_State* L) {
  sdkarg::PushText(L, ResourcePath(sdkarg::Text(L, 1)));
  return 1;
}

int WriteFile(lua_State* L) {
  return Guarded(L, [](lua_State* S) {
    std::string path = sdkarg::Text(S, 1).value_or("");
    std::string content = sdkarg::Text(S, 2).value_or("");
    bool append = sdkarg::Integer(S, 3) != 0;
    FileSaver::writefile(path, content, append);
    return 0;
  });
}

}  // namespace

std::vector<SdkFunctionRow> StoreSdkFunctions() {
  return {
      {"lread", &NativeRow<Lread>},
      {"read_file", &NativeRow<ReadFile>},
      {"writefile", &WriteFile},
      {"get_path", &NativeRow<GetPath>},
      {"save_to_keychain", &NativeRow<SaveToKeychain>},
      {"load_from_keychain", &NativeRow<LoadFromKeychain>},
      {"delete_from_keychain", &NativeRow<DeleteFromKeychain>},
      {"save_to_userdefault", &NativeRow<SaveToUserDefault>},
      {"load_from_userdefault", &NativeRow<LoadFromUserDefault>},
      {"delete_from_userdefault", &NativeRow<DeleteFromUserDefault>},
  };
}

}  // namespace kestrel::platform::sdk
