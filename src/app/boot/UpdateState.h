#pragma once
// The update system's shared state, created by the start screen and read by
// the scripts after start-up; and the host address cache.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/boot/UpdateRecords.h"
#include "core/Singleton.h"
#include "script/LuaValue.h"

namespace kestrel::app {

class UpdateState final : public Singleton<UpdateState> {
 public:
  std::optional<ServerVersionInfo> PackageVersion;
  std::optional<ServerVersionInfo> ResourceVersion;
  std::optional<ResourceList> PackageList;
  std::optional<ResourceList> ServerList;
  /// A value the scripts may keep here; the update system does not use it.
  script::LuaValue ScriptValue;
  bool NeedsExtraction = true;
  std::optional<ServerVersionInfo> ServerVersion;
  bool StartScreenFlag = false;

  /// Seconds since 1970-01-01 UTC when the state was made.
  int64_t StartTime() const { return startTime_; }

  /// ResourceVersion when set, else PackageVersion (null when neither is).
  const ServerVersionInfo* GetCurrentVersion() const;
  /// ServerList when set, else PackageList.
  const ResourceList* GetCurrentList() const;

  /// Back to the state of a fresh start (every record dropped, the start time kept).
  void Reset();

  /// Kept only when the settings allow a client newer than the server.
  void SetClientNewer(bool value);
  bool IsClientNewer() const;
  /// The stored flag, whether or not the settings allow it.
  bool ClientNewerThanServer() const { return clientNewer_; }

  static bool IsFolderSwitchOn();
  /// The root address without its scheme.
  static std::string GetRootAddressHost();

  /// The address of the default root's host ("a.b.c.d:0"), through the cache.
  static std::string ResolveRootHost();
  /// The same for any address; empty when offline, unresolvable or null.
  static std::string ResolveHost(const std::string* address);
  static std::string ResolveHost(const std::string& address) { return ResolveHost(&address); }
  static void ClearHostCache();
  static size_t HostCacheSize();
  /// Whether the network is reachable (the engine's reachability; true unless set).
  static void SetReachability(std::function<bool()> reachable);

 private:
  friend class Singleton<UpdateState>;
  UpdateState();

  bool clientNewer_ = false;
  int64_t startTime_ = 0;
};

class UpdateUtil {
 public:
  /// 1, -1 or 0 at the first of Major, Minor, Patch that differs (numbers, not text).
  static int CompareVersions(const ServerVersionInfo& a, const ServerVersionInfo& b);
  /// 1 when either is missing; else 2 when equal, 1 when the package is older, 0 when newer.
  static int UpdateDecision(const ServerVersionInfo* package, const ServerVersionInfo* server);
  /// Lower-case hex MD5.
  static std::string Md5OfBytes(std::string_view bytes);
  /// Hex MD5 texts compare without regard to case (lists may carry upper-case
  /// hashes); an empty text matches nothing.
  static bool SameMd5(std::string_view a, std::string_view b);
  /// Empty (with an error logged) when the file cannot be read.
  static std::string Md5OfFile(const std::string& path);
  static double UnixSeconds();
  /// Entries of `next` that `old` does not hold with the same Hash, Folder and Name.
  static std::vector<ResourceEntry> NewEntries(const ResourceList* old, const ResourceList& next);
};

class FileUtil {
 public:
  /// Copies every file below `source` into `target` (created when missing),
  /// overwriting; full paths of the copies go to `copied` when given. Raises
  /// std::logic_error when both are the same folder; a missing source copies nothing.
  static void CopyDirectory(const std::string& source, const std::string& target,
                            std::vector<std::string>* copied = nullptr);
  /// Deletes everything inside `path`; the folder itself stays.
  static void ClearDirectory(const std::string& path);
};

}  // namespace kestrel::app
