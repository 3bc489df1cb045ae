/*
 * Turns asset files into live objects in two stages. Parse checks the JSON and copies it into a
 * plain data tree, which is shared as const afterwards and can be built from many times.
 * Instantiate, CreatePrefab and CreateSettings then make objects from that tree. For object trees
 * the order matters: build everything under inactive roots, run the build scope, call the
 * deserialization callbacks, and only then wake the roots or hand over the prefab. Structural
 * faults reject the whole file, while a component that cannot be added is only skipped.
 */
#include "engine/SerializedAsset.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ScriptableObject.h"
#include "engine/SerializationCallbacks.h"
#include "engine/SerializedFields.h"
#include "engine/detail/AssetData.h"
#include "engine/physics/Collider.h"

namespace kestrel::engine {

namespace {
using json = nlohmann::json;
using detail::AssetData;
using detail::ComponentData;
using detail::ObjectData;

/// A structural fault of the file; caught by Parse and logged.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A key set to null counts as missing, so the callers below fall back to their defaults for both.
const json* Optional(const json& o, const char* key) {
  auto it = o.find(key);
  return it == o.end() || it->is_null() ? nullptr : &*it;
}

std::string String(const json& o, const char* key, std::string fallback, const std::string& where) {
  const json* v = Optional(o, key);
  if (!v) return fallback;
  if (!v->is_string()) throw FormatError(where + ": \"" + key + "\" must be a string");
  return v->get<std::string>();
}

bool Bool(const json& o, const char* key, bool fallback, const std::string& where) {
  const json* v = Optional(o, key);
  if (!v) return fallback;
  if (!v->is_boolean()) throw FormatError(where + ": \"" + key + "\" must be true or false");
  return v->get<bool>();
}

// The fallback covers only a missing key; a value that does not convert rejects the file instead
// of quietly becoming the default.
template <class T>
T Value(const json& o, const char* key, T fallback, const std::string& where) {
  const json* v = Optional(o, key);
  if (!v) return fallback;
  T out = fallback;
  if (!FieldValue(v).Get(out)) throw FormatError(where + ": \"" + key + "\" has the wrong shape");
  return out;
}

// Fills one object and recurses into its children. Depth starts at 1 for a root, while the object
// count runs over the whole asset. The path grows with each level for error messages: a fault in
// child "Wheel" of root "Car" is reported under "/Car/Wheel".
void ReadObject(const json& j, ObjectData& out, int depth, AssetData& asset, const std::string& where) {
  if (depth > SerializedAsset::kMaxDepth) throw FormatError(where + ": objects nested too deeply");
  if (!j.is_object()) throw FormatError(where + ": an object entry must be a JSON object");
  if (++asset.objectCount > SerializedAsset::kMaxObjects) throw FormatError("too many objects");
  out.name = String(j, "name", "GameObject", where);
  std::string here = where + "/" + out.name;
  out.active = Bool(j, "active", true, here);
  out.tag = String(j, "tag", "Untagged", here);
  out.layer = Value<int>(j, "layer", 0, here);
  if (out.layer < 0 || out.layer > 31) throw FormatError(here + ": \"layer\" must be 0..31");
  out.isStatic = Bool(j, "static", false, here);
  out.position = Value<Vector3>(j, "position", Vector3(), here);
  out.rotation = Value<Quaternion>(j, "rotation", Quaternion(), here);
  out.scale = Value<Vector3>(j, "scale", Vector3(1, 1, 1), here);
  if (const json* comps = Optional(j, "components")) {
    if (!comps->is_array()) throw FormatError(here + ": \"components\" must be an array");
    for (const json& c : *comps) {
      if (!c.is_object()) throw FormatError(here + ": a component entry must be a JSON object");
      ComponentData cd;
      cd.type = String(c, "type", "", here);
      if (cd.type.empty()) throw FormatError(here + ": a component needs a \"type\"");
      cd.enabled = Bool(c, "enabled", true, here);
      if (const json* f = Optional(c, "fields")) {
        if (!f->is_object()) throw FormatError(here + ": \"fields\" of " + cd.type + " must be a JSON object");
        // A copy, since the parsed document is gone once Parse returns.
        cd.fields = *f;
      }
      out.components.push_back(std::move(cd));
    }
  }
  if (const json* kids = Optional(j, "children")) {
    if (!kids->is_array()) throw FormatError(here + ": \"children\" must be an array");
    // Sized once before recursing, so the reference passed down for each child stays valid while
    // it is filled.
    out.children.resize(kids->size());
    for (size_t i = 0; i < kids->size(); ++i) ReadObject((*kids)[i], out.children[i], depth + 1, asset, here);
  }
}

void ApplyFields(Object& target, const std::string& type, const json& fields, const std::string& source) {
  // An entry without "fields" leaves the JSON value null, which means there is nothing to apply.
  if (!fields.is_object()) return;
  // The JSON library keeps object keys sorted, so fields are applied in key order and not in the
  // order of the file.
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    SerializedFields::Apply(target, type, it.key(), FieldValue(&it.value()), source);
  }
}

/// A failing callback is logged; the object keeps the fields it was given.
void AfterLoad(Object& target, const std::string& source) {
  // The receiver interface is a side base unrelated to Object, so only a dynamic cast can find it.
  auto* receiver = dynamic_cast<ISerializationCallbackReceiver*>(&target);
  if (!receiver) return;
  try {
    receiver->OnAfterDeserialize();
  } catch (const std::exception& e) {
    Debug::LogError(source + ": '" + target.name() + "' failed after loading: " + e.what());
  }
}

// Makes one object with its components and children, and appends each added component to the
// loaded list for the later callbacks. Only roots are built dormant: children take their own
// active flag at once, because the inactive root above them keeps them from waking.
GameObject* Build(const ObjectData& d, Transform* parent, bool dormant, const std::string& source,
                  std::vector<Ref<Component>>& loaded) {
  Ref<GameObject> go = GameObject::Create(d.name);
  if (!go) return nullptr;
  // The root stays inactive until the whole tree is built, so nothing wakes early.
  go->SetActive(dormant ? false : d.active);
  go->SetTag(d.tag);
  go->SetLayer(d.layer);
  go->SetStatic(d.isStatic);
  Ref<Transform> t = go->transform();
  if (parent) t->SetParent(Ref<Transform>(parent), false);
  // Local values are written after parenting, so whatever SetParent does to them is overwritten.
  t->SetLocalPosition(d.position);
  t->SetLocalRotation(d.rotation);
  t->SetLocalScale(d.scale);
  for (const ComponentData& c : d.components) {
    Ref<Component> comp = go->AddComponent(c.type);
    if (!comp) {
      Debug::LogError(source + ": component '" + c.type + "' of '" + d.name + "' was skipped.");
      // The rest of the object and its children are still built; only this component and its
      // fields are lost.
      continue;
    }
    ApplyFields(*comp, c.type, c.fields, source);
    loaded.push_back(comp);
    if (!c.enabled) {
      // Behaviour and Collider are tested separately for their own enabled switch; on a component
      // that is neither, "enabled": false has no effect.
      if (auto* b = dynamic_cast<Behaviour*>(comp.get())) b->SetEnabled(false);
      if (auto* k = dynamic_cast<Collider*>(comp.get())) k->SetEnabled(false);
    }
  }
  for (const ObjectData& child : d.children) Build(child, t.get(), false, source, loaded);
  return go.get();
}
}  // namespace

