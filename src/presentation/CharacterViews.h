#pragma once
// The character's view maker: the full-body view and the local player's
// view, each on an object of its own.

#include "presentation/views/CharacterBodyView.h"
#include "presentation/views/CharacterLocalView.h"

namespace kestrel::presentation {

/// Installs the character's view maker: each variant on an object of its own,
/// named after the player and the character row's asset name. The body's
/// object carries its animator and animation graph and starts inactive.
/// Also installs the capture state (bounds widened around a still frame).
void InstallCharacterViews();

}  // namespace kestrel::presentation
