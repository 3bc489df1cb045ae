/*
 * Builds a tree of message types from generated descriptions and turns typed text into field
 * values. Init finds the types of both protocols, inserts them as leaves under named nodes and
 * records their kind; an entry lists its parameters and whether all of them can be typed in.
 * Supported entries make their path visible, and GetChild finds visible names alone. To fill a
 * message, a field's type name picks a ValueKind, the text is parsed to that kind and the
 * description's assign function stores it. The tree points into the description tables, which must
 * outlive it.
 */
#include "render/debug/MessageCatalog.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/Log.h"
#include "net/battle/messages/descriptions.gen.h"
#include "net/lobby/LobbyProtocolRegistry.h"
#include "net/lobby/lobby_descriptions.gen.h"

namespace kestrel::render {

namespace {

enum class ValueKind { None, Bool, S32, U32, S64, U64, F32, F64, Text };

// Takes the type names of request properties. The match is exact, so "Int32" gives None, which
// callers read as unsupported.
ValueKind KindOfValueType(std::string_view name) {
  if (name == "bool") return ValueKind::Bool;
  if (name == "int32") return ValueKind::S32;
  if (name == "uint32") return ValueKind::U32;
  if (name == "int64") return ValueKind::S64;
  if (name == "uint64") return ValueKind::U64;
  if (name == "float") return ValueKind::F32;
  if (name == "double") return ValueKind::F64;
  if (name == "string") return ValueKind::Text;
  return ValueKind::None;
}

// The wire names of battle records map to the same kinds, so both protocols share one parser.
ValueKind KindOfWireType(std::string_view name) {
  if (name == "NetBool") return ValueKind::Bool;
  if (name == "NetS32") return ValueKind::S32;
  if (name == "NetU32") return ValueKind::U32;
  if (name == "NetS64") return ValueKind::S64;
  if (name == "NetU64") return ValueKind::U64;
  if (name == "NetF32") return ValueKind::F32;
  if (name == "NetF64") return ValueKind::F64;
  if (name == "NetString") return ValueKind::Text;
  return ValueKind::None;
}

// The casts keep negative char values away from isspace, whose behaviour is undefined for them.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

template <class T>
bool ParseNumber(std::string_view text, T& out) {
  // from_chars accepts neither leading spaces nor a plus sign, so both are removed first.
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // Both tests are needed: "12a" stops before the end, and "300000000000" for an int32 reports out
  // of range. A minus sign fails for the unsigned types.
  return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseBool(std::string_view text, bool& out) {
  text = Trim(text);
  // Lowers the text alone, so the words passed in must be lower case. The size test comes first
  // because equal reads as many characters of the word as the text has.
  auto is = [&](std::string_view word) {
    return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == b;
           });
  };
  if (is("true")) {
    out = true;
    return true;
  }
  if (is("false")) {
    out = false;
    return true;
  }
  return false;
}

// False when the text is not a value of the kind; `out` stays empty for ValueKind::None.
bool Parse(ValueKind kind, std::string_view text, std::optional<TextValue>& out) {
  // Emptied first, so a failed parse leaves no old value behind.
  out.reset();
  switch (kind) {
    case ValueKind::None:
      return true;
    case ValueKind::Text:
      // Taken as typed, spaces included; an empty text is a valid string.
      out = std::string(text);
      return true;
    case ValueKind::Bool: {
      bool v = false;
      if (!ParseBool(text, v)) return false;
      out = v;
      return true;
    }
    default:
      break;
  }
  // The argument matters for its type: it selects the number parser and the alternative stored in
  // the variant.
  auto number = [&](auto v) {
    if (!ParseNumber(text, v)) return false;
    out = v;
    return true;
  };
  switch (kind) {
    case ValueKind::S32: return number(int32_t{});
    case ValueKind::U32: return number(uint32_t{});
    case ValueKind::S64: return number(int64_t{});
    case ValueKind::U64: return number(uint64_t{});
    case ValueKind::F32: return number(float{});
    case ValueKind::F64: return number(double{});
    default: return false;
  }
}

// Parses first and assigns last, so a text that does not parse leaves the target unchanged. A
// member of unknown type counts as success and does not stop a caller that goes through a whole
// record.
bool Store(ValueKind kind, void* target, const MemberDescription& member, std::string_view text) {
  if (kind == ValueKind::None) return true;  // left alone
  std::optional<TextValue> value;
  if (!Parse(kind, text, value)) {
    Log::ErrorFormat("message test: \"{0}\" is not a value of {1} for {2}", text, member.typeName, member.name);
    return false;
  }
  // A member may have no assign function, and the function itself may refuse the value.
  if (member.assign == nullptr || target == nullptr || !member.assign(target, *value)) {
    Log::ErrorFormat("message test: {0} cannot be set", member.name);
    return false;
  }
  return true;
}

// Built on first use and shared by the request entries.
const net::LobbyProtocolNames& RequestNames() {
  static const net::LobbyProtocolNames names;
  return names;
}

bool StartsWithLower(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // Lowers the name but not the prefix, so a prefix with a capital letter would not match.
    if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- entries

void RequestEntry::Init(const TypeDescription* type, const std::vector<std::string>& parts) {
  Type = type;
  std::string path;
  // The last part is left out of the path: parts A, B and C look up the tag under A and B joined
  // by the separator. A single part gives an empty path.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (i > 0) path += MessageCatalog::kPathSeparator;
    path += parts[i];
  }
  Tag = RequestNames().GetTag(path);
  ParamNames.clear();
  Supported = true;
  if (type == nullptr) return;
  for (const MemberDescription& p : type->properties) {
    if (p.inherited) continue;
    if (std::string_view(p.name).starts_with(MessageCatalog::kExcludedPrefix)) continue;
    // One unsupported property marks the entry, yet the loop goes on so that ParamNames stays
    // complete. The properties skipped above do not count against it.
    if (!IsSupportedType(p.typeName)) Supported = false;
    ParamNames.emplace_back(p.name);
  }
}

bool RequestEntry::IsSupportedType(std::string_view typeName) { return KindOfValueType(typeName) != ValueKind::None; }

bool RequestEntry::SetProperty(void* target, const MemberDescription& property, std::string_view text) {
  return Store(KindOfValueType(property.typeName), target, property, text);
}

bool RequestEntry::ParseValue(std::string_view typeName, std::string_view text, std::optional<TextValue>& out) {
  return Parse(KindOfValueType(typeName), text, out);
}

void BattleMessageEntry::Init(const TypeDescription* type, const MessageCatalog& catalog) {
  Type = type;
  DataType = nullptr;
  ParamNames.clear();
  Supported = true;
  // Follows the data field's type name to its description in the catalogue; the parameters are the
  // fields of that record, not those of the message type.
  const MemberDescription* data = type ? type->FindField(MessageCatalog::kDataField) : nullptr;
  if (data != nullptr) DataType = catalog.FindType(data->typeName);
  if (DataType == nullptr) {
    // Only message types carry a data record; anything else cannot be composed.
    Log::ErrorFormat("message catalogue: {0} has no data record", type ? type->fullName : "(null)");
    Supported = false;
    return;
  }
  for (const MemberDescription& f : DataType->fields) {
    if (!IsSupportedWireType(f.typeName)) Supported = false;
    ParamNames.emplace_back(f.name);
  }
}

bool BattleMessageEntry::IsSupportedWireType(std::string_view typeName) {
  return KindOfWireType(typeName) != ValueKind::None;
}

bool BattleMessageEntry::SetWireField(void* target, const MemberDescription& field, std::string_view text) {
  return Store(KindOfWireType(field.typeName), target, field, text);
}

// ---------------------------------------------------------------- nodes

CatalogNode& CatalogNode::GetOrCreateChild(const std::string& childName) {
  auto it = Children.find(childName);
  if (it != Children.end()) return *it->second;
  auto child = std::make_unique<CatalogNode>();
  child->Name = childName;
  child->Parent = this;
  // Taken before the move empties child. It stays valid because the node lives on the heap and the
  // map holds just its pointer. The new child stays hidden until MarkVisible lists it.
  CatalogNode& ref = *child;
  Children.emplace(childName, std::move(child));
  return ref;
}

// The last part names no node: from first 0, parts A, B and C put the leaf on node B. A second
// type with the same path replaces that leaf.
void CatalogNode::InsertRequest(const TypeDescription* type, const std::vector<std::string>& parts, size_t first) {
  CatalogNode* node = this;
  for (size_t i = first; i + 1 < parts.size(); ++i) node = &node->GetOrCreateChild(parts[i]);
  auto entry = std::make_unique<RequestEntry>();
  entry->Init(type, parts);
  // Read before the move, after which entry is null.
  const bool visible = entry->Supported;
  node->Leaf = std::move(entry);
  if (visible) node->MarkVisible();
}

// From depth 0 it steps to the battle group and then to a node named after the type; depth 1 skips
// the group, and depth 2 puts the leaf on this node.
void CatalogNode::InsertBattleMessage(const TypeDescription* type, int depth, const MessageCatalog& catalog) {
  CatalogNode* node = this;
  for (; depth < 2; ++depth) {
    node = &node->GetOrCreateChild(depth == 0 ? std::string(MessageCatalog::kBattleGroup) : std::string(type->name));
  }
  auto entry = std::make_unique<BattleMessageEntry>();
  entry->Init(type, catalog);
  const bool visible = entry->Supported;
  node->Leaf = std::move(entry);
  if (visible) node->MarkVisible();
}

// Adds the node's name to its parent's list and repeats this up to the root, which has no parent,
// so a supported leaf can be reached from the top. Siblings share their ancestors, hence the check
// against listing a name twice.
void CatalogNode::MarkVisible() {
  for (CatalogNode* node = this; node->Parent != nullptr; node = node->Parent) {
    auto& names = node->Parent->VisibleNames;
    if (std::find(names.begin(), names.end(), node->Name) == names.end()) names.push_back(node->Name);
  }
}

// A child whose branch holds no supported entry is in Children but is refused here as if it did
// not exist.
CatalogNode* CatalogNode::GetChild(std::string_view childName) const {
  if (std::find(VisibleNames.begin(), VisibleNames.end(), childName) != VisibleNames.end()) {
    auto it = Children.find(childName);
    if (it != Children.end()) return it->second.get();
  }
  Log::InfoFormat("message catalogue: no child {0}", childName);
  return nullptr;
}

// ---------------------------------------------------------------- catalogue

MessageCatalog& MessageCatalog::GetInstance() {
  static MessageCatalog instance({net::LobbyTypeDescriptions(), net::BattleTypeDescriptions()});
  return instance;
}

MessageCatalog::MessageCatalog(std::vector<std::span<const TypeDescription>> types) : types_(std::move(types)) {}

void MessageCatalog::Init() {
  auto requests = FindRequestTypes(kRequestNamespace);
  AddRequestTypes(requests);
  RegisterKind(0, requests);
  auto messages = FindBattleMessageTypes(kBattleNamespace);
  AddBattleMessageTypes(messages);
  RegisterKind(1, messages);
  // These are the types found; AddRequestTypes may leave some of them out of the tree.
  Log::InfoFormat("message catalogue: {0} request types, {1} battle message types", requests.size(), messages.size());
}

// A type not registered as a request answers 1, even when it is in neither set.
int MessageCatalog::GetKind(const TypeDescription* type) const {
  auto it = kinds_.find(0);
  return it != kinds_.end() && it->second.contains(type) ? 0 : 1;
}

CatalogNode& MessageCatalog::GetRoot() {
  if (!root_) root_ = std::make_unique<CatalogNode>();
  return *root_;
}

std::vector<const TypeDescription*> MessageCatalog::FindRequestTypes(std::string_view ns) const {
  std::vector<const TypeDescription*> out;
  for (auto span : types_) {
    for (const TypeDescription& t : span) {
      // The namespace is compared whole, so types in a nested namespace do not match.
      if (ns == t.ns && t.shape == TypeShape::Class) out.push_back(&t);
    }
  }
  return out;
}

std::vector<const TypeDescription*> MessageCatalog::FindBattleMessageTypes(std::string_view ns) const {
  std::vector<const TypeDescription*> out;
  for (auto span : types_) {
    for (const TypeDescription& t : span) {
      if (ns != t.ns || t.shape != TypeShape::Class || !t.Implements(kMessageInterface)) continue;
      // Either prefix will do, whatever the case of the type's name.
      if (StartsWithLower(t.name, kMessagePrefixes[0]) || StartsWithLower(t.name, kMessagePrefixes[1])) {
        out.push_back(&t);
      }
    }
  }
  return out;
}

void MessageCatalog::AddRequestTypes(const std::vector<const TypeDescription*>& types) {
  CatalogNode& root = GetRoot();
  for (const TypeDescription* t : types) {
    if (t == nullptr) continue;
    const std::string_view full = t->fullName;
    if (!full.ends_with(kRequestSuffix)) continue;
    // Cuts at the first dot, and the loop below splits at plus signs: "N.A+B" gives A and B, while
    // "N.M.A+B" gives M.A and B.
    const size_t dot = full.find('.');
    const std::string_view rest = dot == std::string_view::npos ? full : full.substr(dot + 1);
    std::vector<std::string> parts;
    size_t start = 0;
    // At the last piece plus becomes rest.size(), so start ends one past it and the loop stops.
    // Empty pieces are dropped: "A++B" gives A and B.
    while (start <= rest.size()) {
      size_t plus = rest.find('+', start);
      if (plus == std::string_view::npos) plus = rest.size();
      if (plus > start) parts.emplace_back(rest.substr(start, plus - start));
      start = plus + 1;
    }
    if (parts.empty()) continue;
    root.InsertRequest(t, parts, 0);
  }
}

void MessageCatalog::AddBattleMessageTypes(const std::vector<const TypeDescription*>& types) {
  CatalogNode& root = GetRoot();
  for (const TypeDescription* t : types) {
    if (t != nullptr) root.InsertBattleMessage(t, 0, *this);
  }
}

// Repeated calls for a kind add to its set, and a type registered twice is kept once.
void MessageCatalog::RegisterKind(int kind, const std::vector<const TypeDescription*>& types) {
  auto& set = kinds_[kind];
  set.insert(types.begin(), types.end());
}

// Scans the tables in order for the first exact match and gives null when there is none. The
// pointer is to the table's own element, so the caller must not free it.
const TypeDescription* MessageCatalog::FindType(std::string_view fullName) const {
  for (auto span : types_) {
    for (const TypeDescription& t : span) {
      if (fullName == t.fullName) return &t;
    }
  }
  return nullptr;
}

}  // namespace kestrel::render
