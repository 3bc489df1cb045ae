// Loading table files through generated units: column matching, key rules,
// the three lookup forms, shallow clones and by-name column access.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TableWriter.h"
#include "config/test_units/test_units.gen.h"

namespace kestrel::config {
namespace {

using testing::kFloat;
using testing::kFloatArray;
using testing::kInt;
using testing::kIntArray;
using testing::kKey;
using testing::kString;
using testing::kStringArray;
using testing::TableWriter;

// Loads table bytes, written by hand or by TableWriter, through generated units and checks the
// rows, lookups and reports that come out. LoadBytes hands the vector to T::Load as a span; the
// result is a table, or null with the reason in the report, while an unknown column type throws
// instead. Column names stand only in the header, so each test must write its cells row by row in
// header order. The last tests work on row types directly, without a table.
template <class T>
std::shared_ptr<T> LoadBytes(const std::vector<uint8_t>& bytes, LoadReport* report = nullptr) {
  return T::Load(std::span<const uint8_t>(bytes), report);
}

TEST(TableUnit, LoadsTheWorkedByteExample) {
  const std::vector<uint8_t> bytes = {0x54, 0x42, 0x4C, 0x00, 0x02, 0x81, 0x03, 0x00, 0x00, 0x00, 0x00,
                                      0x02, 'i',  'd',  0x04, 't',  'e',  'x',  't',  0x01, 0x00, 0x05,
                                      0x00, 0x00, 0x00, 0x02, 'h',  'i'};
  auto table = LoadBytes<ExampleTable>(bytes);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->Count(), 1);
  EXPECT_EQ(table->At(0).GetColumn0(), 5);
  EXPECT_EQ(table->At(0).GetColumn1(), "hi");
  // The lookup returns the address of the table's own row.
  EXPECT_EQ(table->GetRow(5), &table->At(0));
}

// The header shuffles the unit's columns and puts an unknown one of each type between them. If an
// unknown cell were skipped by the wrong size, the known columns after it would read wrong values.
TEST(TableUnit, ReorderedAndUnknownColumnsOfEveryTypeAreMatchedByName) {
  TableWriter w({{"words", kStringArray},
                 {"x_int", kInt},
                 {"label", kString},
                 {"x_float", kFloat | kKey},  // a key flag on an unknown column is ignored
                 {"id", kInt | kKey},
                 {"x_text", kString},
                 {"floats", kFloatArray},
                 {"x_ints", kIntArray},
                 {"ratio", kFloat},
                 {"x_floats", kFloatArray},
                 {"ints", kIntArray},
                 {"x_words", kStringArray},
                 {"count", kInt}});
  w.Rows(2);
  // Thirteen cells per row, split over two lines. The unknown cells hold values such as 99 and 9.5
  // that would be noticed if they landed in a known column.
  w.Texts({"a", "b"}).Int(99).Text("first").Float(9.5f).Int(1).Text("skip").Floats({1.5f}).Ints({7, 8});
  w.Float(0.25f).Floats({2.0f, 3.0f}).Ints({4}).Texts({"zz"}).Int(10);
  // Empty cells and empty lists still take their place, so id reads 2 only if the cells before it
  // were consumed correctly.
  w.Texts({}).EmptyCell().Text("").EmptyCell().Int(2).Text("").Floats({}).Ints({});
  w.EmptyCell().Floats({}).Ints({}).Texts({}).EmptyCell();
  LoadReport report;
  auto table = LoadBytes<AllTypesTable>(w.Bytes(), &report);
  ASSERT_NE(table, nullptr) << report.Error;
  ASSERT_EQ(table->Count(), 2);
  const AllTypesRow& a = table->At(0);
  EXPECT_EQ(a.GetId(), 1);
  EXPECT_EQ(a.GetCount(), 10);
  EXPECT_FLOAT_EQ(a.GetRatio(), 0.25f);
  EXPECT_EQ(a.GetLabel(), "first");
  EXPECT_THAT(a.GetInts().Values(), ::testing::ElementsAre(4));
  EXPECT_THAT(a.GetFloats().Values(), ::testing::ElementsAre(1.5f));
  EXPECT_THAT(a.GetWords().Values(), ::testing::ElementsAre("a", "b"));
  // Empty cells read as zero.
  const AllTypesRow& b = table->At(1);
  EXPECT_EQ(b.GetId(), 2);
  EXPECT_EQ(b.GetCount(), 0);
  EXPECT_EQ(b.GetRatio(), 0.0f);
  EXPECT_TRUE(b.GetWords().empty());
  EXPECT_TRUE(b.GetWords().HasValue() && b.GetInts().HasValue()) << "an empty list is a value";
  EXPECT_TRUE(report.Warnings.empty());
}

TEST(TableUnit, MissingNonKeyColumnsKeepTheirDefaults) {
  TableWriter w({{"id", kInt | kKey}});
  w.Rows(1).Int(4);
  auto table = LoadBytes<AllTypesTable>(w.Bytes());
  ASSERT_NE(table, nullptr);
  const AllTypesRow& r = table->At(0);
  EXPECT_EQ(r.GetCount(), 0);
  EXPECT_EQ(r.GetRatio(), 0.0f);
  EXPECT_EQ(r.GetLabel(), "");
  // An absent list column leaves no value at all, whereas an empty list in the file does count as
  // a value. Numbers and texts make no such difference and read as 0 and empty.
  EXPECT_FALSE(r.GetInts().HasValue());
  EXPECT_FALSE(r.GetFloats().HasValue());
  EXPECT_FALSE(r.GetWords().HasValue());
}

TEST(TableUnit, TextCellsDecodeUtf8AndReplaceMalformedBytes) {
  // The same reading as the stream's: well-formed text kept, a stray byte becomes U+FFFD.
  const std::string good = "caf\xC3\xA9 \xE2\x82\xAC", bad = "a\xFF" "b", replaced = "a\xEF\xBF\xBD" "b";
  TableWriter w({{"id", kInt | kKey}, {"label", kString}, {"words", kStringArray}});
  // The bad text goes through both a single cell and a list. Its one stray byte becomes the three
  // bytes EF BF BD, the UTF-8 form of U+FFFD, so 3 bytes grow to 5.
  w.Rows(1).Int(1).Text(bad).Texts({good, bad, std::string(30, 'x')});
  auto table = LoadBytes<AllTypesTable>(w.Bytes());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->At(0).GetLabel(), replaced);
  EXPECT_THAT(table->At(0).GetWords().Values(), ::testing::ElementsAre(good, replaced, std::string(30, 'x')));
}

