#pragma once
// Engine web requests: GET, HEAD, POST (and other verbs) over HTTP and HTTPS,
// with request headers (Range among them), downloads into memory or into a
// file, progress, error flags and text, and `file://` addresses.
//
// Threads: transfers run on one worker thread that drives a libcurl multi
// handle. Results are handed to the main thread and applied there by
// WebRequest::PumpCompletions, which every Player runs once per frame right
// after the time advance. So isDone, the result fields and the completion
// handlers of the operation only ever change on the main thread, never in
// the middle of a frame step. Progress figures are read live.
//
// Safety: only http, https and file addresses are accepted (redirects only to
// http and https, at most redirectLimit of them); TLS peers are always
// verified against the system's trust store (and the request's extra trust
// anchors, when it has any) and must name the host; header names and values
// with line breaks are refused. Nothing here logs headers or bodies.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Coroutine.h"

namespace kestrel::engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// The internet-reachability flag. The headless engine cannot tell, so it
/// reads as reachable over the local network until the host or a test sets it.
class Network {
 public:
  static NetworkReachability internetReachability();
  static void SetInternetReachability(NetworkReachability value);
};

/// Receives the body of a response. Written by the transfer (on the worker
/// thread); read its results only once the request is done.
class DownloadHandler {
 public:
  virtual ~DownloadHandler() = default;
  /// The bytes received (memory handlers; empty for file handlers).
  virtual const std::vector<uint8_t>& data() const;
  std::string text() const;
  bool isDone() const { return done_.load(std::memory_order_acquire); }

  // For the transfer.
  virtual void Begin() {}
  /// False stops the transfer with an error.
  virtual bool Receive(const uint8_t* bytes, size_t size) = 0;
  /// `ok`: the transfer ended without network or HTTP error.
  virtual void Finish(bool ok) { (void)ok; }
  /// Why the handler could not take the body; empty when it could.
  virtual std::string Failure() const { return {}; }
  void MarkDone() { done_.store(true, std::memory_order_release); }

 private:
  std::atomic<bool> done_{false};
};

/// Keeps the body in memory, up to a limit: a longer body stops the transfer
/// with an error instead of growing the buffer without end.
class DownloadHandlerBuffer final : public DownloadHandler {
 public:
  const std::vector<uint8_t>& data() const override { return data_; }
  void Begin() override {
    data_.clear();
    overLimit_ = false;
  }
  bool Receive(const uint8_t* bytes, size_t size) override;
  std::string Failure() const override;
  /// Most bytes the body may have; set before the request is sent.
  void SetLimit(uint64_t bytes) { limit_ = bytes; }
  uint64_t limit() const { return limit_; }

 private:
  std::vector<uint8_t> data_;
  uint64_t limit_ = UINT64_MAX;
  bool overLimit_ = false;
};

/// Writes the body to a file. The bytes go to "<path>.download" first, which
/// replaces the file only when the transfer succeeded; a failed transfer
/// leaves no partial file behind and an earlier file untouched.
class DownloadHandlerFile final : public DownloadHandler {
 public:
  explicit DownloadHandlerFile(std::string path);
  ~DownloadHandlerFile() override;
  const std::string& path() const { return path_; }
  void Begin() override;
  bool Receive(const uint8_t* bytes, size_t size) override;
  void Finish(bool ok) override;
  std::string Failure() const override { return failed_ ? "The download could not be written to its file" : ""; }

 private:
  std::string path_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

/// Raw bytes sent as the request body.
class UploadHandlerRaw final {
 public:
  explicit UploadHandlerRaw(std::vector<uint8_t> data) : data_(std::move(data)) {}
  explicit UploadHandlerRaw(const std::string& text) : data_(text.begin(), text.end()) {}
  const std::vector<uint8_t>& data() const { return data_; }
  const std::string& contentType() const { return contentType_; }
  void SetContentType(std::string type) { contentType_ = std::move(type); }

 private:
  std::vector<uint8_t> data_;
  std::string contentType_ = "application/octet-stream";
};

class WebRequest;
namespace detail {
struct WebTransfer;
}

/// The operation SendWebRequest returns; done on the main thread once the
/// request has finished (successfully or not).
class WebRequestAsyncOperation final : public AsyncOperation {
 public:
  explicit WebRequestAsyncOperation(std::shared_ptr<WebRequest> request) : webRequest_(std::move(request)) {}
  const std::shared_ptr<WebRequest>& webRequest() const { return webRequest_; }

 private:
  std::shared_ptr<WebRequest> webRequest_;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  /// A GET whose body is kept in memory.
  static std::shared_ptr<WebRequest> Get(std::string url);
  /// A HEAD request (headers only).
  static std::shared_ptr<WebRequest> Head(std::string url);
  /// A POST of `body` with the given content type, body kept in memory.
  static std::shared_ptr<WebRequest> Post(std::string url, const std::string& body,
                                          std::string contentType = "application/x-www-form-urlencoded");

