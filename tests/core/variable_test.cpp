/*
 * Checks variables that are created from a definition holding an id, a type code and two free
 * values. The untyped interface passes values as std::any and verifies their type, while
 * Variable<T> gives direct access. A read returns the default until a value is set, and again
 * after Reset.
 */
#include "core/Variable.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Vector.h"

namespace kestrel {
namespace {

TEST(VariableTest, SetReadAndReset) {
  // The fields are id, first value, type code and second value, as the checks below read them
  // back.
  auto v = CreateVariable({7, std::string("first"), 0, 42});
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetTypeCode(), 0);
  EXPECT_EQ(v->GetDefinitionObject().GetId(), 7);
  EXPECT_EQ(std::any_cast<std::string>(v->GetDefinitionObject().GetFirst()), "first");
  EXPECT_EQ(std::any_cast<int>(v->GetDefinitionObject().GetSecond()), 42);

  EXPECT_FALSE(v->IsSet());
  EXPECT_EQ(std::any_cast<int32_t>(v->GetValueObject()), 0);
  v->SetValueObject(int32_t{5});
  EXPECT_TRUE(v->IsSet());
  EXPECT_EQ(std::any_cast<int32_t>(v->GetValueObject()), 5);
  v->Reset();
  EXPECT_FALSE(v->IsSet());
  EXPECT_EQ(std::any_cast<int32_t>(v->GetValueObject()), 0);

  // A value of another type is refused and changes nothing.
  v->SetValueObject(int32_t{3});
  // Types must match exactly: a float is not converted to int32_t, and an empty any counts as
  // null.
  EXPECT_THROW(v->SetValueObject(1.5f), InvalidCastError);
  EXPECT_THROW(v->SetValueObject(std::any()), NullReferenceError);
  EXPECT_THROW(v->GetDefinitionObject().SetDefaultObject(std::string("x")), InvalidCastError);
  // Still the 3 set before the three refused calls.
  EXPECT_EQ(std::any_cast<int32_t>(v->GetValueObject()), 3);
}

TEST(VariableTest, TypeCodesAndDefaults) {
  auto b = CreateVariable({1, {}, 2, {}});
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::any_cast<bool>(b->GetValueObject()), false);
  auto f = CreateVariable({2, {}, 1, {}});
  f->SetValueObject(2.5f);
  EXPECT_EQ(std::any_cast<float>(f->GetValueObject()), 2.5f);
  auto vec = CreateVariable({3, {}, 3, {}});
  vec->SetValueObject(engine::Vector2(1, 2));
  EXPECT_EQ(std::any_cast<engine::Vector2>(vec->GetValueObject()).y, 2);
  // An unknown type code gives null, so callers have to check the result.
  EXPECT_EQ(CreateVariable({4, {}, 9, {}}), nullptr);

  // The typed surface: the default shows while unset.
  Variable<std::string> text({5, {}, 4, {}});
  text.GetDefinition().SetDefaultValue("none");
  EXPECT_EQ(text.GetValue(), "none");
  text.SetValue("set");
  EXPECT_EQ(text.GetValue(), "set");
  text.Reset();
  EXPECT_EQ(text.GetState().GetValue(), "set");  // kept, but no longer reported
  EXPECT_EQ(text.GetValue(), "none");
}

}  // namespace
}  // namespace kestrel
