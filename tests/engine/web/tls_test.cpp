// TLS peers are verified: a server with a certificate nobody vouches for is
// refused, whatever the request.
#include <gtest/gtest.h>

#include "WebFixture.h"
#include "engine/WebRequest.h"
#include "support/LoopbackServer.h"

namespace kestrel::testing {
namespace {

class TlsTest : public WebTest {};

TEST_F(TlsTest, UntrustedCertificatesAreRefused) {
  auto server = LoopbackServer::SelfSigned();
  server->routes().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
  server->Start();
  auto r = engine::WebRequest::Get(server->Url("/x"));
  auto op = r->SendWebRequest();
  ASSERT_TRUE(RunUntil([&] { return op->isDone(); }));
  EXPECT_TRUE(r->isNetworkError());
  EXPECT_EQ(r->downloadHandler()->text(), "");
  EXPECT_NE(r->error().find("certificate"), std::string::npos) << r->error();

  auto blocking = engine::WebRequest::Get(server->Url("/x"));
  EXPECT_FALSE(blocking->SendBlocking());
  EXPECT_TRUE(blocking->isNetworkError());
}

TEST_F(TlsTest, ExtraAnchorsVouchForTheirServerOnlyUnderItsOwnNameAndOnlyForTheirRequest) {
  auto server = LoopbackServer::SelfSigned();
  server->routes().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
  server->Start();
  auto send = [&](const std::string& url, bool anchored) {
    auto r = engine::WebRequest::Get(url);
    if (anchored) r->SetTrustAnchors({"not a certificate", server->certificateDer()});
    auto op = r->SendWebRequest();
    EXPECT_TRUE(RunUntil([&] { return op->isDone(); }));
    return r;
  };
  auto trusted = send(server->Url("/x"), true);
  EXPECT_FALSE(trusted->isNetworkError()) << trusted->error();
  EXPECT_EQ(trusted->downloadHandler()->text(), "secret");
  // The certificate names 127.0.0.1, not localhost.
  EXPECT_TRUE(send(server->Url("/x", "localhost"), true)->isNetworkError());
  // The anchors stayed with their request: a plain one is refused again.
  EXPECT_TRUE(send(server->Url("/x"), false)->isNetworkError());
}

// A machine without the system's certificate store: plain https requests say
// which file is missing; a request with anchors of its own still verifies its
// server by them alone.
TEST_F(TlsTest, AMissingSystemStoreIsNamedAndAnchoredRequestsStillVerify) {
  auto server = LoopbackServer::SelfSigned();
  server->routes().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
  server->Start();
  const std::string missing = ::testing::TempDir() + "/no-such-store/ca.crt";
  engine::WebRequest::SetSystemCertificateStore(missing);
  struct Restore {
    ~Restore() { engine::WebRequest::SetSystemCertificateStore(std::nullopt); }
  } restore;

  auto plain = engine::WebRequest::Get(server->Url("/x"));
  auto op = plain->SendWebRequest();
  ASSERT_TRUE(RunUntil([&] { return op->isDone(); }));
  EXPECT_TRUE(plain->isNetworkError());
  EXPECT_NE(plain->error().find(missing), std::string::npos) << plain->error();
  EXPECT_NE(plain->error().find("ca-certificates"), std::string::npos) << plain->error();

  auto anchored = engine::WebRequest::Get(server->Url("/x"));
  anchored->SetTrustAnchors({server->certificateDer()});
  EXPECT_TRUE(anchored->SendBlocking()) << anchored->error();
  EXPECT_EQ(anchored->downloadHandler()->text(), "secret");
  // The anchors vouch for their server under its own name only.
  auto renamed = engine::WebRequest::Get(server->Url("/x", "localhost"));
  renamed->SetTrustAnchors({server->certificateDer()});
  EXPECT_FALSE(renamed->SendBlocking());
}

}  // namespace
}  // namespace kestrel::testing
