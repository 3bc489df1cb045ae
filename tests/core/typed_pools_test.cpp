/*
 * Checks several small type-keyed tools: a pool with a stack for each run-time type, a service
 * registry, callbacks that verify their argument, a clearable entry and a view filter. The pool
 * and the filter's id lookup are static state shared by the whole process. Tests that touch them
 * therefore restore them before they end, or later tests would see what they left.
 */
#include "core/TypedPools.h"

#include <gtest/gtest.h>

#include <string>
#include <typeindex>

#include "core/Handler.h"
#include "core/ViewFilter.h"

namespace kestrel {
namespace {

struct Pooled : TypePooledObject {
  // Counts hand-outs from the pool: 0 means newly made, 1 means reused once.
  int reuses = 0;
  void OnReuse() override { ++reuses; }
};
struct Item : Pooled {};
struct Other : Pooled {};

TEST(TypeStackPoolTest, StacksArePerRuntimeType) {
  using Pool = TypeStackPool<Pooled>;
  // Starts from empty stacks, because the pool is static and the counts below are exact.
  Pool::Clear();
  auto item = Pool::Get<Item>();
  EXPECT_EQ(item->GetPoolState(), TypePooledObject::kInUse);
  Item* raw = item.get();
  Pool::Release(std::move(item));
  // Reading through the raw pointer is valid because the pool still owns the released object.
  EXPECT_EQ(raw->GetPoolState(), TypePooledObject::kReleased);
  // Null is ignored, as the stored count of 1 below confirms.
  Pool::Release(nullptr);

  // A released Item is not handed out as an Other.
  auto other = Pool::Get<Other>();
  EXPECT_EQ(other->reuses, 0);
  EXPECT_EQ(Pool::StoredCount<Item>(), 1u);

  auto again = Pool::Get<Item>();
  EXPECT_EQ(again.get(), raw);
  EXPECT_EQ(again->reuses, 1);
  EXPECT_EQ(again->GetPoolState(), TypePooledObject::kInUse);

  // Released through a base pointer, stored by its run-time type.
  std::unique_ptr<Pooled> asBase = std::move(again);
  Pool::Release(std::move(asBase));
  EXPECT_EQ(Pool::StoredCount<Item>(), 1u);
  Pool::Clear();
}

TEST(ServiceRegistryTest, FirstRegistrationWins) {
  ServiceRegistry registry;
  auto first = std::make_shared<std::string>("first");
  registry.Register(first);
  registry.Register(std::make_shared<std::string>("second"));
  // Compared by pointer: the later registration neither replaces the first nor raises an error.
  EXPECT_EQ(registry.Get<std::string>(), first);
  EXPECT_EQ(registry.Get<int>(), nullptr);
  EXPECT_FALSE(registry.Has<int>());
}

TEST(TypedCallbackTest, InvokersCheckTheArgumentType) {
  int got = 0;
  TypedInvoker<int> invoker;
  invoker.Invoke(std::any(std::string("ignored")));  // no callback: nothing happens
  invoker.SetCallback(TypedCallback<int>([&](int v) { got += v; }));
  invoker.Invoke(std::any(4));
  EXPECT_EQ(got, 4);
  // Once a callback is set, an argument of the wrong type raises an error instead of being
  // ignored.
  EXPECT_THROW(invoker.Invoke(std::any(std::string("x"))), InvalidCastError);

  CallbackHolder holder;
  // Unlike the invoker without a callback, an empty holder raises an error.
  EXPECT_THROW(holder.InvokeStored(1), NullReferenceError);
  holder.Store(Handler<int>([&](int v) { got = v; }));
  holder.InvokeStored(9);
  EXPECT_EQ(got, 9);
  EXPECT_THROW(holder.InvokeStored(std::string("x")), InvalidCastError);
}

TEST(KeyedEntryTest, ClearZeroesBothFields) {
  KeyedEntry<int, std::string> entry{5, "v"};
  entry.Clear();
  EXPECT_EQ(entry.Key, 0);
  EXPECT_EQ(entry.Value, "");
}

struct ViewBase {
  virtual ~ViewBase() = default;
};
struct KnownView : ViewBase {};
struct UnknownView : ViewBase {};

TEST(ViewFilterTest, LenientAndStrictTests) {
  // Gives KnownView the id 12 and leaves other classes without one.
  ViewFilter::SetIdLookup([](std::type_index t) {
    return t == std::type_index(typeid(KnownView)) ? 12 : ViewFilter::kNoViewId;
  });
  // An empty predicate gives an empty filter, not one that accepts everything.
  EXPECT_FALSE(ViewFilter::ToViewFilter<ViewBase>(nullptr));
  auto filter = ViewFilter::ToViewFilter<ViewBase>([](int id) { return id == 3; });
  KnownView known;
  UnknownView unknown;
  const ViewBase& asBase = known;
  // The id is 12 and the predicate wants 3. A lookup on the static type ViewBase would find no id
  // and let the view pass.
  EXPECT_FALSE(filter(asBase));  // the view's own class decides
  EXPECT_TRUE(filter(unknown));  // no id: passes whatever the predicate says

  ViewFilter strict([](int id) { return id == 12; });
  EXPECT_TRUE(strict.Strict(typeid(KnownView)));
  try {
    // The strict test refuses a class without an id, where the lenient one lets it through.
    strict.Strict(typeid(UnknownView));
    FAIL() << "expected ViewIdNotFoundException";
  } catch (const ViewIdNotFoundException& e) {
    EXPECT_TRUE(std::string(e.what()).ends_with("-2147483648"));
  }
  // Removes the process-wide lookup again.
  ViewFilter::SetIdLookup(nullptr);
}

}  // namespace
}  // namespace kestrel
