#pragma once
// Runs the resumable readers of one battle value over a NetByteQueue. The
// readers sit on the decoder's own stack (a value frame each), so decoding a
// message allocates nothing beyond what the message itself holds. Step runs
// until the value is complete, more bytes are needed, or a reader reports a
// format error (logged with the readers on the stack, which stays as it was).

#include <cstdint>
#include <string>
#include <vector>

#include "net/battle/runtime/NetReader.h"

namespace kestrel::net {

class INetReadable;

class CoroutineDecoder {
 public:
  /// Step's codes; their numbers are the stream's own (0 to 3).
  enum class Outcome : int { FormatError = 0, NeedMoreBytes = 1, NothingToRun = 2, Complete = 3 };
  /// Readers named in a format error's log line, from the top down.
  static constexpr size_t kMaxLoggedReaders = 32;

  CoroutineDecoder();

  /// Clears the stack and pushes the value's reader; a value without a reader
  /// completes at the next Step without reading a byte.
  void Start(INetReadable& readable, NetByteQueue& queue);
  /// With a null value or queue the stack stays empty (Step: NothingToRun).
  void Start(INetReadable* readable, NetByteQueue* queue);
  void Start(NetReader reader, NetByteQueue& queue);
  Outcome Step();
  /// Drops the readers (the value stays as far as it was read).
  void Clear();
  bool IsRunning() const { return !stack_.empty() || pendingComplete_; }
  /// Readers on the stack (after a format error, the ones that were running).
  size_t Depth() const { return stack_.size(); }

  void SetLimits(const NetReadLimits& limits) { limits_ = limits; }
  const NetReadLimits& Limits() const { return limits_; }
  /// The text of the last format error ("" before one).
  const std::string& LastError() const { return lastError_; }

 private:
  std::vector<NetReader> stack_;
  NetByteQueue* queue_ = nullptr;
  NetReadLimits limits_;
  bool pendingComplete_ = false;
  std::string lastError_;
  bool failed_ = false;  // until the next Start: a failed value is not read on

  void LogFormatError() const;
};

}  // namespace kestrel::net
