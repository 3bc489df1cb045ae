// The web view bridge on any texts: the input splits at zero bytes into an
// injection table, open options and a page message body, which a page of
// the table's first host posts. Nothing crashes, and every answer the page
// gets is one call of its callback function.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/TaskQueue.h"
#include "platform/WebView.h"
#include "platform/sdk/services/Browser.h"

using namespace kestrel::platform;
using namespace kestrel::platform::sdk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts(3);
  for (size_t i = 0, part = 0; i < input.size(); ++i) {
    if (input[i] == '\0' && part < 2) {
      ++part;
    } else {
      parts[part].push_back(input[i]);
    }
  }
  auto table = std::make_shared<const BrowserInjection>(parts[0]);
  BrowserOption option(parts[1]);
  std::string host = "a.b.c";
  for (const auto& [key, value] : table->jsonDict().items()) {
    if (!key.empty() && key.find_first_of("/?#@:[] ") == std::string::npos) host = key;
    break;
  }
  auto webkit = std::make_shared<WebKitStandIn>();
  WebKit::Install(webkit);
  auto screen = std::make_shared<BrowserViewControllerModern>("https://" + host + "/", table, option.compactMode,
                                                              option.closeEventData, option.screenOrientation);
  screen->viewDidLoad();
  auto view = webkit->last();
  view->Post({"jsinterface", parts[2], true, UrlOrigin("https://" + host + "/").value_or("")});
  for (const std::string& answer : view->evaluated()) {
    if (answer.rfind("vantelsdk.nativeCallback(", 0) != 0 || answer.back() != ')') std::abort();
  }
  WebKit::Install(nullptr);
  kestrel::engine::TaskQueue::Main().Clear();  // a close's dismissal step
  return 0;
}
