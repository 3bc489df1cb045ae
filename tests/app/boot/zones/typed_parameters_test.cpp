/*
 * Checks parameters that are created from a definition with a numeric kind and then held in a set
 * by key. The kind fixes the type for good: a typed write must match it, and a reset returns the
 * value to zero without removing the parameter.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/ParameterSet.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

TEST(TypedParametersTest, DefinitionsGiveTheZeroOfTheirKindAndUnknownKindsNone) {
  struct Case {
    int kind;
    Parameter::TypeCode code;
  };
  // Kinds 0 to 3 are the whole range. The values just outside it, 4 and -1, give an empty result.
  for (Case c : {Case{0, Parameter::TypeCode::Int}, Case{1, Parameter::TypeCode::Float},
                 Case{2, Parameter::TypeCode::Bool}, Case{3, Parameter::TypeCode::Vector2}}) {
    auto p = ParameterSet::Create({7, c.kind, "p"});
    ASSERT_TRUE(p) << c.kind;
    EXPECT_EQ(p->GetTypeCode(), c.code) << c.kind;
  }
  EXPECT_FALSE(ParameterSet::Create({7, 4, "p"}));
  EXPECT_FALSE(ParameterSet::Create({7, -1, "p"}));
}

TEST(TypedParametersTest, TypedWritesCheckKeyAndKindAndResetAllGoesBackToZero) {
  ParameterSet set;
  set.Add(1, *ParameterSet::Create({1, 0, "count"}));
  set.Add(2, *ParameterSet::Create({2, 1, "speed"}));
  set.Add(3, *ParameterSet::Create({3, 2, "armed"}));
  set.Add(4, *ParameterSet::Create({4, 3, "aim"}));
  set.SetInt(1, 5);
  set.SetFloat(2, 1.5f);
  set.SetBool(3, true);
  set.SetVector2(4, 2, -3);
  EXPECT_EQ(set.GetInt(1), 5);
  EXPECT_FLOAT_EQ(set.GetFloat(2), 1.5f);
  EXPECT_TRUE(set.GetBool(3));
  EXPECT_FLOAT_EQ(set.GetVector2(4).y, -3.0f);

  testing::LogCapture log;
  // There is no conversion between kinds, not even from an int to a bool in the next line. The
  // refused write throws and key 1 keeps its 5.
  EXPECT_THROW(set.SetFloat(1, 2.0f), std::invalid_argument);
  EXPECT_THROW(set.SetInt(3, 1), std::invalid_argument);
  EXPECT_EQ(set.GetInt(1), 5) << "a refused write changes nothing";
  // Unlike a wrong kind, an unknown key does not throw. It logs one error that names the key, and
  // no parameter is created for it.
  set.SetInt(99, 1);
  EXPECT_EQ(log.Errors(), 1u) << "an unknown key only logs";
  EXPECT_TRUE(log.Contains("99")) << log.Dump();
  EXPECT_FALSE(set.Contains(99));

  // Only the values are reset: all four keys are still there afterwards.
  set.ResetAll();
  EXPECT_EQ(set.GetInt(1), 0);
  EXPECT_FLOAT_EQ(set.GetFloat(2), 0.0f);
  EXPECT_FALSE(set.GetBool(3));
  EXPECT_FLOAT_EQ(set.GetVector2(4).x, 0.0f);
  EXPECT_EQ(set.GetCount(), 4);
}

}  // namespace
}  // namespace kestrel
