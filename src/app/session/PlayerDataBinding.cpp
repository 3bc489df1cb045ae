// The scripts' view of the signed-in player's data, the player entries of the
// data registry and the lobby push payloads.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/session/SessionBinding.h"
#include "battle/match/LobbyPayloads.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaError.h"
#include "script/LuaValue.h"
#include "script/binding/Binding.h"
#include "session/PlayerData.h"
#include "session/ValueHolders.h"
#include "session/player/CharacterEntries.h"
#include "session/player/PlayerEntries.h"

namespace kestrel::app {

namespace {

using script::LuaRef;
using script::LuaValue;
using script::binding::Class;
using session::PlayerData;

// Fetched anew for each call, so the bindings below keep no pointer or reference to the player
// data between two script calls.
PlayerData& Player() { return PlayerData::GetInstance(); }

// Turns a pointer that may be null into a reference, so the conversion behind it need not test
// again. The text in `what` opens the error, as in "LobbyPayload1059.FromMessage needs its
// message". The reference points at the caller's message and lives no longer than that does.
template <class T>
const T& Need(const T* message, const char* what) {
  if (!message) throw std::invalid_argument(std::string(what) + " needs its message");
  return *message;
}

// Script listeners of the player data's events, kept so that the same function comes off again.
template <class Handler>
struct ScriptHandlers {
  // One pair for each successful add, in the order of adding. The same function may stand here
  // several times, each time with the handler made for that add, because a handler wraps the
  // function in a new lambda and could not be rebuilt from the function later.
  std::vector<std::pair<LuaRef, Handler>> list;
  /// The handler of the function added last; false when none.
  bool Take(const LuaValue& fn, Handler* out) {
    // Anything but a function, nil included, counts as not found. Removing is therefore silent
    // where adding throws, see NeedFunction.
    if (!fn.IsFunction()) return false;
    // Searched from the back, so a function added twice gives up its later handler first. With the
    // list f, g, f the first Take(f) removes the third pair and the second Take(f) the first one.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (it->first == fn.AsRef()) {
        *out = it->second;
        // A reverse iterator's base() lies one element behind the one it refers to, so it has to
        // be advanced once before base() yields the found pair. In a list of three with the match
        // at index 2, it.base() is end() and next(it).base() is index 2. The handler has been
        // copied to `out` by now, as the erase destroys the pair.
        list.erase(std::next(it).base());
        return true;
      }
    }
    // `out` is left as it came in, so the caller must test the result before using the handler.
    return false;
  }
};
// The list is allocated on first use and not deleted, so no static destructor releases the script
// references it holds while the program exits. It belongs to the process, not to one Lua state.
ScriptHandlers<Callback<>>& ChangedHandlers() {
  static auto* handlers = new ScriptHandlers<Callback<>>();
  return *handlers;
}
// Kept apart from the change handlers because the handler type differs. A function added to both
// events is in both lists, and removing it from one leaves the other in place.
ScriptHandlers<PlayerData::SignalListener>& SignalHandlers() {
  static auto* handlers = new ScriptHandlers<PlayerData::SignalListener>();
  return *handlers;
}

// Called first by AddChanged and AddSignal, so a wrong argument throws before the list or the
// player data has been touched. The error describes the value that was passed instead.
LuaRef NeedFunction(const LuaValue& fn) {
  if (!fn.IsFunction()) throw std::invalid_argument("a listener must be a function, not " + fn.Describe());
  return fn.AsRef();
}

