/*
 * Carries callbacks from native threads into Lua. post_lua_callback picks the route: with a state
 * attached it posts a task that ends in deliver_lua_callback, otherwise it stores a record in the
 * pending queue, from which tick_lua_callbacks takes one at a time. flush_lua_callbacks moves
 * waiting records from the second route to the first. The values they share sit in one Slots
 * object, some under its mutex and some atomic.
 */
#include "platform/sdk/core/LuaCallbackQueue.h"

#include <atomic>
#include <exception>

#include <lua.hpp>

#include "engine/TaskQueue.h"
#include "platform/sdk/core/NativeEntries.h"
#include "platform/sdk/core/SdkBundle.h"

namespace kestrel::platform::sdk {

namespace {

constexpr const char* kHandlerTable = "_vantelsdk";

struct Slots {
  std::mutex mutex;  // guards pending and delivery
  std::shared_ptr<NSQueue> pending;
  engine::TaskQueue* delivery = nullptr;
  std::atomic<ViewController*> root{nullptr};
  std::atomic<lua_State*> attached{nullptr};
};

// Allocated once and not deleted, so a thread that still posts during process exit does not meet a
// destroyed mutex.
Slots& S() {
  static auto* s = new Slots();
  return *s;
}

}  // namespace

// --- NSQueue -------------------------------------------------------------------

void NSQueue::enqueue(CallbackRecord record) {
  std::lock_guard<std::mutex> lock(lock_);
  data_.push_back(std::move(record));
}

CallbackRecord NSQueue::dequeue() {
  std::lock_guard<std::mutex> lock(lock_);
  if (data_.empty()) return nullptr;
  CallbackRecord r = std::move(data_.front());
  data_.pop_front();
  return r;
}

void NSQueue::clean() {
  // Declared before the lock and so destroyed after it is released: the destructors of the dropped
  // payloads run outside the mutex and may use this queue again.
  std::deque<CallbackRecord> dropped;
  std::lock_guard<std::mutex> lock(lock_);
  dropped.swap(data_);
}

// --- slots ---------------------------------------------------------------------

std::shared_ptr<NSQueue> sdk_pending_queue() {
  // The caller gets shared ownership, so a queue that is replaced meanwhile stays alive until the
  // caller is done with it.
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().pending;
}

engine::TaskQueue& sdk_delivery_queue() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().delivery ? *S().delivery : engine::TaskQueue::Main();
}

ViewController* sdk_root_view_controller() { return S().root.load(); }
lua_State* sdk_attached_state() { return S().attached.load(); }

namespace detail {
void SetDeliveryQueue(engine::TaskQueue* queue) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().delivery = queue;
}
void SetRootViewController(ViewController* controller) { S().root.store(controller); }
void ResetPendingQueue() {
  std::shared_ptr<NSQueue> old;
  std::lock_guard<std::mutex> lock(S().mutex);
  old = std::move(S().pending);
  S().pending = std::make_shared<NSQueue>();
}
void SetAttachedState(lua_State* L) { S().attached.store(L); }
void ResetSlots() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().pending.reset();
  S().delivery = nullptr;
  S().root.store(nullptr);
  S().attached.store(nullptr);
}
}  // namespace detail

// --- posting and delivery --------------------------------------------------------

void post_lua_callback(const char* type, int64_t cbid, PayloadWriter writer) {
  std::string name = type ? type : "";
  if (sdk_attached_state()) {
    sdk_delivery_queue().Post([name = std::move(name), cbid, writer = std::move(writer)] {
      // Uses the state attached when the task runs, which need not be the one seen at posting.
      lua_State* L = sdk_attached_state();
      if (!L) return;  // detached since: dropped
      deliver_lua_callback(L, LuaCallbackBlock(name, cbid, writer));
    });
    return;
  }
  std::shared_ptr<NSQueue> queue = sdk_pending_queue();
  if (!queue) return;  // before the first attach step nothing is kept
  queue->enqueue(std::make_shared<const LuaCallbackBlock>(std::move(name), cbid, std::move(writer)));
}

