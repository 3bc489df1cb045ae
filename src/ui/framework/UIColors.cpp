/*
 * Builds the id-to-name map on first use and never frees it, so references to it stay valid during
 * shutdown.
 */
#include "ui/framework/UIColors.h"

namespace kestrel::ui {

const std::map<int, std::string>& IdNameTable::Names() {
  static const auto* names = new std::map<int, std::string>{
      {101, "lobby"},   {102, "room"},    {201, "move"},  {202, "aim"},   {203, "fire"}, {204, "reload"},
      {205, "skill"},   {206, "item"},    {207, "mark"},  {301, "ally"},  {302, "enemy"},
  };
  return *names;
}

}  // namespace kestrel::ui
