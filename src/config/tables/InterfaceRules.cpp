/*
 * Resolves portrait ids to asset paths and supplies the default values of the settings sliders. A
 * portrait is resolved as a whole, so one failed lookup discards the result. Slider lookups
 * instead log a missing row and go on with a substitute number. The two id arrays set the order of
 * both the id spans and the default lists, so the positions in them correspond.
 */
#include "config/tables/InterfaceRules.h"

#include <cctype>

#include "config/tables/interface_tables.gen.h"
#include "core/Log.h"

namespace kestrel::config {

namespace {
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // Just the text is lowered, so the prefix must be passed in lower case. The cast matters
    // because std::tolower is undefined for negative values other than EOF.
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// The order is by group, not by number: 2212 and 2213 follow 2203 because they belong to group 0.
// FirstPanelGroupIds cuts this array by position, so moving an id can put it in another group.
constexpr std::array<int32_t, 16> kFirstPanelIds{2200, 2201, 2202, 2203, 2212, 2213, 2204, 2205,
                                                 2206, 2207, 2214, 2215, 2208, 2209, 2210, 2211};
constexpr std::array<int32_t, 6> kSecondPanelIds{1, 2, 3, 4, 5, 6};

template <class Table>
float DefaultOr(const Table* table, int32_t id, float low, float high, const char* panel) {
  if (const auto* row = table ? table->GetRow(id) : nullptr) return row->GetValue();
  // The limits 1 and 300 give 150.5, and 0 and 100 give 50.
  const float midpoint = (low + high) / 2;
  Log::ErrorFormat("settings defaults: {0} has no row {1}; using {2}", panel, id, midpoint);
  return midpoint;
}
}  // namespace

bool IsWebImageAddress(std::string_view address) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (address.size() > scheme.size() && StartsWithNoCase(address, scheme)) return true;
  }
  return false;
}

std::optional<PortraitAssets> ResolvePortrait(int32_t iconId, int32_t frameId, std::string_view pictureAddress,
                                              const ConfigTable63* icons, const ConfigTable48* frames) {
  PortraitAssets assets;
  assets.WebImage = IsWebImageAddress(pictureAddress);
  // A web picture skips the icon lookup, so an unknown icon id cannot fail the portrait; the frame
  // is still checked.
  if (!assets.WebImage && iconId != 0) {
    const ConfigRow63* icon = icons ? icons->GetRow(iconId) : nullptr;
    if (!icon) return std::nullopt;
    // An empty name leaves the path empty; joining it would yield the bare folder.
    if (!icon->GetIconName().empty()) assets.IconPath = kPortraitIconFolder + icon->GetIconName();
  }
  if (frameId != 0) {
    const ConfigRow48* frame = frames ? frames->GetRow(frameId) : nullptr;
    if (!frame) return std::nullopt;
    if (!frame->GetFramePrefabName().empty()) assets.FramePath = kPortraitFrameFolder + frame->GetFramePrefabName();
  }
  return assets;
}

std::span<const int32_t> FirstPanelGroupIds(int group) {
  // The fifth entry closes the last group, as a group ends where the next begins: group 1 starts
  // at 6 and has 12 - 6 = 6 ids.
  static constexpr size_t kStart[] = {0, 6, 12, 14, 16};
  if (group < 0 || group > 3) return {};
  return std::span<const int32_t>(kFirstPanelIds).subspan(kStart[group], kStart[group + 1] - kStart[group]);
}

std::span<const int32_t> SecondPanelDefaultIds() { return kSecondPanelIds; }

float FirstPanelDefault(const ConfigTable75* table, int32_t id) {
  return DefaultOr(table, id, kFirstPanelMin, kFirstPanelMax, "the first panel");
}

float SecondPanelDefault(const ConfigTable79* table, int32_t id) {
  return DefaultOr(table, id, kSecondPanelMin, kSecondPanelMax, "the second panel");
}

std::optional<float> GroupModeFactor(const ConfigTable75* table, int mode) {
  if (mode == 0) return 1.0f;
  if (mode != 1 && mode != 2) return std::nullopt;
  const int32_t id = mode == 1 ? kModeOneFactorId : kModeTwoFactorId;
  if (const ConfigRow75* row = table ? table->GetRow(id) : nullptr) return row->GetValue();
  Log::ErrorFormat("settings defaults: no mode factor row {0}; using 1", id);
  return 1.0f;
}

std::optional<float> SliderValueForMode(const ConfigTable75* table, float defaultValue, int mode, float minimum,
                                        float maximum) {
  auto factor = GroupModeFactor(table, mode);
  if (!factor) return std::nullopt;
  // With the limits 1 to 300, a default of 200 and a factor of 2 give 400, which is cut to 300.
  const float value = defaultValue * *factor;
  // Written so that a value that is not a number ends at the lower end.
  return value > maximum ? maximum : value >= minimum ? value : minimum;
}

std::vector<float> FirstPanelDefaults(const ConfigTable75* table) {
  std::vector<float> values;
  for (int32_t id : kFirstPanelIds) values.push_back(FirstPanelDefault(table, id));
  return values;
}

std::vector<float> SecondPanelDefaults(const ConfigTable79* table) {
  std::vector<float> values;
  for (int32_t id : kSecondPanelIds) values.push_back(SecondPanelDefault(table, id));
  return values;
}

}  // namespace kestrel::config