void flush_lua_callbacks() {
  // A state must be attached by now: without one, each post below would put its record back into
  // this same queue and the loop would not end.
  std::shared_ptr<NSQueue> queue = sdk_pending_queue();
  if (!queue) return;
  while (CallbackRecord r = queue->dequeue()) post_lua_callback(r->cb_type().c_str(), r->cbid(), r->lcb());
}

// Builds the stack above top as error handler (top+1), handler table (top+2), function (top+3), id
// (top+4), then the payload. Each exit resets the stack to top, so the caller's values stay
// untouched.
void deliver_lua_callback(lua_State* L, const LuaCallbackBlock& record) {
  int top = lua_gettop(L);
  lua_pushcfunction(L, callback_error_handler);
  lua_getfield(L, LUA_REGISTRYINDEX, kHandlerTable);
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, record.cb_type().c_str());
  } else {
    lua_pushnil(L);
  }
  if (!lua_isfunction(L, -1)) {
    SdkLogError("Lua callback function " + record.cb_type() + " not found");
    lua_settop(L, top);
    return;
  }
  lua_pushinteger(L, static_cast<lua_Integer>(record.cbid()));
  int ready = 0;
  try {
    // A null writer counts as ready, and the handler gets the id alone. A standard exception is
    // caught here so that it does not unwind into the caller; the callback is then dropped.
    ready = record.lcb() ? record.lcb()(L) : 1;
  } catch (const std::exception& e) {
    SdkLogError(std::string("lua callback payload failed: ") + e.what());
    ready = 0;
  }
  if (ready != 1) {
    lua_settop(L, top);
    return;
  }
  // Subtracts the three slots below the arguments: with top 0 and two payload values the stack
  // holds 6, which gives 3 arguments, the id and the two values.
  int nargs = lua_gettop(L) - top - 3;
  if (lua_pcall(L, nargs, 0, top + 1) != LUA_OK) {
    const char* msg = lua_tostring(L, -1);
    SdkLogError(std::string("lua callback error: ") + (msg ? msg : "(no message)"));
  }
  lua_settop(L, top);
}

bool tick_lua_callbacks(lua_State* L) {
  std::shared_ptr<NSQueue> queue = sdk_pending_queue();
  if (!queue) return false;
  CallbackRecord r = queue->dequeue();
  if (!r) return false;
  deliver_lua_callback(L, *r);
  return true;
}

// lua_pcall runs this before it unwinds the stack, so the traceback can still show the failing
// calls.
int callback_error_handler(lua_State* L) {
  sdk_report_script_error(L);
  const char* msg = nullptr;
  if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
    msg = lua_tostring(L, 1);
  } else {
    // A table or userdata error may supply its own text through __tostring; a result that is not a
    // string is popped and a generic message is used.
    if (luaL_callmeta(L, 1, "__tostring")) {
      if (lua_type(L, -1) == LUA_TSTRING) return 1;  // the object's own text, as it is
      lua_pop(L, 1);
    }
    msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  // Level 1 starts the trace at the function that raised the error and leaves out this handler.
  luaL_traceback(L, L, msg, 1);
  return 1;
}

// --- timer ---------------------------------------------------------------------

std::shared_ptr<TimerProxy> TimerProxy::initWithInterval(double interval, int64_t cbid) {
  return std::shared_ptr<TimerProxy>(new TimerProxy(interval, cbid));
}

void TimerProxy::start() {
  auto self = shared_from_this();
  engine::TaskQueue::Main().PostAfter(interval_, [self] { self->timerFired(); });
}

void TimerProxy::timerFired() {
  // The writer pushes nothing and returns 1, so the handler is called with the id alone. With no
  // state attached the record still waits for a tick, so the script may see it later than the
  // interval.
  post_lua_callback("ASYNC_CALL", cbid_, [](lua_State*) { return 1; });
}

}  // namespace kestrel::platform::sdk
