/*
 * Reads typed values out of parsed JSON and sends them to setters registered by type and field
 * name. Add fills a process-wide table, and Apply looks up the type, then the field, and hands the
 * setter a FieldValue. Setters that need other objects queue work through AfterBuild, which the
 * innermost live BuildScope holds until Run. The table and the current scope are shared without a
 * lock.
 */
#include "engine/SerializedFields.h"

#include <cmath>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace kestrel::engine {

namespace {
using json = nlohmann::json;

// Allocated once and never freed, so the reference stays valid even during static destruction.
const json& Null() {
  static const json* null = new json();
  return *null;
}
// The pointer must be null or point to a nlohmann::json, since the cast cannot check it. Null
// reads as JSON null, so a missing member can be queried like any other value.
const json& J(const void* v) { return v ? *static_cast<const json*>(v) : Null(); }

// May have written part of `out` before it returns false, so callers pass a local array and copy
// from it only on success. `out` needs room for maxCount floats.
bool Numbers(const json& j, float* out, size_t minCount, size_t maxCount, size_t& count) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    double d = j[i].get<double>();
    if (!std::isfinite(d)) return false;
    out[i] = static_cast<float>(d);
  }
  count = j.size();
  return true;
}

// std::less<> lets a string_view be looked up without building a std::string first.
struct FieldTable {
  std::map<std::string, std::vector<SerializedFields::Entry>, std::less<>> types;
};
FieldTable& Table() {
  static auto* t = new FieldTable();
  return *t;
}
}  // namespace

bool FieldValue::IsNull() const { return J(value_).is_null(); }
bool FieldValue::IsArray() const { return J(value_).is_array(); }
bool FieldValue::IsObject() const { return J(value_).is_object(); }
// The json type reports size 1 for a plain number or string; here anything but an array or object
// counts as 0.
size_t FieldValue::size() const {
  const json& j = J(value_);
  return j.is_array() || j.is_object() ? j.size() : 0;
}
// The result points into the parsed document, which must outlive it.
FieldValue FieldValue::At(size_t index) const {
  const json& j = J(value_);
  if (!j.is_array() || index >= j.size()) return FieldValue(nullptr);
  return FieldValue(&j[index]);
}
FieldValue FieldValue::Member(std::string_view key) const {
  const json& j = J(value_);
  if (!j.is_object()) return FieldValue(nullptr);
  auto it = j.find(key);
  return it == j.end() ? FieldValue(nullptr) : FieldValue(&*it);
}
std::string FieldValue::Dump() const {
  // The replace handler substitutes invalid UTF-8, where the default one would throw while an
  // error message is being built.
  std::string text = J(value_).dump(-1, ' ', false, json::error_handler_t::replace);
  // 77 bytes plus the three dots keep the text at 80.
  if (text.size() > 80) text = text.substr(0, 77) + "...";
  return text;
}

bool FieldValue::Get(bool& out) const {
  const json& j = J(value_);
  if (!j.is_boolean()) return false;
  out = j.get<bool>();
  return true;
}
bool FieldValue::Get(int64_t& out) const {
  const json& j = J(value_);
  if (j.is_number_integer()) {
    // is_number_integer also holds for unsigned values. One above the int64 maximum, such as
    // 9223372036854775808, would turn negative in the conversion, so it is refused.
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return false;
    out = j.get<int64_t>();
    return true;
  }
  return false;
}
bool FieldValue::Get(int& out) const {
  int64_t v = 0;
  // Goes through int64_t so that 2147483648 is refused instead of wrapping. A number written as
  // 3.0 is stored as floating point and is refused too.
  if (!Get(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}
bool FieldValue::Get(double& out) const {
  const json& j = J(value_);
  if (!j.is_number()) return false;
  out = j.get<double>();
  return true;
}
bool FieldValue::Get(float& out) const {
  double d = 0;
  // The range is checked before narrowing, because casting a double beyond float's range is
  // undefined; 1e39 is refused.
  if (!Get(d) || !std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}
bool FieldValue::Get(std::string& out) const {
  const json& j = J(value_);
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}
bool FieldValue::Get(Vector2& out) const {
  float v[2];
  size_t n = 0;
  if (!Numbers(J(value_), v, 2, 2, n)) return false;
  out = {v[0], v[1]};
  return true;
}
bool FieldValue::Get(Vector3& out) const {
  float v[3];
  size_t n = 0;
  if (!Numbers(J(value_), v, 3, 3, n)) return false;
  out = {v[0], v[1], v[2]};
  return true;
}
bool FieldValue::Get(Vector4& out) const {
  float v[4];
  size_t n = 0;
  if (!Numbers(J(value_), v, 4, 4, n)) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}
bool FieldValue::Get(Quaternion& out) const {
  float v[4];
  size_t n = 0;
  if (!Numbers(J(value_), v, 3, 4, n)) return false;
  // Three numbers are Euler angles, four are the components x, y, z, w.
  if (n == 3) {
    out = Quaternion::Euler(v[0], v[1], v[2]);
  } else {
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
    // Four numbers are scaled to unit length, so [0, 0, 0, 2] becomes (0, 0, 0, 1). A length near
    // zero gives no direction to scale and is refused.
    if (!(len > 1e-6f)) return false;
    out = {v[0] / len, v[1] / len, v[2] / len, v[3] / len};
  }
  return true;
}
bool FieldValue::Get(Color& out) const {
  float v[4] = {0, 0, 0, 1};
  size_t n = 0;
  if (!Numbers(J(value_), v, 3, 4, n)) return false;
  out = Color(v[0], v[1], v[2], n == 4 ? v[3] : 1.0f);
  return true;
}
bool FieldValue::Get(std::vector<int>& out) const {
  const json& j = J(value_);
  if (!j.is_array()) return false;
  // Elements are gathered aside and moved over at the end, so [1, 2, "x"] fails without touching
  // `out`.
  std::vector<int> r;
  r.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    int v = 0;
    if (!FieldValue(&j[i]).Get(v)) return false;
    r.push_back(v);
  }
  out = std::move(r);
  return true;
}
bool FieldValue::Get(std::vector<float>& out) const {
  const json& j = J(value_);
  if (!j.is_array()) return false;
  std::vector<float> r;
  r.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    float v = 0;
    if (!FieldValue(&j[i]).Get(v)) return false;
    r.push_back(v);
  }
  out = std::move(r);
  return true;
}
bool FieldValue::Get(std::vector<std::string>& out) const {
  const json& j = J(value_);
  if (!j.is_array()) return false;
  std::vector<std::string> r;
  r.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_string()) return false;
    r.push_back(j[i].get<std::string>());
  }
  out = std::move(r);
  return true;
}