SerializedAsset::SerializedAsset(std::shared_ptr<const detail::AssetData> data) : data_(std::move(data)) {}

std::shared_ptr<const SerializedAsset> SerializedAsset::Parse(std::string_view bytes, std::string_view source) {
  auto data = std::make_shared<AssetData>();
  data->source = std::string(source);
  try {
    // Deep nesting is refused while parsing: later copies and dumps recurse.
    json doc = json::parse(bytes.begin(), bytes.end(), [](int depth, json::parse_event_t, json&) {
      // The limit is looser than the one for objects because each nested object costs two JSON
      // levels, its "children" array and its own entry, and field values nest further. The throw
      // leaves the parser and lands in the catch below.
      if (depth > 4 * kMaxDepth) throw FormatError("values nested too deeply");
      return true;
    });
    if (!doc.is_object()) throw FormatError("the file must hold a JSON object");
    std::string kind = String(doc, "kind", "", data->source);
    data->name = String(doc, "name", "", data->source);
    if (kind == "scene") {
      data->kind = Kind::Scene;
      if (const json* objs = Optional(doc, "objects")) {
        if (!objs->is_array()) throw FormatError("\"objects\" must be an array");
        data->roots.resize(objs->size());
        for (size_t i = 0; i < objs->size(); ++i) ReadObject((*objs)[i], data->roots[i], 1, *data, "");
      }
    } else if (kind == "prefab") {
      data->kind = Kind::Prefab;
      const json* root = Optional(doc, "root");
      if (!root) throw FormatError("a prefab needs a \"root\" object");
      data->roots.resize(1);
      ReadObject(*root, data->roots[0], 1, *data, "");
    } else if (kind == "settings") {
      data->kind = Kind::Settings;
      data->type = String(doc, "type", "", data->source);
      if (data->type.empty()) throw FormatError("a settings asset needs a \"type\"");
      if (const json* f = Optional(doc, "fields")) {
        if (!f->is_object()) throw FormatError("\"fields\" must be a JSON object");
        data->fields = *f;
      }
    } else {
      throw FormatError("\"kind\" must be \"scene\", \"prefab\" or \"settings\"");
    }
  } catch (const std::exception& e) {
    // Also catches the JSON library's syntax errors. The partly filled data is dropped, so callers
    // get a complete asset or null.
    Debug::LogError("Cannot read the asset " + data->source + ": " + e.what());
    return nullptr;
  }
  return std::make_shared<const SerializedAsset>(std::move(data));
}

