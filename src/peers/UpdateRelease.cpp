/*
 * Builds a complete update tree on an UpdatePeer from files held in memory. PublishRelease stores
 * the files under their hashes, then a YAML list of those hashes, then the version record carrying
 * the list's own hash, and last the notice. A reader goes the other way, from version record to
 * list to files, so the hash written in one step must equal the name served in another. The path
 * helpers decide where things lie, and the peer holds all the state.
 */
#include "peers/UpdateRelease.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kestrel::peers {

namespace {
// An empty part adds no slash: with the default empty remoteFolderPath the version file lands at
// "update/version.yaml", not "update//version.yaml".
std::string Join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a.back() == '/' ? a + b : a + "/" + b;
}
}  // namespace

std::vector<ReleaseFile> ReadReleaseFolder(const std::string& dir, const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<ReleaseFile> out;
  std::error_code ec;
  // Given an error code, a folder that cannot be opened yields an empty result, not an exception.
  for (const auto& item : fs::directory_iterator(dir, ec)) {
    if (!item.is_regular_file()) continue;
    std::ifstream in(item.path(), std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    out.push_back({folder, item.path().filename().string(), buf.str()});
  }
  // Directory order is unspecified; sorting keeps the list text, and so its hash, the same for the
  // same files.
  std::sort(out.begin(), out.end(), [](const ReleaseFile& a, const ReleaseFile& b) { return a.name < b.name; });
  return out;
}

std::string ReleaseVersionPath(const ReleaseLayout& layout) {
  return Join(Join(layout.rootPath, layout.remoteFolderPath), layout.versionFileName);
}

std::string ReleaseFilePath(const ReleaseLayout& layout, const std::string& hash) {
  return Join(Join(layout.rootPath, layout.filesFolder), hash);
}

std::string ReleaseNoticePath(const ReleaseLayout& layout) {
  return Join(Join(layout.rootPath, layout.remoteFolderPath), layout.noticeFileName);
}

std::string ReleaseRootAddress(const UpdatePeer& peer, const ReleaseLayout& layout) {
  return peer.Url(layout.rootPath);
}

namespace {
std::string Cased(const ReleaseLayout& layout, std::string hash) {
  if (layout.upperCaseHashes) {
    for (char& c : hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return hash;
}
}  // namespace

std::string PublishRelease(UpdatePeer& peer, const ReleaseLayout& layout, const std::vector<ReleaseFile>& files,
                           const ReleaseVersion& version, bool runUpdate) {
  YAML::Emitter list;
  list << YAML::BeginMap << YAML::Key << "Entries" << YAML::Value << YAML::BeginSeq;
  for (const ReleaseFile& f : files) {
    // One cased hash serves both the entry and the path. Files with equal bytes share one stored
    // copy but keep separate entries.
    std::string hash = Cased(layout, UpdatePeer::Md5Hex(f.bytes));
    list << YAML::BeginMap << YAML::Key << "Name" << YAML::Value << f.name << YAML::Key << "Hash" << YAML::Value
         << hash << YAML::Key << "Size" << YAML::Value << f.bytes.size() << YAML::Key << "Folder" << YAML::Value
         << f.folder << YAML::EndMap;
    peer.PutFile(ReleaseFilePath(layout, hash), f.bytes);
  }
  list << YAML::EndSeq << YAML::EndMap;
  std::string listText = std::string(list.c_str()) + "\n";
  // Hashed with the final newline included, because exactly these bytes are served; a hash taken
  // before adding it would not match the download.
  std::string listHash = Cased(layout, UpdatePeer::Md5Hex(listText));
  peer.PutFile(ReleaseFilePath(layout, listHash), listText);

  auto versionText = [&](const std::string& versionFileAddress) {
    YAML::Emitter v;
    v << YAML::BeginMap << YAML::Key << "Major" << YAML::Value << version.major << YAML::Key << "Minor" << YAML::Value
      << version.minor << YAML::Key << "Patch" << YAML::Value << version.patch << YAML::Key << "ListHash"
      << YAML::Value << listHash << YAML::Key << "Channel" << YAML::Value << "" << YAML::Key << "StoreAddress"
      << YAML::Value << version.storeAddress << YAML::Key << "VersionFileAddress" << YAML::Value
      << versionFileAddress << YAML::EndMap;
    return std::string(v.c_str()) + "\n";
  };
  if (version.movedVersionPath.empty()) {
    peer.PutFile(ReleaseVersionPath(layout), versionText(version.versionFileAddress));
  } else {
    // The old place points at the new one, which names itself.
    const std::string moved = peer.Url(version.movedVersionPath);
    peer.PutFile(ReleaseVersionPath(layout), versionText(moved));
    peer.PutFile(version.movedVersionPath, versionText(moved));
  }
  peer.PutFile(ReleaseNoticePath(layout),
               std::string("{\"RunUpdate\": ") + (runUpdate ? "true" : "false") + "}\n");
  return listHash;
}

}  // namespace kestrel::peers
