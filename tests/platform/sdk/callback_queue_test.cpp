/*
 * Covers the path of a callback from post_lua_callback, which may run on different threads, to a
 * Lua handler, which runs on the consumer's thread. A post stores a type, an id and a writer that
 * puts the payload on the Lua stack later. After lua_init_passive the posts wait and each tick
 * takes one; after lua_init they run as tasks of the main queue instead, and lua_free goes back to
 * waiting. Handlers are looked up at delivery, not when posting. Setting up Lua again brings a new
 * handler table.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SdkFixture.h"
#include "platform/CrashKit.h"

namespace kestrel::platform::sdk::testing {
namespace {

using Queue = SdkTest;

// The vector is copied into the writer because the writer runs long after this call has returned.
// Its result says that the payload is ready, not how many values it pushed, so it is 1 for two
// texts as well as for none. Passing the length keeps zero bytes inside a text.
PayloadWriter Texts(std::vector<std::string> values) {
  return [values](lua_State* L) {
    for (const auto& v : values) lua_pushlstring(L, v.data(), v.size());
    return 1;
  };
}

TEST_F(Queue, BeforeTheFirstAttachPostsAreDroppedAndTickAnswersFalse) {
  // The Lua state is made by hand, without attaching, so that the first post comes before the
  // queue accepts any.
  env_ = std::make_unique<script::LuaEnv>();
  post_lua_callback("ASYNC_CALL", 1, Texts({"lost"}));
  VantelSDKManager::instance().lua_init_passive(L(), true);
  int top = lua_gettop(L());
  EXPECT_FALSE(tick_lua_callbacks(L()));
  // An empty tick must leave the Lua stack as it found it, or a caller that ticks on every frame
  // would fill it.
  EXPECT_EQ(lua_gettop(L()), top);
  EXPECT_EQ(DrainTicks(), 0);
}

TEST_F(Queue, CallbacksComeOutInPostingOrderOnePerTick) {
  AttachScripts();
  RecordCallbacks("A");
  RecordCallbacks("B");
  post_lua_callback("A", 1, Texts({"x", std::string("y\0z", 3)}));
  post_lua_callback("B", -2, Texts({}));
  EXPECT_EQ(Run("return _vantelsdk.tick()")[0], script::LuaValue(true));
  // Two callbacks wait, but one tick delivers one.
  EXPECT_EQ(Got().size(), 1u);
  EXPECT_EQ(DrainTicks(), 1);
  EXPECT_EQ(Got(), (std::vector<std::string>{"A|integer:1|s:x|s:y" + std::string(1, '\0') + "z", "B|integer:-2"}));
}

TEST_F(Queue, MissingHandlersLateHandlersRefusingWritersAndRaisingHandlers) {
  AttachScripts();
  post_lua_callback("NONE", 1, Texts({}));
  post_lua_callback("LATE", 2, Texts({"v"}));
  post_lua_callback("LATE", 3, [](lua_State*) { return 0; });  // not ready: no call
  post_lua_callback("BAD", 4, Texts({}));
  post_lua_callback("LATE", 5, Texts({"after"}));
  Run("_vantelsdk.register_cb('BAD', function(id) error('boom ' .. id) end)");

  // True means that an entry was taken from the queue, even though no handler was found for it.
  EXPECT_TRUE(Run("return _vantelsdk.tick()")[0].AsBoolean());
  EXPECT_TRUE(log_.Contains("Lua callback function NONE not found"));
  RecordCallbacks("LATE");  // registered after the post, before the tick
  // All four remaining entries count as taken, though only two reach the recorder: one writer
  // refuses and one handler raises. Neither stops the entries behind it.
  EXPECT_EQ(DrainTicks(), 4);
  EXPECT_EQ(Got(), (std::vector<std::string>{"LATE|integer:2|s:v", "LATE|integer:5|s:after"}));
  ASSERT_TRUE(log_.Contains("lua callback error: "));
  for (const auto& e : log_.entries()) {
    if (e.condition.find("lua callback error: ") != std::string::npos) {
      EXPECT_NE(e.condition.find("boom 4"), std::string::npos);
      EXPECT_NE(e.condition.find("stack traceback:"), std::string::npos);
    }
  }
  // The script error reaches the crash kit as a "lua" custom log.
  ASSERT_EQ(CrashKit::StandIn()->logs().size(), 1u);
  EXPECT_EQ(CrashKit::StandIn()->logs()[0].logType, "lua");
  EXPECT_NE(CrashKit::StandIn()->logs()[0].detail.find("boom 4"), std::string::npos);
}

TEST_F(Queue, ErrorObjectsAreDescribedAsTheyCan) {
  AttachScripts();
  std::vector<std::map<std::string, std::string>> reports;
  // Takes the place of the crash kit's operation to capture its raw arguments. The list is held by
  // reference and must outlive the ticks.
  SdkClasses::RegisterOperation("SDKProxyCrashKit", "reportCustomException:",
                                [&reports](const ClassArgs& a) -> std::optional<std::string> {
                                  reports.push_back(a);
                                  return std::nullopt;
                                });
  // Level 0 keeps Lua from putting the source position before 'plain', so the message can be
  // compared exactly. The other kinds are a number, a bare table and a table that can describe
  // itself.
  Run("_vantelsdk.register_cb('E', function(id, kind)\n"
      "  if kind == 'str' then error('plain', 0)\n"
      "  elseif kind == 'num' then error(42)\n"
      "  elseif kind == 'tbl' then error({})\n"
      "  else error(setmetatable({}, {__tostring = function() return 'custom text' end})) end\n"
      "end)");
  for (const char* kind : {"str", "num", "tbl", "meta"}) post_lua_callback("E", 1, Texts({kind}));
  EXPECT_EQ(DrainTicks(), 4);
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0].at("errMsg"), "plain");
  EXPECT_EQ(reports[1].at("errMsg"), "42");
  EXPECT_EQ(reports[2].at("errMsg"), "(error object is a table value)");
  EXPECT_EQ(reports[3].at("errMsg"), "custom text");
  for (const auto& r : reports) {
    EXPECT_EQ(r.at("logType"), "lua");
    EXPECT_EQ(r.at("logLevel"), "Exception");
    // Neither key may be present; a missing key counts 0, so the sum must be 0.
    EXPECT_EQ(r.count("stackHash") + r.count("extra"), 0u);
    // The trace begins with the message itself, followed by the traceback, also for error objects
    // that are not text.
    EXPECT_EQ(r.at("stackTrace").rfind(r.at("errMsg") + "\nstack traceback:", 0), 0u);
  }
  // An object with its own text is logged as that text, without a traceback.
  EXPECT_TRUE(log_.Contains("lua callback error: custom text"));
}

TEST_F(Queue, TimerOnceFiresAfterItsIntervalWithTheIdAlone) {
  AttachScripts();
  RecordCallbacks("ASYNC_CALL");
  Run("_vantelsdk.timer_once(7, 0.5)");
  Advance(0.4);
  EXPECT_EQ(DrainTicks(), 0);
  // 0.4 and 0.1 together reach the interval of 0.5, so the timer is due now and not before.
  Advance(0.1);
  EXPECT_EQ(DrainTicks(), 1);
  EXPECT_EQ(Got(), (std::vector<std::string>{"ASYNC_CALL|integer:7"}));
}

TEST_F(Queue, ANewAttachStepDropsWhatWaitsAndReplacesTheHandlers) {
  AttachScripts();
  RecordCallbacks("A");
  post_lua_callback("A", 1, Texts({}));
  // A new init empties the queue, so the post above is never delivered.
  VantelSDKManager::instance().init(nullptr, nullptr);
  EXPECT_EQ(DrainTicks(), 0);
  post_lua_callback("A", 2, Texts({}));
  VantelSDKManager::instance().lua_init_passive(L(), true);  // a new, empty handler table
  // The second post survives the new handler table and is taken by a tick, but its handler was
  // registered in the old table.
  EXPECT_EQ(DrainTicks(), 1);
  EXPECT_TRUE(Got().empty());
  EXPECT_TRUE(log_.Contains("Lua callback function A not found"));
}

TEST_F(Queue, ActiveModeDeliversOnTheDeliveryQueueButNeverAfterLuaFree) {
  AttachScripts();
  post_lua_callback("A", 1, Texts({"queued"}));
  VantelSDKManager::instance().lua_init(L());  // re-posts the waiting one; a new handler table
  RecordCallbacks("A");
  post_lua_callback("A", 2, Texts({"direct"}));
  // Active mode does not call the handler inside the post; delivery waits for the main queue to
  // run.
  EXPECT_TRUE(Got().empty());
  EXPECT_EQ(engine::TaskQueue::Main().RunDue(), 2u);
  EXPECT_EQ(Got(), (std::vector<std::string>{"A|integer:1|s:queued", "A|integer:2|s:direct"}));
  post_lua_callback("A", 3, Texts({"late"}));
  // The task is already queued when Lua is released. Running it must not call into the script, so
  // the count stays at two.
  VantelSDKManager::instance().lua_free();
  engine::TaskQueue::Main().RunDue();
  EXPECT_EQ(Got().size(), 2u);
  // Detached again: posts wait for tick.
  post_lua_callback("A", 4, Texts({}));
  EXPECT_EQ(DrainTicks(), 1);
  // The handler table outlives lua_free, so the recorder still receives the fourth post.
  EXPECT_EQ(Got().size(), 3u);
}

TEST_F(Queue, ActiveModeTakesPostsFromManyThreads) {
  AttachScripts();
  VantelSDKManager::instance().lua_init(L());
  Run("count = 0 _vantelsdk.register_cb('T', function(id) count = count + 1 end)");
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t) {
    posters.emplace_back([] {
      for (int i = 0; i < 500; ++i) post_lua_callback("T", i, [](lua_State*) { return 1; });
    });
  }
  // All posters finish before the queue runs, which makes 4 * 500 = 2000 an exact count. Lua
  // itself is touched by this thread alone.
  for (auto& p : posters) p.join();
  EXPECT_EQ(engine::TaskQueue::Main().RunDue(), 2000u);
  EXPECT_EQ(Run("return count")[0].AsInteger(), 2000);
}

TEST_F(Queue, RegisterCbChecksItsArguments) {
  AttachScripts();
  EXPECT_THROW(Run("_vantelsdk.register_cb({}, function() end)"), script::LuaError);
  EXPECT_THROW(Run("_vantelsdk.register_cb('A', 3)"), script::LuaError);
  // Repeats the call above to read its message; that the call throws at all is checked there.
  try {
    Run("_vantelsdk.register_cb('A', 3)");
  } catch (const script::LuaError& e) {
    EXPECT_NE(std::string(e.what()).find("bad argument #2 to 'register_cb' (function expected"), std::string::npos);
  }
}

TEST_F(Queue, ManyPostingThreadsAndOneTickingConsumerLoseNothing) {
  AttachScripts();
  // The handler checks each thread's order as it goes.
  Run("seen, bad, count = {}, 0, 0\n"
      "_vantelsdk.register_cb('T', function(id, thread, seq)\n"
      "  local last = seen[thread] or -1\n"
      "  if seq ~= last + 1 then bad = bad + 1 end\n"
      "  seen[thread] = seq\n"
      "  count = count + 1\n"
      "end)");
  for (int threads : {4, 8}) {
    // The handler stays registered between rounds, so its counters start over. A thread not yet
    // seen counts as -1, which makes 0 the first number expected from it.
    Run("seen, bad, count = {}, 0, 0");
    constexpr int kPerThread = 2000;
    std::atomic<int> done{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
      posters.emplace_back([t, &done] {
        for (int i = 0; i < kPerThread; ++i) {
          // Thread and number are captured by value, because the writer runs later on the ticking
          // thread.
          post_lua_callback("T", t, [t, i](lua_State* L) {
            lua_pushinteger(L, t);
            lua_pushinteger(L, i);
            return 1;
          });
        }
        done.fetch_add(1);
      });
    }
    int delivered = 0;
    // An empty tick does not prove the end, since a poster may just be slow. The loop gives up
    // when all posters have reported their last post and one more tick still finds nothing;
    // otherwise it lets the other threads run.
    while (delivered < threads * kPerThread) {
      if (tick_lua_callbacks(L())) {
        ++delivered;
      } else if (done.load() == threads && !tick_lua_callbacks(L())) {
        break;
      } else {
        std::this_thread::yield();
      }
    }
    for (auto& p : posters) p.join();
    while (tick_lua_callbacks(L())) ++delivered;
    // The verdict rests on the script's own count, 8000 and then 16000.
    EXPECT_EQ(Run("return count")[0].AsInteger(), threads * kPerThread);
    // Order is promised within one posting thread; how the threads mix is not checked.
    EXPECT_EQ(Run("return bad")[0].AsInteger(), 0);
  }
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
