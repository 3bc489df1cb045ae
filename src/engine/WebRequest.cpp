/*
 * Sends http, https and local file requests through libcurl and reports the outcome on the request
 * object. SendWebRequest packs a request into a WebTransfer and queues it for one worker thread,
 * which drives the transfers together and puts finished ones in a completed queue.
 * PumpCompletions, registered as a frame service, empties that queue, copies results into the
 * requests and completes their operations. SendBlocking takes the same steps on the calling thread
 * without the queues. While a transfer runs, the two sides share only atomic counters and an abort
 * flag, so what shapes a request has to be set before it is sent.
 */
#include "engine/WebRequest.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "engine/Debug.h"
#include "engine/Player.h"

namespace kestrel::engine {

namespace {

// Holds whatever SetInternetReachability stored last; the network itself is not probed. Relaxed
// ordering is enough because no other data is published through this value.
std::atomic<int> gReachability{static_cast<int>(NetworkReachability::ReachableViaLocalAreaNetwork)};

std::string Lower(std::string s) {
  // The cast to unsigned char matters: passing std::tolower a negative char, as bytes above 127
  // can be, is undefined.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The NUL needs its own search because the literal given to find_first_of ends at its first NUL. A
// NUL counts as a break since these strings later reach libcurl through c_str(), which would cut
// them there.
bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos || s.find('\0') != std::string::npos; }

bool IsFileUrl(const std::string& url) { return Lower(url.substr(0, 7)) == "file://"; }

// Gives 0 to 15, or -1 for anything that is not a hex digit.
int FromHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// The local path of a file address ("file:///a/b", "file://localhost/a/b"),
/// percent escapes decoded; empty when it names another host or is malformed.
std::string FilePathOf(const std::string& url) {
  // Callers check IsFileUrl first, so at least the seven characters of the scheme are there;
  // substr would throw on a shorter string.
  std::string rest = url.substr(7);
  if (Lower(rest.substr(0, 9)) == "localhost") rest = rest.substr(9);
  if (rest.empty() || rest[0] != '/') return {};
  std::string out;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    // A query or fragment is not part of the path. An escaped %3F or %23 is decoded further down
    // and stays in the name.
    if (c == '?' || c == '#') break;
    if (c == '%') {
      // An escape cut off by the end of the string yields -1 and rejects the whole address. %00 is
      // rejected too, because a NUL would end the path early in the system call.
      int hi = i + 1 < rest.size() ? FromHex(rest[i + 1]) : -1;
      int lo = i + 2 < rest.size() ? FromHex(rest[i + 2]) : -1;
      if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return {};
      // For "%20" this is 2 * 16 + 0 = 32, a space. The index then skips the two digits, and the
      // loop's own step skips past the escape.
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    out += c;
  }
  return out;
}

// Global initialisation must happen before other libcurl use and must not run in several threads
// at once, so each path that may touch libcurl first comes through here.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

NetworkReachability Network::internetReachability() {
  return static_cast<NetworkReachability>(gReachability.load(std::memory_order_relaxed));
}
void Network::SetInternetReachability(NetworkReachability value) {
  gReachability.store(static_cast<int>(value), std::memory_order_relaxed);
}

// ---- handlers ----

const std::vector<uint8_t>& DownloadHandler::data() const {
  // The function returns a reference, so the empty vector has to outlive the call; it is shared by
  // handlers that keep no body in memory.
  static const std::vector<uint8_t> kEmpty;
  return kEmpty;
}

std::string DownloadHandler::text() const {
  const auto& d = data();
  // Copies the bytes unchanged: no character set conversion, and embedded NULs are kept.
  return std::string(d.begin(), d.end());
}

bool DownloadHandlerBuffer::Receive(const uint8_t* bytes, size_t size) {
  // Written as a subtraction so that the sum cannot overflow; the first test guarantees limit_ -
  // size does not wrap. With a limit of 10 and 7 bytes held, 3 more pass (7 > 7 is false) and 4
  // more are refused (7 > 6).
  if (size > limit_ || data_.size() > limit_ - size) {
    overLimit_ = true;
    return false;
  }
  data_.insert(data_.end(), bytes, bytes + size);
  return true;
}

std::string DownloadHandlerBuffer::Failure() const {
  return overLimit_ ? "The response body is longer than the " + std::to_string(limit_) + " bytes expected" : "";
}

// temp_ is built from path_, so path_ must stay declared before temp_ in the class. The temporary
// file sits beside its target, which keeps the final rename within one directory.
DownloadHandlerFile::DownloadHandlerFile(std::string path) : path_(std::move(path)), temp_(path_ + ".download") {}

DownloadHandlerFile::~DownloadHandlerFile() {
  // A file still open here means Finish never ran, so the partial download is removed.
  if (file_) {
    std::fclose(file_);
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
  }
}

void DownloadHandlerFile::Begin() {
  failed_ = false;
  std::error_code ec;
  auto parent = std::filesystem::path(path_).parent_path();
  // An error here is not examined, because a directory that could not be made shows up as a failed
  // open just below.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  file_ = std::fopen(temp_.c_str(), "wb");
  failed_ = file_ == nullptr;
}

bool DownloadHandlerFile::Receive(const uint8_t* bytes, size_t size) {
  if (!file_ || failed_) return false;
  // A short write, for example on a full disk, marks the handler failed; the false result makes
  // OnBody stop the transfer.
  if (std::fwrite(bytes, 1, size, file_) != size) failed_ = true;
  return !failed_;
}

void DownloadHandlerFile::Finish(bool ok) {
  std::error_code ec;
  if (file_) {
    // Closing flushes the last buffered bytes and can fail, so the result is checked before the
    // file may take its final name.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
  }
  if (ok && !failed_) {
    // The target name appears only after a complete download. If the transfer or the rename fails,
    // control falls through and the temporary file is deleted.
    std::filesystem::rename(temp_, path_, ec);
    if (!ec) return;
  }
  std::filesystem::remove(temp_, ec);
}

// ---- transfers ----

namespace detail {

/// One transfer. The worker thread owns every field but `owner` until it
/// hands the transfer back through the completed queue; `owner` belongs to
/// the main thread.
struct WebTransfer {
  // Keeps the request alive while it is in flight, even if the caller drops it. SendBlocking
  // leaves this empty.
  std::shared_ptr<WebRequest> owner;  // main thread only

