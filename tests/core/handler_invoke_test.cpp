/*
 * Checks how HandlerInvoke passes a payload held in std::any to a typed handler. Invoke returns
 * true when the handler ran to its end, and false for an empty handler, a payload of another type
 * or a handler that threw. The failures are observed through captured log entries, some of which
 * depend on the log level.
 */
#include "core/HandlerInvoke.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/Log.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

using engine::LogType;
using testing::LogCapture;

struct Payload {
  int value;
};

class HandlerInvokeTest : public ::testing::Test {
 protected:
  // The level is shared by the whole process, and two tests lower it to 0.
  void TearDown() override { Log::SetLevel(4); }
};

TEST_F(HandlerInvokeTest, CastsThePayloadForTheHandler) {
  int seen = 0;
  std::function<void(const Payload&)> h = [&](const Payload& p) { seen = p.value; };
  EXPECT_TRUE(HandlerInvoke::Invoke(h, std::any(Payload{9})));
  EXPECT_EQ(seen, 9);
  // An empty std::function would throw when called, so Invoke has to test for it first.
  EXPECT_FALSE(HandlerInvoke::Invoke(std::function<void(const Payload&)>(), std::any(Payload{1})));
}

TEST_F(HandlerInvokeTest, MismatchIsLoggedAtAnyLevel) {
  LogCapture cap;
  // Level 0 silences the report of a handler's exception, as a later test shows, but a type
  // mismatch must still come through.
  Log::SetLevel(0);
  bool called = false;
  std::function<void(const Payload&)> h = [&](const Payload&) { called = true; };
  EXPECT_FALSE(HandlerInvoke::Invoke(h, std::any(std::string("text"))));
  EXPECT_FALSE(called);
  ASSERT_EQ(cap.Count(LogType::Error), 1u);
  EXPECT_TRUE(cap.Contains("text"));
}

TEST_F(HandlerInvokeTest, HandlerErrorIsLoggedNotRethrown) {
  LogCapture cap;
  std::function<void(const int&)> h = [](const int&) { throw std::logic_error("bad value"); };
  EXPECT_FALSE(HandlerInvoke::Invoke(h, std::any(17)));
  auto entries = cap.entries();
  // One failure gives two entries: the first holds the message with the payload's type and value,
  // the second names the exception's type.
  ASSERT_EQ(entries.size(), 2u) << cap.Dump();
  EXPECT_NE(entries[0].condition.find("bad value"), std::string::npos);
  EXPECT_NE(entries[0].condition.find("int"), std::string::npos);
  EXPECT_NE(entries[0].condition.find("17"), std::string::npos);
  EXPECT_NE(entries[1].condition.find("logic_error"), std::string::npos);

  Log::SetLevel(0);
  cap.Clear();
  HandlerInvoke::LogHandlerException(std::any(1), std::runtime_error("x"));
  EXPECT_EQ(cap.Count(), 0u);
}

TEST_F(HandlerInvokeTest, EmptyTargetIsAnArgumentError) {
  EXPECT_THROW(HandlerInvoke::LogTypeMismatch(std::any()), std::invalid_argument);
  EXPECT_THROW(HandlerInvoke::LogHandlerException(std::any(), std::runtime_error("x")), std::invalid_argument);
  // Payload has no text form, so the type's name is used in its place.
  EXPECT_EQ(HandlerInvoke::TargetText(std::any(Payload{1})), "kestrel::(anonymous namespace)::Payload");
}

}  // namespace
}  // namespace kestrel
