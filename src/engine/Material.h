#pragma once
// Shaders, materials and property blocks as state. Nothing is drawn: what a
// material or block holds is what game code and tests read back.
//
// Property ids are process-wide and stable for a name. Shaders and materials
// are engine objects owned by a process-wide store and reached through
// `Ref`; Object::Destroy frees one (its handles read null at once, the memory
// goes on the next Create). Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Vector.h"

namespace kestrel::engine {

/// Values by property id, of five kinds: float, colour, vector, matrix and texture.
class ShaderProperties {
 public:
  void SetFloat(int id, float v) { floats_[id] = v; }
  void SetColor(int id, Color c) { colors_[id] = c; }
  void SetVector(int id, Vector4 v) { vectors_[id] = v; }
  void SetTexture(int id, Ref<Object> t) { textures_[id] = t; }
  void SetMatrix(int id, const Matrix4x4& m) { matrices_[id] = m; }
  const float* FindFloat(int id) const;
  const Matrix4x4* FindMatrix(int id) const;
  const Color* FindColor(int id) const;
  const Vector4* FindVector(int id) const;
  const Ref<Object>* FindTexture(int id) const;
  bool Has(int id) const {
    return FindFloat(id) || FindColor(id) || FindVector(id) || FindMatrix(id) || FindTexture(id);
  }
  bool empty() const {
    return floats_.empty() && colors_.empty() && vectors_.empty() && matrices_.empty() && textures_.empty();
  }
  void Clear();
  /// Adds or replaces every value of `other`.
  void Merge(const ShaderProperties& other);

 private:
  std::map<int, float> floats_;
  std::map<int, Color> colors_;
  std::map<int, Vector4> vectors_;
  std::map<int, Matrix4x4> matrices_;
  std::map<int, Ref<Object>> textures_;
};

class Shader final : public Object {
 public:
  /// The id of a property name; the same name always gives the same id.
  static int PropertyToID(std::string_view name);
  /// The name behind an id; empty for an id never handed out.
  static std::string IDToName(int id);

  /// Registers (or replaces the declaration of) a shader by name with the
  /// properties it declares and their defaults.
  static Ref<Shader> Define(std::string name, ShaderProperties defaults = {});
  /// A defined shader, or null.
  static Ref<Shader> Find(std::string_view name);

  bool Declares(int id) const { return defaults_.Has(id); }
  const ShaderProperties& defaults() const { return defaults_; }

  /// The process-wide cap on shader level of detail (no cap until set).
  static int globalMaximumLOD();
  static void SetGlobalMaximumLOD(int lod);
  /// Process-wide keywords; enabling twice keeps one.
  static void EnableKeyword(std::string_view keyword);
  static void DisableKeyword(std::string_view keyword);
  static bool IsKeywordEnabled(std::string_view keyword);
  /// No global keywords and no level cap (tests start from here).
  static void ResetGlobals();

 private:
  Shader(std::string name, ShaderProperties defaults) : Object(std::move(name)), defaults_(std::move(defaults)) {}
  friend struct ShaderStoreAccess;
  ShaderProperties defaults_;
};

class Material final : public Object {
 public:
  static constexpr std::string_view kAssetTypeName = "Material";
  /// A new material of `shader` (which may be null), named after it.
  static Ref<Material> Create(Ref<Shader> shader);
  /// A copy of `source`: shader, values, keywords and render queue. Null for a dead source.
  static Ref<Material> Create(Ref<Material> source);
  /// Live materials in the store (those not destroyed).
  static int LiveCount();
  /// A material from its file form (JSON: "shader", "renderQueue", "floats",
  /// "colors" and "vectors" as name to number or array of four, "keywords"),
  /// owned by the caller (the resource folder). Null, with an error logged,
  /// for text that is not such an object. An unknown shader is defined empty.
  static std::unique_ptr<Material> Parse(std::string_view text, std::string name);

  Ref<Shader> shader() const { return shader_; }
  void SetShader(Ref<Shader> s) { shader_ = s; }
  int renderQueue = -1;
  /// Whether renderers of this material may be drawn instanced (kept with copies).
  bool enableInstancing = false;

