#pragma once
// Sorts the graphics processor into tier 0 (weakest) to 3 (strongest) from
// the name its driver reports. Only the text is read: the name is split into
// words, a family word picks the rule, and the rule reads a model number.

#include <string>
#include <string_view>
#include <vector>

namespace kestrel::render {

class DeviceTier {
 public:
  /// The characters the lower-cased name is split at.
  static constexpr std::string_view kSeparators = " -_()/,";
  /// A first word containing this is a software renderer: tier 0.
  static constexpr std::string_view kExclusionWord = "software";
  static constexpr std::string_view kFamilyA = "adreno";
  static constexpr std::string_view kFamilyB1 = "powervr";
  static constexpr std::string_view kFamilyB2 = "imagination";
  static constexpr std::string_view kFamilyB3 = "sgx";
  static constexpr std::string_view kFamilyC1 = "arm";
  static constexpr std::string_view kFamilyC2 = "mali";
  static constexpr std::string_view kFamilyD1 = "nvidia";
  static constexpr std::string_view kFamilyD2 = "tegra";
  static constexpr std::string_view kFamilyE = "apple";
  /// Anywhere in a family-B name: the lower thresholds apply.
  static constexpr std::string_view kFamilyBMarker = "plus";
  /// A family-B word that means an old core: tier 0.
  static constexpr std::string_view kFamilyBExclusion = "mbx";
  /// Removed from the family-E generation word before it is read ("a10x" reads 10).
  static constexpr std::string_view kFamilyEFind = "x";
  static constexpr std::string_view kFamilyEReplace = "";
  /// Preference written by the family-A rule: 1 for the 610 to 615 models, else 0.
  static constexpr const char* kFamilyAFlagKey = "GpuFamilyAFlag";
  static constexpr std::string_view kListedModelA = "iPad";
  static constexpr std::string_view kListedModelB = "iPod";

  static int Detect(std::string_view name);
  /// A signed decimal 32-bit integer with surrounding white space allowed;
  /// false and 0 for anything else (empty, letters, overflow).
  static bool TryParseInt(std::string_view text, int& value);
  /// Whether the device model names one of the two listed models.
  static bool IsListedModel();

  static int DetectFamilyA(const std::vector<std::string>& words);
  static int DetectFamilyB(const std::vector<std::string>& words);
  static int DetectFamilyC(const std::vector<std::string>& words);
  static int DetectFamilyD(const std::vector<std::string>& words);
  static int DetectFamilyE(const std::vector<std::string>& words);

  /// The lower-cased name cut at every separator, empty pieces kept.
  static std::vector<std::string> SplitWords(std::string_view name);
};

}  // namespace kestrel::render
