#pragma once
// A loopback update server of its own, on 127.0.0.1 and a free port: serves
// files from memory over HTTP/1.1 with HEAD, Content-Length and single byte
// ranges (206 Partial Content), the update layout (a version file and a
// resource list whose entries carry MD5 hashes, files stored under their
// hash), and faults on demand per path: 404, 500, a body cut short, bytes that
// no longer match their hash, a connection that stalls after the headers, a
// redirect loop, a 200 with the whole body in answer to a range, a HEAD that
// claims a length of 1 PiB, and a GET whose body never ends. A POST to
// any path is answered with its own body (headers X-Request-Content-Type and
// X-Request-Version tell what arrived).
//
// Runs its own server threads; every public operation is safe from any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::peers {

class UpdatePeer {
 public:
  enum class Fault {
    None, NotFound, ServerError, Truncated, WrongHash, Stall, RedirectLoop, IgnoreRange, HugeLength, EndlessBody,
    /// Sizes go untold: a HEAD is answered chunked with no Content-Length (though it still offers byte
    /// ranges), and every GET gets its whole body chunked, ranges or not.
    NoLength,
    /// The size is told (a HEAD is answered as usual), but every GET of the path gets a server error.
    GetError,
    /// As NoLength for a HEAD, but every GET of the path gets a server error.
    NoLengthGetError
  };
  /// The length a HugeLength fault claims (1 PiB).
  static constexpr uint64_t kHugeLength = uint64_t{1} << 50;

  UpdatePeer();
  ~UpdatePeer();
  UpdatePeer(const UpdatePeer&) = delete;
  UpdatePeer& operator=(const UpdatePeer&) = delete;

  /// Listens on 127.0.0.1 and a free port; false when it cannot.
  bool Start();
  /// Stops listening and ends stalled answers. Also done by the destructor.
  void Stop();
  int port() const;
  /// "http://127.0.0.1:<port>"
  std::string BaseUrl() const;
  /// The address of a served path ("a/b.bin" or "/a/b.bin").
  std::string Url(std::string_view path) const;

  /// Serves `bytes` at `path`, replacing what was there.
  void PutFile(std::string_view path, std::string bytes);
  void RemoveFile(std::string_view path);

  // The update layout: below the remote folder, the version file, the
  // resource list and the files under their hashes.
  void SetRemoteFolder(std::string folder);
  const std::string& remoteFolder() const { return remoteFolder_; }
  static constexpr const char* kVersionFileName = "version.yaml";
  static constexpr const char* kListFileName = "resources.yaml";
  /// Adds a resource to the list (published with PublishVersion) and serves it
  /// under its hash; returns the hash.
  std::string AddResource(std::string folder, std::string name, std::string bytes);
  /// Writes the resource list and a version file whose ListHash is the MD5 of
  /// that list.
  void PublishVersion(int major, int minor, int patch, std::string channel = {}, std::string storeAddress = {},
                      std::string versionFileAddress = {});
  std::string VersionFileUrl() const;
  std::string ListFileUrl() const;
  std::string ResourceUrl(std::string_view hash) const;

  /// A fault for every later request of a path (None clears it).
  void SetFault(std::string_view path, Fault fault);
  void ClearFaults();

  /// Requests seen for a path (GET and HEAD).
  int RequestCount(std::string_view path) const;
  int TotalRequests() const;
  /// The Range header of each request for a path, in arrival order ("" when none).
  std::vector<std::string> RangesSeen(std::string_view path) const;
  void ResetCounts();

  /// What the last request for a path carried.
  struct Seen {
    std::string method, version, contentType, body;
  };
  Seen LastRequest(std::string_view path) const;

  /// Lower-case hexadecimal MD5 of the bytes.
  static std::string Md5Hex(std::string_view bytes);

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::string remoteFolder_ = "res";
};

}  // namespace kestrel::peers
