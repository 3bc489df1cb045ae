#pragma once
// Use and ammunition counts, where a negative count means unlimited.

#include <cstdint>

namespace kestrel {

/// Counts in which a negative value is unlimited.
namespace counts {
constexpr int32_t kUnlimited = -1;
inline bool IsUnlimited(int32_t c) { return c < 0; }
/// count + n: unlimited stays unlimited; a negative n gives unlimited; never below 0.
int32_t Add(int32_t count, int32_t n);
/// count - n: unlimited stays unlimited; a negative n gives unlimited; never below 0.
int32_t Subtract(int32_t count, int32_t n);
/// a + b of two counts: an unlimited one wins (the first before the second).
int32_t AddCounts(int32_t a, int32_t b);
/// a - b of two counts: an unlimited one wins (the first before the second).
int32_t SubtractCounts(int32_t a, int32_t b);
/// value - count: a negative value is unlimited, an unlimited count stays; never below 0.
int32_t IntMinusCount(int32_t value, int32_t count);
/// a > b: unlimited is above every finite count and equal to itself.
bool Greater(int32_t a, int32_t b);
}  // namespace counts

}  // namespace kestrel
