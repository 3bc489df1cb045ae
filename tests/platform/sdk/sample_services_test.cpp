// The sample scripts' device-services module, run in the real script VM over
// the SDK layer's real services, as the client runs it at start.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "SdkFixture.h"
#include "core/Log.h"
#include "engine/WebRequest.h"
#include "platform/Alert.h"
#include "platform/AudioMedia.h"
#include "platform/Device.h"
#include "platform/Permissions.h"
#include "platform/sdk/services/MediaOpener.h"
#include "platform/sdk/services/WebRequests.h"
#include "platform/GameCenter.h"
#include "platform/KeyValueStore.h"
#include "platform/QrScanner.h"
#include "platform/Store.h"
#include "platform/sdk/services/SdkServiceHooks.h"

namespace kestrel::platform::sdk::testing {
namespace {

std::string SampleFile(const std::string& path) {
  std::ifstream in(std::string(KESTREL_SAMPLE_SCRIPTS) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
std::string SampleModule() { return SampleFile("SdkServices.lua"); }

class SampleServices : public SdkTest {
 protected:
  void SetUp() override {
    AttachScripts();
    InstallSdkServiceHooks();
    Alerts::Install(std::make_shared<HeadlessAlertPresenter>());
    data_.Write("vantelsdk/notice.html", "<p>notice</p>");
    data_.Write("vantelsdk/kestrel-ca.der", SampleFile("../vantelsdk/kestrel-ca.der"));
    std::string text = SampleModule();
    ASSERT_FALSE(text.empty());
    lua_pushlstring(L(), text.data(), text.size());
    lua_setglobal(L(), "sample_text");
  }
  /// Loads the module afresh (as a new run of the client would), routes the
  /// answers to it as the main script does, runs it and settles every answer.
  std::vector<std::string> RunModule() {
    Run("S = assert(load(sample_text, '@SdkServices'))()");
    Run("lines = {}\n"
        "S.say = function(line) lines[#lines + 1] = line end\n"
        "_vantelsdk.register_cb('ASYNC_CALL', function(cid, ...)\n"
        "  if not S:Answer(cid, ...) then lines[#lines + 1] = 'stray answer ' .. cid end\n"
        "end)\n"
        "S:Run(_vantelsdk)");
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      engine::WebRequest::PumpCompletions();
      Advance(0.1);  // the alert's answer and the web view's dismissal
      PlayTheDevice();
      DrainTicks();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while ((engine::WebRequest::InFlightCount() > 0 || Run("return next(S.pending) ~= nil")[0].AsBoolean()) &&
             std::chrono::steady_clock::now() < guard);
    script::LuaArgs r = Run("return table.concat(lines, '\\n')");
    std::vector<std::string> out;
    std::istringstream text(r[0].AsString());
    for (std::string line; std::getline(text, line);) out.push_back(line);
    return out;
  }
  /// As the player's device would: allows the camera when asked, signs the game centre player in once
  /// asked and shows the camera an invite code while the scanner runs.
  static void PlayTheDevice() {
    if (PermissionsStandIn* p = Permissions::StandIn()) p->Answer(MediaType::Video, true);
    GameCenterStandIn* gc = GameCenterService::StandIn();
    if (gc && gc->handlersInstalled() > 0 && !gc->IsAuthenticated()) {
      gc->SetPlayer({"G:7", "Sample", "sample", false});
      gc->SetSignature({"https://example.invalid/k.cer", "sig", "salt", 1});
      gc->SetAuthenticated(true);
      gc->Authenticate(std::nullopt, std::nullopt);
    }
    QrScanManagerStandIn* camera = QrScanManager::StandIn();
    if (camera && camera->running()) camera->Recognise({{"QR", "kestrel://invite/1002"}});
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& start) {
    for (const auto& l : lines) {
      if (l.rfind(start, 0) == 0) return true;
    }
    return false;
  }
};

TEST_F(SampleServices, EveryServiceAnswersOnceAndTheSavedAccountIsFoundOnTheNextRun) {
  std::vector<std::string> first = RunModule();
  for (const char* line : {"sdk: device ", "sdk: keychain saved the account sample-player (read back true)",
                           "sdk: local notifications registered", "sdk: notice page fetched, status 200, 13 bytes, md5 ",
                           "sdk: notice page opened in the web view, open true", "sdk: the web view reported closed",
                           "sdk: the notice's support link opened in the browser: https://example.com/kestrel/support",
                           "sdk: dialog answered with button 0 (Later)",
                           "sdk: store can buy false (code 1), 0 product(s) known, listing asked for 2",
                           "sdk: crypt md5 92e1289e6ed27436e253765bb20922e5, sha1 9d65c9c5a1edcfbe9f2f916eba32c3255d29c75a",
                           "sdk: socket module echoed ping over udp 127.0.0.1:",
                           "sdk: device named ",
                           "sdk: keychain sign-in stamp: an earlier one absent, taken away true, this one kept true",
                           "sdk: crypt handshake: both sides reach one secret true, the challenge answered in 8 bytes",
                           "sdk: game centre player G:7 (Sample) authenticated, its identity signature of 3 bytes with a salt of 4",
                           "sdk: the camera read a friend's invite code for player 1002",
                           "sdk: notifications allowed by the player: ",
                           "sdk: notice page kept in the cache, code 200, ",
                           "sdk: certificate authority of 401 bytes pinned true, pinned again false"}) {
    EXPECT_TRUE(Has(first, line)) << line;
  }
  EXPECT_EQ(first.size(), 20u);
  // The stream leg: each of its steps as the module's answers say, and the closed port refused either way.
  const std::string streamed = "sdk: socket module streamed hello over tcp 127.0.0.1:";
  auto stream = std::find_if(first.begin(), first.end(), [&](const std::string& l) { return l.rfind(streamed, 0) == 0; });
  ASSERT_NE(stream, first.end());
  EXPECT_NE(stream->find("(accepted true, status true, a read before it false, the write-only wait's read list read-only "
                         "true, named true, a foreign descriptor refused true, 1 resolved address(es), interfaces nil); "
                         "a stream to the closed port refused "),
            std::string::npos)
      << *stream;
  EXPECT_EQ(stream->find("refused no"), std::string::npos) << *stream;
  EXPECT_FALSE(Has(first, "stray"));
  // The support link went to the device's browser, once.
  EXPECT_EQ(Device::StandIn()->openedUrls(), std::vector<std::string>{"https://example.com/kestrel/support"});
  // The store was asked for the listing; the dialog was shown with its two buttons.
  ASSERT_EQ(Store::StandIn()->productRequests().size(), 1u);
  EXPECT_EQ(Store::StandIn()->productRequests()[0], (std::set<std::string>{"sample.gems.small", "sample.gems.large"}));

  // The token is kept in the keychain and reaches no line, neither the script's nor the log.
  std::string token = Run("return _vantelsdk.load_from_keychain('kestrel_account').token")[0].AsString();
  EXPECT_EQ(token.size(), 16u);
  for (const auto& l : first) EXPECT_EQ(l.find(token), std::string::npos) << l;
  EXPECT_EQ(log_.Count(token), 0u);

  std::vector<std::string> second = RunModule();
  EXPECT_TRUE(Has(second, "sdk: keychain holds the saved account sample-player (token kept)"));
  EXPECT_TRUE(Has(second, "sdk: keychain sign-in stamp: an earlier one there, taken away true, this one kept true"));
  EXPECT_EQ(Run("return _vantelsdk.load_from_keychain('kestrel_account').token")[0].AsString(), token);
  // The kept notice is the page; the authority pinned once is the sample's certificate.
  std::ifstream kept(Run("return _vantelsdk.sysinfo_paths().cache_path")[0].AsString() + "/notice-copy.html");
  std::ostringstream keptText;
  keptText << kept.rdbuf();
  EXPECT_EQ(keptText.str(), "<p>notice</p>");
  EXPECT_TRUE(Has(second, "sdk: certificate authority of 401 bytes pinned false, pinned again false"));
  EXPECT_EQ(WebRequests::PinnedCertificates(), std::vector<std::string>{SampleFile("../vantelsdk/kestrel-ca.der")});
}

TEST_F(SampleServices, TheDeviceRecordNamesTheSystemTheBuildAndTheModelAndIsLoggedOnce) {
  RunModule();
  auto r = Run("lines = {}\n"
               "local a, b = S:DeviceRecord(_vantelsdk), S:DeviceRecord(_vantelsdk)\n"
               "return a, a == b, #lines, lines[1], _vantelsdk.os(), _vantelsdk.bin_version()");
  std::string expected = r[4].AsString() + "/" + r[5].AsString() + "/iPhone Simulator/14.0";
  EXPECT_EQ(r[0], script::LuaValue(expected));
  EXPECT_EQ(r[1], script::LuaValue(true));
  EXPECT_EQ(r[2], script::LuaValue(int64_t{1}));
  EXPECT_EQ(r[3], script::LuaValue("sdk: the sign-in report carries the device record " + expected));
}

TEST_F(SampleServices, WithoutANoticePageTheRestStillRuns) {
  std::filesystem::remove(data_.path() / "vantelsdk/notice.html");
  std::vector<std::string> lines = RunModule();
  EXPECT_TRUE(Has(lines, "sdk: no notice page in the bundle"));
  EXPECT_FALSE(Has(lines, "sdk: notice page fetched"));
  EXPECT_TRUE(Has(lines, "sdk: dialog answered with button 0 (Later)"));
  EXPECT_EQ(lines.size(), 16u);
  EXPECT_TRUE(Has(lines, "sdk: certificate authority of 401 bytes pinned true"));
}

// The voice message, frame by frame as the client ticks it: the microphone is
// asked for first; allowed, the recording hears its sound until the timer,
// comes back as AMR, plays to its end and its files go; refused, nothing records.
TEST_F(SampleServices, AVoiceMessageNeedsTheMicrophoneAndIsRecordedPlayedAndDeleted) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "allowed" : "refused");
    MediaOpener::Reset();
    Permissions::StandIn()->SetCaptureStatus(MediaType::Audio, 0);  // not asked yet
    RunModule();
    Run("S.voice.state = nil; S.voice.timer = nil");
    std::string tone(1600, '\0');
    for (size_t i = 0; i < tone.size(); i += 2) tone[i + 1] = static_cast<char>(i % 64);
    bool recorded = false;
    for (int frame = 0; frame < 400 && !Run("return S.voice.state == 'done'")[0].AsBoolean(); ++frame) {
      Run("S:Tick(_vantelsdk)");
      Permissions::StandIn()->Answer(MediaType::Audio, allowed);
      recorded = AudioMedia::StandIn()->Capture(tone, 0.1) || recorded;
      AudioMedia::StandIn()->FinishPlayback();
      Advance(0.05);
      DrainTicks();
    }
    script::LuaArgs r = Run("return lines[#lines]");
    EXPECT_EQ(recorded, allowed);
    if (allowed) {
      EXPECT_NE(r[0].AsString().find("(amr) recorded, played back to its end, 2 file(s) deleted"), std::string::npos)
          << r[0].AsString();
      EXPECT_TRUE(std::filesystem::is_empty(MediaOpener::getRecordDir()));
    } else {
      EXPECT_EQ(r[0].AsString(), "sdk: the voice message was not recorded: the microphone is not allowed");
    }
  }
}

// The host's alerts: the default button is index 0, answered on the main queue's next turn.
TEST_F(SampleServices, HeadlessAlertsPressTheDefaultButtonLater) {
  HeadlessAlertPresenter alerts;
  struct Case {
    AlertContent content;
    bool answered;
    std::string logged;
  };
  std::vector<Case> cases = {
      {{"Retry?", "no network", "Ignore", {"Retry"}}, true, "\"Ignore\""},
      {{"Rate", "", "", {"Later", "Now"}}, true, "\"Later\""},
      {{"Empty", "", "", {}}, false, "has no button"},
  };
  for (const Case& c : cases) {
    int pressed = -1;
    alerts.Show(c.content, [&pressed](int index) { pressed = index; });
    EXPECT_EQ(pressed, -1) << c.content.title;  // not from inside Show
    Advance(0);
    EXPECT_EQ(pressed, c.answered ? 0 : -1) << c.content.title;
    EXPECT_TRUE(log_.Contains(c.logged) || !Log::kVerbose) << c.content.title;
  }
  EXPECT_EQ(alerts.answered(), 2);
  EXPECT_FALSE(log_.Contains("no network"));  // the message is not logged
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
