/*
 * Answers the scripts' questions about the device, the app, the network and the clock. Most rows
 * of the table at the end are small functions that read the device facts or call a Sysinfo method,
 * then push one value or one table; a few act instead, such as opening an address or setting the
 * audio category. The install time and the device id are made on first request and stored, so
 * later calls can return the same text. The model name is cached in memory behind a mutex.
 */
#include "platform/sdk/services/Sysinfo.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

#include <lua.hpp>

#include "platform/Device.h"
#include "platform/KeyValueStore.h"
#include "platform/Reachability.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/TriSDKManager.h"
#include "platform/sdk/core/VantelSDKContext.h"
#include "platform/sdk/services/KeychainFiles.h"

namespace kestrel::platform::sdk {

namespace {

std::string YesNo(bool b) { return b ? "yes" : "no"; }

// An empty name means not looked up yet. The mutex guards the name: getiPhoneType reads it,
// getiPhoneTypeWithCache fills it and ResetCache clears it.
struct ModelCache {
  std::mutex mutex;
  std::optional<std::string> name;
};
ModelCache& Cache() {
  static auto* c = new ModelCache();
  return *c;
}

// Prints a whole number with neither fraction nor exponent, so 1700000000000.0 becomes
// "1700000000000". Doubles hold whole numbers of this size exactly.
std::string Millis(double ms) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", ms);
  return buf;
}

}  // namespace

std::optional<std::string> Sysinfo::getIDFA() { return Device::Get().Facts().advertisingId; }

void Sysinfo::openUrl(const std::string& url) { Device::Get().OpenUrl(url); }

int Sysinfo::getNetwork() {
  std::optional<uint32_t> flags = Reachability::Get().Flags();
  // Unknown flags give the same answer as an unreachable network.
  if (!flags) return 0;
  SdkLog("isReachable: " + YesNo(*flags & reach::kReachable) +
         " , needsConnection: " + YesNo(*flags & reach::kConnectionRequired));
  return networkStatusForFlags(*flags);
}

// Gives 0 for no usable network, 1 for a non-cellular one and 2 for cellular. The order matters:
// cellular is tested before the connection flags, so a reachable cellular link that still requires
// a connection gives 2.
int Sysinfo::networkStatusForFlags(uint32_t flags) {
  if (!(flags & reach::kReachable)) return 0;
  if (flags & reach::kCellular) return 2;
  if (!(flags & reach::kConnectionRequired)) return 1;
  // A required connection still counts when it can come up by itself. Reachable, connection
  // required and on demand together give 1; adding intervention required turns that into 0.
  if (!(flags & reach::kInterventionRequired) && (flags & (reach::kConnectionOnTraffic | reach::kConnectionOnDemand))) {
    return 1;
  }
  return 0;
}

std::string Sysinfo::getMachine() { return Device::Get().Facts().machine; }

