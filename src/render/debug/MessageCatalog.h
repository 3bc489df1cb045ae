#pragma once
// The message test panel's data side: the lobby request types and battle
// message types as a tree of named nodes, which parameters of each leaf can be
// typed in as text, and the parsing of those texts into values.
//
// Built from the generated type descriptions (core/TypeDescription.h), so it
// follows the protocol schemas without a hand-kept list. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/TypeDescription.h"

namespace kestrel::render {

class MessageCatalog;

/// What a catalogue leaf describes.
class CatalogEntry {
 public:
  virtual ~CatalogEntry() = default;

  const TypeDescription* Type = nullptr;
  std::vector<std::string> ParamNames;
  /// Every parameter has a type that can be typed in.
  bool Supported = true;
};

/// A lobby request type.
class RequestEntry final : public CatalogEntry {
 public:
  /// The protocol tag of the path (0 when the name is not registered).
  uint16_t Tag = 0;

  /// `parts` are the name parts after the namespace; the path is all but the last.
  void Init(const TypeDescription* type, const std::vector<std::string>& parts);

  static bool IsSupportedType(std::string_view typeName);
  /// Parses `text` as the property's type and stores it. False (logged) when the
  /// text does not parse; a property of an unsupported type is left alone (true).
  static bool SetProperty(void* target, const MemberDescription& property, std::string_view text);
  /// The value of `text` as `typeName`: the text itself for "string", empty for an
  /// unsupported type. False when the text does not parse as the type.
  static bool ParseValue(std::string_view typeName, std::string_view text, std::optional<TextValue>& out);
};

/// A battle message type and the wire fields of its data record.
class BattleMessageEntry final : public CatalogEntry {
 public:
  /// The type of the message's data field; null when it has none (then unsupported).
  const TypeDescription* DataType = nullptr;

  /// The catalogue resolves the data field's type by its full name.
  void Init(const TypeDescription* type, const MessageCatalog& catalog);

  static bool IsSupportedWireType(std::string_view typeName);
  /// Parses `text` for the field's wire type and stores a new wire value. False
  /// (logged) when the text does not parse; unsupported types are left alone (true).
  static bool SetWireField(void* target, const MemberDescription& field, std::string_view text);
};

class CatalogNode {
 public:
  std::string Name;
  std::unique_ptr<CatalogEntry> Leaf;
  CatalogNode* Parent = nullptr;
  std::map<std::string, std::unique_ptr<CatalogNode>, std::less<>> Children;
  /// The children the panel offers, in the order they first became visible.
  std::vector<std::string> VisibleNames;

  void InsertRequest(const TypeDescription* type, const std::vector<std::string>& parts, size_t first);
  void InsertBattleMessage(const TypeDescription* type, int depth, const MessageCatalog& catalog);
  /// Makes this node (and every node above it) visible in its parent.
  void MarkVisible();
  /// The child when its name is visible; otherwise an information line and null.
  CatalogNode* GetChild(std::string_view childName) const;

 private:
  CatalogNode& GetOrCreateChild(const std::string& childName);
};

class MessageCatalog {
 public:
  static constexpr const char* kRequestNamespace = "lobby";
  static constexpr const char* kBattleNamespace = "battle";
  static constexpr const char* kRequestSuffix = "Request";
  static constexpr const char* kMessageInterface = "IBattleMessage";
  static constexpr const char* kMessagePrefixes[2] = {"battlemessage", "battlenotice"};
  /// Properties with this prefix (the presence flags) are not parameters.
  static constexpr const char* kExcludedPrefix = "Has";
  static constexpr const char* kPathSeparator = ".";
  static constexpr const char* kBattleGroup = "Battle";
  static constexpr const char* kDataField = "Data";

  /// The program's types: the generated lobby and battle descriptions.
  static MessageCatalog& GetInstance();

  /// A catalogue over other types (tests, tools), in the order given.
  explicit MessageCatalog(std::vector<std::span<const TypeDescription>> types);

  /// Builds the tree; a second run adds to it (leaves are renewed, nothing is listed twice).
  void Init();
  /// 0 for a type of the request set, otherwise 1.
  int GetKind(const TypeDescription* type) const;
  CatalogNode& GetRoot();
  void ResetRoot() { root_.reset(); }

  std::vector<const TypeDescription*> FindRequestTypes(std::string_view ns) const;
  std::vector<const TypeDescription*> FindBattleMessageTypes(std::string_view ns) const;
  void AddRequestTypes(const std::vector<const TypeDescription*>& types);
  void AddBattleMessageTypes(const std::vector<const TypeDescription*>& types);
  void RegisterKind(int kind, const std::vector<const TypeDescription*>& types);

  /// A described type by full name, or null.
  const TypeDescription* FindType(std::string_view fullName) const;

 private:
  std::vector<std::span<const TypeDescription>> types_;
  std::map<int, std::set<const TypeDescription*>> kinds_;
  std::unique_ptr<CatalogNode> root_;
};

}  // namespace kestrel::render
