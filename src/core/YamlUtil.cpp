/*
 * Converts between YAML text and the YamlValue tree that the templated Read and Write work on, and
 * holds the file and log helpers of YamlUtil. Reading goes from text through a yaml-cpp node and
 * Convert to YamlValue; writing goes from YamlValue through EmitValue to text. Library errors
 * leave as YamlError and file errors as plain std::runtime_error, a difference the callers rely
 * on.
 */
#include "core/YamlUtil.h"

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kestrel::yaml_detail {

namespace {
// Bounds nesting so that a hostile document cannot exhaust the stack.
constexpr int kMaxDepth = 64;
// Escaping can grow a byte to four characters ("\x17"), so this stays well below the 1024 limit.
constexpr size_t kMaxImplicitKey = 200;

// Copies a node and its children by recursion. The root has depth 0, so depth 64 still passes and
// 65 throws. Quoting is not carried over, so a quoted "5" also reads into a number field.
YamlValue Convert(const YAML::Node& n, int depth) {
  if (depth > kMaxDepth) throw YamlError("the document is nested too deeply");
  YamlValue v;
  switch (n.Type()) {
    case YAML::NodeType::Scalar:
      v.kind = YamlValue::Kind::Scalar;
      v.scalar = n.Scalar();
      break;
    case YAML::NodeType::Sequence:
      v.kind = YamlValue::Kind::Sequence;
      for (const auto& item : n) v.items.push_back(Convert(item, depth + 1));
      break;
    case YAML::NodeType::Map:
      v.kind = YamlValue::Kind::Map;
      for (const auto& kv : n) {
        if (!kv.first.IsScalar()) throw YamlError("map keys must be plain values");
        v.entries.emplace_back(kv.first.Scalar(), Convert(kv.second, depth + 1));
      }
      break;
    default:
      break;  // null and undefined
  }
  return v;
}

void EmitValue(YAML::Emitter& out, const YamlValue& v) {
  switch (v.kind) {
    case YamlValue::Kind::Null: out << YAML::Null; break;
    case YamlValue::Kind::Scalar:
      // Texts that would read back as something else (empty, "null", "~") are quoted.
      if (v.scalar.empty() || v.scalar == "~" || v.scalar == "null" || v.scalar == "Null" || v.scalar == "NULL")
        out << YAML::DoubleQuoted << v.scalar;
      else
        out << v.scalar;
      break;
    case YamlValue::Kind::Sequence:
      out << YAML::BeginSeq;
      for (const auto& item : v.items) EmitValue(out, item);
      out << YAML::EndSeq;
      break;
    case YamlValue::Kind::Map:
      out << YAML::BeginMap;
      for (const auto& [k, item] : v.entries) {
        // An implicit key may not pass 1024 characters once escaped; long keys take the explicit "? " form.
        out << YAML::Key;
        // 200 bytes at four characters each make 800, which still fits the short form.
        if (k.size() > kMaxImplicitKey) out << YAML::LongKey;
        out << k << YAML::Value;
        EmitValue(out, item);
      }
      out << YAML::EndMap;
      break;
  }
}
}  // namespace

YamlValue Parse(std::string_view text) {
  try {
    YAML::Node root = YAML::Load(std::string(text));
    return Convert(root, 0);
  } catch (const YAML::Exception& e) {
    throw YamlError(e.what());
  }
}

std::string Emit(const YamlValue& value) {
  YAML::Emitter out;
  EmitValue(out, value);
  // The emitter records an error in its state instead of throwing, so the state is checked before
  // the text is taken.
  if (!out.good()) throw YamlError("cannot write the document: " + out.GetLastError());
  std::string s = out.c_str();
  s.push_back('\n');
  return s;
}

// Returns whether the text was a boolean; `out` is written only then. Spellings such as "yes" or
// "1" are refused.
bool ParseBool(const std::string& s, bool& out) {
  if (s == "true" || s == "True" || s == "TRUE") {
    out = true;
    return true;
  }
  if (s == "false" || s == "False" || s == "FALSE") {
    out = false;
    return true;
  }
  return false;
}

// With `single` the value is formatted as a float, so 0.1f gives "0.1" and not the longer digits
// of its double value. Non-finite values come first because to_chars would spell them without
// YAML's leading dot.
std::string FormatFloat(double d, bool single) {
  if (std::isnan(d)) return ".nan";
  if (std::isinf(d)) return d > 0 ? ".inf" : "-.inf";
  char buf[64];
  auto r = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(d)) : std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

std::string ReadTextFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The message already names the path; as this is no YamlError, DeserializeFile lets it pass
  // without adding the path again.
  if (!in) throw std::runtime_error("cannot open '" + path.string() + "'");
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read '" + path.string() + "'");
  return s.str();
}

void WriteTextFileAtomic(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    // A folder that could not be created above shows up here as a failed open.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write '" + tmp.string() + "'");
    out << text;
    out.flush();
    if (!out) throw std::runtime_error("cannot write '" + tmp.string() + "'");
  }
  // The inner scope has closed the stream by now; Windows can refuse to rename a file that is
  // still open.
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    throw std::runtime_error("cannot replace '" + path.string() + "'");
  }
}

void LogEmpty(const std::string& typeName) {
  Log::Error("YamlUtil: nothing to read: the text '' is empty (type " + typeName + ")");
}

void LogFailure(const std::string& typeName, const std::exception& e) {
  // typeid on the reference gives the type actually thrown, such as YamlError.
  Log::Error("YamlUtil: cannot read " + typeName + ": " + e.what() + " | detail: " + TypeName(typeid(e)));
}

}  // namespace kestrel::yaml_detail