  CURL* easy = nullptr;
  // libcurl keeps only the pointer to this list, so it may be freed only after the easy handle is
  // gone.
  curl_slist* headers = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::shared_ptr<DownloadHandler> download;
  // The transfer's own copy of the upload, since libcurl reads the bytes in place while sending.
  std::vector<uint8_t> body;
  bool hasBody = false;
  bool head = false;

  // Written as data moves and polled by the progress getters from another thread. Each is read on
  // its own, so relaxed ordering suffices.
  std::atomic<uint64_t> received{0}, expected{0}, sent{0}, sendTotal{0};
  // Raised by Abort and read in OnProgress, which runs on the thread that drives the transfer.
  std::atomic<bool> abort{false};

  // Results.
  bool localFile = false;
  CURLcode code = CURLE_OK;
  std::string failure;  // set instead of a curl code (local files, set-up errors)
  long status = 0;
  std::string statusLine;
  // Keys are in lower case here, so lookups can ignore case; sentHeaders below keeps the server's
  // spelling.
  std::map<std::string, std::string> responseHeaders;
  std::map<std::string, std::string> sentHeaders;  // names as written
  bool handlerRefused = false;
  std::vector<std::string> trustAnchors;
  // Called from OnBody, which for a queued request means on the worker thread.
  WebRequest::ProgressHandler progress;

  // Covers transfers that never reached Conclude, such as those cut off at exit; Conclude nulls
  // both pointers, so nothing is freed twice.
  ~WebTransfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }

  static size_t OnBody(char* ptr, size_t size, size_t n, void* user) {
    auto* t = static_cast<WebTransfer*>(user);
    size_t bytes = size * n;
    // fetch_add returns the old value, so the chunk is added again to get the new total: 1000
    // before plus 500 now reports 1500.
    uint64_t so_far = t->received.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (t->download && !t->download->Receive(reinterpret_cast<const uint8_t*>(ptr), bytes)) {
      t->handlerRefused = true;
      return 0;  // stops the transfer with a write error
    }
    if (t->progress) t->progress(so_far, t->expected.load(std::memory_order_relaxed));
    return bytes;
  }

