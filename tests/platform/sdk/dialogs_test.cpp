#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "core/Log.h"
#include "platform/Device.h"
#include "platform/GameCenter.h"
#include "platform/SystemUi.h"
#include "platform/ViewController.h"
#include "platform/sdk/services/Dialogs.h"
#include "platform/sdk/services/GameCenter.h"

namespace kestrel::platform::sdk::testing {
namespace {

using DialogTest = SdkTest;
using nlohmann::json;

// Counts the toast containers presented at the moment; the tests expect it to return to 0 once a
// toast closes.
int ToastCount(ViewController& vc) {
  int n = 0;
  for (const auto& s : vc.presented()) n += s == "toast" ? 1 : 0;
  return n;
}

TEST_F(DialogTest, ToastOpensClosesOnTapUnlessModalAndFitsTheScreen) {
  AttachScripts();
  ViewController& root = root_;
  // An empty message with no toast shows an empty box; again, it closes it.
  Run("_vantelsdk.toast_open('', '')");
  EXPECT_TRUE(ToastOpener::state().shown);
  // Empty text has no width, so the label sits at the centre, 187.5 by 333.5. The box adds 4
  // points on each side, giving a width of 0 + 8 and a height of 20 + 8.
  EXPECT_EQ(ToastOpener::state().box, (ToastFrame{187.5 - 4, 333.5 - 4, 8, 28}));
  Run("_vantelsdk.toast_open('', '')");
  EXPECT_FALSE(ToastOpener::state().shown);
  EXPECT_EQ(ToastCount(root), 0);

  // A plain toast closes on the first tap; a modal one stays until an empty message.
  Run("_vantelsdk.toast_open('hello', 'not json')");
  // Options that are not JSON count as none, so this toast is not modal. The label is 40 points
  // wide and centred, which puts x at 167.5.
  EXPECT_EQ(ToastOpener::state().label, (ToastFrame{(375 - 40) / 2.0, 333.5, 40, 20}));
  EXPECT_EQ(ToastCount(root), 1);
  ToastOpener::handleSingleTap();
  EXPECT_FALSE(ToastOpener::state().shown);
  Run("_vantelsdk.toast_open('wait', '{\"modal\":true}')");
  Run("_vantelsdk.toast_open('still waiting', '{\"modal\":true}')");  // replaces the text, one container
  // A modal toast ignores the tap, so it is still shown with the latest text.
  ToastOpener::handleSingleTap();
  EXPECT_TRUE(ToastOpener::state().shown);
  EXPECT_EQ(ToastOpener::state().text, "still waiting");
  EXPECT_EQ(ToastCount(root), 1);
  Run("_vantelsdk.toast_open('', '{\"modal\":true}')");
  EXPECT_FALSE(ToastOpener::state().shown);
  // Closing also clears the modal flag, so that it cannot carry over to the next toast.
  EXPECT_FALSE(ToastOpener::state().modal);
  EXPECT_EQ(ToastCount(root), 0);

  // Wider than the screen less 16 points: from x = 8, width W - 16.
  Run("_vantelsdk.toast_open(string.rep('w', 60), '')");
  // Sixty characters at the 8 points each that 'hello' took would need 480 points, so the width is
  // cut to 375 - 16 = 359. The box still adds 4 points on each side.
  EXPECT_EQ(ToastOpener::state().label, (ToastFrame{8, 333.5, 359, 20}));
  EXPECT_EQ(ToastOpener::state().box, (ToastFrame{4, 329.5, 367, 28}));
  EXPECT_EQ(log_.Contains("toast_open: hello not json"), Log::kVerbose);
}

TEST_F(DialogTest, ModalDialogAnswersTheButtonIndexAndAllowsOneAtATime) {
  AttachScripts();
  RecordCallbacks("ASYNC_CALL");
  Run("_vantelsdk.modal_open(7, 'Title', '{\"message\":\"m\",\"buttons\":[\"No\",\"Yes\"]}')");
  auto shown = Alerts::StandIn()->shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].content.otherButtons, (std::vector<std::string>{"No", "Yes"}));
  EXPECT_EQ(shown[0].content.message, "m");
  EXPECT_TRUE(shown[0].content.cancelButton.empty());
  // The second call must raise a script error. ADD_FAILURE is reached only if it returns normally,
  // and the first dialog has to stay open either way.
  try {
    Run("_vantelsdk.modal_open(8, 'Again', '')");
    ADD_FAILURE() << "a second dialog opened";
  } catch (const script::LuaError& e) {
    EXPECT_NE(std::string(e.what()).find("currently a modal dialog is showing"), std::string::npos);
  }
  EXPECT_EQ(Alerts::StandIn()->openCount(), 1u);
  EXPECT_TRUE(Alerts::StandIn()->Press(1));
  // Closed: the next one opens, with the single button "OK" when options name none.
  Run("_vantelsdk.modal_open(9, 'Second', 'garbage')");
  EXPECT_EQ(Alerts::StandIn()->shown().back().content.otherButtons, (std::vector<std::string>{"OK"}));
  // The only button has index 0, so pressing 1 is refused and leaves the dialog open for the next
  // press.
  EXPECT_FALSE(Alerts::StandIn()->Press(1));  // no such button
  EXPECT_TRUE(Alerts::StandIn()->Press(0));
  DrainTicks();
  // The refused call with id 8 leaves no answer, and each remaining id is paired with the index of
  // its own button.
  EXPECT_EQ(Got(), (std::vector<std::string>{"ASYNC_CALL|integer:7|integer:1", "ASYNC_CALL|integer:9|integer:0"}));
}

