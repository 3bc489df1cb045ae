// Config rows and lobby messages reach the scripts through the bindings
// generated from their schemas.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "config/ConfigTables.h"
#include "config/tables/character_tables.gen.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaEnv.h"
#include "script/LuaError.h"
#include "script/binding/Binding.h"
#include "script/exports/Exports.h"
#include "../ScriptTestSupport.h"

namespace kestrel::script::exports {
namespace {

// The Lua state is new for each test, but ConfigTables keeps its tables in static storage outside
// it. A test that sets a table therefore relies on TearDown to clear it, or the next test in the
// same process would start with that table.
class ScriptExportsGenerated : public ::testing::Test {
 protected:
  void SetUp() override { OpenAll(env.State()); }
  void TearDown() override { config::ConfigTables::Clear(); }
  LuaArgs Run(const std::string& code) { return env.DoString(code, "=test"); }
  // Runs the code and returns the text of the error it raised. Tests that only need some error
  // compare the result with "(no error)".
  std::string ErrorOf(const std::string& code) {
    return testing::LuaErrorOf([&] { Run(code); });
  }
  LuaEnv env;
};

// Reads the packed file as raw bytes and hands them to the table's own loader. A file that can't
// be opened gives an empty vector, which still goes to Load, so callers assert the pointer before
// using it.
std::shared_ptr<config::CharacterTable> SampleCharacters() {
  std::ifstream in(std::string(KESTREL_PACKED_TABLES_DIR) + "/CharacterTable.tbl", std::ios::binary);
  // The extra parentheses around the first iterator stop the line from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return config::CharacterTable::Load(bytes);
}

TEST_F(ScriptExportsGenerated, ConfigRowColumnsReadByNameFromTheSampleTable) {
  auto table = SampleCharacters();
  ASSERT_TRUE(table);
  config::ConfigTables::SetCharacterTable(table);
  LuaArgs r = Run(R"(
    local t = ConfigTables.GetCharacterTable()
    local row = t:GetRow(1)
    return t:Count(), row.id, row.name, row:GetName(), row.loadout_list_1[2], #row.extra_item_ids,
           row:Get("sound_id"), row:Get("no_such_column"), t:GetRow(99), t:At(1).name, #t:Rows()
  )");
  // Nil results in the middle of the list keep their places, so the two failed lookups still count
  // towards the eleven.
  ASSERT_EQ(r.size(), 11u);
  // The sample's characters, however many it holds.
  ASSERT_GE(table->Count(), 2);
  EXPECT_EQ(r[0].AsInteger(), table->Count());
  EXPECT_EQ(r[1].AsInteger(), 1);
  EXPECT_EQ(r[2].AsString(), "Rook");
  EXPECT_EQ(r[3].AsString(), "Rook");
  // Lua lists start at 1, so index 2 is the second element of the column.
  EXPECT_EQ(r[4].AsInteger(), 1004);
  EXPECT_EQ(r[5].AsInteger(), 8);
  EXPECT_EQ(r[6].AsInteger(), 1);
  // Get with an unknown column name gives nil rather than an error, and so does GetRow with an id
  // that no row has.
  EXPECT_TRUE(r[7].IsNil());
  EXPECT_TRUE(r[8].IsNil());
  // GetRow looks up by id while At takes a position from 0. At(1) is thus the second row, Wren,
  // whereas GetRow(1) is Rook.
  EXPECT_EQ(r[9].AsString(), "Wren");
  EXPECT_EQ(r[10].AsInteger(), table->Count());
}

TEST_F(ScriptExportsGenerated, ScriptRowsAreCopiesAndWritesAreChecked) {
  auto table = SampleCharacters();
  ASSERT_TRUE(table);
  config::ConfigTables::SetCharacterTable(table);
  const int count = table->Count();
  // A written copy leaves the shared table alone, even after the table is replaced.
  LuaArgs r = Run(R"(
    local row = ConfigTables.GetCharacterTable():GetRow(2)
    row.name = "Finch"
    row:SetSoundId(9)
    return row.name, row.sound_id, ConfigTables.GetCharacterTable():GetRow(2).name
  )");
  // Assigning the column and calling the setter both change the same script-side copy.
  EXPECT_EQ(r[0].AsString(), "Finch");
  EXPECT_EQ(r[1].AsInteger(), 9);
  // The second GetRow(2) makes a fresh copy from the shared table, so it doesn't show the name
  // written to the first one.
  EXPECT_EQ(r[2].AsString(), "Wren");
  EXPECT_EQ(config::ConfigTables::GetCharacterTable()->GetRow(2)->GetName(), "Wren");

  // A value of the wrong type is refused on assignment, and the message names both the row type
  // and the column.
  EXPECT_NE(ErrorOf("ConfigTables.GetCharacterTable():GetRow(1).id = 'x'").find("'CharacterRow.id'"),
            std::string::npos);
  // Valid positions run from 0 to count - 1, so count itself is the first one refused. The bounds
  // are built from the loaded table and hold for a sample of another size.
  EXPECT_NE(ErrorOf("ConfigTables.GetCharacterTable():At(" + std::to_string(count) + ")")
                .find("outside 0.." + std::to_string(count - 1)),
            std::string::npos);
  // The string '1' is not converted to a number, although Lua itself would do so in arithmetic.
  EXPECT_NE(ErrorOf("ConfigTables.GetCharacterTable():GetRow('1')").find("CharacterTable.GetRow"),
            std::string::npos);
  // An empty slot reads as nil.
  config::ConfigTables::Clear();
  EXPECT_TRUE(Run("return ConfigTables.GetCharacterTable()")[0].IsNil());
}

// Builds messages with both constructor forms, the call and New, then sends them through Encode
// and Decode, so most results come from the decoded copies and not from the objects the script
// filled.
TEST_F(ScriptExportsGenerated, LobbyMessageBuiltFilledEncodedAndRead) {
  LuaArgs r = Run(R"(
    local sign = Lobby.LobbyRecord001()
    local before = sign:HasField1()
    sign:SetField0(42)
    sign:SetField1("user")
    local inner = Lobby.LobbyRecord008.New()
    inner:SetField0("device")
    sign:SetField10(inner)
    local rec = Lobby.LobbyRecord003()
    rec:SetField1({5, 6, 7})
    local a, b = Lobby.LobbyRecord018(), Lobby.LobbyRecord018()
    a:SetField0(1); b:SetField0(2)
    rec:SetField2({a, b})
    local back = Lobby.LobbyRecord001.Decode(sign:Encode())
    local list = Lobby.LobbyRecord003.Decode(rec:Encode()):GetField2()
    return before, back:GetField0(), back:GetField1(), back:GetField10():GetField0(), back:HasField2(),
           #list, list[2]:GetField0(), rec:GetField1()[3], sign:GetField10() == inner
  )");
  ASSERT_EQ(r.size(), 9u);
  // Presence was read ahead of SetField1, so this is the state of a new message.
  EXPECT_FALSE(r[0].AsBoolean());
  EXPECT_EQ(r[1].AsInteger(), 42);
  EXPECT_EQ(r[2].AsString(), "user");
  EXPECT_EQ(r[3].AsString(), "device");
  // Field 2 was never set, and decoding must keep it absent instead of marking it present with a
  // default value.
  EXPECT_FALSE(r[4].AsBoolean());
  EXPECT_EQ(r[5].AsInteger(), 2);
  EXPECT_EQ(r[6].AsInteger(), 2);
  EXPECT_EQ(r[7].AsInteger(), 7);
  // Reading a message field gives a value that compares equal to the one stored, so scripts can
  // use == on it.
  EXPECT_TRUE(r[8].AsBoolean());
}

TEST_F(ScriptExportsGenerated, LobbyTypesByNameAndProtocolTables) {
  LuaArgs r = Run(R"(
    local m = Lobby.New("LobbyRecord018")
    m:SetField0(3)
    return Lobby.Lobby103.Tag, Lobby.Lobby103.Request == Lobby.Lobby103Request,
           Lobby.Lobby103Response.Tag, Lobby.LobbyRecord002.FieldCount, m:GetField0(), m:ToString(),
           Lobby.New("NoSuchType")
  )");
  EXPECT_EQ(r[0].AsInteger(), 103);
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_EQ(r[2].AsInteger(), 103);
  // FieldCount belongs to the type and counts its declared fields, which is why no message has to
  // be created to read it.
  EXPECT_EQ(r[3].AsInteger(), 11);
  EXPECT_EQ(r[4].AsInteger(), 3);
  // The expected text comes from a C++ message with the same field set, so the test doesn't depend
  // on the exact format.
  net::LobbyRecord018 same;
  same.SetField0(3);
  EXPECT_EQ(r[5].AsString(), same.ToString());
  // An unknown type name gives nil, which lets a script test for a type without catching an error.
  EXPECT_TRUE(r[6].IsNil());
}

TEST_F(ScriptExportsGenerated, LobbyGapTypesStringListsAndSignInTextsFromScripts) {
  LuaArgs r = Run(R"(
    local sel = Lobby.LobbyRecord109()
    sel:SetField9({4, 5})
    local back = Lobby.LobbyRecord109.Decode(sel:Encode())
    local entry = Lobby.LobbyRecord233()
    entry:SetField9({"a", ""})
    local names = Lobby.LobbyRecord233.Decode(entry:Encode()):GetField9()
    local reply = Lobby.Lobby10Response()
    reply:SetField1("renewed-secret")
    return back:HasField9(), back:HasField7(), back:GetField9()[2], Lobby.LobbyRecord109.FieldCount,
           #names, names[2], reply:ToString(), Lobby.Lobby1012.Request == Lobby.Lobby1012Request
  )");
  ASSERT_EQ(r.size(), 8u);
  EXPECT_TRUE(r[0].AsBoolean());
  EXPECT_FALSE(r[1].AsBoolean());
  EXPECT_EQ(r[2].AsInteger(), 5);
  EXPECT_EQ(r[3].AsInteger(), 10);
  EXPECT_EQ(r[4].AsInteger(), 2);
  // An empty string inside a list is kept as an element: the list still has length 2 and its
  // second entry is "".
  EXPECT_EQ(r[5].AsString(), "");
  // Field 1 was set to a text containing "secret", and ToString must not print it. Searching for
  // that part also catches output that shows only a piece of the value.
  EXPECT_EQ(r[6].AsString().find("secret"), std::string::npos) << r[6].AsString();
  EXPECT_TRUE(r[7].AsBoolean());
}

TEST_F(ScriptExportsGenerated, LobbyErrorsNameTheMemberAndNeverCrash) {
  EXPECT_NE(ErrorOf("Lobby.LobbyRecord018():SetField0('x')").find("'LobbyRecord018.SetField0'"),
            std::string::npos);
  // Field 10 takes one particular message type. Another message type is refused, with the expected
  // type named.
  EXPECT_NE(ErrorOf("Lobby.LobbyRecord001():SetField10(Lobby.LobbyRecord018())").find("LobbyRecord008 expected"),
            std::string::npos);
  // List elements are checked one by one against the element type, not just the list itself.
  EXPECT_NE(ErrorOf("Lobby.LobbyRecord003():SetField2({Lobby.LobbyRecord002()})").find("LobbyRecord018"),
            std::string::npos);
  // The dot call passes Config where the message should be, so the method has to check self before
  // it touches any field.
  EXPECT_NE(ErrorOf("local m = Lobby.LobbyRecord018(); m.GetField0(Config)").find("bad self"), std::string::npos);
  // Arbitrary bytes: a clear error, not a crash.
  EXPECT_NE(ErrorOf("Lobby.LobbyRecord003.Decode('\\255\\255\\255\\255\\1')"), "(no error)");
}

TEST_F(ScriptExportsGenerated, BorrowedMessageIsCopiedWhenStoredInAField) {
  // A message lent to the script (as the receive pool lends them to listeners).
  net::LobbyRecord008 pooled;
  pooled.SetField0("first");
  // Setting a global can raise a Lua error, which outside a protected call would end in Lua's
  // panic handler and abort the process.
  env.Protected([&](lua_State* L) {
    binding::Stack<net::LobbyRecord008*>::Push(L, &pooled);
    lua_setglobal(L, "pooled");
  });
  // The holder is a global so that the later chunk can still read it.
  Run("holder = Lobby.LobbyRecord001(); holder:SetField10(pooled)");
  // Changes the lent message after it was stored. Had the field kept a pointer to it, the next
  // read would give "reused" instead of "first".
  pooled.SetField0("reused");
  EXPECT_EQ(Run("return holder:GetField10():GetField0()")[0].AsString(), "first");
}

}  // namespace
}  // namespace kestrel::script::exports