  static size_t OnHeader(char* ptr, size_t size, size_t n, void* user) {
    auto* t = static_cast<WebTransfer*>(user);
    size_t bytes = size * n;
    // The line from libcurl is not NUL-terminated, so its length has to be given.
    std::string line(ptr, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
      // A new response (after a redirect or an interim reply): start over.
      t->responseHeaders.clear();
      t->sentHeaders.clear();
      t->statusLine = line;
    } else if (auto colon = line.find(':'); colon != std::string::npos && colon > 0) {
      // The test above has ruled out the blank line that ends the headers and any line with an
      // empty name.
      std::string written = line.substr(0, colon);
      std::string name = Lower(written);
      size_t v = line.find_first_not_of(" \t", colon + 1);
      std::string value = v == std::string::npos ? std::string() : line.substr(v);
      auto [it, fresh] = t->responseHeaders.emplace(name, value);
      // A repeated header is joined into one value: "a" followed by "b" becomes "a, b".
      if (!fresh) it->second += ", " + value;
      auto [w, wfresh] = t->sentHeaders.emplace(written, value);
      if (!wfresh) w->second += ", " + value;
      if (name == "content-length") {
        char* end = nullptr;
        unsigned long long length = std::strtoull(value.c_str(), &end, 10);
        // strtoull also returns 0 when it finds no digits; comparing the end pointer keeps such a
        // value from overwriting the expected size.
        if (end != value.c_str()) t->expected.store(length, std::memory_order_relaxed);
      }
    }
    return bytes;
  }

  static int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* t = static_cast<WebTransfer*>(user);
    (void)dlNow;
    // libcurl reports 0 while the total is unknown, which must not erase the length OnHeader has
    // read.
    if (dlTotal > 0) t->expected.store(static_cast<uint64_t>(dlTotal), std::memory_order_relaxed);
    t->sendTotal.store(static_cast<uint64_t>(std::max<curl_off_t>(ulTotal, 0)), std::memory_order_relaxed);
    t->sent.store(static_cast<uint64_t>(std::max<curl_off_t>(ulNow, 0)), std::memory_order_relaxed);
    // A non-zero result makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which
    // ApplyResults turns into "Request aborted".
    return t->abort.load(std::memory_order_relaxed) ? 1 : 0;
  }

  // Reads code, failure and status, so all three must be settled before FinishHandler asks. A
  // status of 400 or above counts as failed here even though the exchange itself worked.
  bool Succeeded() const { return code == CURLE_OK && failure.empty() && status < 400; }

  /// After the transfer: status code and the handler's end. Worker (or caller) thread.
  /// At exit, for a transfer never applied: the request, its operation and the
  /// transfer hold one another; cut every link so that all of them go.
  void Orphan() {
    if (!owner) return;
    // The local pointer keeps the request alive until both of its links are cut; it is then
    // released on return.
    std::shared_ptr<WebRequest> request = std::move(owner);
    request->operation_.reset();
    request->transfer_.reset();
  }

  void Conclude() {
    // After a set-up error no response exists, so status stays 0.
    if (easy && failure.empty()) {
      long s = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &s);
      status = s;
    }
    if (easy) {
      // A handle that was added to the multi handle must have been removed from it before this
      // point, as Run does.
      curl_easy_cleanup(easy);
      easy = nullptr;
    }
    if (headers) {
      curl_slist_free_all(headers);
      headers = nullptr;
    }
    FinishHandler();
  }

  /// Ends the handler; a handler that could not take the body fails the request.
  void FinishHandler() {
    if (!download) return;
    // Checked before Finish so that Succeeded() is already false and the handler is told to
    // discard. It is checked again afterwards because finishing may itself fail.
    if (failure.empty() && !download->Failure().empty()) failure = download->Failure();
    download->Finish(Succeeded());
    if (failure.empty() && !download->Failure().empty()) failure = download->Failure();
    download->MarkDone();
  }

  /// Reads a local file as the response (ranges honoured like a server would).
  void ReadLocal(const std::string& url, const std::string& range) {
    localFile = true;
    if (download) download->Begin();
    std::string path = FilePathOf(url);
    std::error_code ec;
    if (path.empty()) {
      failure = "Malformed file address";
    } else if (!std::filesystem::is_regular_file(path, ec)) {
      failure = "Cannot open the file: it does not exist or is not a regular file";
    } else {
      uint64_t size = std::filesystem::file_size(path, ec);
      // An empty file would make size - 1 wrap to a huge number, so it is handled apart; its
      // length below is 0.
      uint64_t first = 0, last = size ? size - 1 : 0;
      status = 200;
      if (!range.empty() && size > 0) {
        unsigned long long a = 0, b = 0;
        int got = std::sscanf(range.c_str(), "bytes=%llu-%llu", &a, &b);
        // For a 10-byte file, "bytes=2-5" gives first 2, last 5, length 4 and status 206;
        // "bytes=2-" runs to byte 9, length 8. A start at or past the end leaves the range unused,
        // and the whole file is returned with 200.
        if (got >= 1 && a < size) {
          first = a;
          // An end beyond the file is pulled back to its last byte. If the end precedes the start,
          // as in "bytes=5-2", the range is dropped.
          last = got == 2 ? std::min<uint64_t>(b, size - 1) : size - 1;
          if (last >= first) status = 206;
          else first = 0, last = size - 1;
        }
      }
      uint64_t length = size ? last - first + 1 : 0;
      responseHeaders["content-length"] = std::to_string(length);
      if (status == 206) {
        responseHeaders["content-range"] =
            "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
      }
      expected = length;
      if (!head && length > 0) {
        std::ifstream in(path, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(first));
        // Reads in pieces of at most 1 MiB, so a large file does not have to fit in memory unless
        // the handler keeps it.
        std::vector<uint8_t> chunk(std::min<uint64_t>(length, 1 << 20));
        uint64_t left = length;
        while (left > 0 && in) {
          size_t want = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
          in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(want));
          // A short read sets the stream's fail state but may still have delivered bytes, so the
          // count decides and they are passed on before the loop ends.
          size_t got = static_cast<size_t>(in.gcount());
          if (got == 0) break;
          received += got;
          if (download && !download->Receive(chunk.data(), got)) {
            failure = "The download handler refused the data";
            break;
          }
          left -= got;
        }
        // Reached when the file shrank or failed during reading.
        if (failure.empty() && left > 0) failure = "The file could not be read to its end";
      }
      // A status of 200 set earlier must not survive a failed read.
      if (!failure.empty()) status = 0;
    }
    FinishHandler();
  }
};

