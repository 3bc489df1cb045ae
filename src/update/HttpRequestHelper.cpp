#include "update/HttpRequestHelper.h"

#include <cctype>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "core/Log.h"
#include "engine/Debug.h"
#include "engine/WebRequest.h"

namespace kestrel::app {

namespace {

struct Waiters {
  std::mutex lock;
  std::unordered_map<std::string, std::vector<HttpRequestHelper::CallbackPtr>> byAddress;
  Waiters() { byAddress.reserve(5); }
};

Waiters& Table() {
  static Waiters table;
  return table;
}

void Answer(const HttpRequestHelper::Callback& callback, const std::string& error, const std::string& text) {
  try {
    callback(error, text);
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
}

std::shared_ptr<engine::WebRequest> MakePost(const std::string& address, const std::string& body) {
  return engine::WebRequest::Post(address, body, HttpRequestHelper::kContentType);
}

std::string Refusal(const std::string& address) {
  return "not an http or https address: " + HttpRequestHelper::ForLog(address);
}

}  // namespace

bool HttpRequestHelper::IsHttpAddress(const std::string& address) {
  size_t scheme = address.find("://");
  if (scheme == std::string::npos) return false;
  std::string name = address.substr(0, scheme);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name != "http" && name != "https") return false;
  size_t host = scheme + 3;
  return host < address.size() && address[host] != '/' && address[host] != '?' && address[host] != '#';
}

std::string HttpRequestHelper::ForLog(const std::string& address) {
  std::string out = address.substr(0, address.find_first_of("?#"));
  // Drop "user:password@" from the authority.
  size_t scheme = out.find("://");
  size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  size_t end = out.find('/', start);
  size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
  if (at != std::string::npos && at >= start) out.erase(start, at + 1 - start);
  return out;
}

bool HttpRequestHelper::AddWaiter(const std::string& address, CallbackPtr callback) {
  auto& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.byAddress.find(address);
  if (it != t.byAddress.end()) {
    it->second.push_back(std::move(callback));
    return false;
  }
  t.byAddress.emplace(address, std::vector<CallbackPtr>{std::move(callback)});
  return true;
}

bool HttpRequestHelper::RemoveWaiter(const std::string& address, const CallbackPtr& callback) {
  auto& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.byAddress.find(address);
  if (it == t.byAddress.end()) return false;
  auto& list = it->second;
  for (auto w = list.begin(); w != list.end(); ++w) {
    if (*w == callback) {
      list.erase(w);
      return true;
    }
  }
  return false;
}

bool HttpRequestHelper::IsPending(const std::string& address) {
  auto& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.byAddress.count(address) != 0;
}

void HttpRequestHelper::Complete(const std::string& address, const std::string& error, const std::string& text) {
  std::vector<CallbackPtr> list;
  {
    auto& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byAddress.find(address);
    if (it == t.byAddress.end()) return;
    list = std::move(it->second);
    t.byAddress.erase(it);
  }
  // Outside the lock: a callback may start the next request for the address.
  for (const auto& cb : list) {
    if (cb && *cb) Answer(*cb, error, text);
  }
}

void HttpRequestHelper::Request(const std::string& address, CallbackPtr callback, int timeoutMs,
                                std::optional<std::string> body) {
  if (!AddWaiter(address, std::move(callback))) return;  // answered by the request in flight
  try {
    if (!IsHttpAddress(address)) throw std::invalid_argument(Refusal(address));
    std::shared_ptr<engine::WebRequest> request =
        body ? MakePost(address, *body) : engine::WebRequest::Get(address);
    request->SetTimeoutMilliseconds(timeoutMs);
    request->SetUseHttp10(true);
    auto op = request->SendWebRequest();
    if (!op) throw std::runtime_error("the request could not be sent");
    op->AddCompleted([address, request](engine::AsyncOperation&) {
      bool failed = request->isNetworkError() || request->isHttpError();
      std::string text = failed || !request->downloadHandler() ? std::string() : request->downloadHandler()->text();
      Complete(address, failed ? request->error() : std::string(), text);
    });
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("HttpRequestHelper: request not started: ") + e.what());
    Complete(address, e.what(), {});
  }
}

void HttpRequestHelper::Get(const std::string& address, const Callback& callback) {
  engine::Debug::Log("HttpRequestHelper GET " + ForLog(address));
  if (!IsHttpAddress(address)) throw std::runtime_error(Refusal(address));
  auto request = engine::WebRequest::Get(address);
  request->SetTimeoutMilliseconds(kBlockingTimeoutMs);
  request->SetUseHttp10(true);
  if (!request->SendBlocking()) throw std::runtime_error(request->error());
  std::string text = request->downloadHandler()->text();
  if (callback) callback({}, text);
}

std::string HttpRequestHelper::Post(const std::string& address, const std::string& body, const Callback& callback) {
  engine::Debug::Log("HttpRequestHelper POST " + ForLog(address) + " (" + std::to_string(body.size()) + " bytes)");
  if (!IsHttpAddress(address)) {
    engine::Debug::LogError("HttpRequestHelper: " + Refusal(address));
    if (callback) Answer(callback, Refusal(address), {});
    return kPostFailedText;
  }
  auto request = MakePost(address, body);
  request->SetTimeoutMilliseconds(kBlockingTimeoutMs);
  request->SetUseHttp10(true);
  if (!request->SendBlocking()) {
    if (callback) Answer(callback, request->error(), {});
    return kPostFailedText;
  }
  std::string text = request->downloadHandler()->text();
  if (callback) Answer(callback, {}, text);
  return text;
}

std::shared_ptr<engine::WebRequest> HttpRequestHelper::PostWithEngine(const std::string& address,
                                                                      const std::string& body, Callback callback,
                                                                      int timeoutMs) {
  if (!IsHttpAddress(address)) {
    engine::Debug::LogError("HttpRequestHelper: " + Refusal(address));
    if (callback) Answer(callback, Refusal(address), {});
    return nullptr;
  }
  auto request = std::make_shared<engine::WebRequest>(address, "POST");
  request->SetTimeout(timeoutMs / 1000);
  auto upload = std::make_shared<engine::UploadHandlerRaw>(body);
  upload->SetContentType("application/json");
  request->SetUploadHandler(std::move(upload));
  request->SetDownloadHandler(std::make_shared<engine::DownloadHandlerBuffer>());
  request->SetRequestHeader("Content-Type", "application/json");
  request->SetRequestHeader("Accept", "application/json");
  auto op = request->SendWebRequest();
  if (op && callback) {
    op->AddCompleted([request, callback = std::move(callback)](engine::AsyncOperation&) {
      Answer(callback, request->error(), request->downloadHandler() ? request->downloadHandler()->text() : "");
    });
  }
  return request;
}

}  // namespace kestrel::app
