/*
 * Runs the script HTTP functions against a loopback server and compares the text lines that Lua
 * callbacks collect. Run starts a request, PumpCompletions handles its end on the test thread, and
 * DrainTicks delivers the answer to the callback. Answers performs the last two steps and then
 * empties the list, so a check sees what arrived since the previous one. Requests that overlap may
 * finish in any order, so their lines are sorted before comparison.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SdkFixture.h"
#include "core/Log.h"
#include "engine/WebRequest.h"
#include "platform/Device.h"
#include "platform/sdk/services/WebRequests.h"
#include "support/LoopbackServer.h"

namespace kestrel::platform::sdk::testing {
namespace {

using kestrel::testing::LoopbackServer;

class WebRequestsTest : public SdkTest {
 protected:
  // The scripts must be attached first, because RecordAnswers already calls _vantelsdk functions.
  void SetUp() override {
    AttachScripts();
    RecordAnswers();
  }
  // The count n includes nil values and so separates a missing body from an empty one:
  // "2|2|404|-|nil" against "3|3|200|empty|". The status goes through tostring because certificate
  // answers put a JSON text in its place. Running this again replaces the callback and empties the
  // list.
  void RecordAnswers() {
    // Every answer as one line: id, the number of values, status, one header, body.
    Run("got = {}\n"
        "_vantelsdk.register_cb('ASYNC_CALL', function(id, ...)\n"
        "  local n, status, headers, body = select('#', ...), ...\n"
        "  local kind = type(headers) == 'table' and (headers['X-Kind'] or '-') or '-'\n"
        "  got[#got + 1] = table.concat({id, n, tostring(status), kind, tostring(body)}, '|')\n"
        "end)\n"
        "_vantelsdk.register_cb('HTTP_EVENT', function(id, ...)\n"
        "  got[#got + 1] = 'event|' .. id .. '|' .. table.concat({...}, ',')\n"
        "end)");
  }
  /// Runs completions until every request has ended, then delivers the callbacks.
  void Settle() {
    // The time limit turns a request that never ends into a failed comparison instead of a test
    // that hangs.
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (engine::WebRequest::InFlightCount() > 0 && std::chrono::steady_clock::now() < guard) {
      engine::WebRequest::PumpCompletions();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Runs even if the loop was skipped because nothing was in flight, so answers that needed no
    // request are delivered as well.
    engine::WebRequest::PumpCompletions();
    DrainTicks();
  }
  std::vector<std::string> Answers() {
    Settle();
    auto lines = Got();
    // Clearing here lets each comparison name just its own lines; ids need not be filtered.
    Run("got = {}");
    return lines;
  }
};

TEST_F(WebRequestsTest, GetAndPostAnswerStatusHeadersAndRawBodies) {
  auto server = LoopbackServer::Plain();
  auto& r = server->routes();
  r.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_header("X-Kind", "gone");
    res.set_content("not here", "text/plain");
  });
  // An error status with no body answers two values, while the empty 200 below answers three, the
  // last an empty string.
  r.Get("/missing-empty", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  r.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Kind", "empty");
    res.status = 200;
  });
  r.Get("/bytes", [](const httplib::Request& req, httplib::Response& res) {
    // Sends the received request headers back in X-Kind, the one header the Lua callback prints.
    res.set_header("X-Kind", req.get_header_value("Accept-Language") + "/" + req.get_header_value("X-Extra"));
    res.set_content(std::string("\x00\xFF\x01", 3), "application/weird");
  });
  r.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_header("X-Kind", req.get_header_value("Content-Type"));
    res.set_content(req.body, "application/octet-stream");
  });
  server->Start();
  DeviceFacts facts;
  // Eight languages are given but six are used: the weight starts at 1 and falls by 0.1 per entry,
  // and the list ends at 0.5 with "pt".
  facts.preferredLanguages = {"fr-FR", "en", "de", "it", "es", "pt", "nl", "sv"};
  Device::StandIn()->SetFacts(facts);
  auto url = [&](const char* path) { return "'" + server->Url(path) + "'"; };
  Run("_vantelsdk.http_get(1, " + url("/missing") + ", {})\n");
  EXPECT_EQ(Answers(), (std::vector<std::string>{"1|3|404|gone|not here"}));
  Run("_vantelsdk.http_get(2, " + url("/missing-empty") + ", {})\n");
  EXPECT_EQ(Answers(), (std::vector<std::string>{"2|2|404|-|nil"}));
  Run("_vantelsdk.http_get(3, " + url("/empty") + ", {})\n");
  EXPECT_EQ(Answers(), (std::vector<std::string>{"3|3|200|empty|"}));
  // This callback measures the body instead of printing it. A length of 3 shows that the leading
  // zero byte did not end the text, and byte 2 is 0xFF, so 255.
  Run("_vantelsdk.http_get(4, " + url("/bytes") + ", {['X-Extra'] = 'x', ['Accept-Language'] = 'eo'})\n"
      "_vantelsdk.register_cb('ASYNC_CALL', function(id, status, h, body) got[#got + 1] = h['X-Kind'] .. '|' .. #body .. '|' .. body:byte(2) end)");
  EXPECT_EQ(Answers(), (std::vector<std::string>{"eo/x|3|255"}));  // the table's header replaces the default
  // Puts the usual line format back after the special callback above.
  RecordAnswers();
  // Lua reads \0 as a zero byte, so three bytes are posted. In the second call the table's
  // Content-Type wins over the last argument, and the echo reports application/json.
  Run("_vantelsdk.http_post(5, " + url("/echo") + ", {}, 'a\\0b', 'text/plain')\n"
      "_vantelsdk.http_post(6, " + url("/echo") + ", {['Content-Type'] = 'application/json'}, '{}', 'text/plain')");
  auto posts = Answers();
  std::sort(posts.begin(), posts.end());
  // The length 22 is spelled out because the text holds a zero byte: 19 characters up to the last
  // bar, then the 3 of the body.
  EXPECT_EQ(posts, (std::vector<std::string>{std::string("5|3|200|text/plain|a\0b", 22), "6|3|200|application/json|{}"}));
  // No server: the single value 0.
  Run("_vantelsdk.http_get(7, 'http://127.0.0.1:1/none', {})");
  EXPECT_EQ(Answers(), (std::vector<std::string>{"7|1|0|-|nil"}));
  // The default headers.
  EXPECT_EQ(WebRequests::AcceptLanguage(), "fr-FR;q=1, en;q=0.9, de;q=0.8, it;q=0.7, es;q=0.6, pt;q=0.5");
  EXPECT_EQ(WebRequests::UserAgent(), "kestrel.client/1 (iPhone; iOS 14.0; Scale/2.00)");
  // Arguments: a table is required, of texts only; nothing starts.
  for (const char* bad : {"_vantelsdk.http_get(8, 'http://127.0.0.1:1/', nil)",
                          "_vantelsdk.http_get(8, 'http://127.0.0.1:1/', {a = 1})",
                          "_vantelsdk.http_get(8, 'http://127.0.0.1:1/', {[1] = 'x'})"}) {
    // The three cases are no table, a number as value and a number as key. The error is raised by
    // the call itself, not passed to the callback.
    EXPECT_THROW(Run(bad), script::LuaError) << bad;
  }
  EXPECT_EQ(engine::WebRequest::InFlightCount(), 0);
}

TEST_F(WebRequestsTest, DownloadsReplaceTheFileReportProgressAndLeaveNothingOnFailure) {
  std::string big(100000, 'z');
  auto server = LoopbackServer::Plain();
  server->routes().Get("/file", [&](const httplib::Request&, httplib::Response& res) { res.set_content(big, "application/zip"); });
  server->routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("error page", "text/html");
  });
  server->Start();
  auto target = data_.path() / "dl" / "out.bin";
  // Puts a file in the way, so that the download has something to replace.
  data_.Write("dl/out.bin", "old contents");
  Run("_vantelsdk.http_get_file(1, '" + server->Url("/file") + "', {}, '" + target.string() + "')");
  auto lines = Answers();
  // The number of progress events depends on how the data arrives, so lines are counted from the
  // end: last progress, answer, closing event with -1.
  ASSERT_GE(lines.size(), 3u);
  // A download answers with the status alone; the body is in the file.
  EXPECT_EQ(lines[lines.size() - 2], "1|1|200|-|nil");
  EXPECT_EQ(lines.back(), "event|1|-1");
  EXPECT_EQ(lines[lines.size() - 3], "event|1|100000,100000");  // the last progress: all of it
  EXPECT_EQ(kestrel::testing::TempDir::Read(target), big);
  EXPECT_EQ(log_.Contains("download file already exist, delete old"), Log::kVerbose);

  auto missing = data_.path() / "dl" / "missing.bin";
  Run("_vantelsdk.http_get_file(2, '" + server->Url("/missing") + "', {}, '" + missing.string() + "')");
  lines = Answers();
  ASSERT_GE(lines.size(), 2u);
  // A 404 becomes 0 here, unlike http_get, which passes the status on. The error page must not end
  // up at the destination either.
  EXPECT_EQ(lines[lines.size() - 2], "2|1|0|-|nil");
  EXPECT_EQ(lines.back(), "event|2|-1");
  EXPECT_FALSE(std::filesystem::exists(missing));
  // A destination that cannot be written.
  Run("_vantelsdk.http_get_file(3, '" + server->Url("/file") + "', {}, '" + (target / "under-a-file").string() + "')");
  // The first download left a regular file at target, so a path below it has no directory to be
  // written into.
  lines = Answers();
  EXPECT_EQ(lines[lines.size() - 2], "3|1|0|-|nil");
}

TEST_F(WebRequestsTest, RegisteredCertificatesAreTrustedForTheirServerOnly) {
  auto server = LoopbackServer::SelfSigned();
  server->routes().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
  server->Start();
  auto other = LoopbackServer::SelfSigned();  // another key and certificate
  other->routes().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("other", "text/plain"); });
  other->Start();
  auto Get = [&](int id, const std::string& u) { Run("_vantelsdk.http_get(" + std::to_string(id) + ", '" + u + "', {})"); };
  // No certificate: the standard trust alone refuses the self-signed server.
  Get(1, server->Url("/x"));
  // Failing the certificate check looks the same to the script as no connection: the single value
  // 0.
  EXPECT_EQ(Answers(), (std::vector<std::string>{"1|1|0|-|nil"}));
  auto cert = [&](int id, const std::string& options, const std::string& der) {
    // The certificate is binary, so it is handed over with its length through a global; pasted
    // into the script text, a quote or line break in it would break the source.
    lua_pushlstring(L(), der.data(), der.size());
    lua_setglobal(L(), "der");
    Run("_vantelsdk.http_add_cert(" + std::to_string(id) + ", '" + options + "', der)");
  };
  cert(2, "{\"name\":\"a\"}", server->certificateDer());
  // The name decides, not the content: this certificate is new, but "a" is already used.
  cert(3, "{\"name\":\"a\"}", other->certificateDer());  // the name is taken
  cert(4, "not json", other->certificateDer());
  EXPECT_EQ(Answers(), (std::vector<std::string>{"2|1|{\"succ\":true}|-|nil", "3|1|{\"succ\":false}|-|nil",
                                                 "4|1|{\"succ\":false}|-|nil"}));
  // Neither refused call left an entry behind.
  EXPECT_EQ(WebRequests::PinnedCertificates().size(), 1u);
  Get(5, server->Url("/x"));
  EXPECT_EQ(Answers(), (std::vector<std::string>{"5|3|200|-|secret"}));
  // Same server and same registered certificate as request 5, reached by another host name, so the
  // host check still applies to registered certificates.
  Get(6, server->Url("/x", "localhost"));  // the certificate does not name this host
  Get(7, other->Url("/x"));
  auto refused = Answers();
  std::sort(refused.begin(), refused.end());
  EXPECT_EQ(refused, (std::vector<std::string>{"6|1|0|-|nil", "7|1|0|-|nil"}));
  // A second name joins the list the earlier requests used.
  cert(8, "{\"name\":\"b\"}", other->certificateDer());
  // Request 9 starts before the answer to 8 has been delivered, so a script need not wait for that
  // callback.
  Get(9, other->Url("/x"));
  EXPECT_EQ(Answers(), (std::vector<std::string>{"8|1|{\"succ\":true}|-|nil", "9|3|200|-|other"}));
  EXPECT_EQ(log_.Contains("duplicate ca"), Log::kVerbose);
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
