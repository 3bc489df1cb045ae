/*
 * Packs a growable row of bits into 64-bit words, held in an inline array while few and in a heap
 * array beyond that, with words_ pointing at the one in use. Operations work on whole words and
 * rely on the bits of the last word past length_ being zero, so whatever could set or expose them
 * calls ClearTail. Growth goes through SetLength, which sizes the array with Resize and zeroes the
 * added words. Edits drop the cached hash and move the version on; an enumerator compares its own
 * version with the set's and throws when they differ.
 */
#include "ecs/ComponentBitSet.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kestrel::ecs {

namespace {
// A shift by 64 is undefined for a 64-bit value, so a full mask is a separate case; LowMask(6) is
// 0x3F.
constexpr uint64_t LowMask(int bits) { return bits >= 64 ? ~uint64_t{0} : ((uint64_t{1} << bits) - 1); }
}  // namespace

ComponentBitSet::ComponentBitSet(int length) {
  if (length < 0) throw std::out_of_range("ComponentBitSet: negative length");
  Resize(WordCountFor(length, 64));
  std::fill(words_, words_ + wordCount_, 0);
  length_ = length;
}

ComponentBitSet ComponentBitSet::FromBytes(std::span<const uint8_t> bytes) {
  // The size is checked before it is multiplied by 8 and narrowed to int.
  if (bytes.size() >= kMaxBytes) throw std::invalid_argument("ComponentBitSet: too many bytes");
  ComponentBitSet s(static_cast<int>(bytes.size() * 8));
  // The first byte fills the lowest bits: byte 9 lands in word 1, shifted left by 8.
  for (size_t k = 0; k < bytes.size(); ++k) s.words_[k / 8] |= uint64_t{bytes[k]} << (8 * (k % 8));
  return s;
}

ComponentBitSet ComponentBitSet::FromBools(std::span<const bool> bits) {
  if (bits.size() > static_cast<size_t>(INT32_MAX)) throw std::invalid_argument("ComponentBitSet: too many bits");
  ComponentBitSet s(static_cast<int>(bits.size()));
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) s.words_[i >> 6] |= uint64_t{1} << (i & 63);
  return s;
}

ComponentBitSet ComponentBitSet::FromWords(std::span<const uint64_t> words) {
  if (words.size() >= kMaxWords) throw std::invalid_argument("ComponentBitSet: too many words");
  ComponentBitSet s(static_cast<int>(words.size() * 64));
  std::copy(words.begin(), words.end(), s.words_);
  return s;
}

void ComponentBitSet::CopyFrom(const ComponentBitSet& other) {
  // Exactly the words in use are copied; the array keeps its own size where it fits.
  if (capacity_ < other.wordCount_) Resize(other.wordCount_);
  std::copy(other.words_, other.words_ + other.wordCount_, words_);
  wordCount_ = other.wordCount_;
  length_ = other.length_;
  hash_ = other.hash_;
  version_ = other.version_;
}

ComponentBitSet::ComponentBitSet(const ComponentBitSet& other) { CopyFrom(other); }

