/*
 * Pairs a build message's Field1 to Field5 with the link settings' texts 0 to 4, once to fill a
 * message and once to compare one. Both directions depend on the same order, so a change to one
 * must be made in the other.
 */
#include "net/battle/messages/BattleBuildCheck.h"

#include "core/Log.h"

namespace kestrel::net {

BattleMessage1014 BattleBuildCheck::Make() {
  const BattleLinkSettings settings = BattleLinkSettings::Current();
  BattleMessage1014 m;
  m.Data.Field1 = settings.buildTexts[0];
  m.Data.Field2 = settings.buildTexts[1];
  m.Data.Field3 = settings.buildTexts[2];
  m.Data.Field4 = settings.buildTexts[3];
  m.Data.Field5 = settings.buildTexts[4];
  return m;
}

bool BattleBuildCheck::Check(const BattleMessage1014& message) { return Check(message, BattleLinkSettings::Current()); }

bool BattleBuildCheck::Check(const BattleMessage1014& message, const BattleLinkSettings& settings) {
  const NetString* fields[] = {&message.Data.Field1, &message.Data.Field2, &message.Data.Field3, &message.Data.Field4,
                               &message.Data.Field5};
  for (size_t i = 0; i < 5; ++i) {
    if (fields[i]->value != settings.buildTexts[i]) {
      // Fields are logged from 1, so a difference at index 2 is reported as field 3.
      Log::ErrorFormat("Battle build check: field {0} is \"{1}\" where this build has \"{2}\"", i + 1, fields[i]->value,
                       settings.buildTexts[i]);
      return false;
    }
  }
  return true;
}

}  // namespace kestrel::net
