/*
 * Overwrites a settings record through the record's own Fields method, with values built from a
 * running count. The record calls operator() back for each field it visits, and Set picks a value
 * by type, going down into inner records and sequences. One object should serve one record, as
 * both counts carry on from call to call.
 */
#pragma once
// Gives every field of a settings record a distinct value other than its
// default, so a round trip shows each field.

#include <string>
#include <type_traits>

#include "settings/AssetFields.h"

namespace kestrel::settings::testing {

struct Perturb {
  int n = 0;
  int topLevel = 0;
  bool nested = false;

  template <class F>
  void operator()(const char*, F& field) {
    // Set hands this same visitor to inner records, so their fields arrive here too; they come
    // with nested set and are left out of topLevel.
    if (!nested) ++topLevel;
    // The old value is put back, not plain false, so that the second field of an inner record
    // still counts as nested.
    const bool outer = nested;
    nested = true;
    Set(field);
    nested = outer;
  }

  template <class F>
  void Set(F& f) {
    ++n;
    // The third value set, for example, gives 3 * 0.37 + 0.001 = 1.111. The small offset keeps the
    // floats off round numbers.
    const float v = static_cast<float>(n) * 0.37f + 0.001f;
    if constexpr (asset_fields::IsRecord<F>::value) {
      f.Fields(*this);
    } else if constexpr (asset_fields::IsSequence<F>::value) {
      // A resizable sequence may be empty by default and would then show nothing, so it gets two
      // elements. A std::array has a fixed size and no resize.
      if constexpr (!asset_fields::IsStdArray<F>::value) f.resize(2);
      for (auto& e : f) Set(e);
    } else if constexpr (std::is_same_v<F, bool>) {
      f = !f;
    } else if constexpr (std::is_same_v<F, float>) {
      f = v;
    } else if constexpr (std::is_integral_v<F>) {
      f = static_cast<F>(n);
    } else if constexpr (std::is_same_v<F, std::string>) {
      f = "text " + std::to_string(n);
    } else if constexpr (std::is_same_v<F, engine::Color>) {
      f = {v, v + 1, v + 2, v + 3};
    } else if constexpr (std::is_same_v<F, engine::Vector2>) {
      f = {v, -v};
    } else if constexpr (std::is_same_v<F, engine::Vector3>) {
      f = {v, -v, v * 2};
    } else {
      f.x = v;
      f.y = -v;
      if constexpr (std::is_same_v<F, engine::Rect>) {
        f.width = v * 3;
        f.height = v * 4;
      } else {
        f.z = v * 5;
        f.w = v * 6;
      }
    }
  }
};

}  // namespace kestrel::settings::testing