TEST(TableUnit, NullableCellFlags) {
  // Flag 1 is an empty cell; any other flag is a present value.
  TableWriter w({{"id", kInt | kKey}, {"count", kInt}, {"ratio", kFloat}});
  w.Rows(2);
  w.Int(1).EmptyCell().EmptyCell();
  // Raw writes the flag and the value by hand. After flag 2 come four bytes with the lowest first:
  // 2A 00 00 00 is 42, and 00 00 80 3F is the float 1.0.
  w.Int(2).Raw({2, 0x2A, 0, 0, 0}).Raw({2, 0, 0, 0x80, 0x3F});
  auto table = LoadBytes<AllTypesTable>(w.Bytes());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->At(0).GetCount(), 0);
  EXPECT_EQ(table->At(1).GetCount(), 42);
  EXPECT_FLOAT_EQ(table->At(1).GetRatio(), 1.0f);
}

TEST(TableUnit, RefusedFilesGiveNullWithTheReason) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  // These files have a header and no rows, so a refusal can only come from the header.
  auto pair = [](std::vector<TableWriter::Column> cols) { return TableWriter(std::move(cols)).Rows(0).Bytes(); };
  std::vector<Case> cases = {
      {"format byte 1", TableWriter({{"first", kInt | kKey}, {"second", kInt | kKey}}, 1).Rows(0).Bytes(),
       "format byte"},
      {"foreign magic", {'T', 'B', 'X', 0, 0}, "magic"},
      {"key without flag", pair({{"first", kInt | kKey}, {"second", kInt}}), "lacks the key flag"},
      {"keys out of order", pair({{"second", kInt | kKey}, {"first", kInt | kKey}}), "out of key order"},
      {"missing key", pair({{"first", kInt | kKey}, {"value", kInt}}), "'second' is missing"},
      {"type differs", pair({{"first", kInt | kKey}, {"second", kInt | kKey}, {"value", kFloat}}), "type"},
      {"key of other type", pair({{"first", kFloat | kKey}, {"second", kInt | kKey}}), "type"},
      {"column twice", pair({{"first", kInt | kKey}, {"value", kInt}, {"second", kInt | kKey}, {"value", kInt}}),
       "named twice"},
      {"empty", {}, "magic"},
  };
  for (const Case& c : cases) {
    // A new report for each case, so that a reason left by the one before can't satisfy the check.
    LoadReport report;
    EXPECT_EQ(LoadBytes<PairTable>(c.bytes, &report), nullptr) << c.what;
    // Comparing the reason shows that the intended rule refused the file and not some other one
    // that happened to fail first.
    EXPECT_NE(report.Error.find(c.reason), std::string::npos) << c.what << ": " << report.Error;
  }
}

