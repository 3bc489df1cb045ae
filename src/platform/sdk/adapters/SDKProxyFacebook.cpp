/*
 * Turns script commands into calls on the Facebook kit and the kit's outcomes into JSON answers.
 * Share files the command's cid under a fresh share id and passes the content to ShowShare;
 * ShareOutcome later finds the cid by that id. Invite has a single cid slot, which
 * GameRequestOutcome empties. Opening a game-request address stores a request id, and the next
 * successful login takes it and looks the request up. mutex_ guards the permissions, share ids,
 * cids and request id, and is released before the delegate is called, since the delegate may call
 * back in and the mutex is not recursive.
 */
#include "platform/sdk/adapters/SDKProxyFacebook.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/WebRequest.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/core/VantelSDKContext.h"
#include "platform/sdk/services/Sysinfo.h"

namespace kestrel::platform::sdk {

using nlohmann::json;

namespace {

// A missing key and a value of another type both read as "", so callers cannot tell them from an
// empty string.
std::string Text(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// -1 marks a character that is no hex digit, which lets PercentDecode keep a malformed escape as
// it stands.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in one pass, so "%2541" gives "%41" and not "A". A '+' stays a '+'.
std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must exist: in "a%4" the '%' is at 1 and 3 < 3 fails, so the text is copied
    // unchanged.
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        // Together with the loop's ++i this passes all three characters of the escape.
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

/// "a=1&b=2" as a map, keys and values percent-decoded (a later key wins).
std::map<std::string, std::string> ParseQuery(const std::string& query) {
  // Pairs are split before they are decoded, so an escaped '&' or '=' stays inside its key or
  // value.
  std::map<std::string, std::string> out;
  size_t start = 0;
  // With <= an empty query or a trailing '&' gets one more round, which finds an empty pair and
  // skips it.
  while (start <= query.size()) {
    size_t amp = query.find('&', start);
    std::string pair = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      // Only the first '=' splits, so "a=b=c" gives "b=c". Without one, eq is npos and the whole
      // pair becomes the key.
      std::string key = PercentDecode(pair.substr(0, eq));
      std::string value = eq == std::string::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
      out[key] = value;
    }
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return out;
}

/// The query of a URL text: after '?', up to '#'.
std::string QueryOf(const std::string& url) {
  // For "p?a=1#x", q is 1 and hash is 5, so 5 - 1 - 1 = 3 characters are taken: "a=1".
  size_t q = url.find('?');
  if (q == std::string::npos) return {};
  size_t hash = url.find('#', q);
  return url.substr(q + 1, hash == std::string::npos ? std::string::npos : hash - q - 1);
}

// Takes integers stored as signed or unsigned; a negative number, a float such as 2.0 or a string
// gives nothing.
std::optional<uint64_t> NonNegative(const json& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  if (v.is_number_integer() && v.get<int64_t>() >= 0) return static_cast<uint64_t>(v.get<int64_t>());
  return std::nullopt;
}

json ErrorBody(int64_t code, const std::string& message) { return json{{"error_code", code}, {"error_msg", message}}; }

json ErrorBody(const FacebookError& e) { return ErrorBody(e.code, e.description.value_or("")); }

// Text that does not parse becomes {}, so a completed dialog still counts as a success.
json ResultsObject(const std::string& text) {
  std::optional<json> parsed = ParseJson(text);
  return parsed ? *parsed : json::object();
}

}  // namespace

// --- parsing ---------------------------------------------------------------------

std::optional<FacebookShareParams> SDKProxyFacebook::ParseShareParams(const std::string& text) {
  std::optional<json> parsed = ParseJson(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  FacebookShareParams p;
  p.platform = Text(*parsed, "platform");
  p.title = Text(*parsed, "title");
  p.message = Text(*parsed, "message");
  p.contentUrl = Text(*parsed, "content_url");
  // A missing or non-array "media" leaves the list empty, which Share takes as a link share.
  if (auto media = parsed->find("media"); media != parsed->end() && media->is_array()) {
    for (const auto& item : *media) {
      if (!item.is_object()) continue;
      FacebookShareParams::Media m;
      m.type = Text(item, "type");
      auto data = item.find("data");
      if (m.type == "image_url" && data != item.end() && data->is_string()) {
        m.url = data->get<std::string>();
      } else if (m.type == "image_chunk" && data != item.end() && data->is_object()) {
        auto index = data->find("index");
        auto length = data->find("length");
        std::optional<uint64_t> i = index != data->end() ? NonNegative(*index) : std::nullopt;
        std::optional<uint64_t> n = length != data->end() ? NonNegative(*length) : std::nullopt;
        // Index and length are taken together or not at all; if either is bad, rangeValid stays
        // false and Share skips the slice.
        if (i && n) {
          m.index = *i;
          m.length = *n;
          m.rangeValid = true;
        }
      }
      // An item of unknown type or without usable data is kept too, and so still steers Share away
      // from a link.
      p.media.push_back(std::move(m));
    }
  }
  return p;
}

// The length is compared with what is left after index, because index + length could wrap. In a
// 10-byte chunk, index 8 allows length 2 but not 3, and index 10 with length 0 gives an empty
// string.
std::optional<std::string> SDKProxyFacebook::ChunkSlice(const std::string& chunk, uint64_t index, uint64_t length) {
  if (index > chunk.size() || length > chunk.size() - index) return std::nullopt;
  return chunk.substr(static_cast<size_t>(index), static_cast<size_t>(length));
}

// Unwraps two queries, one inside the other. From "authorize#target_url=p%3Frequest_ids%3D11%2C22"
// the outer one gives "p?request_ids=11,22", the inner one "11,22", and the cut at the comma
// leaves "11".
std::optional<std::string> SDKProxyFacebook::GameRequestIdOf(const std::string& url) {
  size_t at = url.find("authorize#");
  if (at == std::string::npos) return std::nullopt;
  auto outer = ParseQuery(url.substr(at + std::string("authorize#").size()));
  auto target = outer.find("target_url");
  if (target == outer.end()) return std::nullopt;
  auto inner = ParseQuery(QueryOf(target->second));
  auto ids = inner.find("request_ids");
  if (ids == inner.end()) return std::nullopt;
  // Without a comma the whole value is taken; ",22" starts with an empty id and so yields nothing.
  std::string first = ids->second.substr(0, ids->second.find(','));
  if (first.empty()) return std::nullopt;
  return first;
}

// --- contract ----------------------------------------------------------------------

void SDKProxyFacebook::initSDK(TriSDKDelegate* delegate) {
  SDKProxyBase::initSDK(delegate);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A repeated init forgets waiting cids and configured permissions. nextShareId_ runs on, so a
    // late outcome of an old share cannot match a newer one.
    shareCallback_.clear();
    requestPermissions_ = {"public_profile"};
  }
  if (delegate) delegate->initDelegate(kName, 0, std::nullopt);
}

// The callback captures this, so the adapter must outlive the sign-in. The delegate is loaded when
// the kit answers, not when login starts.
void SDKProxyFacebook::login(const Bytes&) {
  IFacebook& kit = FacebookKit::Get();
  kit.LogOut();  // every login starts from scratch
  kit.ClearCurrentAccessToken();
  kit.LogIn(requestPermissions(), [this](bool cancelled, const std::optional<FacebookError>& error) {
    TriSDKDelegate* d = triSDKDelegate.load();
    if (error || cancelled) {
      SdkLog("Facebook sign-in failed: " + (error ? error->description.value_or("") : std::string("(canceled)")));
      // A cancel without an error gives code 0 and "canceled". Reading error for the message is
      // valid because one of the two conditions must hold here.
      json failure = {{"code", error ? error->code : 0},
                      {"msg", cancelled ? std::string("canceled") : error->description.value_or("")}};
      if (d) d->loginDelegate(kName, 1, failure.dump());
      return;
    }
    SdkLog("Facebook sign-in succeeded");
    // The callback carries no token, so it is read from the kit; if there is none, the answer has
    // empty strings.
    std::optional<FacebookAccessToken> token = FacebookKit::Get().CurrentAccessToken();
    json result = {{"channel", kName},
                   {"token", token ? token->token : ""},
                   {"user_id", token ? token->userId : ""},
                   {"ext_params", json::object()}};
    if (d) d->loginDelegate(kName, 0, result.dump());
    // Comes after the login answer, so the delegate has the sign-in before any game-request event.
    handleGameRequestOnLogin();
  });
}

// Clears the profile as well, which login and Invite do not, and reports success without waiting
// for the kit.
void SDKProxyFacebook::logout(const Bytes&) {
  IFacebook& kit = FacebookKit::Get();
  kit.LogOut();
  kit.ClearCurrentAccessToken();
  kit.ClearCurrentProfile();
  if (TriSDKDelegate* d = triSDKDelegate.load()) d->logoutDelegate(kName, 0, std::nullopt);
}

void SDKProxyFacebook::cast(const std::string& type, const Bytes& params, const Bytes&) {
  if (type == "CAST_INIT_WITH_CONFIG") initWithConfig(params);
}

// Adds to the list instead of replacing it, so "public_profile" stays. Additions count from the
// next login, which takes a fresh copy.
void SDKProxyFacebook::initWithConfig(const Bytes& params) {
  std::optional<json> parsed = ParseJson(params);
  if (!parsed || !parsed->is_object()) return;
  auto list = parsed->find("permissions");
  if (list == parsed->end() || !list->is_array()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& p : *list) {
    if (!p.is_string()) continue;
    SdkLog("init with config permission: " + p.get<std::string>());
    requestPermissions_.push_back(p.get<std::string>());  // a repeated one is asked twice
  }
}

// Returns a copy, so the caller can use the list after the lock is gone.
std::vector<std::string> SDKProxyFacebook::requestPermissions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requestPermissions_;
}

std::optional<std::string> SDKProxyFacebook::lastRequestId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastRequestId_;
}