// Binds the player data as static functions: a script writes PlayerData.GetName() without holding
// an object, and the lambda finds the instance itself. Text and list arguments are taken by value,
// so each call works on its own copy of what the script passed.
void OpenPlayerData(lua_State* L) {
  // Scripts can make this type themselves and read or write its three texts, since the properties
  // are bound to the data members.
  Class<session::TextTriple>(L, "TextTriple")
      .Constructor<>()
      .Property("First", &session::TextTriple::first)
      .Property("Second", &session::TextTriple::second)
      .Property("Third", &session::TextTriple::third);
  // No constructor or factory is bound here, so this table gives scripts no way to make a second
  // player data object. A few entries, such as AddNamedValue and GetGlobalValue, call static
  // functions of the class and do not go through Player().
  Class<PlayerData>(L, "PlayerData")
      .Static("GetPlayerId", [] { return Player().GetPlayerId(); })
      .Static("SetPlayerId", [](int64_t v) { Player().SetPlayerId(v); })
      .Static("GetName", [] { return Player().GetName(); })
      .Static("SetName", [](std::string v) { Player().SetName(v); })
      .Static("IsNameMissing", [] { return Player().IsNameMissing(); })
      .Static("GetValue1", [] { return Player().GetValue1(); })
      .Static("SetValue1", [](int32_t v) { Player().SetValue1(v); })
      .Static("GetValue2", [] { return Player().GetValue2(); })
      .Static("SetValue2", [](int32_t v) { Player().SetValue2(v); })
      .Static("GetValue4", [] { return Player().GetValue4(); })
      .Static("SetValue4", [](int32_t v) { Player().SetValue4(v); })
      .Static("GetText9", [] { return Player().GetText9(); })
      .Static("SetText9", [](std::string v) { Player().SetText9(v); })
      .Static("GetValue10", [] { return Player().GetValue10(); })
      .Static("SetValue10", [](int64_t v) { Player().SetValue10(v); })
      .Static("GetValue11", [] { return Player().GetValue11(); })
      .Static("SetValue11", [](int32_t v) { Player().SetValue11(v); })
      .Static("GetValue13", [] { return Player().GetValue13(); })
      .Static("SetValue13", [](int32_t v) { Player().SetValue13(v); })
      .Static("GetExtraValue", [] { return Player().GetExtraValue(); })
      .Static("SetExtraValue", [](int32_t v) { Player().SetExtraValue(v); })
      .Static("GetExtraText", [] { return Player().GetExtraText(); })
      .Static("SetExtraText", [](std::string v) { Player().SetExtraText(v); })
      .Static("GetCharacterIds", [] { return Player().GetCharacterIds(); })
      .Static("SetCharacterIds", [](std::vector<int32_t> v) { Player().SetCharacterIds(std::move(v)); })
      .Static("GetStoredValueA", [] { return Player().GetStoredValueA(); })
      .Static("SetStoredValueA", [](int32_t v) { Player().SetStoredValueA(v); })
      .Static("GetStoredValueB", [] { return Player().GetStoredValueB(); })
      .Static("SetStoredValueB", [](int32_t v) { Player().SetStoredValueB(v); })
      .Static("SetKeyedValue", [](std::string k, int64_t v) { Player().SetKeyedValue(k, v); })
      .Static("GetKeyedValue", [](std::string k) { return Player().GetKeyedValue(k); })
      .Static("GetKeyedValues", [] { return Player().KeyedValues(); })
      .Static("SetTriple", [](std::string k, std::string second, std::string third) { Player().SetTriple(k, second, third); })
      .Static("GetTriple",
              [](std::string k) {
                // The pointer stays inside this lambda. The script receives a copy, so changing
                // its First does not alter the stored triple; that takes SetTriple. An unknown key
                // gives an empty optional instead of a triple of empty texts.
                const session::TextTriple* t = Player().FindTriple(k);
                return t ? std::optional<session::TextTriple>(*t) : std::nullopt;
              })
      .Static("ResetTriples", [] { Player().ResetTriples(); })
      .Static("GetGroupValue", [](std::string group, std::string key) { return Player().GetGroupValue(group, key); })
      .Static("CopyGroup",
              [](std::string group) -> std::optional<std::map<std::string, int64_t>> {
                std::map<std::string, int64_t> out;
                // A refused copy becomes an empty optional and not an empty map, so the script can
                // tell it from a group that was copied with nothing in it.
                if (!Player().CopyGroup(group, &out)) return std::nullopt;
                return out;
              })
      .Static("AddNamedValue", [](std::string k, int32_t v) { PlayerData::AddNamedValue(k, v); })
      .Static("GetNamedValue", [](std::optional<std::string> k) { return k ? PlayerData::GetNamedValue(*k) : 0; })
      .Static("GetPermanentCharacterIds", [] { return PlayerData::GetPermanentCharacterIds(); })
      .Static("AddPermanentCharacterId", [](int64_t id) { PlayerData::AddPermanentCharacterId(id); })
      .Static("GetGlobalValue", [] { return PlayerData::GetGlobalValue(); })
      .Static("SetGlobalValue", [](int32_t v) { PlayerData::SetGlobalValue(v); })
      .Static("GetField", [](std::string name) -> LuaValue {
        // The names are compared exactly, including case, and lead straight to public data
        // members. The list has to stay in step with the one in SetField: a field added to one of
        // them alone could be read but not written, or the reverse.
        PlayerData& p = Player();
        if (name == "ScriptLong") return LuaValue(p.ScriptLong);
        // Widened to 64 bits for the script value; SetField narrows it again on the way back.
        if (name == "ScriptInt") return LuaValue(static_cast<int64_t>(p.ScriptInt));
        if (name == "ScriptText1") return LuaValue(p.ScriptText1);
        if (name == "ScriptText2") return LuaValue(p.ScriptText2);
        if (name == "LoginText1") return LuaValue(p.LoginText1);
        if (name == "LoginText2") return LuaValue(p.LoginText2);
        if (name == "LoginText3") return LuaValue(p.LoginText3);
        // An unknown name throws with the name in the text, so a misspelt field stops the script
        // here instead of reading as a missing value.
        throw std::invalid_argument("PlayerData has no field " + name);
      })
      .Static("SetField", [](std::string name, LuaValue value) {
        // Writes the member directly, without a setter call in between. Each branch converts the
        // script value to the type of its own field: AsInteger for the two numbers, AsString for
        // the five texts. ScriptInt holds 32 bits, so its number is cast down while ScriptLong
        // takes the integer as it is.
        PlayerData& p = Player();
        if (name == "ScriptLong") p.ScriptLong = value.AsInteger();
        else if (name == "ScriptInt") p.ScriptInt = static_cast<int32_t>(value.AsInteger());
        else if (name == "ScriptText1") p.ScriptText1 = value.AsString();
        else if (name == "ScriptText2") p.ScriptText2 = value.AsString();
        else if (name == "LoginText1") p.LoginText1 = value.AsString();
        else if (name == "LoginText2") p.LoginText2 = value.AsString();
        else if (name == "LoginText3") p.LoginText3 = value.AsString();
        else throw std::invalid_argument("PlayerData has no field " + name);
      })
      .Static("GetClientInfo", [] { return Player().ClientInfo.texts; })
      .Static("SetClientInfo",
              [](int32_t index, std::string text) {
                // Taken by reference so that the assignment reaches the player's own texts.
                // GetClientInfo returns a copy, so a script that edits the list it got from there
                // changes nothing here.
                auto& texts = Player().ClientInfo.texts;
                // Indexes start at 0, not at 1 as Lua lists do. With four texts 0 to 3 pass, while
                // -1 and 4 throw. The size is cast to a signed type so that both sides of the
                // comparison are signed. This function replaces a text and cannot add one.
                if (index < 0 || index >= static_cast<int32_t>(texts.size()))
                  throw std::invalid_argument("client info index " + std::to_string(index) + " is out of range");
                texts[static_cast<size_t>(index)] = std::move(text);
              })
      .Static("AddChanged",
              [](LuaValue fn) {
                // Checked before anything is stored, so a failed add leaves no half-registered
                // listener.
                LuaRef ref = NeedFunction(fn);
                // The reference is captured by copy, so the handler carries its own and does not
                // depend on this call's local variable.
                Callback<> handler([ref] { script::binding::detail::CallScript<void>(ref); });
                // The same handler goes into the list and to the player data. RemoveChanged later
                // needs one that the player data recognises, and a second lambda around the same
                // function would be a different handler.
                ChangedHandlers().list.emplace_back(ref, handler);
                Player().AddChangeListener(handler);
              })
      .Static("RemoveChanged",
              [](LuaValue fn) {
                // Starts empty and is filled by Take. A function that was not added is ignored
                // without an error, and one that was added twice has to be removed twice before it
                // stops being called.
                Callback<> handler;
                if (ChangedHandlers().Take(fn, &handler)) Player().RemoveChangeListener(handler);
              })
      .Static("AddSignal",
              [](LuaValue fn) {
                LuaRef ref = NeedFunction(fn);
                // The three script values of a signal are handed on unchanged and in order, so
                // what a script passes to RaiseSignal is what the listening function receives.
                PlayerData::SignalListener handler([ref](LuaValue a, LuaValue b, LuaValue c) {
                  script::binding::detail::CallScript<void>(ref, a, b, c);
                });
                // Remembered for RemoveSignal, in the same way as a change listener is for
                // RemoveChanged.
                SignalHandlers().list.emplace_back(ref, handler);
                Player().AddSignalListener(handler);
              })
      .Static("RemoveSignal",
              [](LuaValue fn) {
                // Take fills this only when the function is found, and the player data is asked to
                // drop a listener only in that case.
                PlayerData::SignalListener handler;
                if (SignalHandlers().Take(fn, &handler)) Player().RemoveSignalListener(handler);
              })
      .Static("RaiseSignal", [](LuaValue a, LuaValue b, LuaValue c) { Player().RaiseSignal(a, b, c); });
}

