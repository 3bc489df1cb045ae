/*
 * Lets scripts send GET and POST requests, download to a file and register certificates, with the
 * answers going back through the Lua callback queue. A script function reads its arguments first,
 * then starts an engine request whose completion handler copies the outcome into plain values and
 * posts them under the script's callback id. GET and POST share one start and answer path, while
 * the file download sets up its own request and reports progress and a bare result. The
 * certificate store is the shared state: a mutex guards it, and requests take a copy of it as they
 * start.
 */
#include "platform/sdk/services/WebRequests.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <lua.hpp>
#include <nlohmann/json.hpp>

#include "engine/WebRequest.h"
#include "platform/Device.h"
#include "platform/sdk/core/LuaCallbackQueue.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"

namespace kestrel::platform::sdk {

namespace {

// Registered certificates. Changed on the script thread; read when requests start.
struct Pinning {
  // Guards both containers, which must change together: a name in the map stands for one entry in
  // the list.
  std::mutex mutex;
  std::vector<std::string> certificates;
  std::map<std::string, std::string> names;
};

Pinning& Pins() {
  // Allocated once and never deleted, so a request that starts while the process is shutting down
  // still finds a live mutex.
  static auto* pins = new Pinning();
  return *pins;
}

/// The anchors a request starts with: empty means the standard trust alone.
std::vector<std::string> PolicyAnchors() {
  Pinning& p = Pins();
  std::lock_guard<std::mutex> lock(p.mutex);
  return p.certificates;  // later registrations apply to every later request
}

// Works on bytes, not characters: a UTF-8 letter such as é is two bytes of 0x80 or above, so it
// vanishes whole and leaves no stray half behind.
std::string AsciiOnly(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) out += static_cast<char>(c);
  }
  return out;
}

std::string BundleValue(const DeviceFacts& facts, const char* key) {
  auto it = facts.bundleInfo.find(key);
  return it == facts.bundleInfo.end() ? std::string() : it->second;
}

using Headers = std::vector<std::pair<std::string, std::string>>;

/// The headers table: every key and value a string (argument error otherwise).
Headers ReadHeaders(lua_State* L, int index) {
  luaL_checktype(L, index, LUA_TTABLE);
  Headers headers;
  // The nil key starts the traversal. The index must be positive, as the callers' 3 is, because
  // the key and value pushed here would shift a negative one.
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    // The types are tested before lua_tolstring because that call turns a number into a string in
    // place, and a key changed that way would confuse lua_next.
    if (lua_type(L, -2) != LUA_TSTRING || lua_type(L, -1) != LUA_TSTRING) {
      luaL_argerror(L, index, "header names and values must be strings");
    }
    size_t nlen = 0, vlen = 0;
    const char* n = lua_tolstring(L, -2, &nlen);
    const char* v = lua_tolstring(L, -1, &vlen);
    headers.emplace_back(std::string(n, nlen), std::string(v, vlen));
    // Pops the value only; the key stays on the stack for the next lua_next.
    lua_pop(L, 1);
  }
  return headers;
}

void ApplyHeaders(engine::WebRequest& request, const Headers& headers) {
  for (const auto& [name, value] : headers) request.SetRequestHeader(name, value);
}

struct Response {
  bool arrived = false;
  int64_t status = 0;
  std::map<std::string, std::string> headers;
  std::string body;
};

Response ResponseOf(const engine::WebRequest& r) {
  Response out;
  // Any status above 0 counts as arrived, so a 404 reaches the script with its headers and body
  // rather than as a plain 0.
  out.arrived = !r.isNetworkError() && r.responseCode() > 0;
  if (!out.arrived) return out;
  out.status = r.responseCode();
  out.headers = r.GetResponseHeadersAsSent();
  if (const auto& handler = r.downloadHandler()) out.body.assign(handler->data().begin(), handler->data().end());
  return out;
}

void PostResponse(int32_t cbid, Response response) {
  // The response moves into the lambda, so it no longer depends on the request when the queue runs
  // it.
  post_lua_callback("ASYNC_CALL", cbid, [response = std::move(response)](lua_State* L) {
    if (!response.arrived) {
      lua_pushinteger(L, 0);
      return 1;
    }
    lua_pushinteger(L, response.status);
    lua_createtable(L, 0, static_cast<int>(response.headers.size()));
    for (const auto& [name, value] : response.headers) {
      lua_pushlstring(L, value.data(), value.size());
      lua_setfield(L, -2, name.c_str());
    }
    bool success = response.status >= 200 && response.status <= 299;
    // A success pushes its body even when empty, while another status pushes one only if it has
    // bytes: 204 without content gives an empty string, 404 without content gives nothing after
    // the headers table.
    if (success || !response.body.empty()) lua_pushlstring(L, response.body.data(), response.body.size());
    return 1;
  });
}