// Another type is answered with "{}"; an unknown platform or unreadable parameters give
// {"support": false}.
Bytes SDKProxyFacebook::sync_call(const std::string& type, const Bytes& params, const Bytes&) {
  if (type != "SYNC_IS_PLATFORM_SUPPORT") return "{}";
  std::optional<json> parsed = ParseJson(params);
  std::string platform = parsed && parsed->is_object() ? Text(*parsed, "platform") : std::string();
  IFacebook& kit = FacebookKit::Get();
  bool support = false;
  if (platform == "facebook_share_timeline") {
    support = kit.CanShow(FacebookDialog::Share);
  } else if (platform == "facebook_share_messenger") {
    support = kit.CanShow(FacebookDialog::Message);
  } else if (platform == "facebook_invite_gamerequest") {
    support = kit.CanShow(FacebookDialog::GameRequest);
  }
  return json{{"support", support}}.dump();
}

void SDKProxyFacebook::async_call(int32_t cid, const std::string& type, const Bytes& params, const Bytes& chunk) {
  if (type == "ASYNC_SHARE_TO_PLATFORM") {
    Share(cid, params, chunk);
  } else if (type == "ASYNC_INVITE_TO_PLATFORM") {
    Invite(cid, params);
  }
}

// A null body, for instance from a results text of "null", goes out as {}. With no delegate set
// the answer is dropped.
void SDKProxyFacebook::luaCallbackWithSuccess(bool success, int32_t cid, const json& body) {
  json answer = {{"code", success ? 0 : -1}, {"body", body.is_null() ? json::object() : body}};
  if (TriSDKDelegate* d = triSDKDelegate.load()) d->luaCallback(kName, cid, answer.dump(), std::nullopt);
}