namespace {

/// The worker thread and its multi handle. Made on first use, stopped at exit.
class WebWorker {
 public:
  // A function-local static is constructed once even when threads race, and its destructor at exit
  // joins the thread.
  static WebWorker& Get() {
    static WebWorker worker;
    return worker;
  }

  void Submit(std::shared_ptr<WebTransfer> t) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!thread_.joinable()) Start();
      pending_.push_back(std::move(t));
    }
    // Called after the lock is released so the woken worker need not wait for it. A wake-up sent
    // before the worker polls is not lost: the next poll returns at once.
    curl_multi_wakeup(multi_);
  }

  void Wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    // No multi handle exists until the first Submit, for instance when only local files were
    // requested.
    if (multi_) curl_multi_wakeup(multi_);
  }

  /// A transfer that ends without the worker (local files, set-up errors).
  void Done(std::shared_ptr<WebTransfer> t) {
    std::lock_guard<std::mutex> lock(mutex_);
    completed_.push_back(std::move(t));
  }

  /// Moves the finished transfers into `out` (emptied first). Called every
  /// frame: with nothing finished it makes and frees nothing.
  void TakeCompleted(std::vector<std::shared_ptr<WebTransfer>>& out) {
    out.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    if (completed_.empty()) return;
    out.assign(std::make_move_iterator(completed_.begin()), std::make_move_iterator(completed_.end()));
    completed_.clear();
  }

  ~WebWorker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set under the lock because Run reads it under the same lock. Joining must happen after
      // releasing it, or the worker could never reach its check.
      stop_ = true;
      if (multi_) curl_multi_wakeup(multi_);
    }
    if (thread_.joinable()) thread_.join();
    // Requests never applied hold their transfers and the transfers hold them:
    // cut the links so that both go.
    for (auto& t : pending_) t->Orphan();
    for (auto& t : completed_) t->Orphan();
    pending_.clear();
    completed_.clear();
    // Comes after the join, when Run has already removed the active handles from it.
    if (multi_) curl_multi_cleanup(multi_);
  }

 private:
  WebWorker() = default;

  void Start() {  // under mutex_
    InitCurlOnce();
    multi_ = curl_multi_init();
    // Transfers beyond this many per host wait inside libcurl for a free
    // connection; a burst of connects would overrun small server backlogs.
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    // Started last, since Run uses multi_ without the lock and must find it set.
    thread_ = std::thread([this] { Run(); });
  }

  void Run() {
    // Maps each easy handle to its transfer, because libcurl's messages name only the handle. Only
    // the worker touches this map.
    std::unordered_map<CURL*, std::shared_ptr<WebTransfer>> active;
    for (;;) {
      std::vector<std::shared_ptr<WebTransfer>> fresh;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) break;
        // Swapping keeps the lock short; libcurl and the handlers then run without it, so Submit
        // is not held up by a transfer.
        fresh.swap(pending_);
      }
      for (auto& t : fresh) {
        if (curl_multi_add_handle(multi_, t->easy) != CURLM_OK) {
          t->failure = "The request could not be started";
          t->Conclude();
          Done(std::move(t));
          continue;
        }
        active.emplace(t->easy, std::move(t));
      }
      int running = 0;
      // Does what can be done without blocking. The body, header and progress callbacks run inside
      // this call.
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = active.find(msg->easy_handle);
        if (it == active.end()) continue;
        std::shared_ptr<WebTransfer> t = std::move(it->second);
        active.erase(it);
        // The message is no longer valid once its handle is removed, so the result is copied
        // first. Conclude comes last because it destroys the handle and needs the code.
        t->code = msg->data.result;
        curl_multi_remove_handle(multi_, t->easy);
        t->Conclude();
        Done(std::move(t));
      }
      // Sleeps until there is network activity, a wake-up, or 500 ms have passed.
      curl_multi_poll(multi_, nullptr, 0, 500, nullptr);
    }
    // At shutdown, unfinished transfers leave the multi handle and join the completed queue, where
    // the destructor cuts their links.
    for (auto& [easy, t] : active) {
      curl_multi_remove_handle(multi_, easy);
      Done(std::move(t));
    }
  }

  // Guards the two queues, stop_ and the starting of the thread.
  std::mutex mutex_;
  std::thread thread_;
  CURLM* multi_ = nullptr;
  bool stop_ = false;
  std::vector<std::shared_ptr<WebTransfer>> pending_;
  std::deque<std::shared_ptr<WebTransfer>> completed_;
};