TEST_F(DialogTest, ShareSheetItemsExclusionsAndAnImmediateAnswer) {
  SystemUi::StandIn()->AddImage("pic.png", "PNGBYTES");
  SystemUi::StandIn()->AddImage("pic.jpg", "JPGBYTES");
  DeviceFacts facts;
  // The version is set because the last excluded activity depends on it: this one gives the iBooks
  // row, and 11.2 below gives the PDF row.
  facts.systemVersion = "10.0";
  Device::StandIn()->SetFacts(facts);
  AttachScripts();
  RecordCallbacks("ASYNC_CALL");
  // Two of the media entries yield nothing: one names an image that was not added, the other is
  // not of type image_url. The remaining items come out as message, images, then link, although
  // the link stands before the media in the text.
  Run("_vantelsdk.SHARE_TO_SYSTEM(3, [[{\"message\":\"hi\",\"content_url\":\"https://x.invalid/p\",\"media\":["
      "{\"type\":\"image_url\",\"data\":\"pic.png\"},{\"type\":\"image_url\",\"data\":\"missing.png\"},"
      "{\"type\":\"video\",\"data\":\"pic.jpg\"},{\"type\":\"image_url\",\"data\":\"pic.jpg\"}]}]])");
  auto sheets = SystemUi::StandIn()->shareSheets();
  ASSERT_EQ(sheets.size(), 1u);
  std::vector<std::string> items;
  for (const auto& item : sheets[0].items) items.push_back(item.value);
  EXPECT_EQ(items, (std::vector<std::string>{"hi", "png:PNGBYTES", "jpeg:JPGBYTES", "https://x.invalid/p"}));
  EXPECT_FALSE(sheets[0].popover);
  const auto& ex = sheets[0].excludedActivityTypes;
  EXPECT_EQ(ex.size(), 9u);  // version 10: the iBooks row, not the PDF one
  EXPECT_EQ(ex.back(), "open_in_ibooks");
  // A tablet shows a popover from the middle; the answer never waits for the user.
  SystemUi::StandIn()->SetTablet(true);
  facts.systemVersion = "11.2";
  Device::StandIn()->SetFacts(facts);
  // Unreadable options still open a sheet, with no items, and the call is still answered.
  Run("_vantelsdk.SHARE_TO_SYSTEM(4, 'not json')");
  sheets = SystemUi::StandIn()->shareSheets();
  EXPECT_TRUE(sheets[1].popover);
  EXPECT_EQ(sheets[1].anchorX, 187.5);
  EXPECT_EQ(sheets[1].excludedActivityTypes.back(), "markup_as_pdf");
  EXPECT_TRUE(sheets[1].items.empty());
  DrainTicks();
  auto got = Got();
  ASSERT_EQ(got.size(), 2u);
  // Skips the callback name and id by cutting after "|s:", then compares parsed JSON so that the
  // layout of the text does not matter.
  EXPECT_EQ(json::parse(got[0].substr(got[0].find("|s:") + 3)), (json{{"succ", true}}));
  EXPECT_EQ(got[1].rfind("ASYNC_CALL|integer:4|s:", 0), 0u);
}