// --- sharing -------------------------------------------------------------------------

void SDKProxyFacebook::Share(int32_t cid, const std::string& params, const std::string& chunk) {
  SdkLog("share params:" + params);
  std::optional<FacebookShareParams> p = ParseShareParams(params);
  // Stays empty for an unknown platform, which then fails the same check as unreadable parameters.
  std::optional<FacebookDialog> dialog;
  if (p && p->platform == "facebook_share_timeline") dialog = FacebookDialog::Share;
  if (p && p->platform == "facebook_share_messenger") dialog = FacebookDialog::Message;
  if (!p || !dialog) {
    luaCallbackWithSuccess(false, cid, ErrorBody(kInvalidParam, "invalid param"));
    return;
  }
  FacebookShareContent content;
  bool built = true;
  // Media and dialog together pick the content: no media means a link on either dialog, otherwise
  // Messenger gets a card and the timeline gets photos.
  if (p->media.empty()) {
    content.kind = FacebookShareContent::Kind::Link;
    content.contentUrl = p->contentUrl;
    built = !p->contentUrl.empty();
  } else if (*dialog == FacebookDialog::Message) {
    content.kind = FacebookShareContent::Kind::MessengerCard;
    content.title = p->title;
    content.subtitle = p->message;
    // The card's title doubles as the button label; without an address there is no button.
    if (!p->contentUrl.empty()) {
      content.buttonTitle = p->title;
      content.buttonUrl = p->contentUrl;
    }
    // The first address starting with "http", which covers "https", becomes the card's image. If
    // none fits, the card goes out without one.
    for (const auto& m : p->media) {
      if (m.type != "image_url") continue;
      if (m.url.rfind("http", 0) == 0) {
        content.imageUrl = m.url;
        break;
      }
      SdkLog("image url is not an http link:" + m.url);
    }
  } else {
    content.kind = FacebookShareContent::Kind::Photos;
  }
  if (!built) {
    luaCallbackWithSuccess(false, cid, ErrorBody(kInvalidParam, "invalid param"));
    return;
  }
  {
    // The cid is filed before the dialog opens, because the outcome finds it only by the share id
    // ("share-1", "share-2" and so on).
    std::lock_guard<std::mutex> lock(mutex_);
    content.shareId = "share-" + std::to_string(nextShareId_++);
    shareCallback_[content.shareId] = cid;
  }
  SdkLog("Facebook share:" + content.shareId);
  if (content.kind != FacebookShareContent::Kind::Photos) {
    ShowShare(*dialog, std::move(content), cid);
    return;
  }
  // Photos: chunk slices at once; image addresses are fetched off the main
  // thread, and the dialog shows once every fetch has ended.
  struct Gather {
    // Shared by the download callbacks, so it lives until the last of them is gone. An empty slot
    // in photos is a download that is pending or has failed.
    FacebookShareContent content;
    std::vector<std::optional<std::string>> photos;
    size_t waiting = 0;
  };
  auto gather = std::make_shared<Gather>();
  gather->content = std::move(content);
  std::vector<std::pair<size_t, std::string>> fetches;
  for (const auto& m : p->media) {
    if (m.type == "image_chunk") {
      std::optional<std::string> bytes = m.rangeValid ? ChunkSlice(chunk, m.index, m.length) : std::nullopt;
      if (!bytes) {
        SdkLog("image_chunk outside the chunk, skipped: index " + std::to_string(m.index) + " length " +
               std::to_string(m.length) + " of " + std::to_string(chunk.size()));
        continue;
      }
      gather->photos.push_back(std::move(bytes));
    } else if (m.type == "image_url") {
      // The slot is reserved now, so the photos keep the command's order however the downloads
      // end. For slice, address, slice, the address gets slot 1 and the second slice slot 2. A
      // skipped slice takes no slot.
      fetches.emplace_back(gather->photos.size(), m.url);
      gather->photos.emplace_back();
    }
  }
  // Drops the empty slots and moves the content out, so it must run only once. With no photo left
  // the dialog is still requested, and the kit's validation decides.
  auto finish = [this, gather, cid] {
    for (auto& photo : gather->photos) {
      if (photo) gather->content.photos.push_back(std::move(*photo));
    }
    ShowShare(FacebookDialog::Share, std::move(gather->content), cid);
  };
  if (fetches.empty()) {
    finish();
    return;
  }
  // Set to the full count before the first request goes out. Counting up inside the loop would let
  // a request that ends early reach 0 and show the dialog with photos missing.
  gather->waiting = fetches.size();
  for (const auto& [slot, url] : fetches) {
    auto request = engine::WebRequest::Get(url);
    auto op = request->SendWebRequest();
    op->AddCompleted([gather, slot = slot, url = url, finish](engine::AsyncOperation& done) {
      auto& r = *static_cast<engine::WebRequestAsyncOperation&>(done).webRequest();
      if (!r.isNetworkError() && !r.isHttpError()) {
        gather->photos[slot] = r.downloadHandler()->text();
      } else {
        SdkLog("image download failed, skipped: " + url);
      }
      // Failed downloads count down too, or one bad address would hold the dialog back for good.
      // The counter is not atomic, so the callbacks must run one at a time.
      if (--gather->waiting == 0) finish();
    });
  }
}

