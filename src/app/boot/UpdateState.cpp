/*
 * Keeps the update system's run-time state and supplies its helpers for comparing versions,
 * hashing, comparing lists and copying folders. The current version and list come from the
 * preferred record, with the packaged one as fallback, and are handed out as pointers into the
 * state, so they end with a Reset. A host lookup reduces an address to its bare host, asks a
 * process-wide cache and only then the system resolver. Failed lookups and unreadable files give
 * empty text, while folder copying raises exceptions.
 */
#include "app/boot/UpdateState.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <stdexcept>

#include "app/boot/UpdatePaths.h"
#include "core/Log.h"
#include "net/crypto/CryptoUtil.h"

namespace kestrel::app {

namespace fs = std::filesystem;

namespace {
struct HostCache {
  std::map<std::string, std::string> entries;
  std::function<bool()> reachable;
};
// Allocated once and never deleted, so the cache stays usable while other static objects are being
// destroyed at exit.
HostCache& Cache() {
  static auto* c = new HostCache();
  return *c;
}

std::string StripScheme(std::string text) {
  for (const char* scheme : {"https://", "http://"}) {
    std::string_view s(scheme);
    if (text.compare(0, s.size(), s) == 0) text.erase(0, s.size());
  }
  return text;
}

/// The host part of an address without scheme: up to the first '/', without a port.
std::string HostOf(const std::string& rest) {
  std::string host = rest.substr(0, rest.find('/'));
  if (!host.empty() && host.front() == '[') {
    auto close = host.find(']');
    return close == std::string::npos ? host : host.substr(1, close - 1);
  }
  auto colon = host.find(':');
  return colon == std::string::npos ? host : host.substr(0, colon);
}

// Takes only the first address the resolver returns, IPv4 or IPv6. The port is written as 0
// because no service is asked for, and IPv6 gets brackets to keep its colons apart from the port.
std::string Lookup(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return {};
  std::string text;
  char buf[INET6_ADDRSTRLEN] = {};
  if (result->ai_family == AF_INET) {
    auto* a = reinterpret_cast<sockaddr_in*>(result->ai_addr);
    if (inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf)) text = std::string(buf) + ":0";
  } else if (result->ai_family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(result->ai_addr);
    if (inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof buf)) text = "[" + std::string(buf) + "]:0";
  }
  freeaddrinfo(result);
  return text;
}
}  // namespace

UpdateState::UpdateState() {
  startTime_ = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                   .count();
}

// ScriptValue is left as it is, along with the start time.
void UpdateState::Reset() {
  PackageVersion.reset();
  ResourceVersion.reset();
  PackageList.reset();
  ServerList.reset();
  NeedsExtraction = true;
  ServerVersion.reset();
  StartScreenFlag = false;
  clientNewer_ = false;
}

const ServerVersionInfo* UpdateState::GetCurrentVersion() const {
  if (ResourceVersion) return &*ResourceVersion;
  return PackageVersion ? &*PackageVersion : nullptr;
}

const ResourceList* UpdateState::GetCurrentList() const {
  if (ServerList) return &*ServerList;
  return PackageList ? &*PackageList : nullptr;
}

void UpdateState::SetClientNewer(bool value) {
  // While the settings forbid it the call changes nothing, even for false, so an earlier stored
  // value remains.
  if (UpdatePaths::IsNewerClientAllowed()) clientNewer_ = value;
}
bool UpdateState::IsClientNewer() const { return UpdatePaths::IsNewerClientAllowed() && clientNewer_; }

bool UpdateState::IsFolderSwitchOn() { return UpdatePaths::IsFolderSwitchOn(); }

std::string UpdateState::GetRootAddressHost() { return StripScheme(UpdatePaths::GetRootAddress()); }

std::string UpdateState::ResolveRootHost() { return ResolveHost(&UpdatePaths::DefaultRootAddress()); }

std::string UpdateState::ResolveHost(const std::string* address) {
  if (!address) return {};
  try {
    std::string host = HostOf(StripScheme(*address));
    if (host.empty()) return {};
    HostCache& c = Cache();
    // The cache is asked before reachability, so a host resolved earlier is still answered
    // offline.
    if (auto it = c.entries.find(host); it != c.entries.end()) return it->second;
    if (c.reachable && !c.reachable()) return {};
    std::string text = Lookup(host);
    // Only successes are stored; a failed host is looked up again on the next call.
    if (!text.empty()) c.entries[host] = text;
    return text;
  } catch (const std::exception& e) {
    Log::ErrorConcat("host lookup failed", e.what());
    return {};
  }
}

void UpdateState::ClearHostCache() { Cache().entries.clear(); }
size_t UpdateState::HostCacheSize() { return Cache().entries.size(); }
void UpdateState::SetReachability(std::function<bool()> reachable) { Cache().reachable = std::move(reachable); }

