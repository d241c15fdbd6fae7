#pragma once
// The game's sound effects and how each is made. Every recipe seeds its own random source from its
// name, so adding, removing or reordering recipes never changes another sound.

#include "Synth.h"

#include <string>
#include <vector>

namespace soundgen {

struct Sound {
    std::string folder; // under Resources/Sounds
    std::string name;   // file stem; the resource path is "Sounds/<folder>/<name>"
    std::string role;   // what the game plays it for
    Samples (*make)(Rng& rng);
};

const std::vector<Sound>& AllSounds();

// FNV-1a of `text`: the seed of the recipe with that name.
uint64_t SeedOf(const std::string& text);

} // namespace soundgen
