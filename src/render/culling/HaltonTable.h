#pragma once
// A table of Halton values, as the visibility probe fills one for every four screen pixels.

namespace kestrel::render {

/// Writes the Halton value of every index below `count` in `base` (2 or more) to `out`. Each value
/// is bit for bit VisibilityProbe::Halton(index, base): the digit factors are divided out once and
/// the sums are formed in the same order.
void FillHalton(float* out, int count, int base);

}  // namespace kestrel::render
