#pragma once
// Two network endpoints given as address text: a dotted IPv4 address is kept
// as is, anything else is kept as a host name to resolve.

#include <string>
#include <string_view>

namespace kestrel::app {

class EndpointPair {
 public:
  struct Endpoint {
    bool needsResolve = false;
    std::string ip;
    std::string host;
    int port = 0;
  };

  /// True when `address` is an IPv4 address (stored as the ip); otherwise it is
  /// stored as the host, marked for resolution, and the previous ip stays.
  bool SetFirst(std::string_view address) { return Set(first_, address); }
  bool SetSecond(std::string_view address) { return Set(second_, address); }
  /// Clears the resolve mark and returns the ip.
  std::string TakeFirstIp() { return Take(first_); }
  std::string TakeSecondIp() { return Take(second_); }
  void ClearFirst() { first_.needsResolve = false; }
  void ClearSecond() { second_.needsResolve = false; }
  int GetFirstPort() const { return first_.port; }
  void SetFirstPort(int port) { first_.port = port; }
  int GetSecondPort() const { return second_.port; }
  void SetSecondPort(int port) { second_.port = port; }
  const Endpoint& first() const { return first_; }
  const Endpoint& second() const { return second_; }

  /// Exactly four dot-separated decimal numbers of 1 to 3 digits, each below 256.
  static bool IsIpv4(std::string_view text);

 private:
  static bool Set(Endpoint& e, std::string_view address);
  static std::string Take(Endpoint& e) {
    e.needsResolve = false;
    return e.ip;
  }

  Endpoint first_;
  Endpoint second_;
};

}  // namespace kestrel::app
