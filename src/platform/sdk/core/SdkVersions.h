#pragma once
// Versions of the SDK layer. The banners are carried in the executable for
// whoever inspects it; no code reads them.

namespace kestrel::platform::sdk {

inline constexpr const char* kBaseVersion = "2.0.6";
inline constexpr const char* kBaseBanner = "SDK_VER:VANTELSDK_BASE=2.0.6";
/// The script module's version (its marker is "_VANTELSDK_VERSION").
inline constexpr const char* kModuleVersion = "2.1.3";
/// What `bin_version` answers.
inline constexpr const char* kBinVersion = "1.0.0";

}  // namespace kestrel::platform::sdk
