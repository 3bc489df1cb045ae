/*
 * Runs WordFilter from loading its list to answering queries. Build writes the list into the temp
 * folder that SetUp made the resources root, then steps the enumerator from Init to its end; after
 * that Contains and Replace can be used. The later tests check that the two engines complement
 * each other, that masking keeps the length, and that a replaced list source is called with the
 * right paths. The resources root and the list source are set globally rather than per filter, so
 * their order relative to Build matters.
 */
#include <gtest/gtest.h>

#include "WordFilterTest.h"
#include "core/CollectionErrors.h"
#include "engine/Resources.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "wordfilter/WordFilter.h"

namespace kestrel::testing {
namespace {

using ui::WordFilter;

// A filter built from a word list in a temp resources folder.
class FilterTest : public ::testing::Test, public FrameDriver {
 protected:
  void SetUp() override {
    engine::Resources::SetRoot(dir.path());
    NewPlayer();
  }
  void Build(WordFilter& filter, std::string_view list) {
    // A default string_view has null data and leaves the file unwritten, which is how a test asks
    // for a missing list. An empty literal would still write an empty file.
    if (list.data()) dir.Write("wordfilter/words.txt", list);
    engine::EnumeratorPtr init = filter.Init();
    // Init yields once, with a null value, and then stays finished however often it is stepped.
    EXPECT_TRUE(init->MoveNext());
    EXPECT_TRUE(init->Current().IsNull());
    EXPECT_FALSE(init->MoveNext());
    EXPECT_FALSE(init->MoveNext());
    EXPECT_THROW(init->Reset(), engine::NotSupportedError);
  }
  TempDir dir;
};

TEST_F(FilterTest, UseBeforeInitIsANullReference) {
  WordFilter filter;
  EXPECT_FALSE(filter.IsBuilt());
  // Without Init these calls throw instead of answering false, so a forgotten Init cannot pass for
  // a text without listed words.
  EXPECT_THROW(filter.Contains(U("x")), NullReferenceError);
  EXPECT_THROW(filter.Replace(U("x")), NullReferenceError);
}

TEST_F(FilterTest, MissingListLogsOnceAndFindsNothing) {
  LogCapture log;
  WordFilter filter;
  Build(filter, {});
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
  EXPECT_TRUE(log.Contains("word list"));
  // A filter whose list failed to load still counts as initialised: queries return normally
  // instead of throwing.
  EXPECT_FALSE(filter.Contains(U("bad")));
  EXPECT_EQ(filter.Replace(U("bad")), U("bad"));
}

TEST_F(FilterTest, EmptyOrBlankTextsFindNothing) {
  WordFilter filter;
  Build(filter, "\r\n\n\r");
  EXPECT_FALSE(filter.Contains(U("anything")));
  EXPECT_FALSE(filter.Contains(U("")));
  EXPECT_EQ(filter.Replace(U("")), U(""));
}

TEST_F(FilterTest, CrLfAndLfListsAgree) {
  WordFilter crlf, lf;
  Build(crlf, "bad\r\nfoul\r\n坏词\r\n");
  // Both builds write the same file, so the first filter must have finished loading before this
  // one starts.
  Build(lf, "bad\nfoul\n坏词");
  for (const char* text : {"bad", "so foul!", "a 坏词", "b.ad", "fine", "foulbad", "x坏 词"}) {
    EXPECT_EQ(crlf.Contains(U(text)), lf.Contains(U(text))) << text;
    EXPECT_EQ(crlf.Replace(U(text)), lf.Replace(U(text))) << text;
  }
  // The loop compares the filters only with each other and would pass if neither found a word;
  // this check rules that out.
  EXPECT_TRUE(lf.Contains(U("a 坏词")));
}

TEST_F(FilterTest, BothEnginesAreConsulted) {
  WordFilter filter;
  Build(filter, "bad\n");
  // Capitals and full width: engine A.
  EXPECT_TRUE(filter.Contains(U("BAD")));
  EXPECT_EQ(filter.Replace(U("a \uff22\uff21\uff24 one")), U("a *** one"));
  // Inside a longer word engine A refuses, engine B finds it.
  EXPECT_TRUE(filter.Contains(U("abadx")));
  EXPECT_EQ(filter.Replace(U("abadx")), U("a***x"));
  // Separators and doubled letters: engine B.
  EXPECT_EQ(filter.Replace(U("b - a - d!")), U("*********!"));
  EXPECT_EQ(filter.Replace(U("bbaadd")), U("******"));
  // The x is neither a separator nor a repeat of its neighbour, so neither engine passes over it.
  EXPECT_FALSE(filter.Contains(U("bxad")));
}

TEST_F(FilterTest, ReplaceKeepsLengthAndEverythingOutsideFoundSpans) {
  WordFilter filter;
  Build(filter, "bad\nab\n坏词\n");
  for (const char* text : {"nothing", "BAD guys", "xbad.ad", "坏.词 ok", "\xf0\x9f\x98\x80 bad \xf0\x9f\x98\x80", "b", ""}) {
    std::u16string in = U(text);
    std::u16string out = filter.Replace(in);
    // The loop below indexes both strings with one counter, so a length mismatch has to end the
    // test here.
    ASSERT_EQ(out.size(), in.size()) << text;
    bool changed = false;
    for (size_t i = 0; i < in.size(); ++i)
      if (out[i] != in[i]) {
        EXPECT_EQ(out[i], u'*') << text;
        changed = true;
      }
    // None of the texts holds an asterisk, so a masked unit always differs from the input and a
    // change means a match.
    EXPECT_EQ(changed, filter.Contains(in)) << text;
  }
}

TEST_F(FilterTest, Utf8Boundary) {
  WordFilter filter;
  Build(filter, "bad\n");
  // Masking keeps the number of UTF-16 units, not of bytes: U+FFFD takes three bytes in UTF-8, so
  // seven bytes become nine.
  EXPECT_EQ(filter.ReplaceText("x bad \xff"), "x *** \xef\xbf\xbd");  // ill-formed byte replaced
  // A cut sequence becomes one U+FFFD, which engine A passes over.
  EXPECT_TRUE(filter.ContainsText("B\xc3" "AD"));
}

TEST_F(FilterTest, ListSourceHookIsUsedAndReleased) {
  std::vector<std::string> calls;
  engine::Ref<engine::TextAsset> asset = engine::Resources::Load<engine::TextAsset>("wordfilter/words");
  // With no list at the usual path, spam can reach the filter only through the source set below.
  ASSERT_FALSE(asset);
  dir.Write("lists/mine.txt", "spam\n");
  WordFilter::SetListSource({[&](const std::string& path) {
                               calls.push_back("load " + path);
                               return engine::Resources::Load<engine::TextAsset>("lists/mine");
                             },
                             [&](const std::string& path) { calls.push_back("unload " + path); }});
  WordFilter filter;
  Build(filter, {});
  // The lambdas hold a reference to the local calls vector, so the source must be cleared before
  // this test returns.
  WordFilter::SetListSource({});
  // Both calls carry the path the filter asked for, not the lists/mine path that the loader
  // substituted.
  EXPECT_EQ(calls, (std::vector<std::string>{"load wordfilter/words", "unload wordfilter/words"}));
  EXPECT_TRUE(filter.Contains(U("no spam")));
}

}  // namespace
}  // namespace kestrel::testing