std::string Sysinfo::ModelName(const std::string& machine) {
  struct Row {
    std::vector<const char*> ids;
    const char* name;
  };
  // Built on the first call and shared afterwards. Identifiers must match in full, as there is no
  // prefix matching; a new model needs its own entry.
  static const std::vector<Row> rows = {
      {{"iPhone1,1"}, "iPhone 2G"},
      {{"iPhone1,2"}, "iPhone 3G"},
      {{"iPhone2,1"}, "iPhone 3GS"},
      {{"iPhone3,1", "iPhone3,2", "iPhone3,3"}, "iPhone 4"},
      {{"iPhone4,1"}, "iPhone 4S"},
      {{"iPhone5,1", "iPhone5,2"}, "iPhone 5"},
      {{"iPhone5,3", "iPhone5,4"}, "iPhone 5c"},
      {{"iPhone6,1", "iPhone6,2"}, "iPhone 5s"},
      {{"iPhone7,1"}, "iPhone 6 Plus"},
      {{"iPhone7,2"}, "iPhone 6"},
      {{"iPhone8,1"}, "iPhone 6s"},
      {{"iPhone8,2"}, "iPhone 6s Plus"},
      {{"iPhone8,4"}, "iPhone SE"},
      {{"iPhone9,1", "iPhone9,3"}, "iPhone 7"},
      {{"iPhone9,2", "iPhone9,4"}, "iPhone 7 Plus"},
      {{"iPhone10,1", "iPhone10,4"}, "iPhone 8"},
      {{"iPhone10,2", "iPhone10,5"}, "iPhone 8 Plus"},
      {{"iPhone10,3", "iPhone10,6"}, "iPhone X"},
      {{"iPhone11,2"}, "iPhone XS"},
      {{"iPhone11,4", "iPhone11,6"}, "iPhone XS Max"},
      {{"iPhone11,8"}, "iPhone XR"},
      {{"iPod1,1"}, "iPod Touch 1G"},
      {{"iPod2,1"}, "iPod Touch 2G"},
      {{"iPod3,1"}, "iPod Touch 3G"},
      {{"iPod4,1"}, "iPod Touch 4G"},
      {{"iPod5,1"}, "iPod Touch 5G"},
      {{"iPod7,1"}, "iPod Touch 6G"},
      {{"iPad1,1"}, "iPad 1G"},
      {{"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}, "iPad 2"},
      {{"iPad2,5", "iPad2,6", "iPad2,7"}, "iPad Mini 1G"},
      {{"iPad3,1", "iPad3,2", "iPad3,3"}, "iPad 3"},
      {{"iPad3,4", "iPad3,5", "iPad3,6"}, "iPad 4"},
      {{"iPad4,1", "iPad4,2", "iPad4,3"}, "iPad Air"},
      {{"iPad4,4", "iPad4,5", "iPad4,6"}, "iPad Mini 2G"},
      {{"iPad4,7", "iPad4,8", "iPad4,9"}, "iPad Mini 3"},
      {{"iPad5,1", "iPad5,2"}, "iPad Mini 4"},
      {{"iPad5,3", "iPad5,4"}, "iPad Air 2"},
      {{"iPad6,3", "iPad6,4"}, "iPad Pro 9.7"},
      {{"iPad6,7", "iPad6,8"}, "iPad Pro 12.9"},
      {{"iPad6,11", "iPad6,12"}, "iPad 5"},
      {{"iPad7,1", "iPad7,2", "iPad7,3", "iPad7,4"}, "iPad Pro"},
      {{"i386", "x86_64"}, "iPhone Simulator"},
  };
  for (const Row& row : rows) {
    for (const char* id : row.ids) {
      if (machine == id) return row.name;
    }
  }
  // An unlisted identifier is handed back unchanged: "iPhone12,1" stays "iPhone12,1", while
  // "iPhone11,8" becomes "iPhone XR".
  return machine;
}

// Uses the cached name if there is one, otherwise looks it up without storing it. The inner block
// releases the lock before the device is asked.
std::string Sysinfo::getiPhoneType() {
  {
    std::lock_guard<std::mutex> lock(Cache().mutex);
    if (Cache().name) {
      SdkLog("get cache iPhone type return now");
      return *Cache().name;
    }
  }
  std::string machine = getMachine();
  SdkLog("get iPhone type: " + machine);
  return ModelName(machine);
}

std::string Sysinfo::getiPhoneTypeWithCache() {
  // Called before the lock is taken, because getiPhoneType locks the same mutex, which is not
  // recursive; holding it here would deadlock.
  std::string name = getiPhoneType();
  std::lock_guard<std::mutex> lock(Cache().mutex);
  // Another thread may have filled the cache since the lookup. The first name stays and is the one
  // returned, so callers agree.
  if (!Cache().name) Cache().name = name;
  return *Cache().name;
}

void Sysinfo::ResetCache() {
  std::lock_guard<std::mutex> lock(Cache().mutex);
  Cache().name.reset();
}

std::string Sysinfo::getBootTime() {
  // Converted to double before multiplying by 1000, since a 32-bit product would wrap: 1700000000
  // seconds is already 1700000000000 milliseconds.
  uint32_t seconds = Device::Get().Facts().bootTimeSeconds;
  std::string text = Millis(static_cast<double>(seconds) * 1000.0);
  SdkLog("bootTime: " + std::to_string(seconds) + ", boottime2: " + text);
  return text;
}

// The time of the first call counts as the install time, in milliseconds since the epoch. It is
// kept as text; a stored value of another kind is treated as missing and overwritten.
std::string Sysinfo::getInstallTime() {
  IKeyValueStore& defaults = UserDefaults::Get();
  std::optional<StoredValue> stored = defaults.Load(kInstallTimeKey);
  if (stored && stored->kind == StoredValue::Kind::Text) {
    SdkLog("installTime not nil: " + stored->text);
    return stored->text;
  }
  SdkLog("installTime is nil");
  auto now = std::chrono::system_clock::now().time_since_epoch();
  std::string text = Millis(static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
  SdkLog("installTime: " + text);
  defaults.Save(kInstallTimeKey, StoredValue::Text(text));
  defaults.Synchronize();
  return text;
}

// The keychain copy wins over the current vendor id, so the answer stays the same if the vendor id
// changes later. The script function Idfv reads the vendor id directly and can therefore differ
// from this one.
std::string Sysinfo::getDeviceIdfv() {
  std::optional<StoredValue> stored = vantelKeychain::vantelsdk_load(kDeviceIdKey);
  if (stored && stored->kind == StoredValue::Kind::Text) {
    SdkLog("keyChain idfv is not nil");  // the id itself stays out of the log
    return stored->text;
  }
  SdkLog("keyChain idfv is nil");
  std::string id = Device::Get().Facts().vendorId;
  vantelKeychain::vantelsdk_save(kDeviceIdKey, StoredValue::Text(id));
  return id;
}

// Reads the leading digits, so "13.5.1" gives 13; text that is empty or starts with something else
// gives 0. The 100000 bound ends the loop after at most six significant digits, well before int
// could overflow.
int Sysinfo::SystemMajorVersion() {
  std::string v = Device::Get().Facts().systemVersion;
  int major = 0;
  size_t i = 0;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9' && major < 100000) major = major * 10 + (v[i++] - '0');
  return major;
}

// --- script functions --------------------------------------------------------------

namespace {

using sdkarg::PushText;

// The three setters expect the table on top of the stack. After the push it sits at -2, and
// lua_setfield pops the value, leaving the table on top for the next field.
void SetNumber(lua_State* L, const char* key, double v) {
  lua_pushnumber(L, v);
  lua_setfield(L, -2, key);
}
void SetInteger(lua_State* L, const char* key, int64_t v) {
  lua_pushinteger(L, v);
  lua_setfield(L, -2, key);
}
void SetText(lua_State* L, const char* key, const std::string& v) {
  lua_pushlstring(L, v.data(), v.size());
  lua_setfield(L, -2, key);
}

int PushString(lua_State* L, const std::optional<std::string>& s) {
  PushText(L, s);
  return 1;
}

std::optional<std::string> BundleValue(const char* key) {
  // The local copy keeps the map alive while the iterator points into it.
  auto info = Device::Get().Facts().bundleInfo;
  auto it = info.find(key);
  if (it == info.end()) return std::nullopt;
  return it->second;
}

int Idfa(lua_State* L) {
  return Guarded(L, [](lua_State* S) { return PushString(S, Sysinfo::getIDFA()); });
}
int Idfv(lua_State* L) { return PushString(L, Device::Get().Facts().vendorId); }
int DeviceIdfv(lua_State* L) { return PushString(L, Sysinfo::getDeviceIdfv()); }
int GroupDeviceId(lua_State* L) { return PushString(L, VantelSDKContext::sharedInstance().groupDeviceId()); }
int OpenUrl(lua_State* L) {
  return Guarded(L, [](lua_State* S) {
    std::string url = sdkarg::Text(S, 1).value_or("");
    SdkLog("sysinfi_open_url: " + url);
    Sysinfo::openUrl(url);
    return 0;
  });
}
int CanOpenUrl(lua_State* L) {
  std::optional<std::string> url = sdkarg::Text(L, 1);
  // Without an address the answer is false and the device is not asked.
  lua_pushboolean(L, url && Device::Get().CanOpenUrl(*url));
  return 1;
}
int Battery(lua_State* L) {
  IDevice& device = Device::Get();
  // Must precede reading the facts: iOS reports no real battery level or state until monitoring is
  // on.
  device.SetBatteryMonitoring(true);
  DeviceFacts f = device.Facts();
  lua_createtable(L, 0, 2);
  // A whole percentage, cut rather than rounded: 0.876 gives 87.
  SetInteger(L, "level", static_cast<int64_t>(std::trunc(f.batteryLevel * 100.0)));
  SetInteger(L, "status", f.batteryState);
  return 1;
}
int NetworkType(lua_State* L) {
  lua_pushinteger(L, Sysinfo::getNetwork());
  return 1;
}
int OsVersion(lua_State* L) {
  return Guarded(L, [](lua_State* S) { return PushString(S, Device::Get().Facts().systemVersion); });
}
int AppVersionCode(lua_State* L) { return PushString(L, BundleValue("CFBundleVersion")); }
int AppVersionName(lua_State* L) { return PushString(L, BundleValue("CFBundleShortVersionString")); }
int AppName(lua_State* L) { return PushString(L, BundleValue("CFBundleDisplayName")); }
int BundleId(lua_State* L) { return PushString(L, BundleValue("CFBundleIdentifier")); }
int Model(lua_State* L) { return PushString(L, Sysinfo::getiPhoneTypeWithCache()); }
int Machine(lua_State* L) { return PushString(L, Sysinfo::getMachine()); }
int DeviceName(lua_State* L) { return PushString(L, Device::Get().Facts().deviceName); }
int StatusBarOrientation(lua_State* L) {
  lua_pushinteger(L, Device::Get().Facts().statusBarOrientation);
  return 1;
}
int SafeArea(lua_State* L) {
  SafeAreaInsets s;
  // Safe areas exist from iOS 11 on; earlier systems get the default insets, so scripts find the
  // same four keys either way.
  if (Sysinfo::SystemMajorVersion() >= 11) s = Device::Get().Facts().safeArea;
  lua_createtable(L, 0, 4);
  SetNumber(L, "top", s.top);
  SetNumber(L, "left", s.left);
  SetNumber(L, "bottom", s.bottom);
  SetNumber(L, "right", s.right);
  return 1;
}
int ScreenSize(lua_State* L) {
  DeviceFacts f = Device::Get().Facts();
  lua_createtable(L, 0, 3);
  // Width and height are cut to whole numbers, while the scale keeps its fraction.
  SetInteger(L, "width", static_cast<int64_t>(std::trunc(f.screenWidth)));
  SetInteger(L, "height", static_cast<int64_t>(std::trunc(f.screenHeight)));
  SetNumber(L, "scale", f.screenScale);
  return 1;
}
int MobileInfo(lua_State* L) {
  DeviceFacts f = Device::Get().Facts();
  SdkLog("mcc: " + std::string(f.mobileCountryCode ? "(set)" : "(none)") +
         ", mnc: " + std::string(f.mobileNetworkCode ? "(set)" : "(none)"));
  lua_createtable(L, 0, 2);
  // An absent code leaves its key out, so the script reads nil. The log tells whether each code is
  // set, not its value.
  if (f.mobileCountryCode) SetText(L, "mcc", *f.mobileCountryCode);
  if (f.mobileNetworkCode) SetText(L, "mnc", *f.mobileNetworkCode);
  return 1;
}
int BootTime(lua_State* L) { return PushString(L, Sysinfo::getBootTime()); }
int InstallTime(lua_State* L) { return PushString(L, Sysinfo::getInstallTime()); }
int SetAudioCategory(lua_State* L) {
  std::string category = sdkarg::Text(L, 1).value_or("");
  SdkLog("set audio category: " + category);
  IDevice& device = Device::Get();
  // A missing argument arrives here as empty text. The session is activated next whether or not
  // the category was accepted.
  device.SetAudioCategory(category);  // errors are ignored
  device.SetAudioActive(true);
  return 0;
}
int AudioCategory(lua_State* L) { return PushString(L, Device::Get().AudioCategory()); }
int ChannelId(lua_State* L) { return PushString(L, TriSDKManager::instance().getChannelId()); }
int Country(lua_State* L) { return PushString(L, Device::Get().Facts().region); }
int Language(lua_State* L) { return PushString(L, Device::Get().Facts().language); }
int LanguageScript(lua_State* L) { return PushString(L, Device::Get().Facts().script.value_or("")); }
int AppleLanguages(lua_State* L) {
  std::optional<StoredValue> list = UserDefaults::Get().Load("AppleLanguages");
  std::optional<std::string> first;
  // iOS keeps this list in order of preference, so the front entry is the user's first choice. A
  // missing, empty or differently typed value leaves the result unset.
  if (list && list->kind == StoredValue::Kind::TextList && !list->list.empty()) first = list->list.front();
  return PushString(L, first);
}
int TimeZone(lua_State* L) { return PushString(L, Device::Get().Facts().timeZone); }
int Paths(lua_State* L) {
  lua_createtable(L, 0, 3);
  SetText(L, "bundle_path", SdkBundle::Path(""));
  SetText(L, "document_path", DocumentsFolder());
  SetText(L, "cache_path", CachesFolder());
  return 1;
}
// Milliseconds on a steady clock, which changes to the wall clock do not move. Suited to measuring
// intervals; its start is unspecified, so it cannot be read as a date.
int SystemClock(lua_State* L) {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  double ms;
  if (Sysinfo::SystemMajorVersion() >= 10) {
    auto s = std::chrono::duration_cast<std::chrono::seconds>(now);
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - s);
    // Whole seconds and the remaining nanoseconds are converted separately in integers: 12.3456789
    // s is 12000 + 345 = 12345. The other branch cuts 12345.6789 to the same number.
    ms = static_cast<double>(s.count() * 1000 + ns.count() / 1000000);
  } else {
    ms = std::trunc(std::chrono::duration<double>(now).count() * 1000.0);
  }
  lua_pushnumber(L, ms);
  return 1;
}

}  // namespace

// Idfa, OpenUrl and OsVersion call Guarded themselves and are listed bare; the others go through
// NativeRow. A new row needs one or the other to match. Both clock names run the same function.
std::vector<SdkFunctionRow> SysinfoSdkFunctions() {
  return {
      {"sysinfo_idfa", &Idfa},
      {"sysinfo_idfv", &NativeRow<Idfv>},
      {"sysinfo_device_idfv", &NativeRow<DeviceIdfv>},
      {"sysinfo_group_device_id", &NativeRow<GroupDeviceId>},
      {"sysinfo_open_url", &OpenUrl},
      {"can_open_url", &NativeRow<CanOpenUrl>},
      {"sysinfo_battery", &NativeRow<Battery>},
      {"sysinfo_network_type", &NativeRow<NetworkType>},
      {"sysinfo_os_version", &OsVersion},
      {"sysinfo_app_version_code", &NativeRow<AppVersionCode>},
      {"sysinfo_app_version_name", &NativeRow<AppVersionName>},
      {"sysinfo_app_name", &NativeRow<AppName>},
      {"sysinfo_bundleid", &NativeRow<BundleId>},
      {"sysinfo_model", &NativeRow<Model>},
      {"sysinfo_machine", &NativeRow<Machine>},
      {"sysinfo_device_name", &NativeRow<DeviceName>},
      {"sysinfo_statusbar_orientation", &NativeRow<StatusBarOrientation>},
      {"sysinfo_safearea_inset", &NativeRow<SafeArea>},
      {"sysinfo_screen_size", &NativeRow<ScreenSize>},
      {"sysinfo_mobile_info", &NativeRow<MobileInfo>},
      {"sysinfo_get_boot_time", &NativeRow<BootTime>},
      {"sysinfo_get_install_time", &NativeRow<InstallTime>},
      {"sysinfo_set_audio_category", &NativeRow<SetAudioCategory>},
      {"sysinfo_audio_category", &NativeRow<AudioCategory>},
      {"sysinfo_ds_channel_id", &NativeRow<ChannelId>},
      {"sysinfo_country", &NativeRow<Country>},
      {"sysinfo_language", &NativeRow<Language>},
      {"sysinfo_language_script", &NativeRow<LanguageScript>},
      {"sysinfo_apple_languages", &NativeRow<AppleLanguages>},
      {"sysinfo_time_zone", &NativeRow<TimeZone>},
      {"sysinfo_paths", &NativeRow<Paths>},
      {"system_clock", &NativeRow<SystemClock>},
      {"system_clock2", &NativeRow<SystemClock>},
  };
}

}  // namespace kestrel::platform::sdk
