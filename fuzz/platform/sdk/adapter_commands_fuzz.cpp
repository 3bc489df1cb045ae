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
#include "platform/PaymentKit.h"
#include "platform/sdk/adapters/SDKProxyAppsFlyer.h"
#include "platform/sdk/adapters/SDKProxyBizData.h"
#include "platform/sdk/adapters/SDKProxyCrashKit.h"
#include "platform/sdk/adapters/SDKProxyFirebase.h"
#include "platform/sdk/adapters/SDKProxyHelpshift.h"
#include "platform/sdk/adapters/SDKProxyOfficialPay.h"

using namespace kestrel::platform;
using namespace kestrel::platform::sdk;

namespace {

const char* const kCommands[] = {
    "CAST_CRASH_SDK_UPDATE_DATA", "CAST_CREATE_CUSTOM_LOG", "CAST_ADD_HEADER_INFO",  // crash kit
    "CAST_INIT_APPSFLYER", "CAST_UPDATE_UID", "CAST_COMMIT_EVENT", "ASYNC_GEN_INVITE_LINK",  // attribution
    "CAST_SHOW_FAQ", "CAST_LOGIN_SUCCESS", "CAST_LOGOUT_SUCCESS",  // support
    "CAST_INIT_BIZDATA", "CAST_UPDATE_DATA", "CAST_COMMIT_EVENT", "CAST_UPLOAD_EVENT",  // business analytics
    "CAST_PLAYER_LOGIN", "CAST_USER_LOGOUT", "CAST_REQUEST_PRODUCTS",  // payment kit
    "CAST_LUA_INIT_FINISH", "CAST_COMMIT_EVENT", "ASYNC_GET_TOKEN", "ASYNC_SUBSCRIBE_TOPIC",
    "ASYNC_UNSUBSCRIBE_TOPIC",  // push and analytics
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string params(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t pick = data[0] % (sizeof kCommands / sizeof kCommands[0]);
  std::string command = kCommands[pick];
  CrashKit::Install(nullptr);
  AppsFlyer::Install(nullptr);
  Helpshift::Install(nullptr);
  DataKit::Install(nullptr);
  PaymentKit::Install(nullptr);
  Firebase::Install(nullptr);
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
  } else {
    adapter = std::make_unique<SDKProxyFirebase>();
  }
  adapter->cast(command, params, params);
  adapter->async_call(1, command, params, params);
  adapter->sync_call(command, params, params);
  adapter->pay("order", params);
  if (auto* tracker = AppsFlyer::StandIn()) tracker->CompleteInvite("https://link.example/x");
  if (auto* kit = DataKit::StandIn()) kit->AnswerStart(1);
  if (auto* firebase = Firebase::StandIn()) {
    firebase->CompleteInstanceId({"token", "id", std::nullopt});
    firebase->CompleteTopic("failed");
  }
  if (auto* kit = PaymentKit::StandIn()) kit->Fail({IPaymentKit::kCancelledCode, "x", IPaymentKit::kErrorDomain, 1});
  return 0;
}
