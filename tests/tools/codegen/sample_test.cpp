// The sample family's generated code: defaults, text forms and the name registry.
#include <gtest/gtest.h>

#include "tests/tools/codegen/sample.gen.h"

using namespace kestrel::sample;

TEST(CodegenSample, FieldsStartAtTheirSchemaDefaults) {
  Shape s;
  // The default itself holds quote marks, so the generator must escape them when it writes the
  // literal.
  EXPECT_EQ(s.name, "unnamed \"shape\"");
  EXPECT_EQ(s.color, Color::Green);
  EXPECT_EQ(s.origin.x, 0);
  EXPECT_EQ(s.origin.y, -3);
  EXPECT_TRUE(s.corners.empty());
  EXPECT_FLOAT_EQ(s.scale, 1.5f);
  EXPECT_TRUE(s.visible);
  // Compile-time checks: a field added to either record, or a changed value of Blue, stops the
  // build here.
  static_assert(Shape::kFieldCount == 7 && Point::kFieldCount == 2);
  static_assert(static_cast<int>(Color::Blue) == 4);
}

TEST(CodegenSample, TextFormFollowsFieldOrderAndNests) {
  Shape s;
  s.name = "box";
  s.color = Color::Blue;
  s.origin = {1, 2};
  s.corners = {{0, 0}, {4, -1}};
  s.tags = {"a"};
  s.visible = false;
  EXPECT_EQ(Describe(s),
            "Shape{name=\"box\", color=Blue, origin=Point{x=1, y=2}, "
            "corners=[Point{x=0, y=0}, Point{x=4, y=-1}], tags=[\"a\"], scale=1.5, visible=false}");
  // Blue is 4, yet 3 names no enumerator; the text form then gives a fallback string, not null.
  EXPECT_STREQ(ToString(static_cast<Color>(3)), "?");
}

TEST(CodegenSample, RegistryMapsNamesAndIdsBothWays) {
  EXPECT_EQ(RecordCount(), 2);
  EXPECT_STREQ(RecordName(Shape::kTypeId), "Shape");
  EXPECT_EQ(RecordId("Point"), Point::kTypeId);
  // Lookups that fail return null for an id and -1 for a name.
  EXPECT_EQ(RecordName(2), nullptr);
  EXPECT_EQ(RecordId("Circle"), -1);
}