  /// True when the shader declares the property or a value was set on this material.
  bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }
  bool HasProperty(int id) const;

  void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
  void SetFloat(int id, float v) { values_.SetFloat(id, v); }
  void SetInt(std::string_view name, int v) { SetFloat(name, static_cast<float>(v)); }
  void SetColor(std::string_view name, Color c) { SetColor(Shader::PropertyToID(name), c); }
  void SetColor(int id, Color c) { values_.SetColor(id, c); }
  void SetVector(std::string_view name, Vector4 v) { SetVector(Shader::PropertyToID(name), v); }
  void SetVector(int id, Vector4 v) { values_.SetVector(id, v); }
  void SetTexture(std::string_view name, Ref<Object> t) { SetTexture(Shader::PropertyToID(name), t); }
  void SetTexture(int id, Ref<Object> t) { values_.SetTexture(id, t); }

  /// The material's value, else the shader's default, else zero (black, null).
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  float GetFloat(int id) const;
  int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
  Color GetColor(int id) const;
  Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
  Vector4 GetVector(int id) const;
  Ref<Object> GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
  Ref<Object> GetTexture(int id) const;

  /// "_Color" and "_MainTex".
  Color color() const { return GetColor("_Color"); }
  void SetColor(Color c) { SetColor("_Color", c); }
  Ref<Object> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(Ref<Object> t) { SetTexture("_MainTex", t); }

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  /// Enabled keywords, sorted.
  const std::vector<std::string>& shaderKeywords() const { return keywords_; }

  /// Takes the values and keywords of `other` (the shader stays).
  void CopyPropertiesFromMaterial(Ref<Material> other);

 private:
  Material(std::string name, Ref<Shader> shader) : Object(std::move(name)), shader_(shader) {}
  Material(const Material&) = default;
  Ref<Shader> shader_;
  ShaderProperties values_;
  std::vector<std::string> keywords_;
};

/// Per-renderer overrides laid over its materials without instancing them.
class MaterialPropertyBlock {
 public:
  bool isEmpty() const { return values_.empty(); }
  void Clear() { values_.Clear(); }
  void SetFloat(std::string_view name, float v) { values_.SetFloat(Shader::PropertyToID(name), v); }
  void SetFloat(int id, float v) { values_.SetFloat(id, v); }
  /// Integers are kept as floats, as shaders read them.
  void SetInt(int id, int v) { values_.SetFloat(id, static_cast<float>(v)); }
  void SetColor(std::string_view name, Color c) { values_.SetColor(Shader::PropertyToID(name), c); }
  void SetColor(int id, Color c) { values_.SetColor(id, c); }
  void SetVector(std::string_view name, Vector4 v) { values_.SetVector(Shader::PropertyToID(name), v); }
  void SetVector(int id, Vector4 v) { values_.SetVector(id, v); }
  void SetTexture(std::string_view name, Ref<Object> t) { values_.SetTexture(Shader::PropertyToID(name), t); }
  void SetTexture(int id, Ref<Object> t) { values_.SetTexture(id, t); }
  void SetMatrix(std::string_view name, const Matrix4x4& m) { values_.SetMatrix(Shader::PropertyToID(name), m); }
  void SetMatrix(int id, const Matrix4x4& m) { values_.SetMatrix(id, m); }

  bool HasProperty(std::string_view name) const { return values_.Has(Shader::PropertyToID(name)); }
  bool HasProperty(int id) const { return values_.Has(id); }
  /// Zero (black, null) when the block does not hold the value.
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  float GetFloat(int id) const;
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
  Color GetColor(int id) const;
  Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
  Vector4 GetVector(int id) const;
  Ref<Object> GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
  Ref<Object> GetTexture(int id) const;
  /// The identity when the block does not hold the matrix.
  Matrix4x4 GetMatrix(int id) const;

  const ShaderProperties& values() const { return values_; }

 private:
  ShaderProperties values_;
};

}  // namespace kestrel::engine
