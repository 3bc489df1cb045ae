#pragma once
// The registry of lobby message types per protocol tag, and decoding a body as
// the right type. A tag may have a request type (sent by the client or pushed
// by the server) and a response type (the answer to a request that carried a
// session). Protocols are also named by type: LobbyProtocol<tag> markers.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "net/lobby/TaggedMessage.h"

namespace kestrel::net {

struct LobbyTypeInfo;

/// The marker class of one protocol; it names the protocol by type.
template <int Tag>
struct LobbyProtocol {
  static constexpr int Value = Tag;
};

/// Makes messages of one type from bytes. One object per type, shared by every
/// binding of that type; stateless and safe from any thread.
class LobbyMessageFactory {
 public:
  using Create = std::unique_ptr<TaggedMessage> (*)();

  /// A new message decoded from [offset, offset + length); a malformed body raises TaggedFormatError.
  std::unique_ptr<TaggedMessage> operator()(std::span<uint8_t> bytes, int length, int offset) const;
  std::unique_ptr<TaggedMessage> New() const { return create_(); }
  std::type_index Type() const { return type_; }
  const std::string& Name() const { return name_; }

  /// The cached factory of T.
  template <class T>
  static const LobbyMessageFactory& For() {
    return Get(typeid(T), &MakeOf<T>);
  }
  /// The cached factory of a generated type.
  static const LobbyMessageFactory& For(const LobbyTypeInfo& info);
  /// The generated type name of a message (the C++ name for other types).
  static std::string NameOf(const TaggedMessage& message);

 private:
  LobbyMessageFactory(std::type_index type, std::string name, Create create)
      : type_(type), name_(std::move(name)), create_(create) {}
  template <class T>
  static std::unique_ptr<TaggedMessage> MakeOf() {
    return std::make_unique<T>();
  }
  static const LobbyMessageFactory& Get(std::type_index type, Create create);

  std::type_index type_;
  std::string name_;
  Create create_;
};

/// A message type bound to a tag. A registered type whose generated class is
/// not built yet has a name and no factory, and decodes to none.
struct LobbyMessageBinding {
  bool present = false;
  std::string typeName;
  const LobbyMessageFactory* factory = nullptr;

  explicit operator bool() const { return present; }
};

struct LobbyProtocolEntry {
  std::type_index marker = typeid(void);
  LobbyMessageBinding request;
  LobbyMessageBinding response;
};

class LobbyProtocolTable {
 public:
  LobbyProtocolTable() = default;
  LobbyProtocolTable(const LobbyProtocolTable&) = delete;
  LobbyProtocolTable& operator=(const LobbyProtocolTable&) = delete;

  /// A new T decoded from [offset, offset + length) of bytes. A malformed
  /// body raises TaggedFormatError and no message is returned.
  template <class T>
  static std::unique_ptr<T> CreateMessage(std::span<uint8_t> bytes, int length, int offset) {
    auto message = std::make_unique<T>();
    message->DecodeFrom(bytes, length, offset);
    return message;
  }

  LobbyProtocolEntry& GetOrAddEntry(int tag) { return entries_[tag]; }

  /// Names the tag's protocol by its marker; a marker added twice raises std::invalid_argument.
  template <class Marker>
  void SetProtocol(int tag) {
    SetProtocol(typeid(Marker), tag);
  }
  void SetProtocol(std::type_index marker, int tag);

  template <class T>
  void SetRequest(int tag) {
    GetOrAddEntry(tag).request = MakeBinding<T>();
  }
  template <class T>
  void SetResponse(int tag) {
    GetOrAddEntry(tag).response = MakeBinding<T>();
  }
  /// Binds by name: the generated type of that name, or a binding without a
  /// factory when no such type is generated.
  void SetRequest(int tag, const std::string& typeName) { GetOrAddEntry(tag).request = MakeBinding(typeName); }
  void SetResponse(int tag, const std::string& typeName) { GetOrAddEntry(tag).response = MakeBinding(typeName); }

  template <class T>
  static LobbyMessageBinding MakeBinding() {
    const LobbyMessageFactory& f = LobbyMessageFactory::For<T>();
    return {true, f.Name(), &f};
  }
  static LobbyMessageBinding MakeBinding(const std::string& typeName);

  /// Raises std::out_of_range for an unknown tag.
  const LobbyProtocolEntry& GetEntry(int tag) const;
  bool Contains(int tag) const { return entries_.count(tag) != 0; }
  /// Whether the tag is registered with a response type.
  bool HasResponse(int tag) const;
  bool HasRequest(int tag) const;

  template <class Marker>
  int GetTag() const {
    return GetTag(typeid(Marker));
  }
  /// Raises std::out_of_range for an unregistered marker.
  int GetTag(std::type_index marker) const;

  // Decoding a body. `reuse` (may be null) is made fresh, decoded into and handed
  // back when the tag has a type of that kind; otherwise it stays with the caller. A reuse
  // object or a made message of another type raises TaggedFormatError naming both.
  std::unique_ptr<TaggedMessage> DecodeRequest(int tag, std::unique_ptr<TaggedMessage>& reuse,
                                               std::span<uint8_t> bytes, int length, int offset) const;
  std::unique_ptr<TaggedMessage> DecodeResponse(int tag, std::unique_ptr<TaggedMessage>& reuse,
                                                std::span<uint8_t> bytes, int length, int offset) const;
  /// Without a length: from the offset to the end of bytes.
  std::unique_ptr<TaggedMessage> DecodeRequest(int tag, std::unique_ptr<TaggedMessage>& reuse,
                                               std::span<uint8_t> bytes, int offset) const;
  std::unique_ptr<TaggedMessage> DecodeResponse(int tag, std::unique_ptr<TaggedMessage>& reuse,
                                                std::span<uint8_t> bytes, int offset) const;
  static std::unique_ptr<TaggedMessage> Decode(const LobbyMessageBinding& binding, std::unique_ptr<TaggedMessage>& reuse,
                                               std::span<uint8_t> bytes, int length, int offset);
  static std::unique_ptr<TaggedMessage> Decode(const LobbyMessageBinding& binding, std::unique_ptr<TaggedMessage>& reuse,
                                               std::span<uint8_t> bytes, int offset);

  /// Milliseconds from 1970-01-01 UTC to now, rounded half to even.
  static int64_t NowMilliseconds();
  /// The same rounding of a count of nanoseconds since the epoch.
  static int64_t RoundToMilliseconds(int64_t nanoseconds);

  int Count() const { return static_cast<int>(entries_.size()); }
  const std::map<int, LobbyProtocolEntry>& Entries() const { return entries_; }

 private:
  std::map<int, LobbyProtocolEntry> entries_;
  std::unordered_map<std::type_index, int> markerTags_;
};

}  // namespace kestrel::net