// Counts requests from SendWebRequest until PumpCompletions takes them; blocking sends are not
// included.
std::atomic<int> gInFlight{0};

}  // namespace
}  // namespace detail

// ---- requests ----

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  auto r = std::make_shared<WebRequest>(std::move(url), "GET");
  r->SetDownloadHandler(std::make_shared<DownloadHandlerBuffer>());
  return r;
}

// Has no download handler, as a HEAD response carries no body.
std::shared_ptr<WebRequest> WebRequest::Head(std::string url) { return std::make_shared<WebRequest>(std::move(url), "HEAD"); }

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const std::string& body, std::string contentType) {
  auto r = std::make_shared<WebRequest>(std::move(url), "POST");
  auto up = std::make_shared<UploadHandlerRaw>(body);
  up->SetContentType(std::move(contentType));
  r->SetUploadHandler(std::move(up));
  r->SetDownloadHandler(std::make_shared<DownloadHandlerBuffer>());
  return r;
}

WebRequest::WebRequest(std::string url, std::string method) : url_(std::move(url)), method_(std::move(method)) {}

WebRequest::~WebRequest() = default;

void WebRequest::SetUrl(std::string url) {
  if (sent_) {
    Debug::LogError("WebRequest: the address cannot change once the request is sent");
    return;
  }
  url_ = std::move(url);
}

void WebRequest::SetMethod(std::string method) {
  // The method is written into the request line, so a space or line break in it would change the
  // meaning of that line.
  if (sent_ || method.empty() || HasLineBreak(method) || method.find(' ') != std::string::npos) {
    Debug::LogError("WebRequest: refused a method change (sent already or not a valid method)");
    return;
  }
  method_ = std::move(method);
}

// The upper bound keeps the product within an int: 2000000 * 1000 is 2000000000, below 2147483647.
// Zero means no time limit, because Prepare sets the option only for positive values.
void WebRequest::SetTimeout(int seconds) { timeoutMs_ = std::clamp(seconds, 0, 2000000) * 1000; }
void WebRequest::SetTimeoutMilliseconds(int ms) { timeoutMs_ = std::max(0, ms); }
// Zero turns following redirects off, so a 3xx reply is then the final response.
void WebRequest::SetRedirectLimit(int limit) { redirectLimit_ = std::max(0, limit); }
void WebRequest::SetUseHttp10(bool use) { http10_ = use; }

bool WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
  if (sent_) {
    Debug::LogError("WebRequest: headers cannot change once the request is sent");
    return false;
  }
  // A line break would start a further header, and a colon or space in the name would move the
  // border between name and value.
  if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos ||
      name.find(' ') != std::string::npos) {
    Debug::LogError("WebRequest: refused a request header with an invalid name or value");
    return false;
  }
  std::string key = Lower(name);
  for (auto& [n, v] : requestHeaders_) {
    if (Lower(n) == key) {
      // Setting a header again replaces its value and keeps the first spelling and position: "x-a"
      // then "X-A" leaves a single entry named "x-a".
      v = value;
      return true;
    }
  }
  requestHeaders_.emplace_back(name, value);
  return true;
}

std::string WebRequest::GetRequestHeader(const std::string& name) const {
  std::string key = Lower(name);
  for (const auto& [n, v] : requestHeaders_) {
    if (Lower(n) == key) return v;
  }
  // A missing header and one with an empty value look the same to the caller.
  return {};
}

void WebRequest::SetDownloadHandler(std::shared_ptr<DownloadHandler> handler) {
  if (sent_) return;
  download_ = std::move(handler);
}