TEST(TableUnit, KeysMayHaveOtherColumnsBetweenThem) {
  // Only the order of the keys among themselves matters: first before second, with other columns
  // around them. The value column is not a key and may be left out.
  TableWriter w({{"extra", kString}, {"first", kInt | kKey}, {"other", kIntArray}, {"second", kInt | kKey}});
  w.Rows(1).Text("x").Int(3).Ints({1, 2}).Int(7);
  auto table = LoadBytes<PairTable>(w.Bytes());
  ASSERT_NE(table, nullptr);
  EXPECT_NE(table->GetRow(3, 7), nullptr);
}

TEST(TableUnit, DataThatEndsEarlyIsRefused) {
  TableWriter w({{"id", kInt | kKey}, {"label", kString}});
  // Two rows are announced, but the second stops after its id.
  w.Rows(2).Int(1).Text("one").Int(2);
  std::vector<uint8_t> bytes = w.Bytes();
  LoadReport report;
  EXPECT_EQ(LoadBytes<AllTypesTable>(bytes, &report), nullptr);
  EXPECT_NE(report.Error.find("ends inside"), std::string::npos) << report.Error;
  // Ending inside a list of texts, after lists already read (ASan: nothing leaks).
  const std::string longText(40, 'w');
  TableWriter list({{"id", kInt | kKey}, {"words", kStringArray}});
  // The second row's list announces three texts and holds two. By then the first row's list is
  // complete, so the failed load has to release it; 40 letters normally exceed a string's inner
  // buffer, which makes a leak visible.
  list.Rows(2).Int(1).Texts({longText, longText}).Int(2).Raw({3}).Text(longText).Text(longText);
  EXPECT_EQ(LoadBytes<AllTypesTable>(list.Bytes(), &report), nullptr);
  EXPECT_NE(report.Error.find("ends inside"), std::string::npos) << report.Error;
  // A row count far beyond the bytes is refused before anything is allocated.
  TableWriter huge({{"id", kInt | kKey}});
  huge.Rows(uint64_t{1} << 30).Int(1);
  EXPECT_EQ(LoadBytes<AllTypesTable>(huge.Bytes(), &report), nullptr);
}

TEST(TableUnit, UnknownTypeCodeRaises) {
  TableWriter w({{"id", kInt | kKey}, {"odd", 0x07}});
  // No rows are needed for the exception: the type code in the header is enough.
  w.Rows(0);
  EXPECT_THROW(LoadBytes<AllTypesTable>(w.Bytes()), InvalidColumnTypeError);
}

