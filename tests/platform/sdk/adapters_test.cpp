#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "core/Log.h"
#include "engine/WebRequest.h"
#include "platform/Device.h"
#include "platform/Facebook.h"
#include "platform/GoogleSignIn.h"
#include "platform/sdk/adapters/SDKProxyFacebook.h"
#include "platform/sdk/adapters/SDKProxyGoogle.h"
#include "support/LoopbackServer.h"

namespace kestrel::platform::sdk::testing {
namespace {

using nlohmann::json;

using GoogleTest = SdkTest;

// The failure is reported from inside initSDK, with no kit callback needed. Its code is 1, where a
// successful login or logout reports 0.
TEST_F(GoogleTest, WithoutAClientIdInitialisationFails) {
  WriteConfig(R"({"sdks":[{"class":"SDKProxyGoogle","meta_data":{}}]})");
  RecordingDelegate d;
  SDKProxyGoogle google;
  google.initSDK(&d);
  ASSERT_EQ(d.reports().size(), 1u);
  EXPECT_EQ(d.reports()[0].code, 1);
  EXPECT_EQ(d.reports()[0].data, R"({"msg":"google client id not configure!"})");
  // The expected value is a flag, not true: the line must be in the log when Log::kVerbose is set
  // and must be absent when it is not.
  EXPECT_EQ(log_.Contains("google client id not configure!!!"), Log::kVerbose);
}

// Four reports are expected in a fixed order: initialisation, the restored login, the cancelled
// login and the logout. The indexes below depend on that order, so a new step that reports
// something shifts them.
TEST_F(GoogleTest, SignInRestoreLogoutAndErrorsArriveAsLoginReports) {
  WriteConfig(R"({"sdks":[{"class":"SDKProxyGoogle","meta_data":{"client_id":"client-123.apps"}}]})");
  AttachScripts();  // the game's root view controller is the context's
  GoogleSignInStandIn& kit = *GoogleSignIn::StandIn();
  RecordingDelegate d;
  SDKProxyGoogle google;
  google.initSDK(&d);
  EXPECT_EQ(kit.clientId(), "client-123.apps");
  EXPECT_EQ(kit.presenter(), &root_);
  EXPECT_EQ(google.sync_call("SYNC_GET_CURRENT_USER", "", ""), "{}");  // no previous sign-in
  // With no previous sign-in the query starts no restore, so no login report will follow it.
  EXPECT_EQ(kit.restores(), 0);
  // A previous sign-in right after start: "{}" now, a login report unasked later.
  GoogleUser user{"uid-1", "id-token-secret", GoogleProfile{"Ann Lee", std::nullopt, "Lee", "Ann"}};
  kit.SetPreviousUser(user);
  EXPECT_EQ(google.sync_call("SYNC_GET_CURRENT_USER", "", ""), "{}");
  // The query itself started this restore. It could not wait for the result, which is why it still
  // answered "{}".
  EXPECT_EQ(kit.restores(), 1);
  // Completing the restore yields the login report at index 1, and from here on the user query
  // returns the user's data.
  kit.Finish(user, std::nullopt);
  // An unknown command answers "{}" even with a user signed in, the same text as the query gives
  // when there is none.
  EXPECT_EQ(google.sync_call("SYNC_GET_OTHER", "", ""), "{}");
  json now = json::parse(google.sync_call("SYNC_GET_CURRENT_USER", "", ""));
  EXPECT_EQ(now["token"], "id-token-secret");
  // A profile without e-mail: only the name fields it has.
  EXPECT_EQ(now["ext_params"], (json{{"display_name", "Ann Lee"}, {"family_name", "Lee"}, {"given_name", "Ann"}}));
  google.login("");
  EXPECT_EQ(kit.signIns(), 1);
  // The kit's own error number, -5, travels inside the JSON data, while the report's code is
  // simply 1.
  kit.Finish(std::nullopt, GoogleError{-5, "The user canceled the sign-in flow."});
  google.logout("ignored");
  auto r = d.reports();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[1].kind, "login");
  EXPECT_EQ(r[1].code, 0);
  // Compared as parsed JSON, so that key order and spacing do not matter here; the line break is
  // checked separately below.
  EXPECT_EQ(json::parse(r[1].data), (json{{"channel", "GOOGLE"},
                                          {"channel_product_code", ""},
                                          {"token", "id-token-secret"},
                                          {"user_id", "uid-1"},
                                          {"ext_params", now["ext_params"]}}));
  EXPECT_NE(r[1].data.find('\n'), std::string::npos);  // pretty-printed
  EXPECT_EQ(r[2].code, 1);
  // Unlike the login data, the error data is compact and is compared as exact text.
  EXPECT_EQ(r[2].data, R"({"code":-5,"msg":"The user canceled the sign-in flow."})");
  EXPECT_EQ(r[3].kind, "logout");
  EXPECT_EQ(r[3].code, 0);
  EXPECT_EQ(r[3].data, "");
  // Neither the token nor the profile reaches the log.
  EXPECT_FALSE(log_.Contains("id-token-secret"));
  EXPECT_FALSE(log_.Contains("Ann Lee"));
  EXPECT_EQ(log_.Contains("Google profile: "), Log::kVerbose);
  // Returning URLs go to the kit.
  kit.ClaimUrlPrefix("com.googleusercontent.apps.client-123:/");
  EXPECT_TRUE(google.openURLWithOptions("com.googleusercontent.apps.client-123:/oauth?code=1", {}));
  EXPECT_FALSE(google.handleOpenURL("other://x"));
}

// The configuration lists adapters by class name, but scripts address them as FB and GOOGLE. This
// test covers the step between the two, which the tests that build an adapter directly skip.
TEST_F(GoogleTest, TheHubCreatesBothAdaptersByClassName) {
  WriteConfig(R"({"sdks":[{"class":"SDKProxyGoogle","meta_data":{"client_id":"c"}},{"class":"SDKProxyFacebook"}]})");
  AttachScripts();
  // One chunk returns both answers, so they are compared in order: Facebook supports no platform
  // called x, and Google has no user yet.
  EXPECT_EQ(Run("return _vantelsdk.trisdk_sync_call('FB', 'SYNC_IS_PLATFORM_SUPPORT', '{\"platform\":\"x\"}', ''),"
                " _vantelsdk.trisdk_sync_call('GOOGLE', 'SYNC_GET_CURRENT_USER', '', '')"),
            (script::LuaArgs{R"({"support":false})", "{}"}));
  // Versions are asked of classes with names of their own, which match neither the adapter classes
  // nor the names that scripts use.
  EXPECT_EQ(SdkClasses::Call("_GOOGLE_VERSION", SdkClasses::kGetVersion), "1.0.0");
  EXPECT_EQ(SdkClasses::Call("_FB_VERSION", SdkClasses::kGetVersion), "1.2.3");
}

// Starts each Facebook test with an initialised adapter, so one report is already recorded when
// the test body begins.
class FacebookTest : public SdkTest {
 protected:
  // The body runs after the members are built, so the adapter and its delegate both exist by then.
  // No configuration is written, so initialisation has to work without an entry for this adapter.
  FacebookTest() {
    AttachScripts();  // the context's game view controller presents the dialogs
    fb.initSDK(&d);
  }
  /// The answers to the scripts, as (callback id, parsed JSON).
  std::vector<std::pair<int64_t, json>> Answers() {
    // The recorder stores a callback's id in the code field, so the first half of a pair is the
    // id, not a result. The result code is inside the JSON. Text that is not JSON makes the parse
    // throw, which fails the test.
    std::vector<std::pair<int64_t, json>> out;
    for (const auto& r : d.reports()) {
      if (r.kind == "callback") out.emplace_back(r.code, json::parse(r.data));
    }
    return out;
  }
  FacebookStandIn& kit = *FacebookKit::StandIn();
  RecordingDelegate d;
  // Declared after the delegate and therefore destroyed before it, so the delegate pointer taken
  // in initSDK stays valid for the adapter's whole life.
  SDKProxyFacebook fb;
};

TEST_F(FacebookTest, LoginPermissionsCancellationAndLogout) {
  EXPECT_EQ(d.reports()[0].kind, "init");
  fb.cast("CAST_INIT_WITH_CONFIG", R"({"permissions":["email","user_friends","email"]})", "");
  fb.login("");
  // The configured permissions are appended to public_profile as they stand: the repeated "email"
  // is kept.
  EXPECT_EQ(kit.loginPermissions().back(), (std::vector<std::string>{"public_profile", "email", "user_friends", "email"}));
  EXPECT_EQ(kit.logOuts(), 1);  // every login starts from scratch
  // The first argument marks a cancellation, the second carries an error, and the third, given
  // only for a success, holds the token and the user id.
  kit.FinishLogin(true, std::nullopt);
  fb.login("");
  kit.FinishLogin(false, FacebookError{308, "Network unreachable"});
  fb.login("");
  kit.FinishLogin(false, std::nullopt, {"fb-token-secret", "fb-user"});
  fb.logout("");
  EXPECT_FALSE(kit.CurrentAccessToken());
  auto r = d.reports();
  ASSERT_EQ(r.size(), 5u);
  // Inside the JSON a cancellation has code 0, while a kit error keeps its own number, 308 in the
  // next report.
  EXPECT_EQ(r[1].data, R"({"code":0,"msg":"canceled"})");
  EXPECT_EQ(r[2].data, R"({"code":308,"msg":"Network unreachable"})");
  EXPECT_EQ(r[3].code, 0);
  EXPECT_EQ(json::parse(r[3].data),
            (json{{"channel", "FB"}, {"token", "fb-token-secret"}, {"user_id", "fb-user"}, {"ext_params", json::object()}}));
  EXPECT_EQ(r[4].kind, "logout");
  EXPECT_FALSE(log_.Contains("fb-token-secret"));
  // A new initialisation starts the permissions over.
  fb.initSDK(&d);
  EXPECT_EQ(fb.requestPermissions(), (std::vector<std::string>{"public_profile"}));
}

// Only the message dialog is refused, so the timeline must still be supported. An unknown platform
// and unreadable parameters both count as unsupported.
TEST_F(FacebookTest, CapabilitiesAndOtherCommands) {
  kit.SetCanShow(FacebookDialog::Message, false);
  EXPECT_EQ(fb.sync_call("SYNC_IS_PLATFORM_SUPPORT", R"({"platform":"facebook_share_timeline"})", ""), R"({"support":true})");
  EXPECT_EQ(fb.sync_call("SYNC_IS_PLATFORM_SUPPORT", R"({"platform":"facebook_share_messenger"})", ""), R"({"support":false})");
  EXPECT_EQ(fb.sync_call("SYNC_IS_PLATFORM_SUPPORT", R"({"platform":"elsewhere"})", ""), R"({"support":false})");
  EXPECT_EQ(fb.sync_call("SYNC_IS_PLATFORM_SUPPORT", "not json", ""), R"({"support":false})");
  EXPECT_EQ(fb.sync_call("SYNC_OTHER", "{}", ""), "{}");
  // An unknown asynchronous command is dropped without a callback, so nothing is ever reported for
  // id 9.
  fb.async_call(9, "ASYNC_UNKNOWN", "{}", "");
  EXPECT_TRUE(Answers().empty());
}

// Five requests use callback ids 1 to 5. Requests 3, 4 and 5 are refused and answered at once,
// while 1 and 2 wait for their dialogs, so the answers arrive as 3, 4, 5, 2, 1.
TEST_F(FacebookTest, SharesAnswerOnceWithTheirOutcome) {
  // Messenger with media but no http image: a card without an image.
  fb.async_call(1, "ASYNC_SHARE_TO_PLATFORM",
                R"({"platform":"facebook_share_messenger","title":"T","message":"M","content_url":"https://x.invalid/g",)"
                R"("media":[{"type":"image_url","data":"local.png"},{"type":"image_chunk","data":{"index":0,"length":1}}]})",
                "");
  auto shown = kit.shownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].content.kind, FacebookShareContent::Kind::MessengerCard);
  EXPECT_FALSE(shown[0].content.imageUrl);
  // On a messenger card the content address becomes the button's target and the message becomes
  // the subtitle.
  EXPECT_EQ(shown[0].content.buttonUrl, "https://x.invalid/g");
  EXPECT_EQ(shown[0].content.subtitle, "M");
  EXPECT_EQ(log_.Contains("image url is not an http link:local.png"), Log::kVerbose);
  // A timeline photo of the first N chunk bytes; a range outside the chunk is skipped.
  fb.async_call(2, "ASYNC_SHARE_TO_PLATFORM",
                R"({"platform":"facebook_share_timeline","media":[{"type":"image_chunk","data":{"index":0,"length":4}},)"
                R"({"type":"image_chunk","data":{"index":6,"length":5}},{"type":"image_chunk","data":{"index":-1,"length":2}}]})",
                std::string("PNG\0rest!", 9));
  shown = kit.shownDialogs();
  ASSERT_EQ(shown.size(), 2u);
  // The chunk has nine bytes. Index 0 with length 4 fits, index 6 with length 5 would end at 11,
  // and index -1 starts before the chunk. The length is passed explicitly because the photo
  // contains a zero byte, at which a plain literal would end.
  EXPECT_EQ(shown[1].content.photos, (std::vector<std::string>{std::string("PNG\0", 4)}));
  EXPECT_EQ(shown[1].presenter, "game");
  EXPECT_EQ(log_.Contains("image_chunk outside the chunk, skipped"), Log::kVerbose);
  // Nothing to share, or an unknown platform: invalid parameters.
  fb.async_call(3, "ASYNC_SHARE_TO_PLATFORM", R"({"platform":"facebook_share_timeline"})", "");
  fb.async_call(4, "ASYNC_SHARE_TO_PLATFORM", R"({"platform":"elsewhere","content_url":"https://x"})", "");
  // A dialog that cannot show answers with its validation error.
  kit.SetCanShow(FacebookDialog::Share, false, {2, "The content is not valid"});
  fb.async_call(5, "ASYNC_SHARE_TO_PLATFORM", R"({"platform":"facebook_share_timeline","content_url":"https://x"})", "");
  // Outcomes: the second dialog completes, the first is cancelled (and signs the player out).
  ASSERT_TRUE(kit.FinishDialog(1, {FacebookDialogOutcome::Kind::Completed, R"({"postId":"p1"})", {}}));
  // Counted after the completed dialog, so the difference below belongs to the cancellation alone.
  int before = kit.logOuts();
  // Dialogs are numbered in the order shown, so 0 is request 1. Finishing them in reverse shows
  // that each outcome reaches its own callback id.
  ASSERT_TRUE(kit.FinishDialog(0, {FacebookDialogOutcome::Kind::Cancelled, "{}", {}}));
  EXPECT_EQ(kit.logOuts(), before + 1);
  auto a = Answers();
  ASSERT_EQ(a.size(), 5u);
  // The outer code is -1 for each failure, and the reason is in the body: 5000001 for bad
  // parameters, 5000002 for a cancelled share, or the dialog's own validation error. On success
  // the body is the dialog's result.
  json invalid = {{"code", -1}, {"body", {{"error_code", 5000001}, {"error_msg", "invalid param"}}}};
  EXPECT_EQ(a[0], (std::pair<int64_t, json>{3, invalid}));
  EXPECT_EQ(a[1], (std::pair<int64_t, json>{4, invalid}));
  EXPECT_EQ(a[2], (std::pair<int64_t, json>{5, json{{"code", -1}, {"body", {{"error_code", 2}, {"error_msg", "The content is not valid"}}}}}));
  EXPECT_EQ(a[3], (std::pair<int64_t, json>{2, json{{"code", 0}, {"body", {{"postId", "p1"}}}}}));
  EXPECT_EQ(a[4], (std::pair<int64_t, json>{1, json{{"code", -1}, {"body", {{"error_code", 5000002}, {"error_msg", "share canceled"}}}}}));
  EXPECT_FALSE(kit.FinishDialog(0, {}));  // answered once
}

TEST_F(FacebookTest, TimelineImagesAreFetchedBeforeTheDialogShows) {
  auto server = kestrel::testing::LoopbackServer::Plain();
  // Only this path has a route, so the fetch of the other image fails. That must neither hold back
  // the dialog nor leave a gap among the photos.
  server->routes().Get("/a.jpg", [](const httplib::Request&, httplib::Response& res) { res.set_content("JPEG-A", "image/jpeg"); });
  server->Start();
  fb.async_call(6, "ASYNC_SHARE_TO_PLATFORM",
                R"({"platform":"facebook_share_timeline","media":[{"type":"image_url","data":")" + server->Url("/a.jpg") +
                    R"("},{"type":"image_chunk","data":{"index":1,"length":2}},{"type":"image_url","data":")" +
                    server->Url("/missing.jpg") + R"("}]})",
                "xyz");
  EXPECT_TRUE(kit.shownDialogs().empty());  // not yet: the fetches run elsewhere
  // The deadline turns a fetch that never completes into a failed assertion instead of an endless
  // loop.
  auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (kit.shownDialogs().empty() && std::chrono::steady_clock::now() < guard) {
    // Nothing else in this test pumps completions, so without this call the finished fetches would
    // never reach the adapter.
    engine::WebRequest::PumpCompletions();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(kit.shownDialogs().size(), 1u);
  // Photos keep the order of the media list although the chunk was available before the download.
  // Index 1 with length 2 of "xyz" gives "yz".
  EXPECT_EQ(kit.shownDialogs()[0].content.photos, (std::vector<std::string>{"JPEG-A", "yz"}));
}