// Photo shares can arrive here from a download callback, after Share has returned. Only the
// timeline dialog is given a presenting view controller.
void SDKProxyFacebook::ShowShare(FacebookDialog dialog, FacebookShareContent content, int32_t cid) {
  ViewController* presenter =
      dialog == FacebookDialog::Share ? VantelSDKContext::sharedInstance().gameViewController() : nullptr;
  std::string shareId = content.shareId;
  std::optional<FacebookError> invalid = FacebookKit::Get().ShowShareDialog(
      dialog, content, presenter,
      [this, shareId](const FacebookDialogOutcome& outcome) { ShareOutcome(shareId, outcome); });
  // Without a validation error ShareOutcome gives the answer; going on here would answer twice.
  if (!invalid) return;
  SdkLog("Facebook share error:" + invalid->description.value_or(""));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shareCallback_.erase(shareId);
  }
  // A dialog that cannot show still answers, with its validation error.
  luaCallbackWithSuccess(false, cid, ErrorBody(*invalid));
}

// Takes the cid out of the map under the lock but answers after releasing it, because an answer
// may lead the scripts to start another share.
void SDKProxyFacebook::ShareOutcome(const std::string& shareId, const FacebookDialogOutcome& outcome) {
  int32_t cid = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = shareCallback_.find(shareId); it != shareCallback_.end()) {
      cid = it->second;
      shareCallback_.erase(it);
    }
  }
  switch (outcome.kind) {
    case FacebookDialogOutcome::Kind::Completed:
      luaCallbackWithSuccess(true, cid, ResultsObject(outcome.resultsJson));
      break;
    case FacebookDialogOutcome::Kind::Failed:
      luaCallbackWithSuccess(false, cid, ErrorBody(outcome.error));
      break;
    case FacebookDialogOutcome::Kind::Cancelled:
      // A cancelled share also logs the kit out and drops its token; a cancelled game request has
      // no such step, as Invite did this beforehand.
      FacebookKit::Get().LogOut();
      FacebookKit::Get().ClearCurrentAccessToken();
      luaCallbackWithSuccess(false, cid, ErrorBody(kShareCanceled, "share canceled"));
      break;
  }
}

