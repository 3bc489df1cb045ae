/*
 * Keeps one ChargeNotices per context, created on first request and filed under its type index.
 */
#include "battle/context/ChargeNotices.h"

#include <memory>
#include <typeindex>

#include "battle/BattleContext.h"

namespace kestrel::battle {

std::shared_ptr<ChargeNotices> ChargeNotices::Of(BattleContext& context) {
  const std::type_index type(typeid(ChargeNotices));
  // The type key makes this cast from void valid.
  if (std::shared_ptr<void> found = context.GetSystem(type)) return std::static_pointer_cast<ChargeNotices>(found);
  auto made = std::make_shared<ChargeNotices>();
  context.AddSystem(type, made);
  return made;
}

}  // namespace kestrel::battle
