#pragma once
// The character tables of the word searches, generated at build time from
// the Unicode data files (tools/chartables).

namespace kestrel::ui::tables {

constexpr char16_t kIdeographFirst = 0x4E00;
constexpr char16_t kIdeographLast = 0x9FA5;
constexpr int kIdeographCount = kIdeographLast - kIdeographFirst + 1;  // 20,902

/// Enclosed and compatibility forms of U+24EA..U+3228 with a plain form,
/// ascending, and their plain forms (already folded) at the same index.
extern const int kEnclosedCount;
extern const char16_t kEnclosedSource[];
extern const char16_t kEnclosedTarget[];
/// Entry i folds U+4E00 + i (a simplified variant, or the ideograph itself).
extern const char16_t kIdeographFold[kIdeographCount];
/// Entry i maps U+4E00 + i to a traditional variant (or itself).
extern const char16_t kIdeographMap[kIdeographCount];
/// Class code of ASCII 0..126: letters 97, digits 49, the rest 48.
extern const char16_t kAsciiClass[127];

}  // namespace kestrel::ui::tables
