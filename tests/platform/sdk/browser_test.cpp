#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "platform/Device.h"
#include "platform/WebView.h"
#include "platform/sdk/services/Browser.h"
#include "platform/sdk/services/SdkServiceHooks.h"

namespace kestrel::platform::sdk::testing {
namespace {

using nlohmann::json;

TEST(BrowserInjectionTest, AKeyMatchesItsHostAndWholeLabelsBelowIt) {
  // The closest key wins: a.b.c has its own item, x.b.c falls back to b.c, and a port is ignored.
  // xb.c merely ends in the same letters, so it gets nothing. The empty key does not catch an
  // address without a host, and a value that is no object counts as absent.
  BrowserInjection table(R"({"b.c": {"n": 1}, "a.b.c": {"n": 2}, "": {"n": 3}, "d.e": "not an object"})");
  struct Case {
    const char* url;
    int item;  // 0: nothing
  } cases[] = {
      {"https://a.b.c/x", 2}, {"https://x.b.c", 1}, {"https://b.c:8080/p?q", 1}, {"https://xb.c/", 0},
      {"https://c/", 0},      {"https://d.e/", 0},  {"no address", 0},           {"https:///path", 0},
  };
  for (const Case& c : cases) {
    auto item = table.getItemByUrl(c.url);
    EXPECT_EQ(item ? (*item)["n"].get<int>() : 0, c.item) << c.url;
  }
  // Text that is not a JSON object gives an empty table instead of an exception.
  EXPECT_EQ(BrowserInjection("[1, 2]").getItemByUrl("https://b.c"), std::nullopt);
  EXPECT_EQ(BrowserInjection("not json").getItemByUrl("https://b.c"), std::nullopt);
}

class Browser : public SdkTest {
 protected:
  // The scripts are attached first, since the recorder needs a Lua state to register in.
  void SetUp() override {
    AttachScripts();
    RecordCallbacks(BrowserViewControllerModern::kEventType);
    InstallSdkServiceHooks();
  }
  void SetGameOrientation(int orientation) {
    // The facts are copied and written back whole, so the other device facts keep their values.
    DeviceFacts f = Device::Get().Facts();
    f.statusBarOrientation = orientation;
    Device::StandIn()->SetFacts(f);
  }
  void Open(const std::string& url, const std::string& injection, const std::string& options = "{}") {
    // Lua long brackets spare escaping the JSON quotes, but the arguments must not contain "]]",
    // which would end the text early.
    Run("_vantelsdk.webview_open([[" + url + "]], [[" + injection + "]], [[" + options + "]])");
  }
  std::shared_ptr<WebViewStandIn> View() { return WebKit::StandIn()->last(); }
  /// A page message from the page's own main frame.
  void Post(const std::string& body, bool mainFrame = true, std::string origin = "") {
    // By default the sender is the page now on screen; a test passes another origin to pose as
    // foreign content.
    if (origin.empty()) origin = UrlOrigin(View()->Url().value_or("")).value_or("");
    View()->Post({"jsinterface", body, mainFrame, origin});
  }
  std::string LastAnswer() {
    auto e = View()->evaluated();
    return e.empty() ? "" : e.back();
  }
  /// The events of one id, as parsed payloads.
  std::vector<json> Events(int id) {
    // Callbacks are delivered by ticks, so the queue is drained before looking. The recorded lines
    // pile up, so each call returns all events of the id so far, oldest first.
    DrainTicks();
    std::vector<json> out;
    // The bar after the number keeps id 1 from matching 12.
    std::string prefix = std::string(BrowserViewControllerModern::kEventType) + "|integer:" + std::to_string(id) + "|s:";
    for (const std::string& line : Got()) {
      if (line.rfind(prefix, 0) == 0) out.push_back(json::parse(line.substr(prefix.size())));
    }
    return out;
  }
  // "x.y" has an item that is empty, which is not the same as having none: its pages are allowed
  // but get no data.
  static constexpr const char* kTable = R"({"b.c": {"startupData": {"k": [1]}, "transparent": true}, "x.y": {}})";
};

TEST_F(Browser, PageCallsAreAnsweredInThePage) {
  Open("https://a.b.c/page", kTable);
  ASSERT_TRUE(View());
  Post(R"({"id":7,"name":"getStartupData"})");
  // The id goes back as text even when the page sent a number.
  EXPECT_EQ(LastAnswer(), R"(vantelsdk.nativeCallback("7", {"retval":{"k":[1]}}))");
  Post("%7B%22id%22%3A%22it's+%5C%22q%5C%22%22%2C%22name%22%3A%22foo%22%7D");  // URI-encoded, "+" a blank
  // The quotes in the id are escaped; unescaped they would end the string literal inside the
  // evaluated script.
  EXPECT_EQ(LastAnswer(), R"(vantelsdk.nativeCallback("it's \"q\"", {"error":"no native method name `foo`"}))");
  Post(R"({"id":1,"name":"transparentBackground"})");
  // The item allows transparency, but the browser was not opened in compact mode, so the answer is
  // false.
  EXPECT_EQ(LastAnswer(), R"(vantelsdk.nativeCallback("1", {"retval":{"transparentable":false}}))");
  Post("not json");
  // A body that decodes but does not parse is still answered, with an empty id and name.
  EXPECT_EQ(LastAnswer(), R"(vantelsdk.nativeCallback("", {"error":"no native method name ``"}))");

  // The count is fixed here because none of the six messages that follow may cause an answer.
  size_t answers = View()->evaluated().size();
  Post(R"({"id":2,"name":"getStartupData"})", false);               // a sub-frame
  Post(R"({"id":3,"name":"getStartupData"})", true, "https://evil.example");  // another origin
  Post("%E0%A4");                                                   // not UTF-8
  Post("%zz");
  View()->Post({"other", std::string(R"({"id":4})"), true, "https://a.b.c"});
  View()->Post({"jsinterface", std::nullopt, true, "https://a.b.c"});
  EXPECT_EQ(View()->evaluated().size(), answers);

  // An item without startup data answers an empty object; a page without an item is refused.
  Open("https://m.x.y/", kTable);
  Post(R"({"id":7,"name":"getStartupData"})");
  EXPECT_EQ(LastAnswer(), R"(vantelsdk.nativeCallback("7", {"retval":{}}))");
  Open("https://xb.c/", kTable);
  Post(R"({"id":7,"name":"notifyLua"})");
  EXPECT_EQ(LastAnswer(), R"(vantelsdk.nativeCallback("7", {"error":"not allow in current domain"}))");
  // The refused notification must not reach the game either.
  EXPECT_TRUE(Events(0).empty());
  Run("_vantelsdk.webview_call_js('window.x = 1')");
  EXPECT_EQ(LastAnswer(), "window.x = 1");
}

TEST_F(Browser, AsynchronousNotifyRoundTripAndNavigationEvents) {
  Open("https://a.b.c/page", kTable);
  auto nav = Events(2);
  ASSERT_EQ(nav.size(), 1u);
  // Opening counts as the first navigation. The event carries the item of the host, or an empty
  // object for a host without one.
  EXPECT_EQ(nav[0], (json{{"url", "https://a.b.c/page"}, {"item", json::parse(kTable)["b.c"]}, {"args", json::object()}}));
  View()->Navigate("https://other.site/");
  EXPECT_EQ(Events(2).back(), (json{{"url", "https://other.site/"}, {"item", json::object()}, {"args", json::object()}}));
  View()->Navigate("https://a.b.c/page", "Title");
  EXPECT_EQ(BrowserOpener::current()->navigationTitle(), "Title");

  size_t answers = View()->evaluated().size();
  Post(R"({"id":7,"name":"notifyLua","args":{"a":1},"asyncCall":true})");
  // An asynchronous call stays open until the script answers it with the "cbid" it was given.
  EXPECT_EQ(View()->evaluated().size(), answers);  // no answer yet
  auto notes = Events(0);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], (json{{"url", "https://a.b.c/page"}, {"item", json::parse(kTable)["b.c"]}, {"args", {{"a", 1}}}, {"cbid", 7}}));
  Run("_vantelsdk.webview_callback_js('7', 'done')");
  EXPECT_EQ(LastAnswer(), R"(vantelsdk.nativeCallback("7", {"retval":"done"}))");
  Run("_vantelsdk.webview_callback_js('  -12abc', 'x')");
  // The id text is read as a leading integer: blanks are skipped and reading stops at the first
  // letter, so "  -12abc" becomes -12.
  EXPECT_EQ(LastAnswer(), R"(vantelsdk.nativeCallback("-12", {"retval":"x"}))");
  // A synchronous notify is answered at once and carries no "cbid".
  Post(R"({"id":8,"name":"notifyLua"})");
  EXPECT_EQ(LastAnswer(), R"(vantelsdk.nativeCallback("8", {"retval":{}}))");
  EXPECT_FALSE(Events(0).back().contains("cbid"));
  EXPECT_FALSE(Events(0).back().contains("args"));
}

TEST_F(Browser, ClosingPostsTheCloseEventAndOpenLastsUntilTheDismissal) {
  Open("https://a.b.c/page", kTable, R"({"closeEventData": {"why": "done"}})");
  EXPECT_EQ(root_.presented(), (std::vector<std::string>{BrowserViewControllerModern::kScreenName}));
  auto view = View();
  size_t answers = view->evaluated().size();
  Post(R"({"id":9,"name":"closeBrowser"})");
  // Closing gives the page no answer. The checks below show the teardown: the message handlers are
  // removed, an empty page replaces the content and the screen is taken down.
  EXPECT_EQ(view->evaluated().size(), answers);
  EXPECT_EQ(Events(1), (std::vector<json>{{{"url", "https://a.b.c/page"}, {"type", "close"}, {"args", {{"why", "done"}}}}}));
  EXPECT_TRUE(view->handlers().empty());
  EXPECT_EQ(view->htmlLoads(), (std::vector<std::string>{""}));
  EXPECT_TRUE(root_.presented().empty());
  // The screen has left the presented list, yet the browser still counts as open until the
  // dismissal runs.
  EXPECT_EQ(Run("return _vantelsdk.webview_is_opened()")[0], script::LuaValue(true));
  Run("_vantelsdk.webview_close()");  // already closing: no second event
  Advance(0);
  EXPECT_EQ(Run("return _vantelsdk.webview_is_opened()")[0], script::LuaValue(false));
  EXPECT_EQ(Events(1).size(), 1u);

  // Without the option the close event's args are the empty text.
  Open("https://a.b.c/", kTable);
  Run("_vantelsdk.webview_close()");
  EXPECT_EQ(Events(1).back()["args"], "");
  Advance(0);
  // With nothing open, all three calls do nothing: the count stays at one close event for each of
  // the two browsers.
  Run("_vantelsdk.webview_close() _vantelsdk.webview_callback_js('1', 'x') _vantelsdk.webview_call_js('y')");
  EXPECT_EQ(Events(1).size(), 2u);
}

TEST_F(Browser, ASecondOpenReloadsAndCompactModeIsBareAndMayBeClear) {
  WebKit::StandIn()->SetSharedCookies("a.b.c", {{"sid", "s1", ".b.c", "/", 3600, true}, {"lang", "en", ".b.c"}});
  Open("https://a.b.c/page", kTable, R"({"compactMode": true, "screen_orientation": "portrait"})");
  auto screen = BrowserOpener::current();
  EXPECT_FALSE(screen->presentedAnimated);
  EXPECT_TRUE(screen->navigation.navigationBarHidden);
  EXPECT_TRUE(View()->transparent());  // its item says "transparent"
  // Shared cookies travel in two ways, as a header of the load and in the view's own store.
  EXPECT_EQ(View()->loads().back().headers.at("Cookie"), "sid=s1;lang=en;");
  EXPECT_EQ(View()->cookies().size(), 2u);
  EXPECT_TRUE(View()->evaluated().empty());  // no cookie reaches page scripts
  // Transparency is decided again for each page: this host's item does not ask for it.
  View()->Navigate("https://m.x.y/");
  EXPECT_FALSE(View()->transparent());

  Open("https://m.x.y/two", R"({"x.y": {"startupData": 5}})", R"({"compactMode": false})");
  // Opening while a browser is open reuses its screen. The address and the injection table are
  // replaced, the display options are not.
  EXPECT_EQ(BrowserOpener::current(), screen);
  EXPECT_TRUE(screen->navigation.navigationBarHidden);  // the first options stay
  EXPECT_EQ(View()->loads().back().url, "https://m.x.y/two");
  // The shared cookies were set for another host, so this load carries none.
  EXPECT_FALSE(View()->loads().back().headers.count("Cookie"));
  Post(R"({"id":1,"name":"getStartupData"})");
  EXPECT_EQ(LastAnswer(), R"(vantelsdk.nativeCallback("1", {"retval":5}))");
  size_t loads = View()->loads().size();
  View()->TerminateContentProcess();
  // When the page's process dies, the page is loaded once more instead of staying blank.
  EXPECT_EQ(View()->loads().size(), loads + 1);

  Open("https://a.b.c/", kTable);
  // The options last as long as the screen, so it must be closed and its dismissal run before new
  // ones can apply.
  BrowserOpener::close();
  Advance(0);
  Open("https://a.b.c/", kTable);
  EXPECT_TRUE(BrowserOpener::current()->presentedAnimated);
  EXPECT_FALSE(View()->transparent());  // not compact: never clear
}

TEST_F(Browser, TheOrientationLockFollowsTheTextAndTheGamesOrientation) {
  // The mask has one bit per orientation number: 1 << 3 = 8 for a game in orientation 3, and 8 +
  // 16 = 24 for landscape. Without an option the lock follows the game. Names are case-sensitive,
  // so "Portrait" gives 26 instead of 2. Rotation is allowed where the mask holds more than one
  // bit. The portrait lock does not allow orientation 3, so the device is turned to 1 and later
  // back to 3; landscape does, so just the restore is recorded.
  struct Case {
    const char* option;
    int game;
    uint64_t mask;
    bool rotate;
    std::vector<int> turns;  // the device orientations set while open, then on restore
  } cases[] = {
      {"portrait", 3, 2, false, {1, 3}},
      {"landscape", 3, 24, true, {3}},
      {nullptr, 3, 8, false, {3}},
      {"sensor", 3, 26, true, {3}},
      {"all", 1, 26, true, {1}},
      {"landscape", 1, 24, true, {3, 1}},
      {nullptr, 1, 2, false, {1}},
      {nullptr, 2, 6, true, {2}},
      {nullptr, 4, 16, false, {4}},
      {"Portrait", 0, 26, true, {0}},
      {"portrait", 4, 2, false, {1, 4}},
  };
  for (const Case& c : cases) {
    Device::Install(nullptr);
    SetGameOrientation(c.game);
    std::string options = c.option ? std::string(R"({"screen_orientation":")") + c.option + "\"}" : "{}";
    Open("https://a.b.c/", kTable, options);
    auto screen = BrowserOpener::current();
    EXPECT_EQ(screen->supportedInterfaceOrientations(), c.mask) << options << " in " << c.game;
    EXPECT_EQ(screen->shouldAutorotate(), c.rotate) << options << " in " << c.game;
    // While the browser is up, its mask overrides the 30 passed in; after closing, the caller's
    // value comes back unchanged.
    EXPECT_EQ(VantelSDKManager::instance().supportedInterfaceOrientationsForWindow(30), c.mask);
    SetGameOrientation(c.game == 1 ? 3 : 1);  // a later turn changes nothing recorded
    screen->viewWillDisappear();
    // The lock belongs to the visible screen: it gives way to 26 when the screen disappears and
    // returns when it appears again.
    EXPECT_EQ(screen->supportedInterfaceOrientations(), 26u);
    screen->viewWillAppear();
    EXPECT_EQ(screen->supportedInterfaceOrientations(), c.mask);
    BrowserOpener::close();
    Advance(0);
    EXPECT_EQ(Device::StandIn()->deviceOrientations(), c.turns) << options << " in " << c.game;
  }
  EXPECT_EQ(BrowserOpener::browserUIInterfaceOrientationMask(), 30u);
  EXPECT_EQ(VantelSDKManager::instance().supportedInterfaceOrientationsForWindow(30), 30u);
  // A value that is no text is no orientation name.
  SetGameOrientation(1);
  Open("https://a.b.c/", kTable, R"({"screen_orientation": 1})");
  EXPECT_EQ(BrowserOpener::current()->configOrientationStr(), std::nullopt);
}

TEST_F(Browser, PageDialogsUseTheAlert) {
  Open("https://a.b.c/", kTable);
  auto screen = BrowserOpener::current();
  bool alerted = false;
  // Left unset until a button is pressed, so a missing answer differs from a refusal.
  std::optional<bool> confirmed;
  screen->runAlertPanel("hello", [&] { alerted = true; });
  EXPECT_EQ(Alerts::StandIn()->shown().back().content.cancelButton, "OK");
  Alerts::StandIn()->Press(0);
  screen->runConfirmPanel("sure?", [&](bool ok) { confirmed = ok; });
  auto shown = Alerts::StandIn()->shown().back().content;
  EXPECT_EQ(shown.title, "Notice");
  // The alert panel has "OK" as its cancel button, index 0. In the confirm panel "OK" is the other
  // button, index 1, and pressing it answers true.
  EXPECT_EQ(shown.otherButtons, (std::vector<std::string>{"OK"}));
  Alerts::StandIn()->Press(1);
  EXPECT_TRUE(alerted);
  EXPECT_EQ(confirmed, true);
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