void WebRequest::SetUploadHandler(std::shared_ptr<UploadHandlerRaw> handler) {
  if (sent_) return;
  upload_ = std::move(handler);
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
  auto it = responseHeaders_.find(Lower(name));
  return it == responseHeaders_.end() ? std::string() : it->second;
}

float WebRequest::downloadProgress() const {
  if (done_) return 1.0f;
  if (!transfer_) return 0.0f;
  uint64_t expected = transfer_->expected.load(std::memory_order_relaxed);
  // The size stays 0 until a header or libcurl supplies it, and for a response that never states
  // one; progress then reads 0 until the request is done.
  if (expected == 0) return 0.0f;
  // Capped because more bytes can arrive than the expected size states. With 250 of 1000 bytes
  // this gives 0.25.
  return std::min(1.0f, static_cast<float>(transfer_->received.load(std::memory_order_relaxed)) / expected);
}

float WebRequest::uploadProgress() const {
  if (done_) return 1.0f;
  if (!transfer_) return 0.0f;
  uint64_t total = transfer_->sendTotal.load(std::memory_order_relaxed);
  if (total == 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(transfer_->sent.load(std::memory_order_relaxed)) / total);
}

uint64_t WebRequest::downloadedBytes() const {
  // Once results are applied the live counters are gone, so the copies taken by ApplyResults
  // answer.
  if (done_ || !transfer_) return finalDownloaded_;
  return transfer_->received.load(std::memory_order_relaxed);
}

uint64_t WebRequest::uploadedBytes() const {
  if (done_ || !transfer_) return finalUploaded_;
  return transfer_->sent.load(std::memory_order_relaxed);
}

