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
    // How the game mixes it (the mixing table's row): its gain, 0 to 1, and how many of its voices
    // may sound at once.
    float volume = 1.0f;
    int voices = 4;
};

const std::vector<Sound>& AllSounds();

// FNV-1a of `text`: the seed of the recipe with that name.
uint64_t SeedOf(const std::string& text);

} // namespace soundgen
