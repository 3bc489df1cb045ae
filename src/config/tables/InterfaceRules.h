#pragma once
// Rules over the interface tables: which assets a portrait shows, and the
// slider defaults of the two settings panels with the first panel's group
// mode factors.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/tables/tables_fwd.gen.h"

namespace kestrel::config {

// ---- portraits (ConfigTable63 icons, ConfigTable48 frames)

constexpr const char* kPortraitBasePrefab = "ui/portrait/portrait";
constexpr const char* kPortraitIconFolder = "ui/portrait/icons/";
constexpr const char* kPortraitFrameFolder = "ui/portrait/frames/";

/// A picture address the web image cache downloads: "http://" or "https://"
/// (any letter case) followed by at least one character.
bool IsWebImageAddress(std::string_view address);

/// The assets of one portrait.
struct PortraitAssets {
  /// The picture address stands in for the icon.
  bool WebImage = false;
  /// The icon sprite under the icon folder; empty for none (the icon image is switched off).
  std::string IconPath;
  /// The frame prefab under the frame folder; empty for none (the frame holder is emptied).
  std::string FramePath;
};

/// The portrait's assets. Id 0 is no icon or no frame and is not looked up;
/// with a web image address the icon id is not looked up at all. Nothing when
/// an id that is looked up has no row: the portrait is then left as it was.
std::optional<PortraitAssets> ResolvePortrait(int32_t iconId, int32_t frameId, std::string_view pictureAddress,
                                              const ConfigTable63* icons, const ConfigTable48* frames);

// ---- settings defaults (ConfigTable75, ConfigTable79)

constexpr float kFirstPanelMin = 1.0f;
constexpr float kFirstPanelMax = 300.0f;
constexpr float kSecondPanelMin = 0.0f;
constexpr float kSecondPanelMax = 100.0f;
constexpr int32_t kModeOneFactorId = 2100;
constexpr int32_t kModeTwoFactorId = 2101;
/// Group mode of the second panel's groups: no factor, no slider changes.
constexpr int kFixedGroupMode = 3;

/// The ids of one group (0..3) of the first panel, the groups in the order of
/// the settings section: group 0 (2200-2203, 2212, 2213), group 1 (2204-2207,
/// 2214, 2215), group 2 (2208, 2209) and group 3 (2210, 2211); empty for another group.
std::span<const int32_t> FirstPanelGroupIds(int group);
/// The second panel's default ids: group 0 (1-4), group 1 (5, 6).
std::span<const int32_t> SecondPanelDefaultIds();

/// A slider default of the first panel. A missing row is logged naming the
/// id and gives the range's midpoint.
float FirstPanelDefault(const ConfigTable75* table, int32_t id);
/// A slider default of the second panel, likewise.
float SecondPanelDefault(const ConfigTable79* table, int32_t id);
/// The factor of a group mode: 1 for mode 0, row 2100 for mode 1, row 2101
/// for mode 2; nothing for another mode. A missing factor row is logged
/// naming the id and counts as 1.
std::optional<float> GroupModeFactor(const ConfigTable75* table, int mode);
/// What setting a group's mode puts into one of its sliders: the slider's
/// default times the mode's factor, clamped to the slider's limits (the first
/// panel's are 1..300). Nothing for a mode without a factor (the slider keeps
/// its value).
std::optional<float> SliderValueForMode(const ConfigTable75* table, float defaultValue, int mode,
                                        float minimum = kFirstPanelMin, float maximum = kFirstPanelMax);

/// The default settings sections: the first panel's sixteen values in
/// section order, and the second panel's six.
std::vector<float> FirstPanelDefaults(const ConfigTable75* table);
std::vector<float> SecondPanelDefaults(const ConfigTable79* table);

}  // namespace kestrel::config
