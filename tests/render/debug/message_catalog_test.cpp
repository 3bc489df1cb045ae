/*
 * Checks how type descriptions become a tree of entries to pick from, and how typed text becomes
 * field values. The fixture builds a catalogue from a small table of edge cases; Init fills the
 * tree, and the tests walk it through GetChild and read the Leaf of a node. A type that cannot be
 * filled in by text stays in Children but is missing from VisibleNames, so the two are checked
 * apart. The last two tests use the shared catalogue over the generated descriptions and write
 * text into real request and message objects.
 */
#include "render/debug/MessageCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "net/battle/messages/messages_requests.gen.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::render {
namespace {

using Names = std::vector<std::string>;

// The interface list that marks a type as a battle message. BattleMessageLoose has the right
// prefix but lacks this list, and so must not be found.
const char* const kMessage[] = {"IBattleMessage"};
// HasField0 only tells whether Field0 is set, so the parameters of this type are Field0 and
// Field1.
const MemberDescription kPlain[] = {{"Field0", "int64"}, {"HasField0", "bool"}, {"Field1", "string"}};
// No text can be typed for a bytes field, which makes the whole entry unsupported.
const MemberDescription kUnsupported[] = {{"Field0", "bytes"}};
// The third value marks Base as inherited. Its type int64 could be typed in, so being inherited is
// the only reason it is left out of the parameters.
const MemberDescription kInherited[] = {{"Base", "int64", true}, {"Field0", "bool"}};
const MemberDescription kData[] = {{"Data", "battle.Body"}};
const MemberDescription kBody[] = {{"Count", "NetU32"}, {"Name", "NetString"}};
const MemberDescription kArrayData[] = {{"Data", "battle.ArrayBody"}};
const MemberDescription kArrayBody[] = {{"List", "NetArray<NetU32>"}};

// A small program: requests at depths one to three, the cases the tree must
// keep apart, and battle types the message filter must pick or skip.
const TypeDescription kTypes[] = {
    {"lobby", "lobby.Shop+Request", "Request", TypeShape::Class, {}, kPlain},
    {"lobby", "lobby.Shop+Response", "Response", TypeShape::Class, {}, kPlain},
    {"lobby", "lobby.LonelyRequest", "LonelyRequest", TypeShape::Class, {}, kPlain},
    {"lobby", "lobby.Mail+Inbox+Request", "Request", TypeShape::Class, {}, kInherited},
    {"lobby", "lobby.Mail+Blob+Request", "Request", TypeShape::Class, {}, kUnsupported},
    {"lobby", "lobby.Vault+Blob+Request", "Request", TypeShape::Class, {}, kUnsupported},
    {"lobby", "lobby.Shop+Request", "Request", TypeShape::Class, {}, kUnsupported},  // same node, added last
    {"lobby", "lobby.IShop+Request", "Request", TypeShape::Interface, {}, kPlain},
    {"other", "other.Shop+Request", "Request", TypeShape::Class, {}, kPlain},
    {"battle", "battle.BattleMessage7", "BattleMessage7", TypeShape::Class, kMessage, {}, kData},
    {"battle", "battle.BATTLENOTICE8", "BATTLENOTICE8", TypeShape::Class, kMessage, {}, kData},
    {"battle", "battle.BattleMessage9", "BattleMessage9", TypeShape::Class, kMessage, {}, kArrayData},
    {"battle", "battle.Helper", "Helper", TypeShape::Class, kMessage, {}, kData},
    {"battle", "battle.BattleMessageLoose", "BattleMessageLoose", TypeShape::Class, {}, {}, kData},
    {"battle", "battle.Body", "Body", TypeShape::Value, {}, {}, kBody},
    {"battle", "battle.ArrayBody", "ArrayBody", TypeShape::Value, {}, {}, kArrayBody},
};

// Returns the nth type of that name, counted from 0, or null. The && evaluates nth-- only when the
// name matches, so nth counts matches and not rows: for lobby.Shop+Request with nth 1, the first
// match lowers it to 0 and the second, the one added last, is returned.
const TypeDescription* Type(std::string_view fullName, size_t nth = 0) {
  for (const auto& t : kTypes) {
    if (fullName == t.fullName && nth-- == 0) return &t;
  }
  return nullptr;
}

class MessageCatalogTest : public ::testing::Test {
 protected:
  // The entries point into kTypes, so the tests can compare an entry's Type by address with what
  // Type() returns.
  MessageCatalogTest() : catalog({std::span<const TypeDescription>(kTypes)}) { catalog.Init(); }
  MessageCatalog catalog;
};

TEST_F(MessageCatalogTest, RequestsNestByTheirNamePartsAndOnlySupportedLeavesShow) {
  // The namespace and the closing Request are not levels: lobby.Mail+Inbox+Request becomes Mail,
  // then Inbox. The interface IShop and the type from the other namespace add nothing, and the
  // battle group comes after the lobby names.
  CatalogNode& root = catalog.GetRoot();
  // LonelyRequest has one part: its entry sits on the root, which no level offers.
  EXPECT_EQ(root.VisibleNames, (Names{"Shop", "Mail", "Battle"}));
  ASSERT_TRUE(root.Leaf);
  EXPECT_EQ(root.Leaf->Type, Type("lobby.LonelyRequest"));

  // Two types on one node: the one added last owns it (the node stays shown,
  // as the first one made it visible).
  CatalogNode* shop = root.GetChild("Shop");
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->Leaf->Type, Type("lobby.Shop+Request", 1));
  EXPECT_FALSE(shop->Leaf->Supported);

