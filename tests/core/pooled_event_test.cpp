#include "core/PooledEvent.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kestrel {
namespace {

struct Recorder {
  std::vector<std::string> calls;
  Callback<float> Named(const std::string& name) {
    return Callback<float>([this, name](float) { calls.push_back(name); });
  }
};

TEST(PooledEventTest, RemovalDuringInvokeEmptiesSlotsAndCompactsAfter) {
  Recorder rec;
  auto ev = PooledEvent<float>::Create();
  Callback<float> third = rec.Named("c");
  Callback<float> second([&](float) {
    rec.calls.push_back("b");
    ev->Remove(third);
    EXPECT_EQ(ev->count(), 3u);  // emptied, not erased, while invoking
  });
  ev->Add(rec.Named("a"));
  ev->Add(second);
  ev->Add(third);
  ev->Invoke(0.1f);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ev->count(), 2u);
  EXPECT_FALSE(ev->invoking());
  PooledEvent<float>::Release(std::move(ev));
}

TEST(PooledEventTest, AddDuringInvokeRunsInTheSameInvocation) {
  Recorder rec;
  auto ev = PooledEvent<float>::Create();
  Callback<float> late = rec.Named("late");
  bool added = false;
  ev->Add(Callback<float>([&](float) {
    rec.calls.push_back("adder");
    if (!added) {
      added = true;
      // Enough additions to move the list's storage mid-invocation.
      for (int i = 0; i < 8; ++i) ev->Add(rec.Named("x"));
      ev->Add(late);
    }
  }));
  ev->Invoke(0);
  EXPECT_EQ(rec.calls.size(), 10u);
  EXPECT_EQ(rec.calls.back(), "late");

  // Removing and re-adding during an invocation leaves it once.
  Callback<float> remover([&](float) {
    ev->Remove(late);
    ev->Add(late);
  });
  ev->Add(remover);
  ev->Remove(remover);  // outside an invocation: erased at once
  const size_t before = ev->count();
  ev->Add(remover);
  rec.calls.clear();
  ev->Invoke(0);
  EXPECT_EQ(ev->count(), before + 1);
  EXPECT_EQ(ev->HandlerCount(), before + 1);
  PooledEvent<float>::Release(std::move(ev));
}

TEST(PooledEventTest, UnknownAndEmptyHandlersAreIgnored) {
  Recorder rec;
  auto ev = PooledEvent<float>::Create();
  ev->Add(rec.Named("a"));
  ev->Add(Callback<float>());
  ev->Remove(rec.Named("a"));  // a different callable: never added
  ev->Remove(Callback<float>());
  EXPECT_EQ(ev->count(), 1u);
  PooledEvent<float>::Release(std::move(ev));
}

TEST(PooledEventTest, ThrowingHandlerStillCompacts) {
  Recorder rec;
  auto ev = PooledEvent<float>::Create();
  Callback<float> gone = rec.Named("gone");
  ev->Add(Callback<float>([&](float) {
    ev->Remove(gone);
    throw std::runtime_error("handler failed");
  }));
  ev->Add(gone);
  EXPECT_THROW(ev->Invoke(0), std::runtime_error);
  EXPECT_FALSE(ev->invoking());
  EXPECT_EQ(ev->count(), 1u);
  EXPECT_TRUE(rec.calls.empty());
  PooledEvent<float>::Release(std::move(ev));
}

TEST(PooledEventTest, NestedInvokeCompactsOnlyAtTheOutermostEnd) {
  Recorder rec;
  auto ev = PooledEvent<float>::Create();
  Callback<float> victim = rec.Named("victim");
  bool nested = false;
  ev->Add(Callback<float>([&](float) {
    if (nested) return;
    nested = true;
    ev->Remove(victim);
    ev->Invoke(0);  // must not shift slots under the outer walk
  }));
  ev->Add(victim);
  ev->Add(rec.Named("tail"));
  ev->Invoke(0);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"tail", "tail"}));
  EXPECT_EQ(ev->count(), 2u);
  PooledEvent<float>::Release(std::move(ev));
}

TEST(PooledEventTest, ReleasedEventsComeBackEmpty) {
  ListPool::ClearAll();
  auto ev = PooledEvent<float>::Create();
  PooledEvent<float>* first = ev.get();
  ev->Add(Callback<float>([](float) {}));
  PooledEvent<float>::Release(std::move(ev));
  auto again = PooledEvent<float>::Create();
  EXPECT_EQ(again.get(), first);
  EXPECT_EQ(again->count(), 0u);
  PooledEvent<float>::Release(std::move(again));
}

}  // namespace
}  // namespace kestrel
