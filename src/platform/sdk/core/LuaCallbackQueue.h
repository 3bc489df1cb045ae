#pragma once
// The one road by which native results reach the scripts. Native code posts
// a callback (a type name, a 64-bit id and a payload writer) from any
// thread; the scripts register one handler per type name (register_cb) and
// receive handler(id, payload values...).
//
// Passive mode (the game's): posted callbacks wait in a locked FIFO until
// the scripts pull one per `tick` on their own thread. Active mode: a script
// state is attached and each callback is submitted to the delivery queue
// (the main task queue unless another was given), which delivers it there
// unless the state was detached in the meantime.
//
// The pending queue exists from the facade's first attach step; a callback
// posted before that is dropped, and every new attach step starts a new,
// empty queue.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct lua_State;

namespace kestrel::engine {
class TaskQueue;
}
namespace kestrel::platform {
class ViewController;
}

namespace kestrel::platform::sdk {

/// Pushes zero or more values on the state; returns 1 when they are ready
/// (anything else: the handler is not called). Owns copies of what it pushes.
using PayloadWriter = std::function<int(lua_State* L)>;

class LuaCallbackBlock {
 public:
  LuaCallbackBlock(std::string type, int64_t cbid, PayloadWriter lcb)
      : cb_type_(std::move(type)), cbid_(cbid), lcb_(std::move(lcb)) {}
  const std::string& cb_type() const { return cb_type_; }
  int64_t cbid() const { return cbid_; }
  const PayloadWriter& lcb() const { return lcb_; }

 private:
  std::string cb_type_;
  int64_t cbid_;
  PayloadWriter lcb_;
};

using CallbackRecord = std::shared_ptr<const LuaCallbackBlock>;

/// The pending FIFO; every operation runs under its lock.
class NSQueue {
 public:
  void enqueue(CallbackRecord record);
  /// The oldest record, or null when empty.
  CallbackRecord dequeue();
  void clean();

 private:
  mutable std::mutex lock_;
  std::deque<CallbackRecord> data_;
};

// Process-wide values of the SDK layer (set by the facade's attach steps).
std::shared_ptr<NSQueue> sdk_pending_queue();
engine::TaskQueue& sdk_delivery_queue();
ViewController* sdk_root_view_controller();
lua_State* sdk_attached_state();

/// Any thread; never waits for script work.
void post_lua_callback(const char* type, int64_t cbid, PayloadWriter writer);
/// Re-posts every queued callback (after a state was attached).
void flush_lua_callbacks();
/// Runs one callback on L: the handler of its type, in protected mode.
void deliver_lua_callback(lua_State* L, const LuaCallbackBlock& record);
/// `tick`: delivers the oldest queued callback on L; false when there was none.
bool tick_lua_callbacks(lua_State* L);
/// The message handler of a handler call: reports the error, then returns
/// the error text with a traceback.
int callback_error_handler(lua_State* L);

/// The scripts' one-shot timer: "ASYNC_CALL" with the id alone when it fires.
class TimerProxy : public std::enable_shared_from_this<TimerProxy> {
 public:
  static std::shared_ptr<TimerProxy> initWithInterval(double interval, int64_t cbid);
  /// Schedules the timer on the main task queue (which keeps it until it fires).
  void start();
  void timerFired();
  double interval() const { return interval_; }
  int64_t cbid() const { return cbid_; }

 private:
  TimerProxy(double interval, int64_t cbid) : interval_(interval), cbid_(cbid) {}
  double interval_;
  int64_t cbid_;
};

namespace detail {
// The attach steps' writes (VantelSDKManager.h has the attach functions).
void SetDeliveryQueue(engine::TaskQueue* queue);
void SetRootViewController(ViewController* controller);
void ResetPendingQueue();
void SetAttachedState(lua_State* L);
/// Back to no queue, no state, the main delivery queue (tests).
void ResetSlots();
}  // namespace detail

}  // namespace kestrel::platform::sdk
