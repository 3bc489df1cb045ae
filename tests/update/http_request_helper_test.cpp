/*
 * Checks the request helper's queued, blocking and engine-backed calls against the local peer.
 * Queued requests are answered while RunUntil pumps frames, so a test waits for the expected
 * number of log entries, whereas Get and Post have their result when they return. Answers writes
 * each reply into one vector, which shows order and content together. Failures arrive as an error
 * text in the callback; in addition Post returns a fixed text, and Get without a callback throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "UpdateFixture.h"
#include "update/HttpRequestHelper.h"
#include "engine/WebRequest.h"
#include "support/LogCapture.h"

namespace kestrel::testing {
namespace {

using app::HttpRequestHelper;
using Fault = peers::UpdatePeer::Fault;

// The callbacks hold a pointer to this object, so it must outlive the requests it was passed to.
// An entry such as "first:|ok-body" has nothing between colon and bar, meaning no error.
struct Answers {
  std::vector<std::string> log;  // "<who>:<error>|<text>"
  HttpRequestHelper::CallbackPtr For(const std::string& who) {
    return std::make_shared<const HttpRequestHelper::Callback>(
        [this, who](const std::string& e, const std::string& t) { log.push_back(who + ":" + e + "|" + t); });
  }
};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class HttpHelperTest : public UpdateTest {};

TEST_F(HttpHelperTest, CallersOfOneAddressShareOneRequestAndHearInOrder) {
  peer.PutFile("report", "ok-body");
  Answers a;
  std::string url = peer.Url("report");
  HttpRequestHelper::Request(url, a.For("first"), 3000);
  // Placed between two real callbacks to show that a null one does not stop delivery to those
  // after it.
  HttpRequestHelper::Request(url, nullptr, 3000);  // a waiter without a callback
  HttpRequestHelper::Request(url, a.For("second"), 3000);
  ASSERT_TRUE(RunUntil([&] { return a.log.size() == 2; }));
  EXPECT_EQ(a.log, (std::vector<std::string>{"first:|ok-body", "second:|ok-body"}));
  EXPECT_EQ(peer.RequestCount("report"), 1);
  EXPECT_EQ(peer.LastRequest("report").version, "HTTP/1.0");
  // The address is freed with the answer; otherwise the third caller would join a finished request
  // and wait for nothing.
  EXPECT_FALSE(HttpRequestHelper::IsPending(url));

  // Once answered, the next caller makes a new request.
  HttpRequestHelper::Request(url, a.For("third"), 3000);
  ASSERT_TRUE(RunUntil([&] { return a.log.size() == 3; }));
  EXPECT_EQ(peer.RequestCount("report"), 2);
}

TEST_F(HttpHelperTest, BodiesMakePostsAndAnEmptyBodySendsNoBytes) {
  Answers a;
  HttpRequestHelper::Request(peer.Url("echo"), a.For("post"), 3000, std::string("k=v"));
  ASSERT_TRUE(RunUntil([&] { return a.log.size() == 1; }));
  EXPECT_EQ(a.log[0], "post:|k=v");

  HttpRequestHelper::Request(peer.Url("empty"), a.For("empty"), 3000, std::string());
  // An empty string is still a body and makes a POST, unlike leaving the argument out.
  ASSERT_TRUE(RunUntil([&] { return a.log.size() == 2; }));
  auto seen = peer.LastRequest("empty");
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.contentType, HttpRequestHelper::kContentType);
  EXPECT_EQ(seen.body, "");
}

TEST_F(HttpHelperTest, FailuresReachEveryWaiterIncludingRequestsThatCannotStart) {
  peer.SetFault("missing", Fault::NotFound);
  Answers a;
  HttpRequestHelper::Request(peer.Url("missing"), a.For("a"), 3000);
  HttpRequestHelper::Request(peer.Url("missing"), a.For("b"), 3000);
  ASSERT_TRUE(RunUntil([&] { return a.log.size() == 2; }));
  for (const auto& line : a.log) {
    EXPECT_NE(line.find("404"), std::string::npos) << line;
    // The bar comes right before the text, so an entry that ends in it has an empty text.
    EXPECT_EQ(line.back(), '|') << "no text on failure";
  }

  // An address the engine refuses: the waiters hear it and the address is freed.
  a.log.clear();
  HttpRequestHelper::Request("ftp://127.0.0.1/x", a.For("c"), 3000);
  ASSERT_TRUE(RunUntil([&] { return a.log.size() == 1; }));
  EXPECT_FALSE(HttpRequestHelper::IsPending("ftp://127.0.0.1/x"));
  // A second answer for the same refused address shows that the first refusal left no entry
  // behind.
  HttpRequestHelper::Request("ftp://127.0.0.1/x", a.For("d"), 3000);
  ASSERT_TRUE(RunUntil([&] { return a.log.size() == 2; }));
  // Finding the prefix at position 0 is a starts-with test.
  EXPECT_EQ(a.log[1].rfind("d:", 0), 0u);
}

TEST_F(HttpHelperTest, TimeoutsRemovalAndCallbacksThatRequestAgain) {
  peer.PutFile("slow", "x");
  peer.SetFault("slow", Fault::Stall);
  Answers a;
  // Kept in a variable because removal needs the very pointer that was registered; another call to
  // For would make a different one.
  auto gaveUp = a.For("gave-up");
  std::string url = peer.Url("slow");
  HttpRequestHelper::Request(url, a.For("stays"), 300);
  HttpRequestHelper::Request(url, gaveUp, 300);
  EXPECT_TRUE(HttpRequestHelper::RemoveWaiter(url, gaveUp));
  // The first removal took the waiter out, so a repeat finds nothing. An address with no request
  // gives false as well.
  EXPECT_FALSE(HttpRequestHelper::RemoveWaiter(url, gaveUp));
  EXPECT_FALSE(HttpRequestHelper::RemoveWaiter(peer.Url("never"), gaveUp));
  ASSERT_TRUE(RunUntil([&] { return a.log.size() == 1; }));
  EXPECT_EQ(a.log[0].rfind("stays:", 0), 0u);
  // "stays:|" is the entry with both error and text empty, so anything longer carries a message.
  EXPECT_GT(a.log[0].size(), std::string("stays:|").size()) << "a time-out is reported";

  // A callback that asks again for its own address does not deadlock and is answered.
  peer.SetFault("slow", Fault::None);
  int answers = 0;
  auto again = std::make_shared<const HttpRequestHelper::Callback>(
      [&](const std::string&, const std::string&) { ++answers; });
  auto first = std::make_shared<const HttpRequestHelper::Callback>([&](const std::string&, const std::string&) {
    ++answers;
    // Runs while the first answer is being delivered, so the helper must by then have released
    // both its lock and the address. The count reaches 2 only if this nested request is answered
    // too.
    HttpRequestHelper::Request(url, again, 3000);
  });
  HttpRequestHelper::Request(url, first, 3000);
  ASSERT_TRUE(RunUntil([&] { return answers == 2; }));
}

TEST_F(HttpHelperTest, BlockingCallsAndTheirLogs) {
  LogCapture log;
  peer.PutFile("plain", "plain-text");
  std::string got;
  // The query is there for the log check below. The callback has run by the time Get returns, as
  // no frames are pumped before got is read.
  HttpRequestHelper::Get(peer.Url("plain") + "?session=s3cret", [&](const std::string& e, const std::string& t) {
    EXPECT_EQ(e, "");
    got = t;
  });
  EXPECT_EQ(got, "plain-text");
  peer.SetFault("gone", Fault::NotFound);
  EXPECT_THROW(HttpRequestHelper::Get(peer.Url("gone"), nullptr), std::runtime_error);

  std::string error;
  EXPECT_EQ(HttpRequestHelper::Post(peer.Url("echo") + "?token=abc", "password=hunter2", nullptr), "password=hunter2");
  // A failed Post does not throw: the caller gets the fixed text and the callback gets the reason.
  EXPECT_EQ(HttpRequestHelper::Post(peer.Url("gone"), "x", [&](const std::string& e, const std::string&) { error = e; }),
            HttpRequestHelper::kPostFailedText);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(peer.LastRequest("echo").version, "HTTP/1.0");

  std::string all = log.Dump();
  EXPECT_NE(all.find("/plain"), std::string::npos);
  // Looking for the key "token" as well as the values shows that the whole query is left out of
  // the log, not just masked.
  for (const char* secret : {"s3cret", "token", "hunter2"}) EXPECT_EQ(all.find(secret), std::string::npos) << secret;
  // User info, query and fragment are dropped, while scheme, host, port and path stay.
  EXPECT_EQ(HttpRequestHelper::ForLog("https://user:pw@host:1/p/q?x=1#f"), "https://host:1/p/q");
}

// The engine reads file addresses too; the helper must not.
TEST_F(HttpHelperTest, OnlyHttpAndHttpsAddressesAreRequested) {
  TempDir files;
  // The file really exists with known text, so if it were read, its bytes would show up in an
  // answer.
  std::string local = "file://" + files.Write("secret.txt", "local bytes").string();
  LogCapture log;
  Answers a;
  HttpRequestHelper::Request(local, a.For("get"), 3000);
  HttpRequestHelper::Request(local, a.For("post"), 3000, std::string("x"));
  ASSERT_TRUE(RunUntil([&] { return a.log.size() == 2; }));
  for (const auto& line : a.log) {
    EXPECT_NE(line.find("not an http or https address"), std::string::npos) << line;
    EXPECT_EQ(line.find("local bytes"), std::string::npos) << line;
  }
  EXPECT_FALSE(HttpRequestHelper::IsPending(local));
  EXPECT_THROW(HttpRequestHelper::Get(local, nullptr), std::runtime_error);
  std::string error;
  EXPECT_EQ(HttpRequestHelper::Post(local, "x", [&](const std::string& e, const std::string&) { error = e; }),
            HttpRequestHelper::kPostFailedText);
  EXPECT_FALSE(error.empty());
  // Cleared so that the next check cannot pass on the error Post left.
  error.clear();
  // A refusal here is immediate: the callback runs before the call returns, and there is no
  // request object to hand back.
  EXPECT_EQ(HttpRequestHelper::PostWithEngine(local, "{}", [&](const std::string& e, const std::string&) { error = e; }, 1000),
            nullptr);
  EXPECT_FALSE(error.empty());

  for (const char* yes : {"http://h/x", "HTTPS://h:8/x?q", "Http://127.0.0.1"}) EXPECT_TRUE(HttpRequestHelper::IsHttpAddress(yes)) << yes;
  for (const char* no : {"file:///etc/passwd", "ftp://h/x", "http:///x", "https://", "h/x", "javascript:alert(1)"})
    EXPECT_FALSE(HttpRequestHelper::IsHttpAddress(no)) << no;
}

TEST_F(HttpHelperTest, PostWithEngineUsesWholeSecondsAndAnswersOnCompletion) {
  std::string text;
  auto request = HttpRequestHelper::PostWithEngine(peer.Url("echo"), "{\"a\":1}",
                                                   [&](const std::string&, const std::string& t) { text = t; }, 2500);
  // The timeout is given in milliseconds and cut down to whole seconds, so 2500 becomes 2, not 3.
  EXPECT_EQ(request->timeout(), 2);
  // Only a reply with text ends this wait; an error with empty text would let it run out and fail
  // the test.
  ASSERT_TRUE(RunUntil([&] { return !text.empty(); }));
  EXPECT_EQ(text, "{\"a\":1}");
  EXPECT_EQ(peer.LastRequest("echo").contentType, "application/json");
}

}  // namespace
}  // namespace kestrel::testing
