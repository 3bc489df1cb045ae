/*
 * Builds the JSON text of a settings file and reads floats back from its field values. The writer
 * keeps a stack of pointers into one JSON tree: a Begin call opens a container in the current top
 * and pushes it, value calls fill a slot of the top, and End pops. Without the matching End, the
 * parent's next entry would land in the child.
 */
#include "settings/AssetFields.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace kestrel::settings {

using nlohmann::json;

struct AssetWriter::Impl {
  json root = json::object();
  // Starts with the root. A pointer to an array element stays valid because its array is not
  // appended to until that element is popped.
  std::vector<json*> stack{&root};

  json& Slot(const char* key) {
    json& top = *stack.back();
    if (top.is_array()) {
      top.push_back(nullptr);
      return top.back();
    }
    return top[key ? key : ""];
  }
};

AssetWriter::AssetWriter() : impl_(std::make_unique<Impl>()) {}
AssetWriter::~AssetWriter() = default;

void AssetWriter::BeginObject(const char* key) {
  json& slot = impl_->Slot(key);
  slot = json::object();
  impl_->stack.push_back(&slot);
}

void AssetWriter::BeginArray(const char* key) {
  json& slot = impl_->Slot(key);
  slot = json::array();
  impl_->stack.push_back(&slot);
}

void AssetWriter::End() {
  // The root is never popped, so a surplus End does nothing.
  if (impl_->stack.size() > 1) impl_->stack.pop_back();
}

void AssetWriter::Bool(const char* key, bool v) { impl_->Slot(key) = v; }
void AssetWriter::Integer(const char* key, int64_t v) { impl_->Slot(key) = v; }
void AssetWriter::String(const char* key, const std::string& v) { impl_->Slot(key) = v; }

void AssetWriter::Float(const char* key, float v) {
  // JSON has no infinities: they travel as text.
  if (std::isnan(v)) {
    impl_->Slot(key) = "NaN";
  } else if (std::isinf(v)) {
    impl_->Slot(key) = v > 0 ? "Infinity" : "-Infinity";
  } else {
    // Widening a float to double is exact, so no digits are lost.
    impl_->Slot(key) = static_cast<double>(v);
  }
}

std::string AssetWriter::FileText(std::string_view type, std::string_view name) const {
  json file = {{"kind", "settings"}, {"type", std::string(type)}, {"name", std::string(name)}, {"fields", impl_->root}};
  return file.dump(2);
}

namespace asset_fields {

bool ReadFloat(const engine::FieldValue& v, float& out) {
  std::string text;
  if (v.Get(text)) {
    if (text == "Infinity") {
      out = std::numeric_limits<float>::infinity();
    } else if (text == "-Infinity") {
      out = -std::numeric_limits<float>::infinity();
    } else if (text == "NaN") {
      out = std::numeric_limits<float>::quiet_NaN();
    } else {
      return false;
    }
    return true;
  }
  return v.Get(out);
}

bool ReadFloats(const engine::FieldValue& v, float* out, size_t n) {
  if (!v.IsArray() || v.size() != n) return false;
  // Holds four components, so n must not exceed 4. Filling it first leaves out untouched when a
  // later element fails.
  float values[4];
  for (size_t i = 0; i < n; ++i) {
    if (!ReadFloat(v.At(i), values[i])) return false;
  }
  for (size_t i = 0; i < n; ++i) out[i] = values[i];
  return true;
}

void WriteFloats(AssetWriter& w, const char* key, const float* v, size_t n) {
  w.BeginArray(key);
  for (size_t i = 0; i < n; ++i) w.Float(nullptr, v[i]);
  w.End();
}

}  // namespace asset_fields
}  // namespace kestrel::settings