// Binds the registry's entry types and the values they hand out. Where a Factory is given, scripts
// can make an empty object. NamedValueTable, PlayerEntryDetail and CharacterCollection have none,
// so scripts have to get those from other calls.
void OpenEntries(lua_State* L) {
  using namespace session;
  // Name and Values are bound to getters, so a value is changed through Set and not by assigning
  // to the Values property.
  Class<NamedValueTable>(L, "NamedValueTable")
      .Property("Name", &NamedValueTable::GetName)
      .Method("Get", &NamedValueTable::Get)
      .Method("GetByNumber", &NamedValueTable::GetByNumber)
      .Method("Set", &NamedValueTable::Set)
      .Property("Values", &NamedValueTable::Values);
  // Bound to the data members themselves, unlike PlayerEntry below, whose properties go through
  // getters.
  Class<PlayerEntryDetail>(L, "PlayerEntryDetail")
      .Property("Value4", &PlayerEntryDetail::value4)
      .Property("DetailB", &PlayerEntryDetail::detailB)
      .Property("Text9", &PlayerEntryDetail::text9)
      .Property("Value11", &PlayerEntryDetail::value11)
      .Property("DetailE", &PlayerEntryDetail::detailE);
  // The properties have getters alone. Changes go through the static SetName, SetDetail and
  // SetValue11, and the remaining properties have no setter bound here.
  Class<PlayerEntry>(L, "PlayerEntry")
      .Factory([] { return std::make_shared<PlayerEntry>(); })
      .Static("Get", &PlayerEntry::Get)
      .Static("SetName", &PlayerEntry::SetName)
      .Static("SetDetail", &PlayerEntry::SetDetail)
      .Static("SetValue11", &PlayerEntry::SetValue11)
      .Property("PlayerId", &PlayerEntry::GetPlayerId)
      .Property("Name", &PlayerEntry::GetName)
      .Property("Value1", &PlayerEntry::GetValue1)
      .Property("Value2", &PlayerEntry::GetValue2)
      .Property("StartTime", &PlayerEntry::GetStartTime)
      .Property("Value13", &PlayerEntry::GetValue13)
      .Property("Detail", &PlayerEntry::GetDetail)
      .Method("GetDaysSinceStart", &PlayerEntry::GetDaysSinceStart);
  // Get and Update belong to the class, while Set and TryGet work on an entry the script already
  // holds.
  Class<KeyValueEntry>(L, "KeyValueEntry")
      .Factory([] { return std::make_shared<KeyValueEntry>(); })
      .Static("Get", &KeyValueEntry::Get)
      .Static("Update", [](int id, std::string key, int64_t value) { KeyValueEntry::Update(id, key, value); })
      .Method("Set", &KeyValueEntry::Set)
      .Method("TryGet", [](const KeyValueEntry& e, LuaValue key) {
        // One script name serves two C++ overloads, chosen by the type of the key. The number test
        // comes first, so a key that passed both tests would be looked up as a number. The number
        // is narrowed to 32 bits because that overload takes an int32_t.
        if (key.IsNumber()) return e.TryGet(static_cast<int32_t>(key.AsInteger()));
        if (key.IsString()) return e.TryGet(key.AsString());
        // Reached by nil, booleans, tables and other keys that are neither. They throw instead of
        // counting as a key that was not found.
        throw std::invalid_argument("KeyValueEntry.TryGet needs a text or a number");
      });
  // Update names a group as well as a key, one level more than KeyValueEntry's Update.
  Class<GroupTableEntry>(L, "GroupTableEntry")
      .Factory([] { return std::make_shared<GroupTableEntry>(); })
      .Static("Get", &GroupTableEntry::Get)
      .Static("GetGroup", &GroupTableEntry::GetGroup)
      .Static("Update", [](int id, std::string group, std::string key, int64_t value) {
        GroupTableEntry::Update(id, group, key, value);
      });
  Class<CounterTable>(L, "CounterTable")
      .Factory([] { return std::make_shared<CounterTable>(); })
      .Method("Set", &CounterTable::Set)
      .Method("Get", &CounterTable::Get)
      .Method("GetByText", &CounterTable::GetByText)
      .Method("Clear", &CounterTable::Clear)
      .Method("Copy", [](const CounterTable& t) {
        // CopyTo writes into a map it is given, which a script cannot supply, so the map is made
        // here and returned. It is a snapshot: later calls of Set or Clear on the table do not
        // show in it.
        std::map<std::string, int64_t> out;
        t.CopyTo(&out);
        return out;
      });
  // Prefix is handed over as a string of its own, so scripts can use the prefix without repeating
  // its text. Reset and GetCurrentTable are called on the class, whereas Clear, SetValue and
  // TryGetTable need an entry.
  Class<CounterTablesEntry>(L, "CounterTablesEntry")
      .Factory([] { return std::make_shared<CounterTablesEntry>(); })
      .Constant("Prefix", std::string(CounterTablesEntry::kPrefix))
      .Static("Get", &CounterTablesEntry::Get)
      .Static("Reset", &CounterTablesEntry::Reset)
      .Static("GetCurrentTable", &CounterTablesEntry::GetCurrentTable)
      .Property("CurrentName", &CounterTablesEntry::GetCurrentName)
      .Method("Clear", &CounterTablesEntry::Clear)
      .Method("SetValue", &CounterTablesEntry::SetValue)
      .Method("TryGetTable", &CounterTablesEntry::TryGetTable);
  Class<OwnedCharacter>(L, "OwnedCharacter")
      .Factory([](float start, float end) {
        // The window is set before the object is returned, so a script does not see a character
        // made here without one. The other fields keep whatever the default constructor gave them.
        auto c = std::make_shared<OwnedCharacter>();
        c->SetWindowFloat(start, end);
        return c;
      })
      .Property("CharacterId", &OwnedCharacter::CharacterId)
      .Property("Field1", &OwnedCharacter::Field1)
      .Property("Field2", &OwnedCharacter::Field2)
      .Property("Field3", &OwnedCharacter::Field3)
      .Property("Field4", &OwnedCharacter::Field4)
      .Property("Field5", &OwnedCharacter::Field5)
      .Property("Field6", &OwnedCharacter::Field6)
      .Property("Field7", &OwnedCharacter::Field7)
      .Property("Field8", &OwnedCharacter::Field8)
      .Property("Field9", &OwnedCharacter::Field9)
      .Property("Field10", &OwnedCharacter::Field10)
      .Property("StartTime", &OwnedCharacter::GetStartTime)
      .Property("EndTime", &OwnedCharacter::GetEndTime)
      .Method("SetWindow", &OwnedCharacter::SetWindowFloat)
      .Method("IsActive", &OwnedCharacter::IsActive);
  // There is no factory: a script gets the collection through Get, or a single character through
  // GetCharacter.
  Class<CharacterCollection>(L, "CharacterCollection")
      .Static("Get", &CharacterCollection::Get)
      .Static("GetCharacter", &CharacterCollection::GetCharacter)
      .Method("TryGet", &CharacterCollection::TryGet)
      .Method("Contains", &CharacterCollection::Contains)
      .Method("IsActive", &CharacterCollection::IsActive)
      .Method("SetWindow",
              [](CharacterCollection& c, int32_t id, float start, float end) {
                // The collection takes whole numbers, so the fraction is cut off towards zero: a
                // window of 10.9 to 20.5 is stored as 10 to 20. OwnedCharacter's own SetWindow is
                // given the floats as they are.
                c.SetWindow(id, static_cast<int64_t>(start), static_cast<int64_t>(end));
              })
      .Method("CountActive", &CharacterCollection::CountActive)
      .Method("Count", &CharacterCollection::Count);
  // Both properties are bound without a setter of their own, and no method to add an item is bound
  // here.
  Class<SkinItemGroup>(L, "SkinItemGroup")
      .Factory([] { return std::make_shared<SkinItemGroup>(); })
      .Property("ItemIds", &SkinItemGroup::ItemIds)
      .Property("GroupId", &SkinItemGroup::GroupId);
  Class<CharacterSkins>(L, "CharacterSkins")
      .Factory([] { return std::make_shared<CharacterSkins>(); })
      .Property("ItemIds", &CharacterSkins::ItemIds)
      .Property("CharacterId", &CharacterSkins::CharacterId)
      .Property("Groups", &CharacterSkins::Groups)
      .Method("AddItem", &CharacterSkins::AddItem);
  // AddItemFor and AddItem lead to two overloads of the same C++ function. The first is called on
  // the class and takes an id in front, the second works on the entry the script holds.
  Class<CharacterSkinsEntry>(L, "CharacterSkinsEntry")
      .Factory([] { return std::make_shared<CharacterSkinsEntry>(); })
      .Static("Get", &CharacterSkinsEntry::Get)
      .Static("Update",
              [](int id, std::shared_ptr<net::TaggedMessage> message) {
                // The script hands over a message of the base type, so its real type is tested at
                // run time. The cast gives null both for a null message and for one of another
                // type.
                auto* record = dynamic_cast<net::LobbyRecord003*>(message.get());
                // Only a message that exists but has the wrong type is an error. A null message
                // passes this test and reaches Update as a null record.
                if (message && !record) throw script::InvalidCastError("CharacterSkinsEntry.Update needs a LobbyRecord003");
                CharacterSkinsEntry::Update(id, record);
              })
      .Static("GetSkins", &CharacterSkinsEntry::GetSkins)
      .Static("AddItemFor", [](int id, int64_t character, int32_t item) { CharacterSkinsEntry::AddItem(id, character, item); })
      .Method("AddItem", [](CharacterSkinsEntry& e, int64_t character, int32_t item) { e.AddItem(character, item); })
      .Method("TryGet", &CharacterSkinsEntry::TryGet);
}

