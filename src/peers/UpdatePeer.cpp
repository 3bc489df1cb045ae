#include "peers/UpdatePeer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace kestrel::peers {

namespace {

// Makes one map key of the spellings "a/b", "/a/b" and "//a/b". The maps are written and read
// through it, so a file stored without a slash is found by a request path, which has one.
std::string Normalise(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return std::string(path);
}

// One row of the published list file. The bytes themselves are in State::files, under the hash.
struct Entry {
  std::string folder, name, hash;
  uint64_t size = 0;
};

}  // namespace

struct UpdatePeer::State {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  // Atomic because body providers poll it from server threads without the mutex.
  std::atomic<bool> stopping{false};

  // Guards the members declared below it.
  mutable std::mutex mutex;
  // The bytes are shared and constant: a response being sent keeps its own reference, so PutFile
  // or RemoveFile can change the map meanwhile without pulling them away.
  std::map<std::string, std::shared_ptr<const std::string>> files;
  std::map<std::string, Fault> faults;
  // One element per request, empty when it had no Range header, so the vector's length is also the
  // path's request count.
  std::map<std::string, std::vector<std::string>> ranges;
  int total = 0;
  std::vector<Entry> entries;
  std::map<std::string, Seen> last;

  void Note(const std::string& path, const httplib::Request& req) {  // under mutex
    ++total;
    ranges[path].push_back(req.has_header("Range") ? req.get_header_value("Range") : std::string());
    last[path] = Seen{req.method, req.version, req.get_header_value("Content-Type"), req.body};
  }

  // The file and fault are picked up under the lock and the answer is built without it, so a slow
  // body does not hold up other requests or the caller's setters.
  void Serve(const httplib::Request& req, httplib::Response& res) {
    std::string path = Normalise(req.path);
    std::shared_ptr<const std::string> body;
    Fault fault = Fault::None;
    {
      std::lock_guard<std::mutex> lock(mutex);
      Note(path, req);
      if (auto f = faults.find(path); f != faults.end()) fault = f->second;
      if (auto it = files.find(path); it != files.end()) body = it->second;
    }
    // These three faults come before the look for a file, so they work on paths that have none.
    // The others need a stored body and otherwise end in the plain 404 below.
    switch (fault) {
      case Fault::NotFound:
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
      case Fault::ServerError:
        res.status = 500;
        res.set_content("server error", "text/plain");
        return;
      case Fault::RedirectLoop:
        res.status = 302;
        // The target is the request's own path, so a client that follows it lands here again while
        // the fault is set.
        res.set_header("Location", req.path);
        return;
      default:
        break;
    }
    if (!body) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    // HEAD gets past this, so a client can probe the file with success and then fail on the
    // download.
    if ((fault == Fault::GetError || fault == Fault::NoLengthGetError) && req.method != "HEAD") {
      res.status = 500;
      res.set_content("server error", "text/plain");
      return;
    }
    if (fault == Fault::HugeLength && req.method == "HEAD") {
      // A HEAD response carries headers only, so the client sees the huge length and the provider
      // has nothing to deliver.
      res.set_content_provider(kHugeLength, "application/octet-stream",
                               [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    if (fault == Fault::EndlessBody && req.method != "HEAD") {
      // Zeros until the client hangs up (or the peer stops), whatever was asked.
      res.status = 200;
      res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        static const std::string zeros(64 * 1024, '\0');
        return !stopping.load() && sink.write(zeros.data(), zeros.size());
      });
      return;
    }
    if (fault == Fault::WrongHash && !body->empty()) {
      // A copy is changed, so the stored file stays whole. XOR with a value other than zero always
      // alters the byte: 0x41 becomes 0x1b. The length stays the same and only the hash gives the
      // change away.
      auto changed = std::make_shared<std::string>(*body);
      (*changed)[0] = static_cast<char>((*changed)[0] ^ 0x5a);
      body = changed;
    }
    const size_t size = body->size();
    if ((fault == Fault::IgnoreRange && !req.ranges.empty()) || req.ranges.size() > 1 || fault == Fault::NoLength ||
        fault == Fault::NoLengthGetError) {
      // The whole body, range or not (several ranges are not served). Sent
      // chunked, because the server library slices any body of known length.
      res.status = 200;
      // The body is captured by value to keep the bytes alive until the sending is over. An empty
      // body skips the write but still reaches done, which ends the chunked response.
      res.set_chunked_content_provider("application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
        if (offset < body->size()) sink.write(body->data() + offset, body->size() - offset);
        sink.done();
        return true;
      });
      return;
    }
    if (req.ranges.size() == 1) {
      // The server library hands unsatisfiable ranges on unchecked.
      auto [a, b] = req.ranges[0];
      // An absent side of the range is -1. With 100 bytes, "90-" arrives as (90, -1) and passes,
      // "-20" as (-1, 20) passes too, while "100-" starts past the last byte and "-0" asks for
      // nothing, so both get 416.
      bool ok = size > 0 && (a >= 0 || b > 0);
      if (ok && a >= 0) ok = static_cast<size_t>(a) < size && (b < 0 || b >= a);
      if (!ok) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
      }
    }
    if (size == 0) {  // a provider of no bytes would never end the response
      res.set_content("", "application/octet-stream");
      return;
    }
    res.set_content_provider(
        size, "application/octet-stream",
        [this, body, fault, size](size_t offset, size_t length, httplib::DataSink& sink) {
          if (fault == Fault::Stall) {
            // Headers are out; the body does not come for 10 s (or until the
            // peer stops), and then the connection drops.
            for (int i = 0; i < 1000 && !stopping.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
          }
          if (offset >= size) return false;
          size_t end = std::min(size, offset + length);
          // Half of what was asked for, counted from the offset: for offset 400 and length 200 the
          // end moves from 600 to 500. The headers have promised the full length by then, so the
          // client can tell that bytes are missing.
          if (fault == Fault::Truncated) end = offset + (end - offset) / 2;
          constexpr size_t kChunk = 256 * 1024;
          // Sends pieces of at most 256 KiB, so 600 KiB go out as 256, 256 and 88. A failed write
          // means the client has gone, and the rest is given up.
          for (size_t at = offset; at < end;) {
            size_t n = std::min(kChunk, end - at);
            if (!sink.write(body->data() + at, n)) return false;
            at += n;
          }
          return fault != Fault::Truncated;  // false drops the connection mid-body
        });
  }
};

