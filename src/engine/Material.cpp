/*
 * Turns property names into ids, owns shaders and materials in two process-wide stores, and
 * answers property reads. A material read tries the material's own value, then its shader's
 * default, then zero; a property block has no shader to ask and goes straight to its fallback.
 * Define and Create sweep destroyed objects out of their store before adding, while Find and
 * LiveCount leave the store as it is and test IsAlive themselves. Parse builds a material that
 * never enters the store and belongs to the caller.
 */
#include "engine/Material.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/Debug.h"

namespace kestrel::engine {

namespace {

struct PropertyIds {
  std::unordered_map<std::string, int> byName;
  std::vector<std::string> names;
};
PropertyIds& Ids() {
  static auto* ids = new PropertyIds();  // never freed: ids may be asked for during static teardown
  return *ids;
}

// Frees the memory of destroyed objects. Until this runs, the store's unique_ptr keeps a destroyed
// object's memory in place, which is what lets IsAlive be asked about it. A raw pointer to a dead
// object dangles afterwards.
template <class T>
void Sweep(std::vector<std::unique_ptr<T>>& store) {
  std::erase_if(store, [](const std::unique_ptr<T>& o) { return !IsAlive(o.get()); });
}

std::vector<std::unique_ptr<Material>>& Materials() {
  static std::vector<std::unique_ptr<Material>> store;
  return store;
}

// Returns a pointer into the map so that null means "not set", distinct from a stored zero, and so
// that a read never inserts an entry as operator[] would. Setting other ids leaves the pointer
// valid; Clear ends it.
template <class M>
const typename M::mapped_type* FindIn(const M& m, int id) {
  auto it = m.find(id);
  return it == m.end() ? nullptr : &it->second;
}

}  // namespace

const float* ShaderProperties::FindFloat(int id) const { return FindIn(floats_, id); }
const Color* ShaderProperties::FindColor(int id) const { return FindIn(colors_, id); }
const Vector4* ShaderProperties::FindVector(int id) const { return FindIn(vectors_, id); }
const Ref<Object>* ShaderProperties::FindTexture(int id) const { return FindIn(textures_, id); }
const Matrix4x4* ShaderProperties::FindMatrix(int id) const { return FindIn(matrices_, id); }

void ShaderProperties::Clear() {
  floats_.clear();
  colors_.clear();
  vectors_.clear();
  matrices_.clear();
  textures_.clear();
}

// Each kind is merged on its own: floats {1000: 1, 1001: 2} merged with {1001: 5} become {1000: 1,
// 1001: 5}. An id held here as a float and in `other` as a colour ends up with both.
void ShaderProperties::Merge(const ShaderProperties& other) {
  for (const auto& [k, v] : other.floats_) floats_[k] = v;
  for (const auto& [k, v] : other.colors_) colors_[k] = v;
  for (const auto& [k, v] : other.vectors_) vectors_[k] = v;
  for (const auto& [k, v] : other.matrices_) matrices_[k] = v;
  for (const auto& [k, v] : other.textures_) textures_[k] = v;
}

// An id is 1000 plus the name's position in `names`, so the first name gets 1000 and the second
// 1001. Asking is enough to register a name, so the name overloads of getters and HasProperty also
// grow the table. Entries must never be removed or reordered, or ids already handed out would
// change meaning.
int Shader::PropertyToID(std::string_view name) {
  auto& ids = Ids();
  std::string key(name);
  auto it = ids.byName.find(key);
  if (it != ids.byName.end()) return it->second;
  // Ids start well above zero so that 0 never names a property by accident.
  const int id = 1000 + static_cast<int>(ids.names.size());
  // The copy into `names` has to come before the move into the map, which leaves `key`
  // unspecified.
  ids.names.push_back(key);
  ids.byName.emplace(std::move(key), id);
  return id;
}

std::string Shader::IDToName(int id) {
  const auto& names = Ids().names;
  const int index = id - 1000;
  return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : std::string();
}

// The friend of Shader that can reach its private constructor, which std::make_unique could not.
// It sits outside the unnamed namespace because the friend declaration names
// kestrel::engine::ShaderStoreAccess.
struct ShaderStoreAccess {
  static std::vector<std::unique_ptr<Shader>>& Store() {
    static std::vector<std::unique_ptr<Shader>> store;
    return store;
  }
  static Shader* Make(std::string name, ShaderProperties defaults) {
    return new Shader(std::move(name), std::move(defaults));
  }
};

Ref<Shader> Shader::Define(std::string name, ShaderProperties defaults) {
  auto& store = ShaderStoreAccess::Store();
  // With the dead entries gone, the loop compares live shaders only, so a destroyed shader's name
  // gets a new object.
  Sweep(store);
  for (auto& s : store) {
    if (s->name() == name) {
      // Redefining keeps the object and swaps its defaults, so materials already using the shader
      // read the new defaults at once. Pointers obtained earlier from defaults().Find... no longer
      // hold.
      s->defaults_ = std::move(defaults);
      return Ref<Shader>(s.get());
    }
  }
  store.emplace_back(ShaderStoreAccess::Make(std::move(name), std::move(defaults)));
  return Ref<Shader>(store.back().get());
}

Ref<Shader> Shader::Find(std::string_view name) {
  for (auto& s : ShaderStoreAccess::Store()) {
    // Nothing is swept here, so a destroyed shader may still be in the store and has to be
    // skipped.
    if (IsAlive(s.get()) && s->name() == name) return Ref<Shader>(s.get());
  }
  return nullptr;
}

namespace {
struct ShaderGlobals {
  int maximumLod = std::numeric_limits<int>::max();
  std::vector<std::string> keywords;
};
ShaderGlobals& Globals() {
  static ShaderGlobals globals;
  return globals;
}
}  // namespace

int Shader::globalMaximumLOD() { return Globals().maximumLod; }
void Shader::SetGlobalMaximumLOD(int lod) { Globals().maximumLod = lod; }

// Global keywords stay in the order they were enabled and are searched linearly, unlike a
// material's sorted list.
void Shader::EnableKeyword(std::string_view keyword) {
  if (!IsKeywordEnabled(keyword)) Globals().keywords.emplace_back(keyword);
}

void Shader::DisableKeyword(std::string_view keyword) {
  std::vector<std::string>& k = Globals().keywords;
  k.erase(std::remove(k.begin(), k.end(), keyword), k.end());
}

bool Shader::IsKeywordEnabled(std::string_view keyword) {
  const std::vector<std::string>& k = Globals().keywords;
  return std::find(k.begin(), k.end(), keyword) != k.end();
}

void Shader::ResetGlobals() { Globals() = ShaderGlobals{}; }

// The shader's name is taken once, at creation; a later SetShader doesn't rename the material. A
// null shader gives an empty name.
Ref<Material> Material::Create(Ref<Shader> shader) {
  auto& store = Materials();
  Sweep(store);
  Shader* s = shader.get();
  store.emplace_back(new Material(s ? s->name() : std::string(), shader));
  return Ref<Material>(store.back().get());
}

Ref<Material> Material::Create(Ref<Material> source) {
  const Material* src = source.get();
  if (!src) return nullptr;
  auto& store = Materials();
  // `src` was found alive above, so the sweep can't free it before it is copied.
  Sweep(store);
  store.emplace_back(new Material(*src));
  return Ref<Material>(store.back().get());
}

int Material::LiveCount() {
  const auto& store = Materials();
  return static_cast<int>(std::count_if(store.begin(), store.end(), [](const auto& m) { return IsAlive(m.get()); }));
}

// Any failure returns null and drops the half-built material. Property ids and a shader registered
// along the way stay registered. Top-level keys not looked up here are ignored.
std::unique_ptr<Material> Material::Parse(std::string_view text, std::string name) {
  using nlohmann::json;
  auto fail = [&](const std::string& why) {
    Debug::LogError("Material '" + name + "': " + why);
    return std::unique_ptr<Material>();
  };
  // Without exceptions, malformed text yields a discarded value, which is not an object and so
  // fails the next check.
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return fail("not a JSON object.");
  Ref<Shader> shader;
  if (auto it = doc.find("shader"); it != doc.end()) {
    if (!it->is_string()) return fail("\"shader\" is not a text.");
    const std::string shaderName = it->get<std::string>();
    shader = Shader::Find(shaderName);
    // Defining the missing shader empty gives the material a real object to hold; a later Define
    // of that name fills in the same object, so materials may load before their shaders are
    // defined.
    if (!shader) shader = Shader::Define(shaderName);
  }
  std::unique_ptr<Material> m(new Material(std::move(name), shader));
  if (auto it = doc.find("renderQueue"); it != doc.end()) {
    if (!it->is_number_integer()) return fail("\"renderQueue\" is not an integer.");
    m->renderQueue = it->get<int>();
  }
  if (auto it = doc.find("enableInstancing"); it != doc.end()) {
    if (!it->is_boolean()) return fail("\"enableInstancing\" is not true or false.");
    m->enableInstancing = it->get<bool>();
  }
  // May leave `out` partly written when it returns false, so callers must not use it then.
  auto four = [](const json& v, float out[4]) {
    if (!v.is_array() || v.size() != 4) return false;
    for (int i = 0; i < 4; ++i) {
      if (!v[i].is_number()) return false;
      out[i] = v[i].get<float>();
    }
    return true;
  };
  // The group's first letter selects the setter, so the names must keep different initials. For
  // "colors": {"_Color": [1, 0, 0, 1]}, `four` fills f and the 'c' branch calls SetColor with
  // Color(1, 0, 0, 1).
  for (const char* group : {"floats", "colors", "vectors"}) {
    auto it = doc.find(group);
    if (it == doc.end()) continue;
    if (!it->is_object()) return fail(std::string("\"") + group + "\" is not an object.");
    for (const auto& [key, v] : it->items()) {
      const int id = Shader::PropertyToID(key);
      float f[4] = {0, 0, 0, 0};
      if (group[0] == 'f') {
        if (!v.is_number()) return fail("float \"" + key + "\" is not a number.");
        m->SetFloat(id, v.get<float>());
      } else if (!four(v, f)) {
        return fail("\"" + key + "\" is not an array of four numbers.");
      } else if (group[0] == 'c') {
        m->SetColor(id, Color(f[0], f[1], f[2], f[3]));
      } else {
        m->SetVector(id, Vector4(f[0], f[1], f[2], f[3]));
      }
    }
  }
  if (auto it = doc.find("keywords"); it != doc.end()) {
    if (!it->is_array()) return fail("\"keywords\" is not an array.");
    for (const auto& k : *it) {
      if (!k.is_string()) return fail("a keyword is not a text.");
      m->EnableKeyword(k.get<std::string>());
    }
  }
  return m;
}

// Ignores the kind of value: an id set only as a colour counts as present, yet GetFloat on it can
// still return 0.
bool Material::HasProperty(int id) const {
  if (values_.Has(id)) return true;
  const Shader* s = shader_.get();
  return s && s->Declares(id);
}

// With a shader default of 0.5 and nothing set this returns 0.5; after SetFloat(id, 0) it returns
// 0, because a stored zero is still found.
float Material::GetFloat(int id) const {
  if (const float* v = values_.FindFloat(id)) return *v;
  if (const Shader* s = shader_.get()) {
    if (const float* d = s->defaults().FindFloat(id)) return *d;
  }
  return 0.0f;
}

Color Material::GetColor(int id) const {
  if (const Color* v = values_.FindColor(id)) return *v;
  if (const Shader* s = shader_.get()) {
    if (const Color* d = s->defaults().FindColor(id)) return *d;
  }
  return Color(0, 0, 0, 0);
}

Vector4 Material::GetVector(int id) const {
  if (const Vector4* v = values_.FindVector(id)) return *v;
  if (const Shader* s = shader_.get()) {
    if (const Vector4* d = s->defaults().FindVector(id)) return *d;
  }
  return {};
}

Ref<Object> Material::GetTexture(int id) const {
  // A texture set to null is an entry too, so it hides the shader's default texture.
  if (const Ref<Object>* v = values_.FindTexture(id)) return *v;
  if (const Shader* s = shader_.get()) {
    if (const Ref<Object>* d = s->defaults().FindTexture(id)) return *d;
  }
  return nullptr;
}

// Inserting at the lower bound keeps the list sorted and free of duplicates, which DisableKeyword
// and IsKeywordEnabled need for their binary searches. Adding "B" to {"A", "C"} finds "C" and
// inserts before it.
void Material::EnableKeyword(std::string_view keyword) {
  auto it = std::lower_bound(keywords_.begin(), keywords_.end(), keyword);
  if (it == keywords_.end() || *it != keyword) keywords_.insert(it, std::string(keyword));
}

void Material::DisableKeyword(std::string_view keyword) {
  auto it = std::lower_bound(keywords_.begin(), keywords_.end(), keyword);
  if (it != keywords_.end() && *it == keyword) keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::binary_search(keywords_.begin(), keywords_.end(), keyword);
}

// Replaces instead of merging, so values set only on this material are lost. The render queue and
// instancing flag are left alone, and a null source or the material itself changes nothing.
void Material::CopyPropertiesFromMaterial(Ref<Material> other) {
  const Material* o = other.get();
  if (!o || o == this) return;
  values_ = o->values_;
  keywords_ = o->keywords_;
}

// Zero may mean either unset or stored; HasProperty tells whether the id is held at all.
float MaterialPropertyBlock::GetFloat(int id) const {
  const float* v = values_.FindFloat(id);
  return v ? *v : 0.0f;
}
Color MaterialPropertyBlock::GetColor(int id) const {
  const Color* v = values_.FindColor(id);
  return v ? *v : Color(0, 0, 0, 0);
}
Vector4 MaterialPropertyBlock::GetVector(int id) const {
  const Vector4* v = values_.FindVector(id);
  return v ? *v : Vector4{};
}
Matrix4x4 MaterialPropertyBlock::GetMatrix(int id) const {
  const Matrix4x4* m = values_.FindMatrix(id);
  return m ? *m : Matrix4x4::identity();
}
Ref<Object> MaterialPropertyBlock::GetTexture(int id) const {
  const Ref<Object>* v = values_.FindTexture(id);
  return v ? *v : Ref<Object>();
}

}  // namespace kestrel::engine