// Builds a table whose text repeats its key, so a lookup can be checked for the right row and not
// merely for a hit. Pass the keys in rising order, as rows out of order load with a warning.
std::shared_ptr<ExampleTable> OneKeyTable(std::initializer_list<int32_t> keys) {
  TableWriter w({{"id", kInt | kKey}, {"text", kString}});
  w.Rows(keys.size());
  for (int32_t k : keys) w.Int(k).Text(std::to_string(k));
  return LoadBytes<ExampleTable>(w.Bytes());
}

TEST(TableUnit, OneKeyLookupFindsFirstMiddleLastAndMissesOthers) {
  auto table = OneKeyTable({-5, 1, 4, 9, 12, 40});
  ASSERT_NE(table, nullptr);
  for (int32_t k : {-5, 4, 9, 40}) {
    ASSERT_NE(table->GetRow(k), nullptr) << k;
    EXPECT_EQ(table->GetRow(k)->GetColumn1(), std::to_string(k));
  }
  // The misses lie below the first key, in gaps and above the last. INT32_MIN and INT32_MAX would
  // overflow a comparison made by subtraction and could then give a false direction.
  for (int32_t k : {-6, 0, 5, 41, INT32_MIN, INT32_MAX}) EXPECT_EQ(table->GetRow(k), nullptr) << k;

  auto empty = OneKeyTable({});
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Count(), 0);
  EXPECT_EQ(empty->GetRow(0), nullptr);
  // At throws for a bad position where GetRow returns null for a missing key. For the six rows of
  // the other table, 6 is the first position past the end.
  EXPECT_THROW(empty->At(0), std::out_of_range);
  EXPECT_THROW(table->At(-1), std::out_of_range);
  EXPECT_THROW(table->At(6), std::out_of_range);
}

TEST(TableUnit, RowsOutOfKeyOrderLoadWithAWarning) {
  TableWriter w({{"id", kInt | kKey}, {"text", kString}});
  w.Rows(3).Int(1).Text("a").Int(9).Text("b").Int(5).Text("c");
  LoadReport report;
  auto table = LoadBytes<ExampleTable>(w.Bytes(), &report);
  ASSERT_NE(table, nullptr);
  // The fall from 9 to 5 is one warning, and it names the later row of the pair. The order is not
  // a reason to refuse the file.
  ASSERT_EQ(report.Warnings.size(), 1u);
  EXPECT_NE(report.Warnings[0].find("key 5"), std::string::npos) << report.Warnings[0];
  // The rows stay in file order.
  EXPECT_EQ(table->At(2).GetColumn0(), 5);
}

TEST(TableUnit, TwoKeyLookup) {
  TableWriter w({{"first", kInt | kKey}, {"second", kInt | kKey}, {"value", kInt}});
  w.Rows(4);
  // Each value is ten times the first key plus the second, such as 37 for (3, 7), so a wrong row
  // shows at once.
  w.Int(1).Int(2).Int(12).Int(3).Int(7).Int(37).Int(3).Int(9).Int(39).Int(5).Int(0).Int(50);
  auto table = LoadBytes<PairTable>(w.Bytes());
  ASSERT_NE(table, nullptr);
  struct Case {
    int32_t a, b, value;  // value 0: no row
  } cases[] = {{1, 2, 12}, {3, 7, 37}, {3, 9, 39}, {5, 0, 50}, {3, 8, 0}, {4, 7, 0}, {1, 3, 0}, {0, 0, 0}};
  // The misses include a second key between two that exist, (3, 8), and a second key that exists
  // only under another first key, (4, 7).
  for (const Case& c : cases) {
    const PairRow* r = table->GetRow(c.a, c.b);
    // 0 can mark a miss because no row in this table holds it as a value.
    if (c.value == 0) {
      EXPECT_EQ(r, nullptr) << c.a << "," << c.b;
    } else {
      ASSERT_NE(r, nullptr) << c.a << "," << c.b;
      EXPECT_EQ(r->GetColumn2(), c.value);
    }
  }
}