UpdatePeer::UpdatePeer() : state_(std::make_shared<State>()) {
  // The server takes ownership of the queue. A stalled or endless response holds its worker for as
  // long as it lasts, so there are enough of them for other requests to go on.
  state_->server.new_task_queue = [] { return new httplib::ThreadPool(16); };
  // One request per connection: an idle kept-alive connection would hold a
  // server thread, and Stop would wait for it to time out.
  state_->server.set_keep_alive_max_count(1);
  // A raw pointer, because State owns the server that keeps these handlers: a shared_ptr captured
  // here would make a cycle and State would never be freed. Stop joins the server thread before
  // State can go.
  State* s = state_.get();
  // The library sends HEAD requests to Get handlers as well, which is why Serve looks at the
  // method.
  state_->server.Get(R"(/(.*))", [s](const httplib::Request& req, httplib::Response& res) { s->Serve(req, res); });
  // Answers a POST with its own body and content type (request helpers).
  state_->server.Post(R"(/(.*))", [s](const httplib::Request& req, httplib::Response& res) {
    std::string path = Normalise(req.path);
    Fault fault = Fault::None;
    {
      std::lock_guard<std::mutex> lock(s->mutex);
      s->Note(path, req);
      if (auto f = s->faults.find(path); f != s->faults.end()) fault = f->second;
    }
    // The other faults have no effect on a POST, which is echoed as usual.
    if (fault == Fault::NotFound || fault == Fault::ServerError) {
      res.status = fault == Fault::NotFound ? 404 : 500;
      return;
    }
    res.set_header("X-Request-Content-Type", req.get_header_value("Content-Type"));
    res.set_header("X-Request-Version", req.version);
    res.set_content(req.body, "text/plain");
  });
}

// Needed before the members go: destroying a std::thread that is still joinable ends the program.
UpdatePeer::~UpdatePeer() { Stop(); }

bool UpdatePeer::Start() {
  // A second Start while the server runs changes nothing and keeps the port.
  if (state_->thread.joinable()) return true;
  // The system picks a free port, so several peers can run side by side. The URLs are therefore of
  // use only after Start.
  int port = state_->server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return false;
  state_->port = port;
  state_->thread = std::thread([s = state_.get()] { s->server.listen_after_bind(); });
  // The socket already listens; wait for the accept loop so that Stop never races its start.
  while (!state_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void UpdatePeer::Stop() {
  // Set before the join, so that a provider in its stall or its endless zeros sees it and returns;
  // otherwise the join would wait out the stall, or for the client to hang up.
  state_->stopping = true;
  if (state_->thread.joinable()) {
    state_->server.stop();
    state_->thread.join();
  }
}

int UpdatePeer::port() const { return state_->port; }
std::string UpdatePeer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(state_->port); }
std::string UpdatePeer::Url(std::string_view path) const { return BaseUrl() + "/" + Normalise(path); }

void UpdatePeer::PutFile(std::string_view path, std::string bytes) {
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Replaces a file already at this path. Requests that have picked up the old bytes finish with
  // those.
  state_->files[Normalise(path)] = std::move(shared);
}

void UpdatePeer::RemoveFile(std::string_view path) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->files.erase(Normalise(path));
}