void Start(int32_t cbid, const std::shared_ptr<engine::WebRequest>& request) {
  request->SetTrustAnchors(PolicyAnchors());
  request->SetDownloadHandler(std::make_shared<engine::DownloadHandlerBuffer>());
  auto op = request->SendWebRequest();
  // The lambda keeps just the callback id and takes the request from the finished operation.
  op->AddCompleted([cbid](engine::AsyncOperation& done) {
    auto& web = static_cast<engine::WebRequestAsyncOperation&>(done);
    PostResponse(cbid, ResponseOf(*web.webRequest()));
  });
}

void DefaultHeaders(engine::WebRequest& request) {
  request.SetRequestHeader("Accept-Language", WebRequests::AcceptLanguage());
  request.SetRequestHeader("User-Agent", WebRequests::UserAgent());
}

int HttpGet(lua_State* L) {
  int32_t cbid = sdkarg::CallbackId(L, 1);
  std::string url = sdkarg::Text(L, 2).value_or("");
  // A bad headers table raises its Lua error here, before a request exists, so nothing is sent and
  // no callback is posted.
  Headers headers = ReadHeaders(L, 3);
  auto request = engine::WebRequest::Get(url);
  DefaultHeaders(*request);
  // Applied after the defaults, so a script can replace Accept-Language or User-Agent by naming it
  // in its table.
  ApplyHeaders(*request, headers);
  Start(cbid, request);
  return 0;
}

int HttpPost(lua_State* L) {
  int32_t cbid = sdkarg::CallbackId(L, 1);
  std::string url = sdkarg::Text(L, 2).value_or("");
  Headers headers = ReadHeaders(L, 3);
  std::string body = sdkarg::Bytes(L, 4);
  std::string contentType = sdkarg::Text(L, 5).value_or("");
  auto request = std::make_shared<engine::WebRequest>(url, "POST");
  auto upload = std::make_shared<engine::UploadHandlerRaw>(body);
  upload->SetContentType(contentType);
  request->SetUploadHandler(upload);
  DefaultHeaders(*request);
  request->SetRequestHeader("Content-Type", contentType);  // a table's "Content-Type" wins
  ApplyHeaders(*request, headers);
  Start(cbid, request);
  return 0;
}

void PostHttpEvent(int32_t cbid, std::vector<int64_t> values) {
  post_lua_callback("HTTP_EVENT", cbid, [values = std::move(values)](lua_State* L) {
    for (int64_t v : values) lua_pushinteger(L, v);
    return 1;
  });
}

// Does not go through Start, because the body belongs in a file and the answer is only 200 or 0.
// Accept-Language and User-Agent are not set here, so the script's table is the source of both.
int HttpGetFile(lua_State* L) {
  int32_t cbid = sdkarg::CallbackId(L, 1);
  std::string url = sdkarg::Text(L, 2).value_or("");
  Headers headers = ReadHeaders(L, 3);
  std::string path = sdkarg::Text(L, 4).value_or("");
  auto request = engine::WebRequest::Get(url);
  ApplyHeaders(*request, headers);
  request->SetTrustAnchors(PolicyAnchors());
  std::error_code ec;
  // Sampled before sending, since after a finished transfer the destination exists either way. An
  // empty path counts as not existing.
  bool existed = !path.empty() && std::filesystem::exists(path, ec);
  // The body goes to a temporary file that replaces the destination only
  // when the whole transfer succeeded.
  request->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>(path));
  request->SetDownloadProgressHandler([cbid](uint64_t received, uint64_t expected) {
    PostHttpEvent(cbid, {static_cast<int64_t>(received), static_cast<int64_t>(expected)});
  });
  auto op = request->SendWebRequest();
  op->AddCompleted([cbid, path, existed](engine::AsyncOperation& done) {
    auto& r = *static_cast<engine::WebRequestAsyncOperation&>(done).webRequest();
    bool ok = !r.isNetworkError() && r.responseCode() >= 200 && r.responseCode() <= 299;
    if (ok && existed) SdkLog("download file already exist, delete old");
    if (!ok && !r.isNetworkError() && r.responseCode() < 400) {
      // A response the file handler kept although it is no success (a 1xx or 3xx end).
      std::error_code ec;
      if (!existed) std::filesystem::remove(path, ec);
    }
    post_lua_callback("ASYNC_CALL", cbid, [ok](lua_State* S) {
      // Each 2xx status is reported as 200 and everything else as 0: 206 gives 200, while 404 and
      // a lost connection both give 0.
      lua_pushinteger(S, ok ? 200 : 0);
      return 1;
    });
    // Posted after the result on success and failure alike; -1 marks the end of the progress
    // events, as no byte count is negative.
    PostHttpEvent(cbid, {-1});
  });
  return 0;
}