  // Mail leads to one supported and one unsupported leaf; Vault only to an unsupported one.
  CatalogNode* mail = root.GetChild("Mail");
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(mail->VisibleNames, (Names{"Inbox"}));
  EXPECT_TRUE(mail->Children.contains("Blob"));
  // A supported leaf makes the nodes above it visible. Inbox does that for Mail, while Vault has
  // no such leaf below it.
  EXPECT_FALSE(std::ranges::count(root.VisibleNames, "Vault"));
  CatalogNode* inbox = mail->GetChild("Inbox");
  ASSERT_NE(inbox, nullptr);
  EXPECT_EQ(inbox->Parent, mail);
  // Inherited properties are not parameters.
  EXPECT_EQ(inbox->Leaf->ParamNames, (Names{"Field0"}));
}

TEST_F(MessageCatalogTest, RequestEntriesTakeTheirTagAndSkipPresenceFlags) {
  RequestEntry entry;
  // The tag comes from the name parts and not from the type, which is the same in both calls:
  // Lobby106 gives 106. Shop has no digits, and the second Init must replace the old tag with 0.
  entry.Init(Type("lobby.Shop+Request"), {"Lobby106", "Request"});
  EXPECT_EQ(entry.Tag, 106);
  EXPECT_EQ(entry.ParamNames, (Names{"Field0", "Field1"}));
  EXPECT_TRUE(entry.Supported);
  entry.Init(Type("lobby.Shop+Request"), {"Shop", "Request"});
  EXPECT_EQ(entry.Tag, 0);
}

TEST_F(MessageCatalogTest, BattleMessagesAreFilteredByInterfaceNamespaceShapeAndPrefix) {
  // The found types keep the order of the table. Helper fails on its prefix, BattleMessageLoose on
  // its interface, and the two bodies are values; the upper-case BATTLENOTICE8 passes. Message 9
  // is found here too and drops out only when names are offered.
  auto found = catalog.FindBattleMessageTypes("battle");
  EXPECT_EQ(found, (std::vector<const TypeDescription*>{Type("battle.BattleMessage7"), Type("battle.BATTLENOTICE8"),
                                                        Type("battle.BattleMessage9")}));
  CatalogNode* group = catalog.GetRoot().GetChild("Battle");
  ASSERT_NE(group, nullptr);
  // Message 9's array field cannot be typed in.
  EXPECT_EQ(group->VisibleNames, (Names{"BattleMessage7", "BATTLENOTICE8"}));
  const auto* entry = dynamic_cast<const BattleMessageEntry*>(group->GetChild("BattleMessage7")->Leaf.get());
  ASSERT_NE(entry, nullptr);
  // The entry follows the type name of the Data field to the body's description, and its
  // parameters are the fields of that body, not Data itself.
  EXPECT_EQ(entry->DataType, Type("battle.Body"));
  EXPECT_EQ(entry->ParamNames, (Names{"Count", "Name"}));
}

