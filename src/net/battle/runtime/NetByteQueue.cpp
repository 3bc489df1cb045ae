/*
 * Holds received bytes in one buffer between the thread that appends and the thread that reads.
 * Append deciphers into its own scratch block, then copies the result in under the lock and raises
 * the unread count. Read tests that count first and locks only when enough seems to be there, and
 * the compaction of the buffer is shared by both sides.
 */
#include "net/battle/runtime/NetByteQueue.h"

#include <cstring>

#include "net/crypto/ChaCha20.h"

namespace kestrel::net {

NetByteQueue::NetByteQueue() = default;
NetByteQueue::~NetByteQueue() = default;

void NetByteQueue::Append(const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  if (cipher_) {
    // The cipher works in place and the caller's bytes are const, so it gets a copy; scratch_
    // keeps its capacity between blocks.
    scratch_.assign(bytes, bytes + count);
    cipher_->Process(std::span<uint8_t>(scratch_.data(), count));
    bytes = scratch_.data();
  }
  std::lock_guard lock(mutex_);
  DropConsumed();
  const size_t at = buffer_.size();
  buffer_.resize(at + count);
  std::memcpy(buffer_.data() + at, bytes, count);
  unread_.fetch_add(count, std::memory_order_release);
}

std::optional<std::vector<uint8_t>> NetByteQueue::Read(size_t n) {
  if (n == 0) return std::vector<uint8_t>();
  if (unread_.load(std::memory_order_acquire) < n) return std::nullopt;
  Access access(*this);
  // Asked again under the lock, since a Clear may have emptied the queue after the unlocked test.
  const uint8_t* p = access.Peek(n);
  if (!p) return std::nullopt;
  std::vector<uint8_t> out(p, p + n);
  access.Consume(n);
  return out;
}

size_t NetByteQueue::Count() const { return unread_.load(std::memory_order_acquire); }

void NetByteQueue::SetCipher(std::span<const uint8_t> key, int32_t counter, std::span<const uint8_t> nonce) {
  // Installed by the appending thread (the key exchange runs on it) before
  // enciphered bytes arrive.
  cipher_ = std::make_unique<crypto::ChaCha20Array>(key, counter, nonce);
}

bool NetByteQueue::HasCipher() const { return cipher_ != nullptr; }

void NetByteQueue::Clear() {
  std::lock_guard lock(mutex_);
  buffer_.clear();
  head_ = 0;
  unread_.store(0, std::memory_order_release);
}

// With 5000 bytes read of 8000, the 3000 unread ones move to the front; with 5000 of 20000 nothing
// moves yet.
void NetByteQueue::DropConsumed() {
  if (head_ == 0) return;
  if (head_ >= buffer_.size()) {
    buffer_.clear();
    head_ = 0;
  } else if (head_ >= 4096 && head_ * 2 >= buffer_.size()) {
    // Keep the unread tail; moving it only once the front is large keeps the cost linear.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
}

}  // namespace kestrel::net