ComponentBitSet& ComponentBitSet::operator=(const ComponentBitSet& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

ComponentBitSet::ComponentBitSet(ComponentBitSet&& other) noexcept { *this = std::move(other); }

ComponentBitSet& ComponentBitSet::operator=(ComponentBitSet&& other) noexcept {
  if (this == &other) return *this;
  // A heap array changes hands by pointer, but inline words must be copied, since words_ has to
  // point into this object and not into the source.
  if (other.heap_) {
    heap_ = std::move(other.heap_);
    words_ = heap_.get();
    capacity_ = other.capacity_;
  } else {
    heap_.reset();
    std::copy(other.inline_, other.inline_ + kInlineWords, inline_);
    words_ = inline_;
    capacity_ = kInlineWords;
  }
  length_ = other.length_;
  wordCount_ = other.wordCount_;
  hash_ = other.hash_;
  version_ = other.version_;
  // The source goes back to its inline array with length 0, so it can be filled again.
  other.words_ = other.inline_;
  other.capacity_ = kInlineWords;
  other.length_ = 0;
  other.wordCount_ = 0;
  other.hash_.reset();
  return *this;
}

// Sets the word count, replacing the array when it is too short or more than
// 256 words too long. Words past the old count are left for the caller to clear.
void ComponentBitSet::Resize(int newWordCount) {
  // The slack avoids reallocating on small shrinks: for 40 words an array of 296 is kept, one of
  // 300 is replaced.
  if (capacity_ < newWordCount || capacity_ > newWordCount + 256) {
    int keep = std::min(capacity_, newWordCount);
    if (newWordCount <= kInlineWords) {
      // The words are copied before the heap array is freed, because words_ still points into it.
      if (words_ != inline_) std::copy(words_, words_ + keep, inline_);
      heap_.reset();
      words_ = inline_;
      capacity_ = kInlineWords;
    } else {
      auto fresh = std::make_unique<uint64_t[]>(static_cast<size_t>(newWordCount));
      std::copy(words_, words_ + keep, fresh.get());
      heap_ = std::move(fresh);
      words_ = heap_.get();
      capacity_ = newWordCount;
    }
  }
  wordCount_ = newWordCount;
}

void ComponentBitSet::ClearTail() {
  // A length that is a multiple of 64 fills its last word, so nothing is masked; length 70 keeps
  // the low 6 bits of word 1.
  if (wordCount_ > 0 && (length_ & 63) != 0) words_[wordCount_ - 1] &= LowMask(length_ & 63);
}

void ComponentBitSet::SetLength(int value) {
  if (value < 0) throw std::out_of_range("ComponentBitSet: negative length");
  int oldLength = length_;
  int oldWords = wordCount_;
  if (value > oldLength) {
    // Stale bits above the old length (kept after a shrink) must not reappear.
    ClearTail();
    Resize(WordCountFor(value, 64));
    // Reused storage may still hold old words. Growing from 70 to 130 bits clears word 2; growth
    // leaves hash and version alone, as added zeros do not alter the hash.
    std::fill(words_ + oldWords, words_ + wordCount_, 0);
    length_ = value;
    return;
  }
  Resize(WordCountFor(value, 64));
  length_ = value;
  if (value < oldLength) {
    ClearTail();
    Changed();
  }
}

void ComponentBitSet::Set(int i, bool value) {
  if (i < 0) throw std::out_of_range("ComponentBitSet: negative bit index");
  if (i >= length_) {
    // Bits past the end already read as zero, so clearing one does not grow the set.
    if (!value) return;
    SetLength(i + 1);
  }
  uint64_t& w = words_[i >> 6];
  uint64_t bit = uint64_t{1} << (i & 63);
  uint64_t next = value ? (w | bit) : (w & ~bit);
  // An unchanged word keeps the cached hash and running enumerations valid. Growth cannot end
  // here, because the new bit starts at zero.
  if (next == w) return;
  w = next;
  Changed();
}

void ComponentBitSet::SetAll(bool value) {
  if (value) {
    std::fill(words_, words_ + wordCount_, ~uint64_t{0});
    ClearTail();
  } else {
    // False empties the set to length 0 without touching the words; SetLength zeroes them when the
    // set grows again.
    length_ = 0;
    wordCount_ = 0;
  }
  Changed();
}

ComponentBitSet& ComponentBitSet::And(const ComponentBitSet& other) {
  // Taken before SetLength, which can register a change of its own, so that And ends one
  // NextVersion step from the starting version.
  int version = version_;
  if (other.length_ < length_) SetLength(other.length_);
  // After the shrink this set has no more words than the other, so the index stays inside both
  // arrays.
  for (int i = 0; i < wordCount_; ++i) words_[i] &= other.words_[i];
  hash_.reset();
  version_ = NextVersion(version);
  return *this;
}

ComponentBitSet& ComponentBitSet::Or(const ComponentBitSet& other) {
  if (length_ < other.length_) SetLength(other.length_);
  // Words beyond the other's count stay as they are, since OR with zero changes nothing.
  for (int i = 0; i < other.wordCount_; ++i) words_[i] |= other.words_[i];
  Changed();
  return *this;
}

ComponentBitSet& ComponentBitSet::Xor(const ComponentBitSet& other) {
  if (length_ < other.length_) SetLength(other.length_);
  for (int i = 0; i < other.wordCount_; ++i) words_[i] ^= other.words_[i];
  Changed();
  return *this;
}

ComponentBitSet& ComponentBitSet::Not() {
  for (int i = 0; i < wordCount_; ++i) words_[i] = ~words_[i];
  // Inverting also sets the unused bits: at length 70, bits 70 to 127 would become ones and upset
  // comparison and hashing.
  ClearTail();
  Changed();
  return *this;
}

bool ComponentBitSet::ContainsAll(const ComponentBitSet& other) const {
  for (int i = 0; i < other.wordCount_; ++i) {
    // Words this set lacks count as zero, so lengths may differ, and an empty `other` is always
    // contained.
    uint64_t mine = i < wordCount_ ? words_[i] : 0;
    if ((other.words_[i] & ~mine) != 0) return false;
  }
  return true;
}

bool ComponentBitSet::Intersects(const ComponentBitSet& other) const {
  int n = std::min(wordCount_, other.wordCount_);
  for (int i = 0; i < n; ++i)
    if ((words_[i] & other.words_[i]) != 0) return true;
  return false;
}

// Compares set bits, not lengths: 64 and 128 zero bits are equal, and null equals a set with no
// bits on.
bool ComponentBitSet::ContentEquals(const ComponentBitSet* other) const {
  if (other == this) return true;
  if (other == nullptr) {
    for (int i = 0; i < wordCount_; ++i)
      if (words_[i] != 0) return false;
    return true;
  }
  int n = std::min(wordCount_, other->wordCount_);
  for (int i = 0; i < n; ++i)
    if (words_[i] != other->words_[i]) return false;
  const ComponentBitSet& longer = wordCount_ > n ? *this : *other;
  for (int i = n; i < longer.wordCount_; ++i)
    if (longer.words_[i] != 0) return false;
  return true;
}

int ComponentBitSet::GetHashCode() const {
  if (hash_) return *hash_;
  uint32_t h = 0;
  for (int i = 0; i < wordCount_; ++i) {
    uint64_t w = words_[i];
    // Skipping zero words gives sets that ContentEquals calls equal the same hash: {1} and {1, 0}
    // both give 1, while {1, 2} gives 397 ^ 2 = 399.
    if (w == 0) continue;
    h = (h * 397u) ^ (static_cast<uint32_t>(w) ^ static_cast<uint32_t>(w >> 32));
  }
  hash_ = static_cast<int>(h);
  return *hash_;
}

std::string ComponentBitSet::ToString() const {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  if (wordCount_ > 0) out.reserve(static_cast<size_t>(wordCount_) * 17);
  for (int i = 0; i < wordCount_; ++i) {
    if (i > 0) out.push_back(' ');
    // Digits run from the lowest four bits up, so a word of 0x12 prints as "21" followed by
    // fourteen zeros.
    for (int n = 0; n < 16; ++n) out.push_back(kDigits[(words_[i] >> (4 * n)) & 0xF]);
  }
  return out;
}

namespace {
void CheckTarget(size_t size, int start, int needed) {
  if (start < 0) throw std::out_of_range("ComponentBitSet::CopyTo: negative start");
  // Subtracting after the first test avoids a sum of start and needed that could overflow.
  if (static_cast<size_t>(start) > size || size - static_cast<size_t>(start) < static_cast<size_t>(needed))
    throw std::invalid_argument("ComponentBitSet::CopyTo: target too short");
}
}  // namespace

void ComponentBitSet::CopyTo(std::span<uint64_t> out, int start) const {
  CheckTarget(out.size(), start, wordCount_);
  std::copy(words_, words_ + wordCount_, out.begin() + start);
}

void ComponentBitSet::CopyTo(std::span<uint32_t> out, int start) const {
  int n = WordCountFor(length_, 32);
  CheckTarget(out.size(), start, n);
  // The low half of each word comes first. The count follows the length in bits, so 70 bits give
  // three values here but two 64-bit words above.
  for (int i = 0; i < n; ++i) out[start + i] = static_cast<uint32_t>(words_[i / 2] >> (32 * (i % 2)));
}

void ComponentBitSet::CopyTo(std::span<int32_t> out, int start) const {
  int n = WordCountFor(length_, 32);
  CheckTarget(out.size(), start, n);
  for (int i = 0; i < n; ++i)
    out[start + i] = static_cast<int32_t>(static_cast<uint32_t>(words_[i / 2] >> (32 * (i % 2))));
}

void ComponentBitSet::CopyTo(std::span<uint8_t> out, int start) const {
  int n = WordCountFor(length_, 8);
  CheckTarget(out.size(), start, n);
  for (int i = 0; i < n; ++i) out[start + i] = static_cast<uint8_t>(words_[i / 8] >> (8 * (i % 8)));
}

void ComponentBitSet::CopyTo(std::span<bool> out, int start) const {
  CheckTarget(out.size(), start, length_);
  for (int i = 0; i < length_; ++i) out[start + i] = Get(i);
}

// The mutex is made on first request; copying and moving leave it behind, so each set has its own.
std::mutex& ComponentBitSet::SyncRoot() const {
  if (!lock_) lock_ = std::make_unique<std::mutex>();
  return *lock_;
}

bool ComponentBitSet::Enumerator::MoveNext() {
  if (set_->version_ != version_) throw std::logic_error("ComponentBitSet changed during enumeration");
  if (position_ < set_->length_ - 1) {
    ++position_;
    current_ = set_->Get(position_);
    return true;
  }
  // Parking at the length makes Current report the end, also for an empty set, where position_
  // goes from -1 to 0.
  position_ = set_->length_;
  return false;
}

bool ComponentBitSet::Enumerator::Current() const {
  if (position_ == -1) throw std::logic_error("ComponentBitSet enumeration not started");
  if (position_ >= set_->length_) throw std::logic_error("ComponentBitSet enumeration ended");
  return current_;
}

void ComponentBitSet::Enumerator::Reset() {
  if (set_->version_ != version_) throw std::logic_error("ComponentBitSet changed during enumeration");
  position_ = -1;
}

}  // namespace kestrel::ecs