TEST_F(DialogTest, StoreReviewPromptAndWriteReviewPage) {
  AttachScripts();
  Run("_vantelsdk.appstore_score()");
  EXPECT_EQ(SystemUi::StandIn()->reviewRequests(), 1);
  EXPECT_EQ(SystemUi::StandIn()->endEditingCount(), 1);
  SystemUi::StandIn()->SetStoreReviewAvailable(false);
  Run("_vantelsdk.appstore_score()");
  // With the prompt unavailable the count stays at 1 from the first call.
  EXPECT_EQ(SystemUi::StandIn()->reviewRequests(), 1);
  // The empty id only logs a line, so a single page is opened, for 123456.
  Run("_vantelsdk.appstore_write_comment(nil, '')\n_vantelsdk.appstore_write_comment(0, '123456')");
  EXPECT_EQ(Device::StandIn()->openedUrls(), (std::vector<std::string>{"itms-apps:/app/id123456?action=write-review"}));
  EXPECT_EQ(log_.Contains("appid is empty"), Log::kVerbose);
}

using GameCenterTest = SdkTest;

TEST_F(GameCenterTest, OutcomesAndARegeneratedIdentity) {
  GameCenterStandIn& gc = *GameCenterService::StandIn();
  AttachScripts();
  RecordCallbacks("GAMECENTER_EVENT");
  // Takes over the event from the recorder, because success carries a table whose fields have to
  // be written out. The signature and salt are recorded by length, since they contain zero bytes.
  Run("_vantelsdk.register_cb('GAMECENTER_EVENT', function(code, v)\n"
      "  if code == 0 then got[#got + 1] = string.format('0|%s|%s|%s|%s|%s|%d|%d|%s|%s', v.player_id, v.displayName,"
      "    v.alias, tostring(v.underage), v.bundle_id, #v.signature, #v.salt, v.timestamp, v.public_key_url)\n"
      "  else got[#got + 1] = code .. '|' .. v end\n"
      "end)");
  Run("_vantelsdk.gamecenter_enable()");
  EXPECT_EQ(gc.handlersInstalled(), 1);
  // Not signed in: a sign-in screen is presented, then the failures.
  gc.Authenticate(std::string("gamecenter_sign_in"), std::nullopt);
  EXPECT_EQ(root_.presented().back(), "gamecenter_sign_in");
  // The code depends on sign-in state and error together. Signed out gives 2 with an error and 3
  // without; signed in gives 1 with an error and 4 when the signature fails. The flag therefore
  // has to be set between these calls.
  gc.Authenticate(std::nullopt, std::string("no network"));
  gc.Authenticate(std::nullopt, std::nullopt);
  gc.SetAuthenticated(true);
  gc.Authenticate(std::nullopt, std::string("odd"));
  gc.SetSignatureError(std::string("no key"));
  gc.Authenticate(std::nullopt, std::nullopt);
  gc.SetSignatureError(std::nullopt);
  gc.SetPlayer({"G:1", "Ann", "ann", true});
  gc.SetSignature({"https://keys.invalid/k.cer", std::string("\0s\0ig", 5), std::string("\0\0", 2), 1700000000123ull});
  // The handler is already installed, so this call fetches a new identity directly. The signature
  // error was cleared first, which makes this the one event with code 0.
  Run("_vantelsdk.gamecenter_enable()");  // only regenerates
  EXPECT_EQ(gc.handlersInstalled(), 1);
  DrainTicks();
  EXPECT_EQ(Got(), (std::vector<std::string>{"2|no network", "3|logout from Game Center app", "1|odd", "4|no key",
                                             "0|G:1|Ann|ann|true|kestrel.client|5|2|1700000000123|https://keys.invalid/k.cer"}));
  EXPECT_EQ(log_.Contains("Game Center already enabled."), Log::kVerbose);
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