TEST(TableUnit, StringKeyLookupInTextOrder) {
  // The text order puts letters together whatever their case.
  TableWriter w({{"id", kInt}, {"code", kString | kKey}});
  // In byte order the capitals would come first and this list would be out of order. The empty
  // warnings below show that the load checks keys by the same text order.
  const char* codes[] = {"alpha", "Beta", "beta2", "Gamma", "zulu"};
  w.Rows(5);
  // The key is the second column here, and column 0 holds the position so that a hit can be told
  // from its neighbours.
  for (int i = 0; i < 5; ++i) w.Int(i).Text(codes[i]);
  LoadReport report;
  auto table = LoadBytes<NamedTable>(w.Bytes(), &report);
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(report.Warnings.empty());
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(table->GetRow(codes[i]), nullptr) << codes[i];
    EXPECT_EQ(table->GetRow(codes[i])->GetColumn0(), i);
  }
  // Alpha and beta differ from existing keys only in case and still miss: case is ignored when
  // grouping letters, but not when deciding whether two keys are equal.
  for (const char* k : {"", "Alpha", "beta", "gamma1", "zz"}) EXPECT_EQ(table->GetRow(k), nullptr) << k;
}

TEST(TableUnit, CompareKeyText) {
  // By bytes, the capital B would sort before a, so this holds only when letters are compared
  // without case.
  EXPECT_LT(CompareKeyText("apple", "Banana"), 0);
  // Texts that differ only in case still need a fixed order, or two distinct keys would compare as
  // equal. The small letter goes first.
  EXPECT_LT(CompareKeyText("a", "A"), 0);
  EXPECT_LT(CompareKeyText("ab", "Abc"), 0);
  EXPECT_EQ(CompareKeyText("same", "same"), 0);
  EXPECT_GT(CompareKeyText("b", "a"), 0);
}

TEST(TableUnit, CloneIsShallowAndSettersReplaceValues) {
  TableWriter w({{"id", kInt | kKey}, {"ints", kIntArray}, {"label", kString}});
  w.Rows(1).Int(1).Ints({1, 2, 3}).Text("orig");
  auto table = LoadBytes<AllTypesTable>(w.Bytes());
  ASSERT_NE(table, nullptr);
  // A reference into the table, so the setters below change the table's row itself.
  AllTypesRow& row = table->At(0);
  AllTypesRow snapshot = row.Clone();
  // The clone shares the list's elements with the row and doesn't copy them.
  EXPECT_EQ(snapshot.GetInts().Storage(), row.GetInts().Storage());

  // The setter puts a new array in place of the old one and leaves the shared elements alone,
  // which is why the snapshot still reads 1, 2, 3.
  row.SetInts(IntArray{9});
  row.SetLabel("changed");
  row.SetCount(5);
  EXPECT_THAT(snapshot.GetInts().Values(), ::testing::ElementsAre(1, 2, 3));
  EXPECT_EQ(snapshot.GetLabel(), "orig");
  // Assigning through the reference writes into the table, so later lookups see the restored
  // values. Count returns to 0, the default of a column this file doesn't have.
  row = snapshot;  // restoring a snapshot
  EXPECT_EQ(table->GetRow(1)->GetCount(), 0);
  EXPECT_EQ(table->GetRow(1)->GetLabel(), "orig");
}