std::shared_ptr<const SerializedAsset> SerializedAsset::ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Debug::LogError("Cannot open the asset file " + file.string() + ".");
    return nullptr;
  }
  std::ostringstream buf;
  // An empty file gives an empty buffer, which Parse rejects as invalid JSON and logs.
  buf << in.rdbuf();
  return Parse(buf.str(), file.string());
}

SerializedAsset::Kind SerializedAsset::kind() const { return data_->kind; }
const std::string& SerializedAsset::name() const { return data_->name; }
const std::string& SerializedAsset::typeName() const { return data_->type; }
size_t SerializedAsset::objectCount() const { return data_->objectCount; }

// Builds all roots under the given parent, or at top level when it is null, and returns those
// still alive after waking. A settings asset gives an empty list.
std::vector<Ref<GameObject>> SerializedAsset::Instantiate(Ref<Transform> parent) const {
  std::vector<Ref<GameObject>> roots;
  if (data_->kind == Kind::Settings) {
    Debug::LogError("The asset " + data_->source + " is a settings asset, not objects.");
    return roots;
  }
  // Pairs each root with the active flag from the file, since Build has forced the root inactive.
  std::vector<std::pair<GameObject*, bool>> built;
  std::vector<Ref<Component>> loaded;
  {
    SerializedFields::BuildScope scope;
    for (const ObjectData& d : data_->roots) {
      GameObject* go = Build(d, parent.get(), true, data_->source, loaded);
      if (go) built.emplace_back(go, d.active);
    }
    // Runs after the loop, when every root exists, and before the callbacks, which rely on
    // finished fields.
    scope.Run();
  }
  // Fields, references included, are all set: the components hear it before anything wakes.
  for (const Ref<Component>& comp : loaded) {
    // An earlier callback may have destroyed this component, so the reference is tested again.
    if (comp) AfterLoad(*comp, data_->source);
  }
  // Wake in file order once everything exists.
  for (auto& [go, active] : built) {
    // Waking runs component code that can destroy any root. If waking A destroys B, B is neither
    // woken nor returned; the second test drops a root that destroyed itself.
    if (IsAlive(go)) go->SetActive(active);
    if (IsAlive(go)) roots.emplace_back(go);
  }
  return roots;
}

// Follows the same steps as Instantiate for the single root, but never wakes it. The file's active
// flag is handed on with the root, which itself is still inactive.
std::unique_ptr<GameObject> SerializedAsset::CreatePrefab() const {
  if (data_->kind != Kind::Prefab || data_->roots.empty()) {
    Debug::LogError("The asset " + data_->source + " is not a prefab.");
    return nullptr;
  }
  const ObjectData& d = data_->roots.front();
  std::vector<Ref<Component>> loaded;
  GameObject* root = nullptr;
  {
    SerializedFields::BuildScope scope;
    root = Build(d, nullptr, true, data_->source, loaded);
    scope.Run();
  }
  for (const Ref<Component>& comp : loaded) {
    if (comp) AfterLoad(*comp, data_->source);
  }
  if (!IsAlive(root)) return nullptr;
  return GameObject::TakeAsPrefabAsset(root, d.active);
}

// Null when the type is unknown, which the registry logs, or when OnEnable throws. A throwing
// OnAfterDeserialize is only logged, and the asset is still enabled and returned.
std::unique_ptr<ScriptableObject> SerializedAsset::CreateSettings() const {
  if (data_->kind != Kind::Settings) {
    Debug::LogError("The asset " + data_->source + " is not a settings asset.");
    return nullptr;
  }
  std::unique_ptr<ScriptableObject> o = ScriptableObjectRegistry::Create(data_->type);
  if (!o) return nullptr;
  // Named before the callback, because AfterLoad puts the name in its error message.
  o->SetName(data_->name);
  ApplyFields(*o, data_->type, data_->fields, data_->source);
  AfterLoad(*o, data_->source);
  try {
    o->OnEnable();
  } catch (const std::exception& e) {
    // An asset that cannot be enabled is not made.
    Debug::LogError("The asset " + data_->source + " could not be enabled: " + e.what());
    // Leaving here destroys the instance without a call to OnDisable.
    return nullptr;
  }
  return o;
}

}  // namespace kestrel::engine
