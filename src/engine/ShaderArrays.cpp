/*
 * Stores a vector array in a property block as separate properties, one per element plus a length,
 * and reads it back through the same generated names.
 */
#include "engine/ShaderArrays.h"

#include <string>

namespace kestrel::engine {
namespace {

int ElementId(std::string_view name, size_t i) {
  std::string key(name);
  key += '[';
  key += std::to_string(i);
  key += ']';
  return Shader::PropertyToID(key);
}

int LengthId(std::string_view name) { return Shader::PropertyToID(std::string(name) + ".length"); }

}  // namespace

// Three values under "_Pos" become "_Pos[0]" to "_Pos[2]" with "_Pos.length" 3. Elements left from
// a longer earlier array stay in the block, but the length keeps GetVectorArray from reading them.
void ShaderArrays::SetVectorArray(MaterialPropertyBlock& block, std::string_view name,
                                  const std::vector<Vector4>& values) {
  for (size_t i = 0; i < values.size(); ++i) block.SetVector(ElementId(name, i), values[i]);
  block.SetFloat(LengthId(name), static_cast<float>(values.size()));
  if (!values.empty()) block.SetVector(name, values.front());
}

std::vector<Vector4> ShaderArrays::GetVectorArray(const MaterialPropertyBlock& block, std::string_view name) {
  const int lengthId = LengthId(name);
  if (!block.HasProperty(lengthId)) return {};
  const size_t n = static_cast<size_t>(block.GetFloat(lengthId));
  std::vector<Vector4> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(block.GetVector(ElementId(name, i)));
  return out;
}

}  // namespace kestrel::engine
