#include "net/battle/runtime/CoroutineDecoder.h"

#include <cstring>

#include "core/Log.h"
#include "net/battle/runtime/IBattleMessage.h"

namespace kestrel::net {

namespace {

void PushNested(std::vector<NetReader>& stack, const NetReader& next) {
  // Field by field, each in a register of its own: the step function has just
  // stored the reader in pieces, and reading it back in wider loads (as a
  // plain copy compiles to) waited on those stores once per nested value,
  // half of the decoder's own time.
  NetReader& pushed = stack.emplace_back();
  auto take = [](auto v) {
    asm("" : "+r"(v));
    return v;
  };
  pushed.step = take(next.step);
  pushed.target = take(next.target);
  pushed.name = take(next.name);
  pushed.state = take(next.state);
  pushed.index = take(next.index);
  pushed.count = take(next.count);
  uint32_t mask = 0;
  std::memcpy(&mask, next.mask, sizeof mask);
  mask = take(mask);
  std::memcpy(pushed.mask, &mask, sizeof mask);
}

}  // namespace

CoroutineDecoder::CoroutineDecoder() : limits_(NetReadLimits::Defaults()) { stack_.reserve(16); }

void CoroutineDecoder::Start(INetReadable& readable, NetByteQueue& queue) { Start(readable.CreateReader(), queue); }

void CoroutineDecoder::Start(INetReadable* readable, NetByteQueue* queue) {
  if (readable && queue) {
    Start(*readable, *queue);
    return;
  }
  Clear();
}

void CoroutineDecoder::Start(NetReader reader, NetByteQueue& queue) {
  Clear();
  queue_ = &queue;
  if (reader) {
    stack_.push_back(reader);
  } else {
    pendingComplete_ = true;
  }
}

void CoroutineDecoder::Clear() {
  stack_.clear();
  pendingComplete_ = false;
  failed_ = false;
}

CoroutineDecoder::Outcome CoroutineDecoder::Step() {
  if (pendingComplete_) {
    pendingComplete_ = false;
    return Outcome::Complete;
  }
  if (stack_.empty() || !queue_) return Outcome::NothingToRun;
  if (failed_) return Outcome::FormatError;
  NetByteQueue::Access access(*queue_);
  ReadContext context(access, limits_);
  auto runTop = [&] {
    NetReader& top = stack_.back();
    return top.step ? top.step(top, context) : ReadStep::Done;
  };
  ReadStep s = runTop();
  for (;;) {
    switch (s) {
      case ReadStep::Done:
        stack_.pop_back();
        if (stack_.empty()) return Outcome::Complete;
        s = runTop();
        break;
      case ReadStep::NeedMore:
        return Outcome::NeedMoreBytes;
      case ReadStep::Nested: {
        // The nested reader's first step runs before it has a frame: one that
        // is done at once (a record queued whole) never takes one, and the
        // reader below resumes. Any other answer leaves the stack as if the
        // frame had been pushed first.
        NetReader next = context.TakeNested();
        const ReadStep first = next.step ? next.step(next, context) : ReadStep::Done;
        if (first == ReadStep::Done) {
          s = runTop();
        } else {
          PushNested(stack_, next);
          s = first;
        }
        break;
      }
      case ReadStep::Error:
        lastError_ = context.Error().empty() ? std::string("format error") : context.Error();
        failed_ = true;
        LogFormatError();
        return Outcome::FormatError;
      default:
        // A step that answers none of the four is as bad as malformed bytes;
        // it must not take the socket thread down.
        lastError_ = "a reader gave an unknown step";
        failed_ = true;
        LogFormatError();
        return Outcome::FormatError;
    }
  }
}

void CoroutineDecoder::LogFormatError() const {
  // Frames carry counters, not field values, so nothing secret reaches the log.
  std::string readers;
  readers.reserve(1024);
  size_t shown = 0;
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (shown == kMaxLoggedReaders) {
      readers += " < ... " + std::to_string(stack_.size() - shown) + " more";
      break;
    }
    if (shown++ > 0) readers += " < ";
    readers += it->name && *it->name ? it->name : "reader";
    if (it->count > 0 || it->index > 0) {
      readers += '[' + std::to_string(it->index) + '/' + std::to_string(it->count) + ']';
    }
  }
  Log::ErrorFormat("Battle stream format error ({0}) in {1}", lastError_, readers);
}

}  // namespace kestrel::net