// --- game requests ---------------------------------------------------------------------

void SDKProxyFacebook::Invite(int32_t cid, const std::string& params) {
  IFacebook& kit = FacebookKit::Get();
  kit.LogOut();
  kit.ClearCurrentAccessToken();
  json p = ParseOptions(params);
  FacebookGameRequest request{Text(p, "message"), Text(p, "title"), Text(p, "data")};
  {
    // Stored before the dialog is shown, since GameRequestOutcome gets no cid of its own and reads
    // it from here.
    std::lock_guard<std::mutex> lock(mutex_);
    gameRequestCbid_ = cid;  // a second invite takes the place of the first
  }
  std::optional<FacebookError> invalid =
      kit.ShowGameRequestDialog(request, [this](const FacebookDialogOutcome& outcome) { GameRequestOutcome(outcome); });
  if (!invalid) return;
  SdkLog("FBSDKGameRequestDialog can't show: " + invalid->description.value_or(""));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    gameRequestCbid_ = 0;
  }
  luaCallbackWithSuccess(false, cid, ErrorBody(*invalid));
}

// The slot is read and emptied in one locked step, so a stored cid serves one outcome.
void SDKProxyFacebook::GameRequestOutcome(const FacebookDialogOutcome& outcome) {
  int32_t cid;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cid = gameRequestCbid_;
    gameRequestCbid_ = 0;
  }
  switch (outcome.kind) {
    case FacebookDialogOutcome::Kind::Completed:
      SdkLog("GameReques succ :" + outcome.resultsJson);
      luaCallbackWithSuccess(true, cid, ResultsObject(outcome.resultsJson));
      break;
    case FacebookDialogOutcome::Kind::Failed:
      SdkLog("GameReques failed :" + outcome.error.description.value_or(""));
      luaCallbackWithSuccess(false, cid, ErrorBody(outcome.error));
      break;
    case FacebookDialogOutcome::Kind::Cancelled:
      SdkLog("GameReques Canceled");
      luaCallbackWithSuccess(false, cid, ErrorBody(kShareCanceled, "share canceled"));
      break;
  }
}

