#pragma once
// Plain HTTP requests outside the update queues. Request shares one transfer
// among every caller asking for the same address while it is in flight and
// answers each with (error, text): an empty error and the body on success,
// the error and an empty text on failure. Get and Post block; PostWithEngine
// returns the engine request. All speak HTTP/1.0.
//
// Answers of Request arrive on the main thread (completed by the engine's
// per-frame web pump) and run outside the waiters' lock, so a callback may
// itself call Request, AddWaiter or RemoveWaiter. A request that cannot be
// started answers its waiters with the failure and forgets the address, so a
// later Request tries afresh. Only http and https addresses are requested
// (the engine would also read files); any other is refused as a failure.
// TLS peers are verified as always; only the address without its query is
// ever logged, never a body.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrel::engine {
class WebRequest;
}

namespace kestrel::app {

class HttpRequestHelper {
 public:
  using Callback = std::function<void(const std::string& error, const std::string& text)>;
  /// Waiters are told apart by identity; a null pointer is a waiter without a callback.
  using CallbackPtr = std::shared_ptr<const Callback>;

  static constexpr const char* kContentType = "application/x-www-form-urlencoded";
  static constexpr const char* kPostFailedText = "error";
  static constexpr int kBlockingTimeoutMs = 3000;

  /// Shared asynchronous request: GET without a body, POST with one.
  static void Request(const std::string& address, CallbackPtr callback, int timeoutMs,
                      std::optional<std::string> body = std::nullopt);
  /// True when this is the first waiter for the address (the caller starts the request).
  static bool AddWaiter(const std::string& address, CallbackPtr callback);
  /// Removes the first waiter with this identity; false when the address is not pending.
  static bool RemoveWaiter(const std::string& address, const CallbackPtr& callback);
  /// Answers every waiter of the address in the order they came, then forgets it.
  static void Complete(const std::string& address, const std::string& error, const std::string& text);
  static bool IsPending(const std::string& address);

  /// Blocking GET (3 s); the callback gets the body. Failures (a refused address
  /// among them) raise std::runtime_error.
  static void Get(const std::string& address, const Callback& callback);
  /// Blocking POST (3 s): the body on success, else kPostFailedText; the
  /// callback (when given) is answered either way.
  static std::string Post(const std::string& address, const std::string& body, const Callback& callback);
  /// POST through the engine; the callback runs on completion with the
  /// request's error text and the downloaded text. Whole seconds of timeout.
  /// A refused address answers the callback with the failure and gives null.
  static std::shared_ptr<engine::WebRequest> PostWithEngine(const std::string& address, const std::string& body,
                                                            Callback callback, int timeoutMs);

  /// Whether the address is one the helper requests: http or https (the scheme
  /// in any case) with a host.
  static bool IsHttpAddress(const std::string& address);
  /// The address as it may be logged: no query, no fragment, no user part.
  static std::string ForLog(const std::string& address);
};

}  // namespace kestrel::app