TEST_F(MessageCatalogTest, KindsAndRepeatedBuilds) {
  // Kind 0 is for lobby types, and 1 is also the answer for an unrelated type and for null, so a
  // kind of 1 does not prove that a type is a battle message.
  EXPECT_EQ(catalog.GetKind(Type("lobby.Shop+Request")), 0);
  EXPECT_EQ(catalog.GetKind(Type("lobby.Shop+Response")), 0);  // listed, though not in the tree
  EXPECT_EQ(catalog.GetKind(Type("battle.BattleMessage7")), 1);
  EXPECT_EQ(catalog.GetKind(Type("other.Shop+Request")), 1);  // in neither set
  EXPECT_EQ(catalog.GetKind(nullptr), 1);

  // Kept only to compare addresses. The next Init replaces the entry, so this pointer must not be
  // followed after it.
  const CatalogEntry* before = catalog.GetRoot().GetChild("Mail")->GetChild("Inbox")->Leaf.get();
  catalog.Init();
  CatalogNode* inbox = catalog.GetRoot().GetChild("Mail")->GetChild("Inbox");
  EXPECT_NE(inbox->Leaf.get(), before);  // a fresh entry
  // A second build must not append the names again.
  EXPECT_EQ(catalog.GetRoot().VisibleNames, (Names{"Shop", "Mail", "Battle"}));
  EXPECT_EQ(catalog.GetRoot().Children.at("Mail")->VisibleNames, (Names{"Inbox"}));

  catalog.ResetRoot();
  EXPECT_TRUE(catalog.GetRoot().Children.empty());
}

TEST(MessageCatalogParse, TextsParseByTheirValueType) {
  // The result and the value are checked apart, because a type that has no text form, such as
  // bytes, returns true and leaves the value empty. A caller that needs a value has to look at
  // both.
  struct Case {
    const char* type;
    const char* text;
    bool ok;
    std::optional<TextValue> value;
  };
  // The numbers sit on the edges of their types: 2147483648 is one above the largest int32 and
  // fails, 4294967295 is the largest uint32 and passes, and -1 fails for an unsigned type instead
  // of wrapping. Bool ignores case and outer spaces, while a string keeps its spaces and may be
  // empty.
  const Case cases[] = {
      {"bool", "TRUE", true, TextValue(true)},
      {"bool", " false ", true, TextValue(false)},
      {"bool", "1", false, {}},
      {"bool", "", false, {}},
      {"int32", "-42", true, TextValue(int32_t{-42})},
      {"int32", "+7", true, TextValue(int32_t{7})},
      {"int32", "2147483648", false, {}},
      {"int32", "12abc", false, {}},
      {"uint32", "-1", false, {}},
      {"uint32", "4294967295", true, TextValue(uint32_t{4294967295u})},
      {"int64", "-9223372036854775808", true, TextValue(INT64_MIN)},
      {"uint64", "18446744073709551615", true, TextValue(UINT64_MAX)},
      {"double", "2.5", true, TextValue(2.5)},
      {"float", "x", false, {}},
      {"string", " kept as typed ", true, TextValue(std::string(" kept as typed "))},
      {"string", "", true, TextValue(std::string())},
      {"bytes", "anything", true, {}},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a failed parse is also shown to leave no value behind.
    std::optional<TextValue> out;
    EXPECT_EQ(RequestEntry::ParseValue(c.type, c.text, out), c.ok) << c.type << " " << c.text;
    EXPECT_EQ(out, c.value) << c.type << " " << c.text;
  }
  std::optional<TextValue> out;
  ASSERT_TRUE(RequestEntry::ParseValue("float", "0.25", out));
  // std::get throws if the value was stored as a double. 0.25 is exact in binary, so plain
  // equality holds.
  EXPECT_EQ(std::get<float>(*out), 0.25f);
}

