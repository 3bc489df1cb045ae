#include "ecs/instances/TypedCallback.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/LogCapture.h"

namespace kestrel::ecs {
namespace {

struct Message {
  virtual ~Message() = default;
};
struct Reply : Message {
  int code = 0;
};
struct LateReply final : Reply {};
struct Notice final : Message {};

TEST(TypedCallback, ADerivedArgumentReachesTheCallback) {
  LateReply late;
  Message* argument = &late;
  const Reply* seen = nullptr;
  testing::LogCapture log;
  TypedCallback::Invoke<Reply>(argument, [&](Reply& r) { seen = &r; });
  EXPECT_EQ(seen, &late);
  EXPECT_EQ(log.Errors(), 0u);
}

TEST(TypedCallback, FailuresAreLoggedInTwoLinesAndTheCallerGoesOn) {
  Notice notice;
  Reply reply;
  int calls = 0;
  struct Case {
    const char* what;
    Message* argument;
    std::function<void(Reply&)> callback;
    const char* needle;  // in the first line
  };
  const Case cases[] = {
      {"unrelated argument", &notice, [&](Reply&) { ++calls; }, "Notice"},
      {"throwing callback", &reply, [&](Reply&) { throw std::runtime_error("bad reply"); }, "bad reply"},
      {"no callback", &reply, nullptr, "no callback"},
  };
  for (const Case& c : cases) {
    testing::LogCapture log;
    TypedCallback::Invoke<Reply>(c.argument, c.callback);
    EXPECT_EQ(log.Errors(), 2u) << c.what;
    EXPECT_TRUE(log.Contains(c.needle)) << c.what;
  }
  EXPECT_EQ(calls, 0);

  // The mismatch names both types; the second line names the exception's type.
  testing::LogCapture log;
  TypedCallback::Invoke<Reply>(&notice, [&](Reply&) { ++calls; });
  EXPECT_TRUE(log.Contains("Reply"));
  EXPECT_TRUE(log.Contains("InvalidCastError"));
}

TEST(TypedCallback, ANullArgumentWritesOneLineNamingTheType) {
  testing::LogCapture log;
  bool called = false;
  TypedCallback::Invoke<Reply>(static_cast<Message*>(nullptr), [&](Reply&) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("Reply"));
}

}  // namespace
}  // namespace kestrel::ecs
