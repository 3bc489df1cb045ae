/*
 * Forwards each call to one shared config::FloorMap, so every caller works on the same thresholds
 * and scalar. Load looks up the map's row and passes it to LoadRow, and the queries answer from
 * whatever the last load left there.
 */
#include "settings/ThresholdList.h"

#include "config/ConfigTables.h"
#include "config/tables/MapRules.h"
#include "config/tables/map_tables.gen.h"

namespace kestrel::settings {

namespace {
// The same reading as the sound's floors: one parser for column 26.
config::FloorMap& Store() {
  static config::FloorMap floors;
  return floors;
}
}  // namespace

void ThresholdList::Load(int32_t key) {
  Clear();
  auto table = config::ConfigTables::GetConfigTable54();
  LoadRow(table ? table->GetRow(key) : nullptr);
}

void ThresholdList::LoadRow(const config::ConfigRow54* row) {
  Clear();
  if (row) Store().SetUp(row);
}

void ThresholdList::Clear() { Store().Clear(); }

int ThresholdList::BandOf(float x) { return Store().FloorOf(x); }

int ThresholdList::Relation(float emitterHeight, float listenerHeight, bool inSight) {
  return Store().Relation(emitterHeight, listenerHeight, inSight);
}

void ThresholdList::SetScalar(float scalar) { Store().SetTolerance(scalar); }

float ThresholdList::GetScalar() { return Store().Tolerance(); }

const std::vector<float>* ThresholdList::GetThresholds() {
  // The pointer leads into the shared store, so do not hold it across a Load or Clear.
  return Store().Boundaries().empty() ? nullptr : &Store().Boundaries();
}

const std::vector<float>* ThresholdList::GetParsedItems() {
  return Store().ParsedValues().empty() ? nullptr : &Store().ParsedValues();
}

void ThresholdList::Reset() {
  Clear();
  // Clear keeps the scalar, so the default has to be put back separately.
  SetScalar(kDefaultScalar);
}

}  // namespace kestrel::settings