namespace {

/// Builds the curl handle for a request; an error text when it cannot.
// Adds the transfer's anchors to this connection's own certificate store.
CURLcode AddTrustAnchors(CURL*, void* sslCtx, void* user) {
  auto* t = static_cast<detail::WebTransfer*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
  if (!store) return CURLE_SSL_CERTPROBLEM;
  for (const std::string& der : t->trustAnchors) {
    // d2i_X509 advances the pointer it is given, so it gets a separate one and the string is left
    // alone.
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (!cert) continue;  // not a certificate: it vouches for nobody
    // The store takes its own reference, so the one held here is released right after.
    X509_STORE_add_cert(store, cert);
    X509_free(cert);
  }
  return CURLE_OK;
}

std::mutex gStoreMutex;
// Without a value, the path built into libcurl applies. An empty string is a value too: it means
// no store is configured.
std::optional<std::string> gStoreOverride;

bool IsHttps(const std::string& url) { return Lower(url.substr(0, 8)) == "https://"; }

// Returns an empty string on success. On an error the handle may already be in t, and the callers
// run Conclude to free it. The transfer must keep its address afterwards, as libcurl holds
// pointers to it.
std::string Prepare(detail::WebTransfer& t, const std::string& url, const std::string& method, int timeoutMs,
                    int redirects, bool http10,
                    const std::vector<std::pair<std::string, std::string>>& headers,
                    const std::shared_ptr<UploadHandlerRaw>& upload) {
  InitCurlOnce();
  CURL* e = curl_easy_init();
  if (!e) return "The request could not be created";
  t.easy = e;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // The limit on redirects is separate from the one above; together they keep a server from
  // sending the client on to another scheme such as file.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, redirects > 0 ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(redirects));
  // Keeps libcurl from using signals for timeouts, which do not mix with several threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  // Peer and host verification stay at libcurl's safe defaults, stated here
  // so that nobody mistakes their absence for an oversight.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (IsHttps(url)) {
    const std::string store = WebRequest::SystemCertificateStore();
    std::error_code ec;
    // Checked up front so the error can name the store. Without one, https goes ahead only when
    // the request brings its own anchors.
    if (store.empty() || !std::filesystem::is_regular_file(store, ec)) {
      if (t.trustAnchors.empty()) {
        std::string why = "The system certificate store " + (store.empty() ? std::string("(none configured)") : store) +
                          " is missing, so no https server can be verified (install the ca-certificates package)";
        Debug::LogError("WebRequest: " + why);
        return why;
      }
      // Only the request's own anchors vouch for its server.
      curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
      curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    } else {
      curl_easy_setopt(e, CURLOPT_CAINFO, store.c_str());
    }
  }
  if (!t.trustAnchors.empty()) {
    // A store of its own: the shared cached store must never learn these anchors.
    curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &AddTrustAnchors);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &t);
    // A resumed TLS session skips the certificate exchange, so sessions are not cached for these
    // requests.
    curl_easy_setopt(e, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    // Such a connection is neither taken from nor left in the pool, so no
    // request ever rides on a trust decision made under other anchors.
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  }
  if (timeoutMs > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
  if (http10) curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &detail::WebTransfer::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &detail::WebTransfer::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  // Progress reporting is off by default in libcurl; without this line OnProgress would not run
  // and Abort would have no effect.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &detail::WebTransfer::OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);

  if (method == "HEAD") {
    t.head = true;
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (method == "GET" && !upload) {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else {
    if (upload) {
      t.body = upload->data();
      t.hasBody = true;
    }
    // Other methods are set up as a POST to get its body handling, and the verb is then replaced:
    // a PUT goes out as "PUT" with t.body as its content.
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // The explicit size lets the body contain NUL bytes; otherwise libcurl would measure it as a C
    // string.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
    // An empty body still needs a non-null pointer, because null tells libcurl to fetch the data
    // from a read callback.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.body.empty() ? "" : reinterpret_cast<const char*>(t.body.data()));
    if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  bool hasType = false;
  for (const auto& [n, v] : headers) {
    if (Lower(n) == "content-type") hasType = true;
    std::string line = n + ": " + v;
    if (v.empty()) line = n + ";";  // curl's way of sending an empty header
    t.headers = curl_slist_append(t.headers, line.c_str());
  }
  // A Content-Type set by the caller wins over the one in the upload handler.
  if (t.hasBody && !hasType) t.headers = curl_slist_append(t.headers, ("Content-Type: " + upload->contentType()).c_str());
  t.headers = curl_slist_append(t.headers, "Expect:");  // no 100-continue round trip
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  return {};
}

}  // namespace

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest() {
  if (sent_) {
    Debug::LogError("WebRequest: a request can be sent only once");
    return operation_;
  }
  sent_ = true;
  // The initialiser of a local static runs once, so the pump is registered on the first send and
  // not again.
  static bool registered = [] {
    Player::AddFrameService(&WebRequest::PumpCompletions);
    return true;
  }();
  (void)registered;
  // Requires the request to be owned by a shared_ptr; otherwise shared_from_this throws.
  operation_ = std::make_shared<WebRequestAsyncOperation>(shared_from_this());
  auto t = std::make_shared<detail::WebTransfer>();
  // The request, its operation and the transfer now hold one another. PumpCompletions breaks the
  // cycle, or Orphan at exit.
  t->owner = shared_from_this();
  t->download = download_;
  t->trustAnchors = trustAnchors_;
  t->progress = progress_;
  transfer_ = t;
  detail::gInFlight.fetch_add(1);
  auto& worker = detail::WebWorker::Get();
  std::string lowered = Lower(url_.substr(0, 8));
  if (IsFileUrl(url_)) {
    t->head = method_ == "HEAD";
    // Reads the file on the calling thread before returning. Completion still goes through the
    // queue, so callers see the same order of events as for a network request.
    t->ReadLocal(url_, GetRequestHeader("Range"));
    worker.Done(std::move(t));
    return operation_;
  }
  if (lowered.rfind("http://", 0) != 0 && lowered.rfind("https://", 0) != 0) {
    t->failure = "Unsupported address: only http, https and file are allowed";
    if (download_) download_->MarkDone();
    worker.Done(std::move(t));
    return operation_;
  }
  std::string err = Prepare(*t, url_, method_, timeoutMs_, redirectLimit_, http10_, requestHeaders_, upload_);
  if (!err.empty()) {
    t->failure = err;
    t->Conclude();
    worker.Done(std::move(t));
    return operation_;
  }
  // Must precede Submit, since the worker may deliver bytes as soon as it has the transfer.
  if (download_) download_->Begin();
  worker.Submit(std::move(t));
  return operation_;
}

bool WebRequest::SendBlocking() {
  if (sent_) {
    Debug::LogError("WebRequest: a request can be sent only once");
    return false;
  }
  sent_ = true;
  // Lives on the stack and is not stored in transfer_, so Abort and the progress getters do not
  // see a blocking request.
  detail::WebTransfer t;
  t.download = download_;
  t.trustAnchors = trustAnchors_;
  t.progress = progress_;
  std::string lowered = Lower(url_.substr(0, 8));
  if (IsFileUrl(url_)) {
    t.head = method_ == "HEAD";
    t.ReadLocal(url_, GetRequestHeader("Range"));
  } else if (lowered.rfind("http://", 0) != 0 && lowered.rfind("https://", 0) != 0) {
    t.failure = "Unsupported address: only http, https and file are allowed";
  } else if (std::string err = Prepare(t, url_, method_, timeoutMs_, redirectLimit_, http10_, requestHeaders_, upload_);
             !err.empty()) {
    t.failure = err;
    t.Conclude();
  } else {
    if (download_) download_->Begin();
    t.code = curl_easy_perform(t.easy);
    t.Conclude();
  }
  ApplyResults(t);
  // A 404 returns false here although networkError_ stays false; error_ then holds the status
  // line.
  return !networkError_ && responseCode_ < 400;
}

std::string WebRequest::SystemCertificateStore() {
  {
    std::lock_guard<std::mutex> lock(gStoreMutex);
    if (gStoreOverride) return *gStoreOverride;
  }
  InitCurlOnce();
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  // The libcurl build may have no default path, in which case the result is empty.
  return info && info->cainfo ? info->cainfo : "";
}

void WebRequest::SetSystemCertificateStore(std::optional<std::string> file) {
  std::lock_guard<std::mutex> lock(gStoreMutex);
  gStoreOverride = std::move(file);
}

void WebRequest::SetTrustAnchors(std::vector<std::string> derCertificates) {
  if (sent_) {
    Debug::LogError("WebRequest: trust anchors must be set before sending");
    return;
  }
  trustAnchors_ = std::move(derCertificates);
}

void WebRequest::SetDownloadProgressHandler(ProgressHandler handler) {
  if (sent_) {
    Debug::LogError("WebRequest: the progress handler must be set before sending");
    return;
  }
  progress_ = std::move(handler);
}

void WebRequest::Abort() {
  if (!sent_ || done_ || !transfer_) return;
  // Only asks: the request finishes later through PumpCompletions, and a transfer that has already
  // ended keeps its result. Waking the worker spares the wait for its next poll.
  transfer_->abort.store(true, std::memory_order_relaxed);
  detail::WebWorker::Get().Wake();
}

void WebRequest::Dispose() {
  if (sent_ && !done_) Abort();
  download_.reset();
  upload_.reset();
  // A running transfer is kept until its results are applied. It also holds its own reference to
  // the download handler, so the reset above does not pull it away mid-transfer.
  if (done_) transfer_.reset();
}

void WebRequest::ApplyResults(detail::WebTransfer& t) {
  done_ = true;
  responseCode_ = t.status;
  responseHeaders_ = std::move(t.responseHeaders);
  // Copies from responseHeaders_, because the transfer's own map was moved out one line earlier.
  // Local files have no server spelling to preserve.
  sentHeaders_ = t.localFile ? responseHeaders_ : std::move(t.sentHeaders);
  finalDownloaded_ = t.received.load();
  finalUploaded_ = t.sent.load();
  networkError_ = t.code != CURLE_OK || !t.failure.empty();
  // The order matters: a set-up or handler failure explains more than the curl code that may
  // accompany it, and the status is looked at only when the exchange itself worked.
  if (!t.failure.empty()) {
    error_ = t.failure;
  } else if (t.code == CURLE_ABORTED_BY_CALLBACK && t.abort.load()) {
    error_ = "Request aborted";
  } else if (t.code != CURLE_OK) {
    // The buffer holds libcurl's detailed message when there is one; otherwise the general text
    // for the code is used.
    error_ = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(t.code));
  } else if (responseCode_ >= 400) {
    error_ = t.statusLine.empty() ? "HTTP/1.1 " + std::to_string(responseCode_) : t.statusLine;
  } else {
    error_.clear();
  }
}

void WebRequest::PumpCompletions() {
  std::vector<std::shared_ptr<detail::WebTransfer>> done;
  // Takes the whole batch first, so callbacks run without the worker's lock and may send new
  // requests.
  detail::WebWorker::Get().TakeCompleted(done);
  for (auto& t : done) {
    // Moving the owner out cuts the transfer's link to the request and keeps the request alive
    // through its callbacks.
    std::shared_ptr<WebRequest> owner = std::move(t->owner);
    detail::gInFlight.fetch_sub(1);
    if (!owner) continue;
    owner->ApplyResults(*t);
    // The transfer's counters stay readable through the final figures.
    owner->transfer_.reset();
    // Dropping the request's hold on its operation breaks the cycle between them.
    if (auto op = std::move(owner->operation_)) {
      // Results are already in place at this point, so callbacks can read them from the request.
      op->SetProgress(1.0f);
      try {
        op->Complete();
      } catch (const std::exception& e) {
        // An exception from one callback is logged so that the remaining requests of the batch
        // still complete.
        Debug::LogException(e);
      }
    }
  }
}

int WebRequest::InFlightCount() { return detail::gInFlight.load(); }

}  // namespace kestrel::engine
