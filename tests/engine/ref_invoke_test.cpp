// An operation named by a type, run on what a handle holds and answered by
// the held object's own class.
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/RefInvoke.h"

namespace kestrel::engine::testing {
namespace {

class Shape : public Behaviour {
 public:
  // The base answers 0 and "shape", so a call settled by the handle's static type would show up at
  // once.
  virtual float Area() const { return 0; }
  virtual std::string Label() const { return "shape"; }
};
class Square final : public Shape {
 public:
  // Gives an area of 3 * 3 = 9, the value the test expects.
  float side = 3;
  float Area() const override { return side * side; }
  std::string Label() const override { return "square"; }
};

// Carries no state: the operation is picked by the type argument alone, and the static Invoke sees
// its target only as a Shape.
struct AreaOf {
  static float Invoke(const Shape& s) { return s.Area(); }
};
struct LabelOf {
  static std::string Invoke(const Shape& s) { return s.Label(); }
};

class RefInvokeTest : public EngineTest {};

TEST_F(RefInvokeTest, TheTypeChoosesTheOperationAndTheHeldObjectAnswersIt) {
  Ref<GameObject> go = GameObject::Create("s");
  Ref<Shape> held = go->AddComponent<Square>();
  Ref<Shape> plain = go->AddComponent<Shape>();
  EXPECT_FLOAT_EQ(InvokeGeneric<AreaOf>(held), 9.0f);
  EXPECT_EQ(InvokeGeneric<LabelOf>(held), "square");
  EXPECT_EQ(InvokeGeneric<LabelOf>(plain), "shape");
  // The variable stays in scope but its object is gone, so the next call must throw before Area is
  // reached.
  Object::DestroyImmediate(held.get());
  EXPECT_THROW(InvokeGeneric<AreaOf>(held), MissingReferenceError);
}

}  // namespace
}  // namespace kestrel::engine::testing
