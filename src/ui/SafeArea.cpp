/*
 * Turns packaged JSON and the engine's screen figures into left and right insets and writes them
 * into rect offsets. The parsers throw on malformed input, while the loaders catch, log and leave
 * a defined state. Settings and device table must be loaded before Compute, which takes the margin
 * from the one and looks up the model in the other; its result waits in left_, right_ and
 * screenSize_ for Apply. Apply does not consult the adapted names, so a caller asks IsAdapted
 * itself. The scaler at the end shares no state with the manager.
 */
#include "ui/SafeArea.h"

#include <cctype>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "engine/Transform.h"
#include "session/AssetProvider.h"
#include "ui/UIRoot.h"

namespace kestrel::ui {

namespace {

using nlohmann::json;

// Parsing runs with exceptions off, so malformed text comes back as a discarded value and is
// turned into an error naming the text concerned.
json ParseJson(std::string_view text, const char* what) {
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) throw std::invalid_argument(std::string(what) + " is not JSON");
  return root;
}

// An absent key and an explicit null count as the same thing. The pointer leads into the given
// object and is good only while that object lives.
const json* Member(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Only an absent or null key takes the fallback; a value of another type, such as 1 or "true",
// throws instead of being converted.
bool BoolOf(const json& object, const char* key, bool fallback) {
  const json* v = Member(object, key);
  if (!v) return fallback;
  if (!v->is_boolean()) throw std::invalid_argument(std::string("\"") + key + "\" is not true or false");
  return v->get<bool>();
}

// A value written as 12.0 is refused like 12.5, because the parser stores both as floating point.
int IntOf(const json& v, const char* key) {
  if (!v.is_number_integer()) throw std::invalid_argument(std::string("\"") + key + "\" holds a value that is no whole number");
  json::number_integer_t n = v.get<json::number_integer_t>();
  if (n < INT32_MIN || n > INT32_MAX) throw std::invalid_argument(std::string("\"") + key + "\" is out of range");
  return static_cast<int>(n);
}

// An absent list gives nullopt and [] gives an empty vector. Compute depends on the difference:
// without a list it stops, with a short one it fills in defaults.
std::optional<std::vector<int>> IntsOf(const json& object, const char* key) {
  const json* v = Member(object, key);
  if (!v) return std::nullopt;
  if (!v->is_array()) throw std::invalid_argument(std::string("\"") + key + "\" is not a list");
  std::vector<int> out;
  for (const json& e : *v) out.push_back(IntOf(e, key));
  return out;
}

std::vector<std::string> StringsOf(const json& v, const char* what) {
  if (!v.is_array()) throw std::invalid_argument(std::string(what) + " is not a list");
  std::vector<std::string> out;
  for (const json& e : v) {
    if (!e.is_string()) throw std::invalid_argument(std::string(what) + " holds a value that is no text");
    out.push_back(e.get<std::string>());
  }
  return out;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, so bytes above 127 pass through
  // unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

/// The text of a packaged asset, read once and given back; null when it cannot be had.
std::optional<std::string> ReadText(const char* path) {
  session::AssetHolder holder;
  engine::Ref<engine::TextAsset> text = holder.Load<engine::TextAsset>(path);
  if (!text) return std::nullopt;
  // The returned string is the caller's own, so it outlives the holder that ends here.
  return text->text();
}

/// Empties a list, then fills it from a packaged text; a text that does not
/// read leaves it empty, logged. A missing asset is the provider's to report.
template <class Empty, class Fill>
void LoadList(const char* path, const char* what, Empty empty, Fill fill) {
  // Emptying comes before the path and asset checks, so a null path or a missing asset also drops
  // the earlier contents.
  empty();
  if (!path) return;
  std::optional<std::string> text = ReadText(path);
  if (!text) return;
  try {
    fill(*text);
  } catch (const std::exception& e) {
    // A fill that throws partway may have stored entries already; the list ends up complete or
    // empty, not in between.
    empty();
    Log::Error(std::string("safe area: ") + what + " unreadable: " + e.what());
  }
}

}  // namespace

// Keys that are absent keep their defaults, so {} gives disabled settings with a margin of 19.
SafeAreaConfig SafeAreaManager::ParseConfig(std::string_view text) {
  json root = ParseJson(text, "the safe-area settings");
  if (!root.is_object()) throw std::invalid_argument("the safe-area settings are not an object");
  SafeAreaConfig config;
  config.enabled = BoolOf(root, "enabled", false);
  config.ignoreSystemSafeArea = BoolOf(root, "ignoreSystemSafeArea", false);
  if (const json* margin = Member(root, "margin")) config.margin = IntOf(*margin, "margin");
  return config;
}

// One malformed row rejects the whole table, but a row lacking keys is accepted and its optional
// fields stay unset for the later steps to judge.
std::vector<DeviceScreenEntry> SafeAreaManager::ParseDeviceTable(std::string_view text) {
  json root = ParseJson(text, "the device table");
  if (!root.is_array()) throw std::invalid_argument("the device table is not a list");
  std::vector<DeviceScreenEntry> rows;
  for (const json& row : root) {
    if (!row.is_object()) throw std::invalid_argument("a device table row is not an object");
    DeviceScreenEntry entry;
    if (const json* name = Member(row, "name")) {
      if (!name->is_string()) throw std::invalid_argument("a device name is not text");
      entry.name = name->get<std::string>();
    }
    if (const json* models = Member(row, "models")) entry.models = StringsOf(*models, "a device's models");
    entry.screenSize = IntsOf(row, "screenSize");
    entry.insets = IntsOf(row, "insets");
    entry.enabled = BoolOf(row, "enabled", false);
    rows.push_back(std::move(entry));
  }
  return rows;
}

std::vector<std::string> SafeAreaManager::ParseNames(std::string_view text) {
  return StringsOf(ParseJson(text, "the adapted view names"), "the adapted view names");
}

void SafeAreaManager::Init() {
  LoadConfig(kConfigPath);
  LoadDeviceTable(kDeviceTablePath);
  LoadAdaptedNames(kNamesPath);
  // Compute raises this flag but has early returns that leave it as it was, so it is lowered
  // first; otherwise a repeated Init could keep an old true.
  computed_ = false;
  Compute(engine::SystemInfo::deviceModel());
}

void SafeAreaManager::Clear() {
  deviceTable_.clear();
  adaptedNames_.clear();
}

void SafeAreaManager::LoadConfig(const char* path) {
  // A null path keeps the current settings, unlike the two lists, which are emptied. A missing
  // asset is thrown below so that it shares the handling of unreadable text.
  if (!path) return;
  try {
    std::optional<std::string> text = ReadText(path);
    if (!text) throw std::invalid_argument(std::string("no asset at ") + path);
    config_ = ParseConfig(*text);
  } catch (const std::exception& e) {
    config_.reset();
    Log::Error(std::string("safe area: settings unreadable: ") + e.what());
  }
}

void SafeAreaManager::LoadDeviceTable(const char* path) {
  LoadList(path, "device table", [this] { deviceTable_.clear(); }, [this](const std::string& text) {
    for (DeviceScreenEntry& row : ParseDeviceTable(text)) {
      // A row skipped here gets no key, so unless another row lists the model, Compute falls back
      // to the engine's safe area.
      if (!row.models || !row.enabled) continue;
      for (const std::string& model : *row.models) {
        std::string key = Lower(model);
        // The row is copied under each model, so it must not be moved from inside this loop.
        if (!key.empty()) deviceTable_[key] = row;  // a later row wins
      }
    }
  });
}

void SafeAreaManager::LoadAdaptedNames(const char* path) {
  LoadList(path, "view names", [this] { adaptedNames_.clear(); }, [this](const std::string& text) {
    for (std::string& name : ParseNames(text)) adaptedNames_.insert(std::move(name));
  });
}

// Takes one of two routes. A table row with size 2400 by 1080, left inset 100 and margin 19 gives
// a reduction of 19 * 2400 / 1920 = 23.75, so left is 76.25. Without a row, a 2400-pixel screen
// whose safe area starts at 100 uses whole-number division, so the reduction is 23 and left is 77.
void SafeAreaManager::Compute(const std::string& deviceModel) {
  const int width = engine::Screen::width();
  const int height = engine::Screen::height();
  screenSize_ = {static_cast<float>(width), static_cast<float>(height)};
  // Zeroed ahead of the early returns, so insets from a previous call do not survive a run that
  // adapts nothing.
  left_ = right_ = top_ = bottom_ = 0;
  float left = 0, right = 0;
  std::string key = Lower(deviceModel);
  auto row = key.empty() ? deviceTable_.end() : deviceTable_.find(key);
  if (row != deviceTable_.end()) {
    const DeviceScreenEntry& entry = row->second;
    // A listed device without its figures is not adapted, whatever the engine reports.
    if (!entry.screenSize || !entry.insets) return;
    const std::vector<int>& size = *entry.screenSize;
    const std::vector<int>& insets = *entry.insets;
    // Short lists are filled up: a size of [2400] takes its height from the real screen, and a
    // missing left or right inset counts as 0.
    float w = size.size() >= 1 ? static_cast<float>(size[0]) : screenSize_.x;
    float h = size.size() >= 2 ? static_cast<float>(size[1]) : screenSize_.y;
    screenSize_ = {w, h};
    left = insets.size() >= 3 ? static_cast<float>(insets[2]) : 0;
    right = insets.size() >= 4 ? static_cast<float>(insets[3]) : 0;
    float r = static_cast<float>(Margin()) * w / 1920.0f;
    left -= r;
    right -= r;
  } else {
    if (IgnoreSystemSafeArea()) return;
    engine::Rect safe = engine::Screen::safeArea();
    // A safe area as large as the screen needs no adapting; returning before computed_ is raised
    // also keeps the margin from being applied.
    if (safe.width == screenSize_.x && safe.height == screenSize_.y) return;
    const long long r = static_cast<long long>(Margin()) * width / 1920;
    left = safe.x - static_cast<float>(r);
    right = static_cast<float>(width) - safe.width - safe.x - static_cast<float>(r);
  }
  left_ = left;
  right_ = right;
  computed_ = true;
}

SafeAreaManager& SafeAreaManager::Instance() {
  // Created on the first call and never deleted, so it stays usable while other static objects are
  // destroyed at exit.
  static auto* instance = new SafeAreaManager();
  return *instance;
}

// Bypasses the assets and raises computed_, so Apply can work at once if the given settings are
// enabled. The device table is left untouched.
void SafeAreaManager::Configure(std::optional<SafeAreaConfig> config, std::set<std::string> adaptedNames,
                                engine::Vector2 screenSize, float left, float right) {
  config_ = config;
  adaptedNames_ = std::move(adaptedNames);
  screenSize_ = screenSize;
  left_ = left;
  right_ = right;
  computed_ = true;
}

// Assigns in place, so references obtained from Instance stay valid.
void SafeAreaManager::Reset() { *this = SafeAreaManager(); }

bool SafeAreaManager::IsAdapted(const std::string& name) const {
  return IsEnabled() && adaptedNames_.count(name) != 0;
}

void SafeAreaManager::Apply(const engine::Ref<engine::RectTransform>& rect, bool scaled) const {
  if (!IsEnabled() || !computed_) return;
  engine::RectTransform* r = rect.get();
  if (!r || !r->transform()->parent()) return;
  engine::Ref<engine::RectTransform> parent = engine::RectTransform::Of(r->transform()->parent().get());
  // Both sizes are divisors below, and they can be zero, for instance before anything was
  // computed.
  if (!parent || screenSize_.x <= 0 || screenSize_.y <= 0) return;
  const float sx = parent->rect().width / screenSize_.x;
  const float sy = parent->rect().height / screenSize_.y;
  // Screen pixels become parent units by the ratio of widths: on a 2400-pixel screen with a parent
  // 1200 wide, a left inset of 76 becomes 38. The upper corner moves inwards with negative values,
  // hence the minus signs.
  engine::Vector2 min{sx * left_, sy * bottom_};
  engine::Vector2 max{-(sx * right_), -(sy * top_)};
  if (!scaled) {
    r->SetOffsetMin(min);
    r->SetOffsetMax(max);
    return;
  }
  engine::Vector3 scale = r->transform()->localScale();
  // With a uniform scale of 0.8, an inset of 40 parent units is added as 50. A scale of zero or
  // less is passed over, which rules out division by zero.
  if (scale.x > 0) r->SetOffsetMin(r->offsetMin() + min / scale.x);
  if (scale.y > 0) r->SetOffsetMax(r->offsetMax() + max / scale.y);
}

bool WideScreenScaler::Apply() {
  // Looked up on first use and then kept; Clone clears it so that a copy finds its own rect.
  if (!rect_) rect_ = gameObject()->GetComponent<engine::RectTransform>();
  if (!rect_) return false;
  // Writing a scale below would bring a rect hidden by zero scale back into view.
  if (rect_->transform()->localScale() == engine::Vector3(0, 0, 0)) return false;
  engine::Ref<UIRoot> root = UIRoot::GetInstance();
  engine::Ref<engine::Canvas> canvas = root ? root->GetCanvas() : nullptr;
  if (!canvas) {
    Log::Error("WideScreenScaler: the interface root has no canvas");
    return false;
  }
  // Both figures are stored before the width test, so the getters report them even when nothing is
  // shrunk. After an earlier return they keep their previous values.
  canvasScale_ = canvas->scaleFactor;
  widthRatio_ = static_cast<float>(engine::Screen::width()) / kReferenceWidth;
  if (widthRatio_ >= canvasScale_) return false;
  // The canvas scale exceeds the ratio here, so h is below 1: a 1440-pixel screen gives 0.75, and
  // with a canvas scale of 1 h is 0.75.
  const float h = widthRatio_ / canvasScale_;
  rect_->transform()->SetLocalScale({h, h, h});
  engine::Vector2 size = root->GetRootSize();
  const float dx = (1 - h) * size.x / (2 * h);
  const float dy = scaleVertically ? (1 - h) * size.y / (2 * h) : 0;
  rect_->SetOffsetMin({dx, dy});
  rect_->SetOffsetMax({-dx, -dy});
  return true;
}

}  // namespace kestrel::ui