TEST_F(FacebookTest, GameRequestsAndTheRequestOpenedBeforeTheNextLogin) {
  fb.async_call(7, "ASYNC_INVITE_TO_PLATFORM", R"({"message":"Join","title":"T","data":"d1"})", "");
  auto shown = kit.shownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].request.message, "Join");
  EXPECT_EQ(shown[0].request.data, "d1");
  kit.FinishDialog(0, {FacebookDialogOutcome::Kind::Cancelled, "{}", {}});
  kit.SetCanShow(FacebookDialog::GameRequest, false, {7, std::nullopt});
  fb.async_call(8, "ASYNC_INVITE_TO_PLATFORM", "{}", "");
  auto a = Answers();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].first, 7);
  EXPECT_EQ(a[0].second["body"]["error_code"], 5000002);
  // A refusal without a message still carries error_msg, as an empty string.
  EXPECT_EQ(a[1], (std::pair<int64_t, json>{8, json{{"code", -1}, {"body", {{"error_code", 7}, {"error_msg", ""}}}}}));

  // Opened from a game request with two ids: the event carries the first, after the next login.
  std::string url = "fb123://authorize#target_url=https%3A%2F%2Fapps.invalid%2Fg%3Frequest_ids%3D111%252C222%26x%3D1";
  // Decoding target_url once leaves request_ids=111%2C222&x=1. The comma appears only after a
  // second decoding, and the part before it, 111, is kept.
  kit.SetOpenUrlAnswer(true);
  EXPECT_TRUE(fb.openURLWithOptions(url, {}));
  EXPECT_EQ(fb.lastRequestId(), "111");
  fb.login("");
  kit.FinishLogin(false, std::nullopt, {"t", "u"});
  EXPECT_EQ(kit.graphPaths(), (std::vector<std::string>{"111"}));
  // The id is given up when the query is sent, before its answer arrives, so a later login does
  // not ask again.
  EXPECT_FALSE(fb.lastRequestId());
  kit.FinishGraph(R"({"id": "111", "data": "d1"})");
  auto r = d.reports();
  EXPECT_EQ(r.back().kind, "event:EVT_FACEBOOK_GAMEREQUEST_PULLUP");
  // The answer is parsed and written anew, so its keys are sorted and its spaces are gone.
  EXPECT_EQ(r.back().data, R"({"data":"d1","id":"111"})");
  // A graph error gives no event; a login without an opened request asks nothing.
  fb.handleOpenURLLink("fb123://authorize#target_url=https%3A%2F%2Fa%3Frequest_ids%3D9");
  fb.login("");
  kit.FinishLogin(false, std::nullopt, {"t", "u"});
  // Taken after the login has been reported, so an unchanged count proves that the graph error
  // adds nothing.
  size_t reports = d.reports().size();
  kit.FinishGraph("{}", FacebookError{100, "no such object"});
  EXPECT_EQ(d.reports().size(), reports);
  fb.login("");
  kit.FinishLogin(false, std::nullopt, {"t", "u"});
  // The two queries are for 111 and 9; the third login had no request to ask about.
  EXPECT_EQ(kit.graphPaths().size(), 2u);
}

