#pragma once
// An echo ping to an address. Headless there is no echo: a responder set by
// the host or a test says after how many milliseconds an address answers, or
// that it never does (the default). Done-ness follows the real time since
// start-up, so a ping made on a manual clock answers when that clock has
// moved far enough. Main thread only.

#include <functional>
#include <optional>
#include <string>

namespace kestrel::engine {

class Ping {
 public:
  /// Milliseconds until the address answers; nothing: it never answers.
  using Responder = std::function<std::optional<int>(const std::string& address)>;

  explicit Ping(std::string address);

  const std::string& address() const { return address_; }
  bool isDone() const;
  /// The round trip in whole milliseconds once done, else -1.
  int time() const;

  /// Null goes back to the default (no answers).
  static void SetResponder(Responder responder);

 private:
  std::string address_;
  double start_ = 0;
  std::optional<int> answerMs_;
};

}  // namespace kestrel::engine