// An address without a request id leaves an earlier stored id in place; a new id replaces it.
void SDKProxyFacebook::handleOpenURLLink(const std::string& url) {
  std::optional<std::string> id = GameRequestIdOf(url);
  if (!id) return;
  std::lock_guard<std::mutex> lock(mutex_);
  lastRequestId_ = std::move(id);
}

void SDKProxyFacebook::handleGameRequestOnLogin() {
  std::optional<std::string> id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = std::move(lastRequestId_);
    // A moved-from optional still has a value, so without the reset the next login would look up a
    // leftover id.
    lastRequestId_.reset();
  }
  if (!id) return;
  // The id has already left the adapter, so a failed lookup is not repeated at the next login.
  FacebookKit::Get().GraphRequest(*id, [this](const std::string& result, const std::optional<FacebookError>& error) {
    if (error) return;  // no event
    std::optional<json> parsed = ParseJson(result);
    // A parsed result goes out as compact JSON; text that does not parse is passed on as it came.
    std::string text = parsed ? parsed->dump() : result;
    if (TriSDKDelegate* d = triSDKDelegate.load()) {
      d->luaEvent(kName, "EVT_FACEBOOK_GAMEREQUEST_PULLUP", text, std::nullopt);
    }
  });
}

// --- application ---------------------------------------------------------------------------

bool SDKProxyFacebook::didFinishLaunchingWithOptions(const LaunchOptions& options) {
  IFacebook& kit = FacebookKit::Get();
  kit.DidFinishLaunching(options);
  // A deferred link is fetched only when the launch did not come with an address of its own.
  if (options.count(kLaunchUrlKey) == 0) {
    kit.FetchDeferredAppLink([](const std::optional<std::string>& url, const std::optional<FacebookError>& error) {
      if (error) SdkLog("Received error while fetching deferred app link " + error->description.value_or(""));
      if (url) {
        SdkLog("open deferred app link: " + *url);
        Sysinfo::openUrl(*url);
      }
    });
  }
  return true;
}

// The request id is stored whatever the kit says about the address; the return value is the kit's
// answer alone.
bool SDKProxyFacebook::openURLWithOptions(const std::string& url, const LaunchOptions&) {
  handleOpenURLLink(url);
  return FacebookKit::Get().OpenUrl(url);
}

bool SDKProxyFacebook::openURLSourceApplication(const std::string& url, const std::string&, const std::string&) {
  bool answer = FacebookKit::Get().OpenUrl(url);
  handleOpenURLLink(url);
  return answer;
}

}  // namespace kestrel::platform::sdk