// Applies to later calls only: files already stored keep the path they were given.
void UpdatePeer::SetRemoteFolder(std::string folder) { remoteFolder_ = Normalise(folder); }

std::string UpdatePeer::AddResource(std::string folder, std::string name, std::string bytes) {
  // Hash and size are taken here, while bytes is still whole; it is moved away below.
  Entry e{std::move(folder), std::move(name), Md5Hex(bytes), bytes.size()};
  std::string hash = e.hash;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->entries.push_back(std::move(e));
  }
  // Called with the lock released, since PutFile takes the same mutex. The path is built from the
  // hash alone, so two resources with equal bytes share one file but keep two entries.
  PutFile(remoteFolder_ + "/" + hash, std::move(bytes));
  return hash;
}

void UpdatePeer::PublishVersion(int major, int minor, int patch, std::string channel, std::string storeAddress,
                                std::string versionFileAddress) {
  std::vector<Entry> entries;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    entries = state_->entries;
  }
  YAML::Emitter list;
  list << YAML::BeginMap << YAML::Key << "Entries" << YAML::Value << YAML::BeginSeq;
  for (const Entry& e : entries) {
    list << YAML::BeginMap << YAML::Key << "Name" << YAML::Value << e.name << YAML::Key << "Hash" << YAML::Value
         << e.hash << YAML::Key << "Size" << YAML::Value << e.size << YAML::Key << "Folder" << YAML::Value << e.folder
         << YAML::EndMap;
  }
  list << YAML::EndSeq << YAML::EndMap;
  // The newline is part of the text before it is hashed, so ListHash covers exactly the bytes that
  // are served.
  std::string listText = std::string(list.c_str()) + "\n";

  YAML::Emitter version;
  version << YAML::BeginMap << YAML::Key << "Major" << YAML::Value << major << YAML::Key << "Minor" << YAML::Value
          << minor << YAML::Key << "Patch" << YAML::Value << patch << YAML::Key << "ListHash" << YAML::Value
          << Md5Hex(listText) << YAML::Key << "Channel" << YAML::Value << channel << YAML::Key << "StoreAddress"
          << YAML::Value << storeAddress << YAML::Key << "VersionFileAddress" << YAML::Value << versionFileAddress
          << YAML::EndMap;
  // The list goes in before the version file, so a client that reads the new version finds the
  // list its hash names.
  PutFile(remoteFolder_ + "/" + kListFileName, std::move(listText));
  PutFile(remoteFolder_ + "/" + kVersionFileName, std::string(version.c_str()) + "\n");
}

std::string UpdatePeer::VersionFileUrl() const { return Url(remoteFolder_ + "/" + kVersionFileName); }
std::string UpdatePeer::ListFileUrl() const { return Url(remoteFolder_ + "/" + kListFileName); }
std::string UpdatePeer::ResourceUrl(std::string_view hash) const { return Url(remoteFolder_ + "/" + std::string(hash)); }

void UpdatePeer::SetFault(std::string_view path, Fault fault) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (fault == Fault::None) {
    // Without a fault the path has no entry at all, which Serve reads as None.
    state_->faults.erase(Normalise(path));
  } else {
    state_->faults[Normalise(path)] = fault;
  }
}

void UpdatePeer::ClearFaults() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->faults.clear();
}

int UpdatePeer::RequestCount(std::string_view path) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto it = state_->ranges.find(Normalise(path));
  // Counts GET, HEAD and POST alike, and requests that met a fault too, since they are noted
  // before the fault is applied.
  return it == state_->ranges.end() ? 0 : static_cast<int>(it->second.size());
}

int UpdatePeer::TotalRequests() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->total;
}

std::vector<std::string> UpdatePeer::RangesSeen(std::string_view path) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto it = state_->ranges.find(Normalise(path));
  return it == state_->ranges.end() ? std::vector<std::string>() : it->second;
}

void UpdatePeer::ResetCounts() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Files, faults and the last request of each path stay as they are.
  state_->ranges.clear();
  state_->total = 0;
}

UpdatePeer::Seen UpdatePeer::LastRequest(std::string_view path) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto it = state_->last.find(Normalise(path));
  // A path not asked for yet gives a default Seen.
  return it == state_->last.end() ? Seen{} : it->second;
}

std::string UpdatePeer::Md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // The length is passed along, so zero bytes in the data are hashed like others. MD5 gives 16
  // bytes, so the result has 32 lower-case digits; a byte 0xaf becomes "af".
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr);
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

}  // namespace kestrel::peers

#if defined(__SANITIZE_THREAD__)
// The packaged HTTP server library is built without ThreadSanitizer, so the
// hand-offs between its own worker threads look like races to it.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libcpp-httplib.so\n"; }
#endif
