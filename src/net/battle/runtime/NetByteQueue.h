#pragma once
// Received battle bytes waiting to be parsed, deciphered as they arrive when
// the queue has a receive cipher. Push copies and deciphers under the queue's
// own lock; readers take bytes strictly in order. The bytes live in one
// growing buffer whose consumed front is dropped as it is passed, so a steady
// stream allocates nothing.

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
  /// (its keystream continues from the previous push).
  void Push(const uint8_t* bytes, size_t count);
  void Push(std::span<const uint8_t> bytes) { Push(bytes.data(), bytes.size()); }
  /// The next n bytes, or none while fewer are queued.
  std::optional<std::vector<uint8_t>> Read(size_t n);
  /// Bytes queued and not yet read.
  size_t Count() const;
  /// Every byte pushed from now on is deciphered with this ChaCha20 stream
  /// (std::invalid_argument for a key that is not 32 bytes or a nonce not 12).
  void SetCipher(std::span<const uint8_t> key, int32_t counter, std::span<const uint8_t> nonce);
  bool HasCipher() const;
  /// Drops the queued bytes and the cipher.
  void Clear();

  /// The queue held locked, for a reader that takes many small pieces in a row.
  class Access {
   public:
    explicit Access(NetByteQueue& queue) : queue_(queue), lock_(queue.mutex_) {}
    ~Access() { queue_.DropConsumed(); }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

    size_t Available() const { return queue_.buffer_.size() - queue_.head_; }
    /// The next n bytes in place, or null while fewer are queued.
    const uint8_t* Peek(size_t n) const {
      return Available() >= n ? queue_.buffer_.data() + queue_.head_ : nullptr;
    }
    /// Passes n bytes (n <= Available()).
    void Consume(size_t n) { queue_.head_ += n; }

   private:
    NetByteQueue& queue_;
    std::lock_guard<std::mutex> lock_;
  };

 private:
  friend class Access;
  void DropConsumed();  // under the lock

  mutable std::mutex mutex_;
  std::vector<uint8_t> buffer_;
  size_t head_ = 0;  // first unread byte of buffer_
  std::unique_ptr<crypto::ChaCha20Array> cipher_;
};

}  // namespace kestrel::net
