// TLS peers are verified: a server with a certificate nobody vouches for is
// refused, whatever the request.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <thread>

#include "WebFixture.h"
#include "engine/WebRequest.h"

namespace kestrel::testing {
namespace {

class SelfSignedServer {
 public:
  SelfSignedServer() {
    key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    cert_ = X509_new();
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert_), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert_, name);
    X509_sign(cert_, key_, EVP_sha256());
    server_ = std::make_unique<httplib::SSLServer>(cert_, key_);
    server_->Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~SelfSignedServer() {
    server_->stop();
    thread_.join();
    server_.reset();
    X509_free(cert_);
    EVP_PKEY_free(key_);
  }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/x"; }

 private:
  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
};

class TlsTest : public WebTest {};

TEST_F(TlsTest, UntrustedCertificatesAreRefused) {
  SelfSignedServer server;
  auto r = engine::WebRequest::Get(server.Url());
  auto op = r->SendWebRequest();
  ASSERT_TRUE(RunUntil([&] { return op->isDone(); }));
  EXPECT_TRUE(r->isNetworkError());
  EXPECT_EQ(r->downloadHandler()->text(), "");
  EXPECT_NE(r->error().find("certificate"), std::string::npos) << r->error();

  auto blocking = engine::WebRequest::Get(server.Url());
  EXPECT_FALSE(blocking->SendBlocking());
  EXPECT_TRUE(blocking->isNetworkError());
}

}  // namespace
}  // namespace kestrel::testing
