#pragma once
// An HTTP or HTTPS server on loopback for tests. The HTTPS one presents a
// fresh self-signed certificate for 127.0.0.1 that nobody trusts unless the
// test adds it (certificateDer). Add routes, then Start.
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace kestrel::testing {

class LoopbackServer {
 public:
  static std::unique_ptr<LoopbackServer> Plain();
  static std::unique_ptr<LoopbackServer> SelfSigned();
  ~LoopbackServer();

  httplib::Server& routes() { return *server_; }
  void Start();
  int port() const { return port_; }
  /// The address of a path; `host` may name the server otherwise ("localhost").
  std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const;
  /// The certificate (DER) of an HTTPS server; empty for plain HTTP.
  const std::string& certificateDer() const { return der_; }

 private:
  LoopbackServer() = default;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  bool tls_ = false;
  std::string der_;
};

}  // namespace kestrel::testing
