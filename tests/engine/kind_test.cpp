#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/KindOf.h"

namespace kestrel::engine {
namespace {

struct Base {
  virtual ~Base() = default;
};
struct Usable {
  virtual ~Usable() = default;
  virtual int Use() const = 0;
};
struct Left : Base {};
struct Right : Base, Usable {
  int Use() const override { return 2; }
};
struct FarRight final : Right {
  int Use() const override { return 3; }
};
// More kinds than the remembered answers have slots, so that they share them.
template <int N>
struct Many : Left {};

template <int... N>
void AddMany(std::vector<std::unique_ptr<Base>>& out, std::integer_sequence<int, N...>) {
  (out.push_back(std::make_unique<Many<N>>()), ...);
}

// The remembered answers are dynamic_cast's own, whatever the order of the
// questions, however many kinds share a slot, and across a cast to a second base.
TEST(KindOf, AnswersAsDynamicCastDoes) {
  std::vector<std::unique_ptr<Base>> objects;
  objects.push_back(std::make_unique<Left>());
  objects.push_back(std::make_unique<Right>());
  objects.push_back(std::make_unique<FarRight>());
  AddMany(objects, std::make_integer_sequence<int, 40>{});
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < objects.size(); ++i) {
      const Base* b = objects[(i * 7 + static_cast<size_t>(round)) % objects.size()].get();
      SCOPED_TRACE(typeid(*b).name());
      EXPECT_EQ(IsKind<Left>(b), dynamic_cast<const Left*>(b) != nullptr);
      EXPECT_EQ(IsKind<Right>(b), dynamic_cast<const Right*>(b) != nullptr);
      EXPECT_EQ(IsKind<FarRight>(b), dynamic_cast<const FarRight*>(b) != nullptr);
      EXPECT_EQ(IsKind<Many<3>>(b), dynamic_cast<const Many<3>*>(b) != nullptr);
      EXPECT_EQ(KindCast<Usable>(b), dynamic_cast<const Usable*>(b));
    }
  }
  Base* right = objects[1].get();
  ASSERT_NE(KindCast<Usable>(right), nullptr);
  EXPECT_EQ(KindCast<Usable>(right)->Use(), 2);
  EXPECT_EQ(KindCast<Usable>(objects[2].get())->Use(), 3);
  const Base* none = nullptr;
  EXPECT_FALSE(IsKind<Left>(none));
  EXPECT_EQ(KindCast<Usable>(none), nullptr);
}

}  // namespace
}  // namespace kestrel::engine
