#pragma once
// The match result's sounds play on the music's object.

namespace kestrel::ui {

void PostResultSound(const char* name);

}  // namespace kestrel::ui
