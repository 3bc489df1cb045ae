#pragma once
// Conversions between UTF-8 (the scripts' and the assets' texts) and the
// 16-bit code units the word searches work on.

#include <string>
#include <string_view>

namespace kestrel::ui {

/// Ill-formed UTF-8 becomes U+FFFD (one per maximal ill-formed subpart);
/// characters above U+FFFF become surrogate pairs.
std::u16string Utf16(std::string_view utf8);
/// Appends one code point (a pair above U+FFFF).
void AppendCodePoint(char32_t cp, std::u16string& out);
/// Pairs become one character; a lone surrogate becomes U+FFFD.
std::string Utf8(std::u16string_view units);

}  // namespace kestrel::ui
