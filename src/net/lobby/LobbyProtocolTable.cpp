/*
 * Maps protocol tags and marker types to the message types used to decode a body. Bindings point
 * to factories kept in one process-wide cache, which also names types for error texts. Decoding
 * looks up the tag's entry, picks its request or response binding, and either refills the caller's
 * old message or has the factory make a new one. Unknown tags throw, while a binding without a
 * factory gives null. The cache has its own mutex; the tables themselves take no lock.
 */
#include "net/lobby/LobbyProtocolTable.h"

#include <chrono>
#include <cxxabi.h>
#include <mutex>
#include <stdexcept>

#include "net/lobby/lobby.gen.h"

namespace kestrel::net {

namespace {

// The mutex guards all three other members. Factories are held by unique_ptr and never removed, so
// references returned by LobbyMessageFactory::Get stay valid for the life of the process, even
// when the map rehashes.
struct FactoryCache {
  std::mutex mutex;
  std::unordered_map<std::type_index, std::unique_ptr<LobbyMessageFactory>> byType;
  std::unordered_map<std::type_index, const LobbyTypeInfo*> generated;  // filled once
  bool indexed = false;
};

FactoryCache& Cache() {
  static auto* cache = new FactoryCache();
  return *cache;
}

// The generated types by C++ type; each is made once to learn its identity.
const LobbyTypeInfo* GeneratedInfo(FactoryCache& c, std::type_index type) {
  // The caller must hold c.mutex. The index is built on the first lookup, by whichever thread
  // comes first.
  if (!c.indexed) {
    for (const LobbyTypeInfo& info : LobbyTypes()) {
      auto probe = info.create();
      // Stores a pointer into the range LobbyTypes() gives, so those records must live as long as
      // the cache.
      c.generated.emplace(typeid(*probe), &info);
    }
    c.indexed = true;
  }
  auto it = c.generated.find(type);
  return it == c.generated.end() ? nullptr : it->second;
}

std::string Demangled(std::type_index type) {
  int status = 0;
  // The demangler allocates the text with malloc, hence the free below, which also accepts null.
  // When demangling fails, the raw type name is used instead.
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : type.name();
  std::free(name);
  return text;
}

std::string TypeText(const TaggedMessage& m) {
  const std::type_index type = typeid(m);
  // std::mutex is not recursive, so TypeText must not be called with the cache locked. Get
  // therefore calls GeneratedInfo and Demangled directly.
  std::lock_guard lock(Cache().mutex);
  const LobbyTypeInfo* info = GeneratedInfo(Cache(), type);
  return info ? info->name : Demangled(type);
}

[[noreturn]] void WrongType(const TaggedMessage& m, const LobbyMessageBinding& binding) {
  TaggedFormat::Fail("lobby message of type " + TypeText(m) + " where " + binding.typeName + " is expected");
}

}  // namespace

std::unique_ptr<TaggedMessage> LobbyMessageFactory::operator()(std::span<uint8_t> bytes, int length, int offset) const {
  auto message = create_();
  message->DecodeFrom(bytes, length, offset);
  return message;
}

const LobbyMessageFactory& LobbyMessageFactory::Get(std::type_index type, Create create) {
  FactoryCache& c = Cache();
  std::lock_guard lock(c.mutex);
  auto it = c.byType.find(type);
  // The first create function given for a type wins; a later call with another one gets the
  // existing factory.
  if (it != c.byType.end()) return *it->second;
  const LobbyTypeInfo* info = GeneratedInfo(c, type);
  std::string name = info ? info->name : Demangled(type);
  auto made = std::unique_ptr<LobbyMessageFactory>(new LobbyMessageFactory(type, std::move(name), create));
  return *c.byType.emplace(type, std::move(made)).first->second;
}

std::string LobbyMessageFactory::NameOf(const TaggedMessage& message) { return TypeText(message); }

const LobbyMessageFactory& LobbyMessageFactory::For(const LobbyTypeInfo& info) {
  // One object is made just to learn its C++ type, which is the cache key. This happens before Get
  // takes the lock.
  auto probe = info.create();
  return Get(typeid(*probe), info.create);
}

void LobbyProtocolTable::SetProtocol(std::type_index marker, int tag) {
  // The marker is checked before the entry is touched, so a refused duplicate leaves the table as
  // it was.
  if (!markerTags_.emplace(marker, tag).second) {
    throw std::invalid_argument("lobby protocol marker " + Demangled(marker) + " is registered twice");
  }
  GetOrAddEntry(tag).marker = marker;
}

LobbyMessageBinding LobbyProtocolTable::MakeBinding(const std::string& typeName) {
  const LobbyTypeInfo* info = FindLobbyType(typeName);
  // An unknown type name still counts as present, so HasRequest or HasResponse can be true while
  // decoding returns null.
  if (!info) return {true, typeName, nullptr};
  return {true, typeName, &LobbyMessageFactory::For(*info)};
}

const LobbyProtocolEntry& LobbyProtocolTable::GetEntry(int tag) const {
  auto it = entries_.find(tag);
  if (it == entries_.end()) throw std::out_of_range("lobby protocol tag " + std::to_string(tag) + " is not registered");
  return it->second;
}

bool LobbyProtocolTable::HasResponse(int tag) const {
  // Unlike GetEntry, an unregistered tag is an ordinary false here, so callers can ask before
  // decoding.
  auto it = entries_.find(tag);
  return it != entries_.end() && it->second.response.present;
}

bool LobbyProtocolTable::HasRequest(int tag) const {
  auto it = entries_.find(tag);
  return it != entries_.end() && it->second.request.present;
}

int LobbyProtocolTable::GetTag(std::type_index marker) const {
  auto it = markerTags_.find(marker);
  if (it == markerTags_.end()) throw std::out_of_range("lobby protocol marker " + Demangled(marker) + " is not registered");
  return it->second;
}

std::unique_ptr<TaggedMessage> LobbyProtocolTable::DecodeRequest(int tag, std::unique_ptr<TaggedMessage>& reuse,
                                                                 std::span<uint8_t> bytes, int length,
                                                                 int offset) const {
  return Decode(GetEntry(tag).request, reuse, bytes, length, offset);
}

std::unique_ptr<TaggedMessage> LobbyProtocolTable::DecodeResponse(int tag, std::unique_ptr<TaggedMessage>& reuse,
                                                                  std::span<uint8_t> bytes, int length,
                                                                  int offset) const {
  return Decode(GetEntry(tag).response, reuse, bytes, length, offset);
}

std::unique_ptr<TaggedMessage> LobbyProtocolTable::DecodeRequest(int tag, std::unique_ptr<TaggedMessage>& reuse,
                                                                 std::span<uint8_t> bytes, int offset) const {
  return Decode(GetEntry(tag).request, reuse, bytes, offset);
}

std::unique_ptr<TaggedMessage> LobbyProtocolTable::DecodeResponse(int tag, std::unique_ptr<TaggedMessage>& reuse,
                                                                  std::span<uint8_t> bytes, int offset) const {
  return Decode(GetEntry(tag).response, reuse, bytes, offset);
}

std::unique_ptr<TaggedMessage> LobbyProtocolTable::Decode(const LobbyMessageBinding& binding,
                                                          std::unique_ptr<TaggedMessage>& reuse,
                                                          std::span<uint8_t> bytes, int length, int offset) {
  // reuse stays with the caller here, and also when a type check or DecodeFrom throws; it is given
  // up only by the successful return below.
  if (!binding.factory) return nullptr;
  if (reuse) {
    // Checked before decoding, so a wrong object is not filled with foreign fields.
    if (std::type_index(typeid(*reuse)) != binding.factory->Type()) WrongType(*reuse, binding);
    // Handlers read getters without presence tests: nothing of the last message may show through.
    reuse->MakeFresh();
    reuse->DecodeFrom(bytes, length, offset);
    return std::move(reuse);
  }
  auto message = (*binding.factory)(bytes, length, offset);
  // The factory's type and its create function are passed to Get separately, so the made object is
  // checked against the type as well.
  if (std::type_index(typeid(*message)) != binding.factory->Type()) WrongType(*message, binding);
  return message;
}

std::unique_ptr<TaggedMessage> LobbyProtocolTable::Decode(const LobbyMessageBinding& binding,
                                                          std::unique_ptr<TaggedMessage>& reuse,
                                                          std::span<uint8_t> bytes, int offset) {
  // For 10 bytes, offset 4 leaves 6, offset 10 leaves an empty body, and offset 12 gives -2 and
  // throws. A negative offset would make the length too large, so it is tested on its own.
  const int length = static_cast<int>(bytes.size()) - offset;
  if (offset < 0 || length < 0) {
    throw std::out_of_range("lobby body offset " + std::to_string(offset) + " outside " +
                            std::to_string(bytes.size()) + " bytes");
  }
  return Decode(binding, reuse, bytes, length, offset);
}

int64_t LobbyProtocolTable::RoundToMilliseconds(int64_t ns) {
  int64_t q = ns / 1000000, r = ns % 1000000;
  // Division truncates towards zero, so a negative remainder is shifted into 0 to 999999 and the
  // quotient lowered: -1500000 gives q = -1, r = -500000, then q = -2, r = 500000.
  if (r < 0) {
    r += 1000000;
    --q;
  }
  // Exact halves go to the even millisecond: 1500000 has odd q = 1 and becomes 2, 2500000 has even
  // q = 2 and stays 2, and -2500000 arrives as q = -3 and becomes -2.
  if (r > 500000 || (r == 500000 && (q & 1))) ++q;
  return q;
}

int64_t LobbyProtocolTable::NowMilliseconds() {
  // Wall-clock time, which can jump when the system clock is set, so differences between two calls
  // may even be negative.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return RoundToMilliseconds(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

}  // namespace kestrel::net