  WebRequest(std::string url, std::string method);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& url() const { return url_; }
  void SetUrl(std::string url);
  const std::string& method() const { return method_; }
  void SetMethod(std::string method);
  /// Whole seconds for the entire transfer; 0 means no limit.
  int timeout() const { return timeoutMs_ / 1000; }
  void SetTimeout(int seconds);
  /// The same limit in milliseconds (for callers that think in them).
  int timeoutMilliseconds() const { return timeoutMs_; }
  void SetTimeoutMilliseconds(int ms);
  int redirectLimit() const { return redirectLimit_; }
  void SetRedirectLimit(int limit);
  /// Speak HTTP/1.0 instead of the newest version both sides know.
  void SetUseHttp10(bool use);

  /// Refused (logged, false) after sending, or with line breaks or an empty name.
  bool SetRequestHeader(const std::string& name, const std::string& value);
  std::string GetRequestHeader(const std::string& name) const;

  void SetDownloadHandler(std::shared_ptr<DownloadHandler> handler);
  const std::shared_ptr<DownloadHandler>& downloadHandler() const { return download_; }
  void SetUploadHandler(std::shared_ptr<UploadHandlerRaw> handler);
  const std::shared_ptr<UploadHandlerRaw>& uploadHandler() const { return upload_; }

  /// DER certificates trusted as roots beside the system's own, for this
  /// request only. Set before sending.
  void SetTrustAnchors(std::vector<std::string> derCertificates);
  /// The file of the system's trusted certificates that https requests read
  /// (by default the one libcurl was built with). Without it an https request
  /// fails with an error naming the file, unless it brings anchors of its own,
  /// which are then the only ones it trusts. No file restores the default.
  static std::string SystemCertificateStore();
  static void SetSystemCertificateStore(std::optional<std::string> file);
  /// Called on the transfer's thread each time body bytes arrived: the bytes
  /// so far and the length the response announced (0 when it announced none).
  using ProgressHandler = std::function<void(uint64_t received, uint64_t expected)>;
  void SetDownloadProgressHandler(ProgressHandler handler);

  /// Starts the transfer; a request is sent once. The operation completes on
  /// the main thread, also when the request could not start (with an error).
  std::shared_ptr<WebRequestAsyncOperation> SendWebRequest();
  /// Runs the transfer on the calling thread to its end (blocking helpers).
  /// True when it ended without network or HTTP error.
  bool SendBlocking();
  /// Stops a transfer in flight; it completes with a network error.
  void Abort();
  /// Frees the handlers and the transfer (the results stay readable).
  void Dispose();

  bool isDone() const { return done_; }
  bool isNetworkError() const { return networkError_; }
  bool isHttpError() const { return !networkError_ && responseCode_ >= 400; }
  /// Empty on success; the transfer's error or the HTTP status line otherwise.
  const std::string& error() const { return error_; }
  int64_t responseCode() const { return responseCode_; }
  /// Case-insensitive; empty when absent.
  std::string GetResponseHeader(const std::string& name) const;
  const std::map<std::string, std::string>& GetResponseHeaders() const { return responseHeaders_; }
  /// The same headers under the names as the server wrote them.
  const std::map<std::string, std::string>& GetResponseHeadersAsSent() const { return sentHeaders_; }
  float downloadProgress() const;
  float uploadProgress() const;
  uint64_t downloadedBytes() const;
  uint64_t uploadedBytes() const;

  /// Applies the results of finished transfers and completes their operations.
  /// Main thread; every Player calls it once per frame.
  static void PumpCompletions();
  /// Transfers started and not yet applied (tests, diagnostics).
  static int InFlightCount();

 private:
  friend struct detail::WebTransfer;
  void ApplyResults(detail::WebTransfer& t);

  std::string url_;
  std::string method_;
  int timeoutMs_ = 0;
  int redirectLimit_ = 32;
  bool http10_ = false;
  std::vector<std::pair<std::string, std::string>> requestHeaders_;
  std::shared_ptr<DownloadHandler> download_;
  std::shared_ptr<UploadHandlerRaw> upload_;
  std::shared_ptr<detail::WebTransfer> transfer_;
  std::shared_ptr<WebRequestAsyncOperation> operation_;

  bool sent_ = false;
  bool done_ = false;
  bool networkError_ = false;
  int64_t responseCode_ = 0;
  std::string error_;
  std::map<std::string, std::string> responseHeaders_;  // names lower-cased
  std::map<std::string, std::string> sentHeaders_;
  std::vector<std::string> trustAnchors_;
  ProgressHandler progress_;
  uint64_t finalDownloaded_ = 0, finalUploaded_ = 0;
};

}  // namespace kestrel::engine