void PostSucc(int32_t cbid, bool succ) {
  std::string text = succ ? "{\"succ\":true}" : "{\"succ\":false}";
  post_lua_callback("ASYNC_CALL", cbid, [text](lua_State* L) {
    lua_pushlstring(L, text.data(), text.size());
    return 1;
  });
}

int HttpAddCert(lua_State* L) {
  int32_t cbid = sdkarg::CallbackId(L, 1);
  std::string optionText = sdkarg::Text(L, 2).value_or("");
  std::string der = sdkarg::Bytes(L, 3);
  std::optional<std::string> name;
  // Text that is not a JSON object, or a name that is not a string, leaves the name unset and the
  // registration is refused below. An empty string still counts as a name.
  if (auto options = ParseJson(optionText); options && options->is_object()) {
    if (auto n = options->find("name"); n != options->end() && n->is_string()) name = n->get<std::string>();
  }
  SdkLog("ios add ca, name: " + name.value_or("(null)"));
  if (!name) {
    SdkLog("chunk is null");
    PostSucc(cbid, false);
    return 0;
  }
  SdkLog("chunk is not null");
  Pinning& p = Pins();
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    // The first certificate under a name stays; a second one is dropped even if its bytes differ.
    if (p.names.count(*name)) {
      SdkLog("duplicate ca");
    } else {
      p.certificates.push_back(der);
      p.names[*name] = der;
      // From here on an empty optional means success: a duplicate keeps its name and so is
      // answered with false.
      name.reset();  // registered
    }
  }
  // A name already registered is answered too, so no caller waits for ever.
  PostSucc(cbid, !name.has_value());
  return 0;
}

}  // namespace

// Weights fall by 0.1 per language from 1, so "en-US" and "fr" give "en-US;q=1, fr;q=0.9". The
// sixth language gets 0.5 and is the last one listed; no languages give an empty string.
std::string WebRequests::AcceptLanguage() {
  std::vector<std::string> languages = Device::Get().Facts().preferredLanguages;
  std::string out;
  for (size_t i = 0; i < languages.size() && i < 6; ++i) {
    double q = 1.0 - 0.1 * static_cast<double>(i);
    char buf[32];
    std::snprintf(buf, sizeof buf, ";q=%0.1g", q);
    if (!out.empty()) out += ", ";
    out += languages[i] + buf;
    if (q <= 0.5) break;
  }
  return out;
}

std::string WebRequests::UserAgent() {
  DeviceFacts facts = Device::Get().Facts();
  std::string name = BundleValue(facts, "CFBundleExecutable");
  // The bundle identifier stands in when the executable name is missing or empty.
  if (name.empty()) name = BundleValue(facts, "CFBundleIdentifier");
  char scale[32];
  // Two decimals are always written, so a scale of 3 appears as "Scale/3.00".
  std::snprintf(scale, sizeof scale, "%0.2f", facts.screenScale);
  std::string agent = name + "/" + BundleValue(facts, "CFBundleVersion") + " (" + facts.model + "; iOS " +
                      facts.systemVersion + "; Scale/" + scale + ")";
  return AsciiOnly(agent);
}

std::vector<std::string> WebRequests::PinnedCertificates() {
  Pinning& p = Pins();
  // The returned copy is made while the lock is held, so the caller can read it without locking.
  std::lock_guard<std::mutex> lock(p.mutex);
  return p.certificates;
}

void WebRequests::Reset() {
  Pinning& p = Pins();
  std::lock_guard<std::mutex> lock(p.mutex);
  // Both containers are cleared under one lock; a name left behind would make a new registration
  // of it count as a duplicate.
  p.certificates.clear();
  p.names.clear();
}

std::vector<SdkFunctionRow> WebRequestSdkFunctions() {
  return {
      {"http_get", &NativeRow<HttpGet>},
      {"http_post", &NativeRow<HttpPost>},
      {"http_get_file", &NativeRow<HttpGetFile>},
      {"http_add_cert", &NativeRow<HttpAddCert>},
  };
}

}  // namespace kestrel::platform::sdk
