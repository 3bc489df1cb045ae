#pragma once
// The scripts' own web traffic: GET, POST of raw bytes, download to a file
// with progress, and certificates that later requests trust beside the
// system's roots. Every request is answered exactly once through the
// callback queue: status, response headers and body, or 0 without a
// response. Registered certificates apply to every later request; a server
// proceeds only when its chain verifies against the system roots or them and
// names the request's host.

#include <string>
#include <vector>

#include "platform/sdk/core/SdkScriptModule.h"

namespace kestrel::platform::sdk {

class WebRequests {
 public:
  /// "Accept-Language" and "User-Agent" as every GET and POST sends them.
  static std::string AcceptLanguage();
  static std::string UserAgent();
  /// The certificates registered so far, in order.
  static std::vector<std::string> PinnedCertificates();
  /// Forgets the certificates and the policy (tests).
  static void Reset();
};

std::vector<SdkFunctionRow> WebRequestSdkFunctions();

}  // namespace kestrel::platform::sdk
