// Native callbacks posted from 4 and 8 threads while one consumer drains the
// pending queue, beside a mutex-guarded deque of plain records; one `tick`
// delivering a queued callback to a script handler, beside a raw lua_pcall
// of the same handler with the same values.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/core/LuaCallbackQueue.h"
#include "platform/sdk/core/SdkScriptModule.h"
#include "platform/sdk/core/VantelSDKManager.h"

namespace {

using namespace kestrel::platform::sdk;

constexpr int kPerThread = 2000;

// Starting and joining the threads falls inside the timed loop, here and in the baseline, so both
// figures carry that cost.
void PostAndDrain(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  sdk_set_queue_and_view(nullptr, nullptr);
  for (auto _ : state) {
    std::atomic<int> done{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
      posters.emplace_back([t, &done] {
        for (int i = 0; i < kPerThread; ++i) {
          // The lambda takes i by value because it is queued and may outlive this turn of the
          // loop.
          post_lua_callback("ASYNC_CALL", t, [i](lua_State* L) {
            lua_pushinteger(L, i);
            return 1;
          });
        }
        done.fetch_add(1);
      });
    }
    auto queue = sdk_pending_queue();
    int taken = 0;
    // The consumer spins without sleeping; an empty dequeue just tries again. It stops only at the
    // full count, 8,000 for 4 threads, so a lost record would keep it here for ever.
    while (taken < threads * kPerThread) {
      if (queue->dequeue()) ++taken;
    }
    // The last record can be taken while its poster is still finishing, so the join must come
    // before `done` and the thread objects go out of scope.
    for (auto& p : posters) p.join();
    benchmark::DoNotOptimize(taken);
  }
  state.SetItemsProcessed(state.iterations() * threads * kPerThread);
}

struct PlainRecord {
  std::string type;
  int64_t id;
  int value;
};

void PostAndDrain_Baseline(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  std::mutex mutex;
  std::deque<PlainRecord> queue;
  for (auto _ : state) {
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
      posters.emplace_back([t, &mutex, &queue] {
        for (int i = 0; i < kPerThread; ++i) {
          std::lock_guard<std::mutex> lock(mutex);
          queue.push_back({"ASYNC_CALL", t, i});
        }
      });
    }
    int taken = 0;
    while (taken < threads * kPerThread) {
      // The lock is taken even to find the deque empty, so a spinning consumer competes with the
      // posters for it.
      std::lock_guard<std::mutex> lock(mutex);
      if (!queue.empty()) {
        queue.pop_front();
        ++taken;
      }
    }
    for (auto& p : posters) p.join();
    benchmark::DoNotOptimize(taken);
  }
  state.SetItemsProcessed(state.iterations() * threads * kPerThread);
}

// Wall time is used because the posting runs on other threads, which the main thread's CPU time
// would not show.
BENCHMARK(PostAndDrain)->Arg(4)->Arg(8)->UseRealTime();
BENCHMARK(PostAndDrain_Baseline)->Arg(4)->Arg(8)->UseRealTime();

// With id 7, "value" and 3, each call adds 7 + 5 + 3 = 15 to the global sum.
constexpr const char* kHandler = "function handler(id, a, b) sum = sum + id + #a + b end sum = 0";

lua_State* NewState() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_dostring(L, kHandler);
  return L;
}

void Tick(benchmark::State& state) {
  lua_State* L = NewState();
  sdk_set_queue_and_view(nullptr, nullptr);
  sdk_register_modules(L);
  // The name registered here must match the type posted in the loop for the handler to be found.
  luaL_dostring(L, "_vantelsdk.register_cb('ASYNC_CALL', handler)");
  for (auto _ : state) {
    post_lua_callback("ASYNC_CALL", 7, [](lua_State* S) {
      lua_pushliteral(S, "value");
      lua_pushinteger(S, 3);
      return 1;
    });
    benchmark::DoNotOptimize(tick_lua_callbacks(L));
  }
  lua_close(L);
}

void Tick_Baseline(benchmark::State& state) {
  lua_State* L = NewState();
  for (auto _ : state) {
    lua_getglobal(L, "handler");
    lua_pushinteger(L, 7);
    lua_pushliteral(L, "value");
    lua_pushinteger(L, 3);
    // A successful call pops the function and its three arguments and leaves no result, so the
    // stack is level again for the next pass.
    benchmark::DoNotOptimize(lua_pcall(L, 3, 0, 0));
  }
  lua_close(L);
}

BENCHMARK(Tick);
BENCHMARK(Tick_Baseline);

}  // namespace
