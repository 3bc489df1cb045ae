/*
 * Covers two small base classes that turn public calls into overridable hooks. LinkedHookBase
 * objects carry their own list node, so a HookList can tick them in order and they can leave it
 * while it runs; HookBase forwards its lifecycle calls one by one. Both tests record the hooks in
 * a journal and compare it.
 */
#include "core/HookBases.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kestrel {
namespace {

struct Recorder : LinkedHookBase {
  Recorder(std::string n, std::vector<std::string>& j, HookList* leaveOnTick = nullptr)
      : name(std::move(n)), journal(j), leave(leaveOnTick) {}
  std::string name;
  std::vector<std::string>& journal;
  HookList* leave;
  void OnBegin() override { journal.push_back("begin " + name); }
  void OnTick() override {
    journal.push_back("tick " + name);
    // Unlinks the node that is being visited, so TickAll must still be able to find the one after
    // it.
    if (leave) leave->Remove(node());
  }
};

TEST(HookBasesTest, LinkedObjectsTickInListOrderAndLeaveWhenDestroyed) {
  std::vector<std::string> journal;
  // Declared before the recorders, so it is destroyed after them and they can still unlink
  // themselves from it.
  HookList list;
  Recorder a("a", journal), c("c", journal);
  Recorder b("b", journal, &list);  // removes itself while ticking
  list.AddLast(a.node());
  list.AddLast(c.node());
  // The list now reads a, b, c, though c was added before b.
  list.InsertBefore(b.node(), &c.node());
  a.Begin();
  list.TickAll();
  EXPECT_EQ(journal, (std::vector<std::string>{"begin a", "tick a", "tick b", "tick c"}));
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(b.list(), nullptr);

  list.AddFirst(c.node());  // moves it
  EXPECT_EQ(list.First()->value, &c);
  EXPECT_EQ(list.Count(), 2u);
  {
    // d leaves the list through its destructor at the end of this scope, which brings the count
    // from 3 back to 2.
    Recorder d("d", journal);
    list.AddLast(d.node());
    EXPECT_EQ(list.Count(), 3u);
  }
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.Last()->value, &a);
  a.End();  // empty default hook
}

TEST(HookBasesTest, ForwardingOperationsReachTheirHooks) {
  struct Probe : HookBase {
    using HookBase::HookBase;
    std::vector<std::string> calls;
    void OnCreate() override { calls.push_back("create"); }
    void OnUpdate(float dt) override { calls.push_back("update " + std::to_string(dt)); }
    void OnDestroy() override { calls.push_back("destroy"); }
  };
  Probe p("probe");
  p.Create();
  // Enable and Disable are not overridden in Probe, so they reach the empty default hooks and
  // leave no entry in calls.
  p.Enable();
  p.Update(0.5f);
  p.Disable();
  p.Destroy();
  EXPECT_EQ(p.name(), "probe");
  EXPECT_EQ(p.calls, (std::vector<std::string>{"create", "update 0.500000", "destroy"}));
}

}  // namespace
}  // namespace kestrel
