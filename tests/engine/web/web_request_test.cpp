/*
 * Sends WebRequest objects to the fixture's loopback peer and to file addresses and checks what
 * each finished request reports: flags, error text, status code, headers and body. Most go through
 * the fixture's Send, which starts a request and runs frames until its operation is done; a few
 * block instead. Files and faults are put in place on the peer, and handlers, headers and timeouts
 * on the request, before the send they are meant for.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "WebFixture.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/WebRequest.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::testing {
namespace {

using engine::DownloadHandlerFile;
using engine::WebRequest;
using Fault = peers::UpdatePeer::Fault;

// Byte i is (i * 31 + i / 7) mod 256, so byte 9 is 280 - 256 = 24. The sequence repeats after 896
// bytes rather than 256, which makes a slice from the wrong offset show up, and its zero bytes
// reveal a body cut at the first one.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 7) & 0xff);
  return s;
}

class WebRequestTest : public WebTest {
 protected:
  // Returns the request it was given, so a call can wrap the factory or stand alone. The wait is
  // an EXPECT because ASSERT needs a void function: after a failed wait the caller still gets its
  // request.
  std::shared_ptr<WebRequest> Send(std::shared_ptr<WebRequest> r) {
    auto op = r->SendWebRequest();
    EXPECT_TRUE(RunUntil([&] { return op->isDone(); }));
    return r;
  }
};

TEST_F(WebRequestTest, GetHeadAndRangeAgainstTheLoopbackPeer) {
  std::string body = Pattern(100000);
  peer.PutFile("files/a.bin", body);

  auto get = Send(WebRequest::Get(peer.Url("files/a.bin")));
  EXPECT_FALSE(get->isNetworkError());
  EXPECT_FALSE(get->isHttpError());
  EXPECT_EQ(get->error(), "");
  EXPECT_EQ(get->responseCode(), 200);
  EXPECT_EQ(get->downloadHandler()->text(), body);
  EXPECT_EQ(get->downloadedBytes(), body.size());
  EXPECT_FLOAT_EQ(get->downloadProgress(), 1.0f);

  auto head = Send(WebRequest::Head(peer.Url("files/a.bin")));
  EXPECT_EQ(head->responseCode(), 200);
  EXPECT_EQ(head->GetResponseHeader("content-length"), "100000");
  EXPECT_EQ(head->GetResponseHeader("Content-Length"), "100000");  // names match in any case

  auto part = WebRequest::Get(peer.Url("files/a.bin"));
  // Both ends of the range count: 1000 to 1999 is 1000 bytes, hence substr(1000, 1000) below.
  ASSERT_TRUE(part->SetRequestHeader("Range", "bytes=1000-1999"));
  Send(part);
  EXPECT_EQ(part->responseCode(), 206);
  EXPECT_EQ(part->downloadHandler()->text(), body.substr(1000, 1000));
  EXPECT_EQ(part->GetResponseHeader("Content-Range"), "bytes 1000-1999/100000");
  EXPECT_EQ(peer.RangesSeen("files/a.bin").back(), "bytes=1000-1999");
}

TEST_F(WebRequestTest, CompletesOnlyInAFrameAndWakesAWaitingCoroutine) {
  peer.PutFile("x", "hello");
  struct Waiter : engine::Behaviour {
    std::string got;
    // The address is taken by value because the coroutine outlives the call: a reference to the
    // caller's temporary would dangle after the first suspension.
    engine::Routine Fetch(std::string url) {
      auto r = WebRequest::Get(url);
      auto op = r->SendWebRequest();
      co_yield op;
      got = r->downloadHandler()->text();
    }
  };
  auto go = engine::GameObject::Create("waiter");
  auto w = go->AddComponent<Waiter>();
  w->StartCoroutine(w->Fetch(peer.Url("x")));

  auto r = WebRequest::Get(peer.Url("x"));
  auto op = r->SendWebRequest();
  int completions = 0;
  op->AddCompleted([&](engine::AsyncOperation&) { ++completions; });
  // However long the transfer takes, nothing changes between frames.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(op->isDone());
  EXPECT_FALSE(r->isDone());
  EXPECT_EQ(completions, 0);
  // The coroutine has a request of its own, so this waits for both; either may finish first.
  ASSERT_TRUE(RunUntil([&] { return op->isDone() && !w->got.empty(); }));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(w->got, "hello");
  EXPECT_EQ(WebRequest::InFlightCount(), 0);
}

TEST_F(WebRequestTest, FaultsSetTheErrorFlags) {
  peer.PutFile("f", Pattern(200000));
  struct Case {
    Fault fault;
    bool network;
    int64_t code;
  };
  // A complete answer with an error status sets only the HTTP flag. A transfer that breaks sets
  // only the network flag but keeps the last status received: 200 for a body cut off or stalled,
  // 302 for the endless redirect.
  for (Case c : {Case{Fault::NotFound, false, 404}, Case{Fault::ServerError, false, 500},
                 Case{Fault::Truncated, true, 200}, Case{Fault::RedirectLoop, true, 302},
                 Case{Fault::Stall, true, 200}}) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    peer.SetFault("f", c.fault);
    auto r = WebRequest::Get(peer.Url("f"));
    // Without a limit the stalled case would have nothing of its own to end it.
    r->SetTimeout(1);
    Send(r);
    EXPECT_EQ(r->isNetworkError(), c.network);
    EXPECT_EQ(r->isHttpError(), !c.network);
    EXPECT_FALSE(r->error().empty());
    EXPECT_EQ(r->responseCode(), c.code);
  }
  peer.SetFault("f", Fault::NotFound);
  auto r = Send(WebRequest::Get(peer.Url("f")));
  EXPECT_EQ(r->error(), "HTTP/1.1 404 Not Found");
}

TEST_F(WebRequestTest, FileDownloadsReplaceTheTargetOnlyOnSuccess) {
  TempDir dir;
  std::string body = Pattern(300000);
  peer.PutFile("big", body);
  auto target = dir / "sub/out.bin";

  auto ok = WebRequest::Get(peer.Url("big"));
  ok->SetDownloadHandler(std::make_shared<DownloadHandlerFile>(target.string()));
  Send(ok);
  ASSERT_FALSE(ok->isNetworkError());
  EXPECT_EQ(TempDir::Read(target), body);

  for (Fault f : {Fault::Truncated, Fault::NotFound}) {
    peer.SetFault("big", f);
    auto bad = WebRequest::Get(peer.Url("big"));
    bad->SetDownloadHandler(std::make_shared<DownloadHandlerFile>(target.string()));
    Send(bad);
    // The truncated body sets the network flag and the 404 the HTTP flag, so either one counts
    // here.
    EXPECT_TRUE(bad->isNetworkError() || bad->isHttpError());
    EXPECT_EQ(TempDir::Read(target), body) << "a failed download must leave the earlier file";
    EXPECT_FALSE(std::filesystem::exists(target.string() + ".download"));
  }

  // A target the handler cannot write fails the request, even on a 200.
  peer.ClearFaults();
  // With a plain file where the parent folder should be, out.bin can be neither created nor
  // opened.
  dir.Write("blocker", "a file, not a folder");
  auto unwritable = WebRequest::Get(peer.Url("big"));
  unwritable->SetDownloadHandler(std::make_shared<DownloadHandlerFile>((dir / "blocker/out.bin").string()));
  Send(unwritable);
  EXPECT_TRUE(unwritable->isNetworkError());
  EXPECT_FALSE(unwritable->error().empty());
}

TEST_F(WebRequestTest, FileAddresses) {
  TempDir dir;
  auto p = dir.Write("pkg/my file.txt", "0123456789");
  // The name on disk has a space and the address has %20, so the path must be decoded before the
  // file is opened.
  std::string url = "file://" + (dir / "pkg/my%20file.txt").string();

  auto whole = Send(WebRequest::Get(url));
  EXPECT_FALSE(whole->isNetworkError());
  EXPECT_EQ(whole->responseCode(), 200);
  EXPECT_EQ(whole->downloadHandler()->text(), "0123456789");

  auto head = Send(WebRequest::Head(url));
  EXPECT_EQ(head->GetResponseHeader("Content-Length"), "10");
  EXPECT_TRUE(head->downloadHandler() == nullptr);

  auto part = WebRequest::Get(url);
  part->SetRequestHeader("Range", "bytes=2-4");
  Send(part);
  EXPECT_EQ(part->responseCode(), 206);
  EXPECT_EQ(part->downloadHandler()->text(), "234");

  auto missing = Send(WebRequest::Get("file://" + (dir / "nothing").string()));
  EXPECT_TRUE(missing->isNetworkError());
  EXPECT_FALSE(missing->error().empty());
}

TEST_F(WebRequestTest, RefusesOtherSchemesAndHeaderInjection) {
  LogCapture log;
  // A refused address still completes its operation, otherwise Send would report a failed wait.
  // The last one is a file address that names another host.
  for (const char* url : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not an address", "file://otherhost/etc/passwd"}) {
    auto r = Send(WebRequest::Get(url));
    EXPECT_TRUE(r->isNetworkError()) << url;
  }
  EXPECT_EQ(peer.TotalRequests(), 0);

  auto r = WebRequest::Get(peer.Url("x"));
  // The line break would start a second header on the wire. Each of the three refusals logs one
  // error, which the count below relies on, and the refused value is not kept.
  EXPECT_FALSE(r->SetRequestHeader("X-A", "1\r\nX-Injected: yes"));
  EXPECT_FALSE(r->SetRequestHeader("Bad Name", "v"));
  EXPECT_FALSE(r->SetRequestHeader("", "v"));
  EXPECT_EQ(r->GetRequestHeader("X-A"), "");
  EXPECT_EQ(log.Count(engine::LogType::Error, "refused a request header"), 3u);
}

TEST_F(WebRequestTest, PostSendsTheBodyAndBlockingSendsWork) {
  auto post = Send(WebRequest::Post(peer.Url("echo"), "a=1&b=2", "application/x-www-form-urlencoded"));
  EXPECT_EQ(post->responseCode(), 200);
  EXPECT_EQ(post->downloadHandler()->text(), "a=1&b=2");
  EXPECT_EQ(post->GetResponseHeader("X-Request-Content-Type"), "application/x-www-form-urlencoded");

  auto blocking = WebRequest::Post(peer.Url("echo"), "", "text/plain");
  blocking->SetUseHttp10(true);
  EXPECT_TRUE(blocking->SendBlocking());
  // Done at once, with no frame run in between, unlike a request sent with SendWebRequest.
  EXPECT_TRUE(blocking->isDone());
  EXPECT_EQ(blocking->downloadHandler()->text(), "");
  EXPECT_EQ(blocking->GetResponseHeader("X-Request-Version"), "HTTP/1.0");

  peer.SetFault("gone", Fault::NotFound);
  auto missing = WebRequest::Get(peer.Url("gone"));
  // False covers an HTTP error as well as a broken transfer.
  EXPECT_FALSE(missing->SendBlocking());
  EXPECT_EQ(missing->responseCode(), 404);
}

TEST_F(WebRequestTest, AbortEndsAStalledTransfer) {
  peer.PutFile("s", "data");
  peer.SetFault("s", Fault::Stall);
  auto r = WebRequest::Get(peer.Url("s"));
  auto op = r->SendWebRequest();
  // Waits until the peer has seen the request, so that the abort meets a transfer under way and
  // not one yet to start.
  ASSERT_TRUE(RunUntil([&] { return peer.RequestCount("s") == 1; }));
  r->Abort();
  ASSERT_TRUE(RunUntil([&] { return op->isDone(); }, 10));
  EXPECT_TRUE(r->isNetworkError());
  EXPECT_EQ(r->error(), "Request aborted");
}

TEST(NetworkReachabilityTest, ReadsAsReachableUntilSet) {
  using engine::Network;
  using engine::NetworkReachability;
  // The state is static, so this holds only while nothing earlier in the process has set it.
  EXPECT_EQ(Network::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  Network::SetInternetReachability(NetworkReachability::NotReachable);
  EXPECT_EQ(Network::internetReachability(), NetworkReachability::NotReachable);
}

}  // namespace
}  // namespace kestrel::testing
