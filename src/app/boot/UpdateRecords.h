#pragma once
// The YAML records of the update system: the version files and resource lists
// published on the update server, shipped in the package and written locally.
// Read and written with YamlUtil (core/YamlUtil.h); keys are the field names
// ("Major", "Entries", "Name", ...).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::app {

/// One file of a resource list.
struct ResourceEntry {
  std::string Name;
  std::string Hash;  ///< MD5 of the content, lower-case hex; also the file's remote name
  int64_t Size = 0;
  std::string Folder;  ///< relative folder below the resource folder

  /// Folder + separator + Name.
  std::string RelativePath() const;
  /// True when Folder and Name stay below the resource folder: relative, no
  /// "..", no separator in Name. Entries that fail are refused by the update flows.
  bool IsSafePath() const;
  bool operator==(const ResourceEntry&) const = default;
  template <class A>
  void Fields(A& a) {
    a("Name", Name);
    a("Hash", Hash);
    a("Size", Size);
    a("Folder", Folder);
  }
};

struct ResourceList {
  std::vector<ResourceEntry> Entries;
  bool operator==(const ResourceList&) const = default;
  template <class A>
  void Fields(A& a) {
    a("Entries", Entries);
  }
};

/// The version file written locally.
struct VersionRecord {
  int32_t Major = 0;
  int32_t Minor = 0;
  int32_t Patch = 0;
  std::string ListHash;
  bool operator==(const VersionRecord&) const = default;
  template <class A>
  void Fields(A& a) {
    a("Major", Major);
    a("Minor", Minor);
    a("Patch", Patch);
    a("ListHash", ListHash);
  }
};

/// The version file of the server and of the package.
struct ServerVersionInfo {
  int32_t Major = 0;
  int32_t Minor = 0;
  int32_t Patch = 0;
  std::string ListHash;
  std::string Channel;
  std::string StoreAddress;
  std::string VersionFileAddress;

  /// "1.2.3".
  std::string VersionText() const;
  /// "1.2.3 (<ListHash>)".
  std::string FullText() const;
  /// The record written locally for this version.
  VersionRecord ToRecord() const { return {Major, Minor, Patch, ListHash}; }
  bool operator==(const ServerVersionInfo&) const = default;
  template <class A>
  void Fields(A& a) {
    a("Major", Major);
    a("Minor", Minor);
    a("Patch", Patch);
    a("ListHash", ListHash);
    a("Channel", Channel);
    a("StoreAddress", StoreAddress);
    a("VersionFileAddress", VersionFileAddress);
  }
};

}  // namespace kestrel::app