void SerializedFields::Add(std::string_view typeName, std::string fieldName, Setter setter) {
  auto& types = Table().types;
  auto it = types.find(typeName);
  if (it == types.end()) it = types.emplace(std::string(typeName), std::vector<Entry>()).first;
  // Names stay unique within a type: adding one again swaps its setter and keeps its place in the
  // list.
  for (Entry& e : it->second) {
    if (e.name == fieldName) {
      e.set = std::move(setter);
      return;
    }
  }
  it->second.push_back({std::move(fieldName), std::move(setter)});
}

// The pointer leads into the live table. Adding a new field to the same type may move its entries,
// so don't hold on to them across an Add.
const std::vector<SerializedFields::Entry>* SerializedFields::Find(std::string_view typeName) {
  auto& types = Table().types;
  auto it = types.find(typeName);
  return it == types.end() ? nullptr : &it->second;
}

namespace {
SerializedFields::BuildScope*& CurrentScope() {
  static SerializedFields::BuildScope* scope = nullptr;
  return scope;
}
}  // namespace

// Scopes nest like a stack: each remembers the one it covers, so they must end in reverse order of
// creation.
SerializedFields::BuildScope::BuildScope() : outer_(CurrentScope()) { CurrentScope() = this; }

SerializedFields::BuildScope::~BuildScope() {
  // Runs while this scope is still current, so work queued by a fixup lands here and is run too,
  // not in the outer scope.
  Run();
  CurrentScope() = outer_;
}

void SerializedFields::BuildScope::Run() {
  // Work may add more work; take it in rounds.
  while (!pending_.empty()) {
    // The list is moved out before the loop because a fixup may call AfterBuild, and growing the
    // vector being walked would invalidate the iteration.
    auto work = std::move(pending_);
    pending_.clear();
    for (auto& f : work) {
      try {
        f();
      } catch (const std::exception& ex) {
        Debug::LogException(ex);
      }
    }
  }
}

// Each leading "../" moves one parent up and the remainder goes to Find: "../../Arm" climbs twice,
// then looks for "Arm". Climbing past the root gives null.
Transform* SerializedFields::ResolvePath(const Component& from, std::string_view path) {
  Transform* t = from.transform().get();
  if (path == "." || path.empty()) return t;
  while (t && path.substr(0, 3) == "../") {
    t = t->parent().get();
    path.remove_prefix(3);
  }
  // A final ".." has no slash, so the loop leaves it: "../.." takes one step there and the second
  // here.
  if (t && path == "..") return t->parent().get();
  // A path such as "../" is used up by the loop and names the parent itself.
  if (!t || path.empty()) return t;
  return t->Find(path).get();
}

void SerializedFields::AfterBuild(std::function<void()> fixup) {
  if (!fixup) return;
  if (BuildScope* scope = CurrentScope()) {
    scope->pending_.push_back(std::move(fixup));
  } else {
    fixup();
  }
}

bool SerializedFields::Apply(Object& target, std::string_view typeName, std::string_view field,
                             const FieldValue& value, std::string_view source) {
  const std::vector<Entry>* fields = Find(typeName);
  if (fields) {
    for (const Entry& e : *fields) {
      if (e.name != field) continue;
      bool ok = false;
      try {
        ok = e.set(target, value);
      } catch (const std::exception& ex) {
        // An exception counts as a refused value: it is logged, `ok` stays false and the error
        // below follows.
        Debug::LogException(ex, &target);
      }
      if (!ok) {
        Debug::LogError(std::string(source) + ": field '" + std::string(field) + "' of " + std::string(typeName) +
                            " cannot take the value " + value.Dump() + "; left as it was.",
                        &target);
      }
      return ok;
    }
  }
  Debug::LogWarning(std::string(source) + ": " + std::string(typeName) + " has no serialized field '" +
                        std::string(field) + "'; ignored.",
                    &target);
  return false;
}

}  // namespace kestrel::engine
