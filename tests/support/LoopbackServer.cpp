/*
 * Runs an httplib server on a thread of its own, with or without TLS. A factory picks the server
 * type, Start binds a port and waits until the server is running, and the destructor stops and
 * joins. Url needs the port, which stays 0 until Start.
 */
#include "support/LoopbackServer.h"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>

namespace kestrel::testing {

std::unique_ptr<LoopbackServer> LoopbackServer::Plain() {
  std::unique_ptr<LoopbackServer> s(new LoopbackServer());
  s->server_ = std::make_unique<httplib::Server>();
  return s;
}

std::unique_ptr<LoopbackServer> LoopbackServer::SelfSigned() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  X509* cert = X509_new();
  // The field counts from zero, so 2 means X.509 v3, the version that allows the extensions added
  // below.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Starts a minute in the past, so a certificate used at once is already valid.
  X509_gmtime_adj(X509_getm_notBefore(cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  // A root of its own that also names the loopback address.
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Signing comes last because the signature covers the names, dates and extensions.
  X509_sign(cert, key, EVP_sha256());
  std::unique_ptr<LoopbackServer> s(new LoopbackServer());
  s->tls_ = true;
  // The first call only measures; the second writes and advances `out`, hence the separate
  // pointer.
  int len = i2d_X509(cert, nullptr);
  s->der_.resize(static_cast<size_t>(len));
  auto* out = reinterpret_cast<unsigned char*>(s->der_.data());
  i2d_X509(cert, &out);
  s->server_ = std::make_unique<httplib::SSLServer>(cert, key);
  // The server's TLS context holds its own references, so these are released here.
  X509_free(cert);
  EVP_PKEY_free(key);
  return s;
}

void LoopbackServer::Start() {
  // One request per connection, so stopping never waits for an idle client.
  server_->set_keep_alive_max_count(1);
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
  // Not joinable when Start was never called.
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string LoopbackServer::Url(const std::string& path, const std::string& host) const {
  return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_) + path;
}

}  // namespace kestrel::testing
