// Arbitrary parameter bytes into every command (and a payment) of the
// outside-service adapters: the first byte picks the adapter and the command, the rest is the
// parameter text. Each command answers or ignores; nothing fails.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/AppsFlyer.h"
#include "platform/CrashKit.h"
#include "platform/DataKit.h"
#include "platform/Firebase.h"
#include "platform/Helpshift.h"
#include "platform/MobileAds.h"
#include "platform/PaymentKit.h"
#include "platform/RtcEngine.h"
#include "platform/sdk/adapters/SDKProxyAgora.h"
#include "platform/sdk/adapters/SDKProxyAppsFlyer.h"
#include "platform/sdk/adapters/SDKProxyBizData.h"
#include "platform/sdk/adapters/SDKProxyCrashKit.h"
#include "platform/sdk/adapters/SDKProxyFirebase.h"
#include "platform/sdk/adapters/SDKProxyGoogleAds.h"
#include "platform/sdk/adapters/SDKProxyHelpshift.h"
#include "platform/sdk/adapters/SDKProxyOfficialPay.h"

using namespace kestrel::platform;
using namespace kestrel::platform::sdk;

namespace {

// The order here is tied to the pick ranges in the function below: indices 0-2, 3-6, 7-9, 10-13,
// 14-16, 17-21, 22-25 and 26-27 each go to one adapter. Adding or removing a command shifts the
// later ones, so the bounds must move with it. CAST_COMMIT_EVENT stands at 5, 12 and 18 on purpose
// of position: the index, not the text, chooses who receives it.
const char* const kCommands[] = {
    "CAST_CRASH_SDK_UPDATE_DATA", "CAST_CREATE_CUSTOM_LOG", "CAST_ADD_HEADER_INFO",  // crash kit
    "CAST_INIT_APPSFLYER", "CAST_UPDATE_UID", "CAST_COMMIT_EVENT", "ASYNC_GEN_INVITE_LINK",  // attribution
    "CAST_SHOW_FAQ", "CAST_LOGIN_SUCCESS", "CAST_LOGOUT_SUCCESS",  // support
    "CAST_INIT_BIZDATA", "CAST_UPDATE_DATA", "CAST_COMMIT_EVENT", "CAST_UPLOAD_EVENT",  // business analytics
    "CAST_PLAYER_LOGIN", "CAST_USER_LOGOUT", "CAST_REQUEST_PRODUCTS",  // payment kit
    "CAST_LUA_INIT_FINISH", "CAST_COMMIT_EVENT", "ASYNC_GET_TOKEN", "ASYNC_SUBSCRIBE_TOPIC",
    "ASYNC_UNSUBSCRIBE_TOPIC",  // push and analytics
    "CAST_JOIN_CHANNEL", "CAST_MUTE_REMOTE", "CAST_SET_AUDIO_PROFILE", "CAST_ENABLE_AUDIO_VOLUME_INDICATION",  // voice
    "ADS_LOAD", "ADS_STATUS",  // rewarded ads
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is no pick, and size - 1 below would wrap round.
  if (size == 0) return 0;
  std::string params(reinterpret_cast<const char*>(data) + 1, size - 1);
  // With 28 commands a first byte of 40 gives 12, the second CAST_COMMIT_EVENT, which the chain
  // below hands to SDKProxyBizData.
  size_t pick = data[0] % (sizeof kCommands / sizeof kCommands[0]);
  std::string command = kCommands[pick];
  // The fuzzer calls this function many times in one process, and these kits and adapter statics
  // are process-wide. They are set again before an adapter exists, so that an input does not
  // depend on the ones run before it.
  CrashKit::Install(nullptr);
  AppsFlyer::Install(nullptr);
  Helpshift::Install(nullptr);
  DataKit::Install(nullptr);
  PaymentKit::Install(nullptr);
  Firebase::Install(nullptr);
  RtcEngineKit::Install(nullptr);
  MobileAds::Install(nullptr);
  SDKProxyBizData::Reset();
  SDKProxyOfficialPay::Reset();
  std::unique_ptr<SDKProxy> adapter;
  if (pick < 3) {
    adapter = std::make_unique<SDKProxyCrashKit>();
  } else if (pick < 7) {
    adapter = std::make_unique<SDKProxyAppsFlyer>();
  } else if (pick < 10) {
    adapter = std::make_unique<SDKProxyHelpshift>();
  } else if (pick < 14) {
    adapter = std::make_unique<SDKProxyBizData>();
  } else if (pick < 17) {
    adapter = std::make_unique<SDKProxyOfficialPay>();
  } else if (pick < 22) {
    adapter = std::make_unique<SDKProxyFirebase>();
  } else if (pick < 26) {
    adapter = std::make_unique<SDKProxyAgora>();
    adapter->initSDK(nullptr);
    // The engine command is not in the table, so it is sent here. The voice callbacks further down
    // run only once the kit has an engine.
    adapter->cast("CAST_INIT_ENGINE", "", "");
  } else {
    adapter = std::make_unique<SDKProxyGoogleAds>();
    adapter->initSDK(nullptr);
  }
  // The same command goes through all the entry points whatever its prefix, so an adapter also
  // meets a CAST_ name as an async or sync call. The parameter text fills both text arguments.
  adapter->cast(command, params, params);
  adapter->async_call(1, command, params, params);
  adapter->sync_call(command, params, params);
  adapter->pay("order", params);
  // From here on the services answer what the commands may have started. The adapter is still in
  // scope, so a late answer can reach it.
  if (auto* tracker = AppsFlyer::StandIn()) tracker->CompleteInvite("https://link.example/x");
  if (auto* kit = DataKit::StandIn()) kit->AnswerStart(1);
  if (auto* firebase = Firebase::StandIn()) {
    firebase->CompleteInstanceId({"token", "id", std::nullopt});
    firebase->CompleteTopic("failed");
  }
  if (auto* kit = RtcEngineKit::StandIn(); kit && kit->engine()) {
    IRtcEngineDelegate* voice = kit->engine()->delegate();
    // User 7's info, carrying the fuzzed text, comes before its join, and user 8 goes offline with
    // no join reported here.
    voice->didUpdatedUserInfo({7, params}, 7);
    voice->didJoinedOfUid(7, 1);
    voice->reportAudioVolumeIndicationOfSpeakers({{0, 1}, {7, 2}, {8, 3}}, 4);
    voice->didOfflineOfUid(8, 0);
  }
  if (auto* ads = MobileAds::StandIn()) {
    for (const auto& ad : ads->ads()) {
      // A one-byte input leaves params empty and loads without an error; anything longer reports
      // "failed". The reward and dismissal follow in both cases, so they also arrive after a
      // failed load.
      ad->CompleteLoad(params.empty() ? std::nullopt : std::optional<std::string>("failed"));
      ad->EarnReward();
      ad->Dismiss();
    }
    // Repeated after the ad events, so the command also meets the state they left behind.
    adapter->async_call(2, command, params, params);
  }
  if (auto* kit = PaymentKit::StandIn()) kit->Fail({IPaymentKit::kCancelledCode, "x", IPaymentKit::kErrorDomain, 1});
  return 0;
}
