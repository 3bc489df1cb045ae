/*
 * Provides value records and text helpers: a version that can be printed and compared, a copy of a
 * lobby message's fields, access to the parts of a packed id, and removal of a text marker.
 */
#include "battle/match/ScriptRecords.h"

#include "core/PackedIdUtil.h"
#include "engine/Text.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::battle {

namespace {
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // An empty search text matches everywhere, so the loop below would not end. Searching on from
  // behind the inserted text likewise keeps a replacement that contains the search text from being
  // replaced again.
  if (from.empty()) return text;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}
}  // namespace

std::string AppVersion::Format() const {
  return engine::Format(kFormat, {Major, Minor, Patch, Text1});
}

std::string AppVersion::ToDotted() const {
  return std::to_string(Major) + kSeparator + std::to_string(Minor) + kSeparator + std::to_string(Patch);
}

// Stricter than the printed forms: two versions with the same dotted text are unequal if any of
// the four texts differs.
bool AppVersion::Equals(const AppVersion& other) const {
  return Major == other.Major && Minor == other.Minor && Patch == other.Patch && Text1 == other.Text1 &&
         Text2 == other.Text2 && Text3 == other.Text3 && Text4 == other.Text4;
}

void Lobby1052Values::Fill(const net::Lobby1052Request& message) {
  Value0 = static_cast<int32_t>(message.GetField0());
  Value1 = static_cast<int32_t>(message.GetField1());
  Value2 = message.GetField2();
}

namespace {
struct Split {
  uint16_t kind = 0, a = 0, b = 0;
  uint32_t owner = 0;
  explicit Split(uint64_t value) { PackedIdUtil::Split(value, kind, owner, a, b); }
};
}  // namespace

// Only the low byte of the owner part is returned: 0x1234 gives 0x34.
uint32_t PackedIdParts::OwnerIndex(uint64_t value) { return Split(value).owner & 0xFFu; }
uint32_t PackedIdParts::Value16(uint64_t value) { return Split(value).a; }
uint32_t PackedIdParts::Kind(uint64_t value) { return Split(value).kind; }
uint32_t PackedIdParts::Slot(uint64_t value) { return Split(value).b; }

const std::string& MarkerTextCleaner::Text0() {
  static const std::string text = "kestrel";
  return text;
}
const std::string& MarkerTextCleaner::Text1() {
  static const std::string text = "end";
  return text;
}
const std::string& MarkerTextCleaner::Text2() {
  static const std::string text = "[" + Text0() + ":";
  return text;
}
const std::string& MarkerTextCleaner::Text3() {
  // Comes out as "[kestrel:/end]".
  static const std::string text = Text2() + "/" + Text1() + "]";
  return text;
}

// The marker goes first, then each line break becomes a space: "a[kestrel:/end]b\nc" turns into
// "ab c".
std::string MarkerTextCleaner::Clean(const std::string& text) { return ReplaceAll(ReplaceAll(text, Text3(), ""), "\n", " "); }

}  // namespace kestrel::battle