// The program's own catalogue over the generated descriptions.
TEST(MessageCatalogProgram, ListsTheGeneratedRequestsAndMessages) {
  MessageCatalog& catalog = MessageCatalog::GetInstance();
  // The instance is shared by the whole process, so a tree left by an earlier test is dropped
  // before this one is built.
  catalog.ResetRoot();
  catalog.Init();
  CatalogNode& root = catalog.GetRoot();
  CatalogNode* text = root.GetChild("Lobby106");
  ASSERT_NE(text, nullptr);
  const auto* request = dynamic_cast<const RequestEntry*>(text->Leaf.get());
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->Tag, 106);
  EXPECT_STREQ(request->Type->fullName, "lobby.Lobby106+Request");
  EXPECT_EQ(request->ParamNames, (Names{"Field0"}));
  EXPECT_EQ(catalog.GetKind(request->Type), 0);
  // Responses and records are not offered.
  for (const auto& name : root.VisibleNames) EXPECT_FALSE(name.starts_with("LobbyRecord")) << name;

  CatalogNode* group = root.GetChild("Battle");
  ASSERT_NE(group, nullptr);
  CatalogNode* message = group->GetChild("BattleMessage108");
  ASSERT_NE(message, nullptr);
  const auto* entry = dynamic_cast<const BattleMessageEntry*>(message->Leaf.get());
  EXPECT_EQ(entry->ParamNames, (Names{"Field1", "Field2", "Field3"}));
  EXPECT_EQ(catalog.GetKind(entry->Type), 1);
  // A message with a field of another wire type is listed but not offered.
  ASSERT_TRUE(group->Children.contains("BattleMessage51"));
  EXPECT_FALSE(std::ranges::count(group->VisibleNames, "BattleMessage51"));
}

TEST(MessageCatalogProgram, TextsFillRealRequestsAndMessageBodies) {
  MessageCatalog& catalog = MessageCatalog::GetInstance();
  const TypeDescription* request = catalog.FindType("lobby.Lobby1002+Request");
  ASSERT_NE(request, nullptr);
  auto instance = request->create();
  ASSERT_TRUE(RequestEntry::SetProperty(instance.get(), *request->FindProperty("Field1"), "77"));
  // Text that does not parse must leave the property unset, which the HasField0 check below
  // confirms.
  EXPECT_FALSE(RequestEntry::SetProperty(instance.get(), *request->FindProperty("Field0"), "seven"));
  // create() serves requests and battle messages alike, so its result is taken as the common base
  // TaggedMessage first and only then cast down to the request class.
  auto* typed = static_cast<net::Lobby1002Request*>(static_cast<net::TaggedMessage*>(instance.get()));
  EXPECT_EQ(typed->GetField1(), 77);
  EXPECT_FALSE(typed->HasField0());

  const TypeDescription* message = catalog.FindType("battle.BattleMessage108");
  ASSERT_NE(message, nullptr);
  auto object = message->create();
  const MemberDescription* data = message->FindField("Data");
  const TypeDescription* body = catalog.FindType(data->typeName);
  ASSERT_NE(body, nullptr);
  // Points at the Data record inside the object, so it is valid only while object lives. The
  // fields are then found through the description of the body, not that of the message.
  void* record = data->address(object.get());
  // 4000000000 is above the int32 maximum of 2147483647, so it arrives intact only if the field is
  // read as unsigned.
  ASSERT_TRUE(BattleMessageEntry::SetWireField(record, *body->FindField("Field1"), "4000000000"));
  ASSERT_TRUE(BattleMessageEntry::SetWireField(record, *body->FindField("Field3"), "1.5"));
  // Empty text is not a number. The call fails and the optional field stays without a value.
  EXPECT_FALSE(BattleMessageEntry::SetWireField(record, *body->FindField("Field2"), ""));
  auto* typedMessage = static_cast<net::BattleMessage108*>(static_cast<net::IBattleMessage*>(object.get()));
  EXPECT_EQ(typedMessage->Data.Field1.value, 4000000000u);
  EXPECT_FALSE(typedMessage->Data.Field2.has_value());
  ASSERT_TRUE(typedMessage->Data.Field3.has_value());
  EXPECT_EQ(typedMessage->Data.Field3->value, 1.5f);
}

}  // namespace
}  // namespace kestrel::render