TEST(TableUnit, ArrayCellsKeepTheirElementsAfterTheTableIsGone) {
  // Enough rows that the lists fill many blocks of the load's store.
  constexpr int kRows = 3000;
  TableWriter w({{"id", kInt | kKey}, {"ints", kIntArray}, {"floats", kFloatArray}, {"words", kStringArray}});
  w.Rows(kRows);
  auto word = [](int r) { return "a text longer than a short string, row " + std::to_string(r); };
  for (int r = 0; r < kRows; ++r) {
    // Every cell is derived from the row number, so a mix-up between rows is caught: row 2 holds
    // 2, -2, 6 and the float 1.0.
    w.Int(r).Ints({r, -r, r * 3}).Floats({r * 0.5f}).Texts({word(r), std::to_string(r)});
  }
  auto table = LoadBytes<AllTypesTable>(w.Bytes());
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->Count(), kRows);
  for (int r = 0; r < kRows; ++r) {
    const AllTypesRow& row = table->At(r);
    ASSERT_THAT(row.GetInts().Values(), ::testing::ElementsAre(r, -r, r * 3)) << "row " << r;
    ASSERT_THAT(row.GetFloats().Values(), ::testing::ElementsAre(r * 0.5f)) << "row " << r;
    ASSERT_THAT(row.GetWords().Values(), ::testing::ElementsAre(word(r), std::to_string(r))) << "row " << r;
  }
  // An array and a cloned row are taken out while the table still exists; each must keep its
  // elements alive without it.
  IntArray firstInts = table->At(0).GetInts();
  AllTypesRow last = table->At(kRows - 1).Clone();
  // Drops the test's only reference to the table. Arrays that merely pointed into it would dangle
  // from here on.
  table.reset();
  // Row 0 gives 0 for r, -r and 3r alike.
  EXPECT_THAT(firstInts.Values(), ::testing::ElementsAre(0, 0, 0));
  EXPECT_THAT(last.GetWords().Values(), ::testing::ElementsAre(word(kRows - 1), std::to_string(kRows - 1)));
  EXPECT_EQ(last.GetWords().at(1), std::to_string(kRows - 1));
  EXPECT_THROW(last.GetWords().at(2), std::out_of_range);
}

TEST(TableUnit, ColumnsByName) {
  AllTypesRow row;
  EXPECT_TRUE(row.SetByName("count", CellValue(int32_t{7})));
  EXPECT_TRUE(row.SetByName("words", CellValue(StringArray{"x"})));
  // The value is not converted to the column's type, and the 7 written before must survive, as
  // checked below.
  EXPECT_FALSE(row.SetByName("count", CellValue(1.5f))) << "a value of another type";
  EXPECT_FALSE(row.SetByName("nope", CellValue(int32_t{1})));
  EXPECT_EQ(row.GetCount(), 7);
  EXPECT_EQ(row.GetIntByName("count"), 7);
  // A column of another type and an unknown name both give nullopt, so a caller can't tell them
  // apart from this result.
  EXPECT_EQ(row.GetIntByName("label"), std::nullopt) << "not an int column";
  EXPECT_EQ(row.GetIntByName("Count"), std::nullopt) << "names compare with case";
  auto words = row.GetByName("words");
  ASSERT_TRUE(words.has_value());
  // GetByName returns the cell as a variant, so the reader has to name the type it holds.
  EXPECT_THAT(std::get<StringArray>(*words).Values(), ::testing::ElementsAre("x"));
  EXPECT_FALSE(row.GetByName("missing").has_value());
}

TEST(TableUnit, RowTypeMatchesHeadersDirectly) {
  std::vector<TableColumnInfo> header = {{kInt | kKey, "second", nullptr}, {kInt | kKey, "first", nullptr}};
  std::vector<CellSlot> parsers;
  // Both columns exist with the right type and key flag; only their order is wrong.
  EXPECT_FALSE(PairRow::BuildParsers(header, parsers));
  std::swap(header[0], header[1]);
  EXPECT_TRUE(PairRow::BuildParsers(header, parsers));
  // One parser for each header column. The vector was already passed to the refused call, so the
  // count also shows that nothing from that call is added to it.
  EXPECT_EQ(parsers.size(), 2u);
}

}  // namespace
}  // namespace kestrel::config
