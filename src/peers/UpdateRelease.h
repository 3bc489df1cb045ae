#pragma once
// Publishes a release on an UpdatePeer in the client's update layout: below
// the root path, the version file in the remote folder, and the resource list
// and every file under their MD5 in the files folder; the version's ListHash
// is the MD5 of the list's bytes. Also a notice file that asks the client to
// run the update. The folder of a release can come from disk (the bundles of
// a data build).

#include <string>
#include <vector>

#include "peers/UpdatePeer.h"

namespace kestrel::peers {

struct ReleaseFile {
  std::string folder;  ///< folder in the resource list ("bundles")
  std::string name;
  std::string bytes;
};

struct ReleaseLayout {
  std::string rootPath = "update";    ///< below the peer's base address
  std::string remoteFolderPath;       ///< version file folder below the root
  std::string filesFolder = "files";  ///< hash-named files below the root
  std::string versionFileName = "version.yaml";
  std::string noticeFileName = "notice.json";
  /// Hashes in the list, the version record and the file names in upper case
  /// (as some publishing tools write them).
  bool upperCaseHashes = false;
};

struct ReleaseVersion {
  int major = 1, minor = 0, patch = 0;
  std::string storeAddress;
  std::string versionFileAddress;
  /// When set, the version file moved to this path of the peer: the usual version file redirects
  /// there (in place of versionFileAddress).
  std::string movedVersionPath;
};

/// The regular files directly inside `dir`, listed under `folder` (sorted by name).
std::vector<ReleaseFile> ReadReleaseFolder(const std::string& dir, const std::string& folder);

/// Serves the release; returns the list hash.
std::string PublishRelease(UpdatePeer& peer, const ReleaseLayout& layout, const std::vector<ReleaseFile>& files,
                           const ReleaseVersion& version, bool runUpdate = true);

/// The root address the client is given ("http://127.0.0.1:<port>/<rootPath>").
std::string ReleaseRootAddress(const UpdatePeer& peer, const ReleaseLayout& layout);
/// Served paths below the peer of the layout's files.
std::string ReleaseVersionPath(const ReleaseLayout& layout);
std::string ReleaseFilePath(const ReleaseLayout& layout, const std::string& hash);
std::string ReleaseNoticePath(const ReleaseLayout& layout);

}  // namespace kestrel::peers
