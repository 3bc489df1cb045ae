#pragma once
// Vector arrays in a material property block, as instanced draws read them:
// element i is the block's vector "name[i]" and the length its float
// "name.length"; element 0 is also the plain vector "name", for shaders that
// read one value. Setting an array replaces the previous one of that name.

#include <string_view>
#include <vector>

#include "engine/Material.h"

namespace kestrel::engine {

class ShaderArrays {
 public:
  static void SetVectorArray(MaterialPropertyBlock& block, std::string_view name, const std::vector<Vector4>& values);
  /// Empty when the block holds no array of that name.
  static std::vector<Vector4> GetVectorArray(const MaterialPropertyBlock& block, std::string_view name);
};

}  // namespace kestrel::engine
