/*
 * Runs a group of systems through Init, Update and Release and compares a trace string, to which
 * each Recorder call appends a letter and its name. ReleaseAll also empties the group, unless a
 * member throws.
 */
#include "core/SystemGroup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kestrel {
namespace {

struct Recorder : ISystem {
  std::string name;
  std::string* trace;
  // Lets a test act in the middle of InitAll, after this system's own trace entry.
  std::function<void()> onInit;
  Recorder(std::string n, std::string* t) : name(std::move(n)), trace(t) {}
  void Init() override {
    *trace += "i" + name;
    if (onInit) onInit();
  }
  void Update() override { *trace += "u" + name; }
  void Release() override { *trace += "r" + name; }
};

class TestGroup : public SystemGroup<TestGroup> {};

TEST(SystemGroup, RunsInInsertionOrderIncludingRelease) {
  std::string trace;
  Recorder a("a", &trace), b("b", &trace);
  TestGroup g;
  g.InitAll();
  g.UpdateAll();
  g.ReleaseAll();
  EXPECT_EQ(trace, "");
  g.Add(&a);
  g.Add(&b);
  // A repeated pointer and a null pointer are both ignored, so the count stays 2.
  g.Add(&a);
  g.Add(nullptr);
  EXPECT_EQ(g.Count(), 2);
  g.InitAll();
  g.UpdateAll();
  g.ReleaseAll();
  EXPECT_EQ(trace, "iaibuaubrarb");
  EXPECT_EQ(g.Count(), 0);
  g.UpdateAll();
  EXPECT_EQ(trace, "iaibuaubrarb");
}

TEST(SystemGroup, MemberAddedDuringInitIsInitialisedInTheSameWalk) {
  std::string trace;
  TestGroup g;
  Recorder a("a", &trace), late("l", &trace);
  // The new member is appended while InitAll is at a, so a walk bounded by the count at its start
  // would miss it.
  a.onInit = [&] { g.Add(&late); };
  g.Add(&a);
  g.InitAll();
  EXPECT_EQ(trace, "iail");
}

TEST(SystemGroup, FailingReleaseKeepsTheMembers) {
  struct Failing : ISystem {
    void Init() override {}
    void Update() override {}
    void Release() override { throw std::runtime_error("release failed"); }
  } failing;
  std::string trace;
  Recorder after("z", &trace);
  TestGroup g;
  g.Add(&failing);
  g.Add(&after);
  // The throw comes at the first member, so the second is not released and its trace stays empty.
  EXPECT_THROW(g.ReleaseAll(), std::runtime_error);
  EXPECT_EQ(trace, "");
  EXPECT_EQ(g.Count(), 2);
}

}  // namespace
}  // namespace kestrel