// ---- UpdateUtil ----

int UpdateUtil::CompareVersions(const ServerVersionInfo& a, const ServerVersionInfo& b) {
  const int32_t av[] = {a.Major, a.Minor, a.Patch};
  const int32_t bv[] = {b.Major, b.Minor, b.Patch};
  // The first difference decides: 1.10.0 against 1.9.5 gives 1, since 10 exceeds 9 and the patch
  // is never reached.
  for (int i = 0; i < 3; ++i) {
    if (av[i] > bv[i]) return 1;
    if (av[i] < bv[i]) return -1;
  }
  return 0;
}

int UpdateUtil::UpdateDecision(const ServerVersionInfo* package, const ServerVersionInfo* server) {
  if (!package || !server) return 1;
  // Package 1.2.3 against server 1.3.0 compares as -1 and so gives 1; the hashes play no part, so
  // equal numbers give 2 even when ListHash differs.
  switch (CompareVersions(*package, *server)) {
    case 0: return 2;
    case -1: return 1;
    default: return 0;
  }
}

std::string UpdateUtil::Md5OfBytes(std::string_view bytes) {
  return net::crypto::CryptoUtil::Md5Hex(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

bool UpdateUtil::SameMd5(std::string_view a, std::string_view b) {
  if (a.empty() || a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Reads the whole file into memory before hashing. An empty file still has a proper MD5, whereas
// the empty text of an unreadable one matches nothing in SameMd5.
std::string UpdateUtil::Md5OfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::ErrorConcat("cannot read for MD5", path);
    return {};
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  return Md5OfBytes(buf.str());
}

double UpdateUtil::UnixSeconds() {
  using namespace std::chrono;
  return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

std::vector<ResourceEntry> UpdateUtil::NewEntries(const ResourceList* old, const ResourceList& next) {
  if (!old) return next.Entries;
  std::vector<ResourceEntry> out;
  for (const ResourceEntry& n : next.Entries) {
    bool known = false;
    for (const ResourceEntry& o : old->Entries) {
      // Size is not compared. An entry whose Hash is empty never counts as known, and a file moved
      // to another folder is returned as new.
      if (SameMd5(o.Hash, n.Hash) && o.RelativePath() == n.RelativePath()) {
        known = true;
        break;
      }
    }
    if (!known) out.push_back(n);
  }
  return out;
}

// ---- FileUtil ----

void FileUtil::CopyDirectory(const std::string& source, const std::string& target, std::vector<std::string>* copied) {
  std::error_code ec;
  fs::path src = fs::absolute(source, ec).lexically_normal();
  fs::path dst = fs::absolute(target, ec).lexically_normal();
  // A trailing slash leaves an empty last part in the path; dropping it makes "/a/b/" and "/a/b"
  // equal for the checks below.
  auto trim = [](fs::path p) { return p.has_filename() ? p : p.parent_path(); };
  src = trim(src);
  dst = trim(dst);
  if (src == dst) throw std::logic_error("CopyDirectory: source and target are the same folder");
  // A target inside the source would be copied into itself without end.
  auto [s, d] = std::mismatch(src.begin(), src.end(), dst.begin(), dst.end());
  // Paths are compared part by part, so reaching the end of the source means it is a prefix of the
  // target: "/a/b" contains "/a/b/c" but not "/a/bc".
  if (s == src.end()) throw std::logic_error("CopyDirectory: the target lies inside the source");
  if (!fs::is_directory(src, ec)) return;
  fs::create_directories(dst, ec);
  if (ec) throw std::runtime_error("CopyDirectory: cannot create " + dst.string());
  // Subfolders wait until this folder's files are copied and its iterator is closed, then each is
  // copied by a recursive call that appends to the same list.
  std::vector<fs::path> subfolders;
  for (const auto& e : fs::directory_iterator(src)) {
    if (e.is_directory()) {
      subfolders.push_back(e.path());
    } else if (e.is_regular_file()) {
      fs::path to = dst / e.path().filename();
      fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
      if (copied) copied->push_back(to.string());
    }
  }
  for (const fs::path& sub : subfolders) CopyDirectory(sub.string(), (dst / sub.filename()).string(), copied);
}

void FileUtil::ClearDirectory(const std::string& path) {
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return;
  // Entries are gathered first, so nothing is deleted while the folder is still being iterated.
  std::vector<fs::path> folders, files;
  for (const auto& e : fs::directory_iterator(path)) (e.is_directory() ? folders : files).push_back(e.path());
  for (const fs::path& f : folders) fs::remove_all(f);
  for (const fs::path& f : files) fs::remove(f);
}

}  // namespace kestrel::app