TEST_F(FacebookTest, RequestIdsOfOpenedAddresses) {
  struct Case {
    const char* url;
    std::optional<std::string> id;
  };
  // In the second case target_url is not the first parameter, and its decoded query ends in
  // request_ids=6,7#frag, from which 6 is taken. An empty request_ids gives no id instead of an
  // empty one. The malformed %zz in the last case does not stop the search for the id after it.
  const Case cases[] = {
      {"fb1://authorize#target_url=https%3A%2F%2Fa%2Fp%3Frequest_ids%3D5", "5"},
      {"fb1://authorize#x=1&target_url=https%3A%2F%2Fa%3Fa%3Db%26request_ids%3D6%2C7%23frag", "6"},
      {"fb1://authorize?target_url=https%3A%2F%2Fa%3Frequest_ids%3D5", std::nullopt},  // no "authorize#"
      {"fb1://authorize#target_url=https%3A%2F%2Fa", std::nullopt},
      {"fb1://authorize#target_url=https%3A%2F%2Fa%3Frequest_ids%3D", std::nullopt},
      {"fb1://authorize#target_url=%zz%3Frequest_ids%3D8", "8"},
  };
  for (const Case& c : cases) EXPECT_EQ(SDKProxyFacebook::GameRequestIdOf(c.url), c.id) << c.url;
}

TEST_F(FacebookTest, LaunchWithoutAUrlFetchesTheDeferredAppLink) {
  kit.SetDeferredAppLink(std::string("https://apps.invalid/deferred"));
  EXPECT_TRUE(fb.didFinishLaunchingWithOptions({}));
  EXPECT_EQ(Device::StandIn()->openedUrls(), (std::vector<std::string>{"https://apps.invalid/deferred"}));
  EXPECT_TRUE(fb.didFinishLaunchingWithOptions({{kLaunchUrlKey, "fb1://x"}}));
  // The second launch carried an address, so it fetched no deferred link, yet the kit was told of
  // both launches.
  EXPECT_EQ(kit.appLinkFetches(), 1);
  EXPECT_EQ(kit.launches(), 2);
  kit.SetDeferredAppLink(std::nullopt, FacebookError{1, "offline"});
  fb.didFinishLaunchingWithOptions({});
  EXPECT_EQ(log_.Contains("Received error while fetching deferred app link offline"), Log::kVerbose);
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