/// A payload made empty or converted from its message (which it must be given).
template <class P, class M>
void BindPayload(lua_State* L, const char* name) {
  // The lambda below keeps `name` as a bare pointer, so the text must outlive the binding. The
  // string literals passed by OpenPayloads do.
  Class<P>(L, name)
      .Factory([] { return std::make_shared<P>(); })
      .Property("Data", &P::Data)
      .Static("FromMessage", [name](const M* message) {
        // Tested before the message is dereferenced. The error names the script class, as in
        // "LobbyPayload1029.FromMessage needs its message".
        if (!message) throw std::invalid_argument(std::string(name) + ".FromMessage needs its message");
        return P::FromMessage(*message);
      });
}

// Registers the data types first and then the payloads that carry them. A payload whose shape fits
// goes through BindPayload; 1011, 1059 and PlayerRecordPayload are written out because theirs does
// not.
void OpenPayloads(lua_State* L) {
  using namespace battle;
  Class<PlayerSummary>(L, "PlayerSummary")
      .Factory([] { return std::make_shared<PlayerSummary>(); })
      .Property("Id", &PlayerSummary::Id)
      .Property("Name", &PlayerSummary::Name)
      .Property("Field4", &PlayerSummary::Field4)
      .Property("Field5", &PlayerSummary::Field5)
      .Property("Field3", &PlayerSummary::Field3)
      .Property("Field7", &PlayerSummary::Field7)
      .Property("Field2", &PlayerSummary::Field2);
  Class<PayloadPair>(L, "PayloadPair")
      .Property("First", &PayloadPair::First)
      .Property("Second", &PayloadPair::Second);
  // A nested C++ type gets a flat script name here: LobbyPayload1029::Fields becomes
  // LobbyPayload1029Data.
  Class<LobbyPayload1029::Fields>(L, "LobbyPayload1029Data")
      .Property("Field2", &LobbyPayload1029::Fields::Field2)
      .Property("Field3", &LobbyPayload1029::Fields::Field3);
  // Has no properties, so a script can hold this data but finds nothing to read in it.
  Class<LobbyPayload1011::Fields>(L, "LobbyPayload1011Data");
  Class<LobbyPayload1027::Fields>(L, "LobbyPayload1027Data").Property("Flag", &LobbyPayload1027::Fields::Flag);
  Class<LobbyPayload1059::Entry>(L, "LobbyPayload1059Entry")
      .Property("Field0", &LobbyPayload1059::Entry::Field0)
      .Property("Field2", &LobbyPayload1059::Entry::Field2)
      .Property("Field1", &LobbyPayload1059::Entry::Field1);
  Class<LobbyPayload1035::Fields>(L, "LobbyPayload1035Data").Property("Text", &LobbyPayload1035::Fields::Text);
  Class<LobbyPayload118::Fields>(L, "LobbyPayload118Data")
      .Property("Field0", &LobbyPayload118::Fields::Field0)
      .Property("Field1", &LobbyPayload118::Fields::Field1)
      .Property("Field2", &LobbyPayload118::Fields::Field2);
  Class<LobbyPayload1004::Fields>(L, "LobbyPayload1004Data")
      .Property("Field0", &LobbyPayload1004::Fields::Field0)
      .Property("Field1", &LobbyPayload1004::Fields::Field1)
      .Property("Field4", &LobbyPayload1004::Fields::Field4)
      .Property("Field5", &LobbyPayload1004::Fields::Field5)
      .Property("Players", &LobbyPayload1004::Fields::Players);
  Class<LobbyPayload1008::Fields>(L, "LobbyPayload1008Data").Property("Field0", &LobbyPayload1008::Fields::Field0);
  Class<LobbyPayload1005::Fields>(L, "LobbyPayload1005Data").Property("Player", &LobbyPayload1005::Fields::Player);

  // The second template argument is the message that FromMessage accepts, so each payload must be
  // paired with its own. Payloads 1010, 1033, 1037 and 1007 have no data class of their own
  // registered above.
  BindPayload<LobbyPayload1029, net::Lobby1029Request>(L, "LobbyPayload1029");
  BindPayload<LobbyPayload1010, net::Lobby1010Request>(L, "LobbyPayload1010");
  BindPayload<LobbyPayload1037, net::Lobby1037Request>(L, "LobbyPayload1037");
  BindPayload<LobbyPayload1027, net::Lobby1027Request>(L, "LobbyPayload1027");
  BindPayload<LobbyPayload1033, net::Lobby1033Request>(L, "LobbyPayload1033");
  BindPayload<LobbyPayload1035, net::Lobby1035Request>(L, "LobbyPayload1035");
  // The one payload in this list that is converted from a response; the others come from requests.
  BindPayload<LobbyPayload118, net::Lobby118Response>(L, "LobbyPayload118");
  BindPayload<LobbyPayload1004, net::Lobby1004Request>(L, "LobbyPayload1004");
  BindPayload<LobbyPayload1008, net::Lobby1008Request>(L, "LobbyPayload1008");
  BindPayload<LobbyPayload1005, net::Lobby1005Request>(L, "LobbyPayload1005");
  BindPayload<LobbyPayload1007, net::Lobby1007Request>(L, "LobbyPayload1007");
  // Its FromMessage takes no message, so BindPayload, which passes one on, cannot bind it.
  Class<LobbyPayload1011>(L, "LobbyPayload1011")
      .Factory([] { return std::make_shared<LobbyPayload1011>(); })
      .Property("Data", &LobbyPayload1011::Data)
      .Static("FromMessage", [] { return LobbyPayload1011::FromMessage(); });
  // Offers First and Second in place of Data, the member BindPayload would look for.
  Class<LobbyPayload1059>(L, "LobbyPayload1059")
      .Factory([] { return std::make_shared<LobbyPayload1059>(); })
      .Property("First", &LobbyPayload1059::First)
      .Property("Second", &LobbyPayload1059::Second)
      .Static("FromMessage", [](const net::Lobby1059Request* m) {
        // Need throws on a null message, so the conversion receives a valid reference.
        return LobbyPayload1059::FromMessage(Need(m, "LobbyPayload1059.FromMessage"));
      });
  // Made by the battle side; the scripts only read it.
  Class<PlayerRecordPayload>(L, "PlayerRecordPayload")
      .Factory([] { return std::make_shared<PlayerRecordPayload>(); })
      .Property("Data", &PlayerRecordPayload::Data);
}

}  // namespace

// Registers all three groups in the given Lua state. Another state needs its own call, although
// the listener lists above are shared by the whole process. An exception from one group leaves the
// later ones unregistered.
void OpenPlayerDataBinding(lua_State* L) {
  OpenPlayerData(L);
  OpenEntries(L);
  OpenPayloads(L);
}

}  // namespace kestrel::app
