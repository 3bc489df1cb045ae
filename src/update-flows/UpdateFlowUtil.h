#pragma once
// Small helpers the two update flows share.

#include <string>
#include <string_view>

#include "app/boot/UpdateRecords.h"

namespace kestrel::app::flowutil {

/// Every backslash as the path separator.
std::string Slashes(std::string text);
/// A plain path as a file address; addresses with a scheme stay as they are.
std::string AsAddress(const std::string& pathOrUrl);
/// `base` and `name` joined with exactly one '/'.
std::string JoinUrl(const std::string& base, const std::string& name);
/// True for 32 hexadecimal digits.
bool IsMd5Text(std::string_view text);
/// The entry's folder and name stay inside the target folder (relative, no
/// "..", no drive or scheme, no separator in the name) and its hash is an MD5.
bool IsSafeEntry(const ResourceEntry& entry);
/// An address the client may fetch: http or https with a host.
bool IsWebAddress(std::string_view address);
/// "<digits>%" of done / total (0 when total is 0).
std::string PercentText(int done, int total);
/// A regular file exists at `path`.
bool FileExists(const std::string& path);

}  // namespace kestrel::app::flowutil
