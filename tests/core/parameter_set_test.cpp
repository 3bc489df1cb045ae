#include <gtest/gtest.h>

#include <string>

#include "core/ParameterSet.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

TEST(ParameterSetTest, TypedReadsOfStoredValues) {
  AppParameterSet set;
  set.Add(1, true);
  set.Add(2, 7);
  set.Add(3, 2.5f);
  set.Add(4, engine::Vector2(1.0f, -2.0f));
  set.Add(5, std::string("text"));
  testing::LogCapture log;
  EXPECT_TRUE(set.GetBool(1));
  EXPECT_EQ(set.GetInt(2), 7);
  EXPECT_FLOAT_EQ(set.GetFloat(3), 2.5f);
  EXPECT_FLOAT_EQ(set.GetVector2(4).y, -2.0f);
  EXPECT_EQ(set.GetValue<std::string>(5), "text");
  EXPECT_EQ(log.Errors(), 0u);
}

TEST(ParameterSetTest, MissingIdGivesDefaultSilently) {
  ParameterSet set;
  testing::LogCapture log;
  EXPECT_EQ(set.GetInt(9), 0);
  EXPECT_FALSE(set.GetBool(9));
  EXPECT_EQ(set.GetValue<std::string>(9), "");
  EXPECT_EQ(log.Errors(), 0u);
}

TEST(ParameterSetTest, ValueOfAnotherTypeLogsOnceAndGivesDefault) {
  ParameterSet set;
  set.Add(3, 2.5f);
  set.Add(4, 1);
  testing::LogCapture log;
  EXPECT_EQ(set.GetInt(3), 0);  // no numeric conversion: a float is not an int
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains(ParameterSetBase::kReadError)) << log.Dump();
  EXPECT_FLOAT_EQ(set.GetFloat(4), 0.0f);
  EXPECT_FALSE(set.GetBool(4));
  EXPECT_EQ(log.Errors(), 3u);
}

TEST(ParameterSetTest, ParameterKeepsItsType) {
  ParameterSet set;
  set.Add(1, 5);
  testing::LogCapture log;
  EXPECT_TRUE(set.Find(1)->Set(6));
  EXPECT_FALSE(set.Find(1)->Set(6.5f));
  EXPECT_EQ(set.GetInt(1), 6);
  EXPECT_EQ(set.Find(1)->GetTypeCode(), Parameter::TypeCode::Int);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(set.Find(2), nullptr);
}

}  // namespace
}  // namespace kestrel
