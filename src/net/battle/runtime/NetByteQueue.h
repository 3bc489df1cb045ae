#pragma once
// Received battle bytes waiting to be parsed, deciphered as they arrive when
// the queue has a receive cipher. One thread appends and one reads. Append
// deciphers outside the lock (the keystream is the appending thread's alone)
// and only the hand-over takes it; Read's size test needs no lock either,
// since only the appender ever raises the count. The bytes live in one
// growing buffer whose consumed front is dropped as it is passed, so a steady
// stream allocates nothing.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace kestrel::net {

namespace crypto {
class ChaCha20Array;
}

class NetByteQueue {
 public:
  NetByteQueue();
  ~NetByteQueue();
  NetByteQueue(const NetByteQueue&) = delete;
  NetByteQueue& operator=(const NetByteQueue&) = delete;

  /// Appends the bytes, deciphered with the receive cipher when there is one
  /// (its keystream continues from the previous block, so blocks go in in
  /// arrival order).
  void Append(const uint8_t* bytes, size_t count);
  void Append(std::span<const uint8_t> bytes) { Append(bytes.data(), bytes.size()); }
  /// The next n bytes, or none while fewer are queued (then nothing changes).
  std::optional<std::vector<uint8_t>> Read(size_t n);
  /// Bytes queued and not yet read.
  size_t Count() const;
  /// Bytes read since the queue was made (a reader measures a message with it).
  uint64_t Consumed() const { return consumed_.load(std::memory_order_relaxed); }
  /// Every byte pushed from now on is deciphered with this ChaCha20 stream
  /// (std::invalid_argument for a key that is not 32 bytes or a nonce not 12).
  void SetCipher(std::span<const uint8_t> key, int32_t counter, std::span<const uint8_t> nonce);
  bool HasCipher() const;
  /// Drops the queued bytes; the cipher stays, its keystream where it was.
  void Clear();

  /// The queue held locked, for a reader that takes many small pieces in a row.
  /// Count() and Consumed() follow what it passed when it ends: two atomic
  /// updates per piece were a sixth of a decode.
  class Access {
   public:
    explicit Access(NetByteQueue& queue) : queue_(queue), lock_(queue.mutex_) {}
    ~Access() {
      // Still under the lock (members go after this body), so no append or
      // clear sees the head moved and the counts not.
      if (taken_ != 0) {
        queue_.unread_.fetch_sub(taken_, std::memory_order_relaxed);
        queue_.consumed_.fetch_add(taken_, std::memory_order_relaxed);
      }
      queue_.DropConsumed();
    }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

    size_t Available() const { return queue_.buffer_.size() - queue_.head_; }
    /// The next n bytes in place, or null while fewer are queued.
    const uint8_t* Peek(size_t n) const {
      return Available() >= n ? queue_.buffer_.data() + queue_.head_ : nullptr;
    }
    /// Passes n bytes (n <= Available()).
    void Consume(size_t n) {
      queue_.head_ += n;
      taken_ += n;
    }

   private:
    NetByteQueue& queue_;
    std::lock_guard<std::mutex> lock_;
    size_t taken_ = 0;  // passed by this access, not yet in the counts
  };

 private:
  friend class Access;
  void DropConsumed();  // under the lock

  mutable std::mutex mutex_;
  std::vector<uint8_t> buffer_;
  size_t head_ = 0;  // first unread byte of buffer_
  std::atomic<size_t> unread_{0};
  std::atomic<uint64_t> consumed_{0};
  // The appending thread's own: the cipher and the block being deciphered.
  std::unique_ptr<crypto::ChaCha20Array> cipher_;
  std::vector<uint8_t> scratch_;
};

}  // namespace kestrel::net
