// The other resource files the game reads, through the resource loaders: materials (.mat),
// animator controllers (.controller.json), sounds (.wav), textures (.png) and the key holder's
// build settings (Settings/KeyBundle.json). The first input byte picks the kind, the rest is the
// file. (Fonts stay out: truncated font files are a known fault being mended apart.)
#include "FuzzSupport.h"

#include "game/Control/KeyBundle.h"
#include "rt/anim/AnimatorController.h"
#include "rt/core/App.h"
#include "rt/audio/AudioClip.h"
#include "rt/core/Resources.h"
#include "rt/render/Material.h"
#include "rt/render/Texture.h"

#include <array>
#include <cstdlib>

namespace {

struct Kind {
    const char* extension;
    bool json;
};
// The index is the kind's number, and the seed lists, the kind == 4 branch and the switch rely on
// this order. The last entry needs no extension because its file has a fixed name.
constexpr std::array<Kind, 5> kKinds = {{{".mat", true}, {".controller.json", true}, {".wav", false}, {".png", false}, {"", true}}};

std::filesystem::path Resources() { return fuzz::ScratchDir() / "assets" / "Resources"; }

void WriteSeeds(const std::filesystem::path& dir) {
    const std::filesystem::path source = WRECKONING_FUZZ_SOURCE_DIR;
    // One list per kind, in the order of kKinds, because the list's index becomes the seed's first
    // byte.
    const std::array<std::vector<std::filesystem::path>, 5> files = {{
        {source / "assets/Resources/Materials/FracturePiece.mat", source / "assets/Resources/Materials/ParticleDust.mat",
         source / "assets/Resources/Materials/DemoGlow.mat"},
        {source / "assets/Resources/Animators/Gun.controller.json", source / "assets/Resources/Animators/PlayerArms.controller.json",
         source / "tests/data/anim/Resources/Animators/Arms.controller.json"},
        {source / "tests/data/audio/Resources/Sounds/Click.wav", source / "tests/data/audio/Resources/Sounds/Shot.wav"},
        {source / "tests/data/golden/texture-2x2.png", source / "assets/Resources/Textures/Particles/SoftDot.png"},
        {source / "assets/Resources/Settings/KeyBundle.json"},
    }};
    for (size_t kind = 0; kind < files.size(); ++kind) {
        for (const std::filesystem::path& file : files[kind]) {
            std::string bytes;
            if (!rt::ReadFileText(file, bytes)) continue;
            // Click.wav becomes "2-Click.wav", holding the byte 2 and then the sound, so the
            // target reads it back as kind 2.
            fuzz::WriteSeed(dir / (std::to_string(kind) + "-" + file.filename().string()), std::string(1, static_cast<char>(kind)) + bytes);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Prepare();
    if (const std::filesystem::path seeds = fuzz::SeedRequest(); !seeds.empty()) {
        WriteSeeds(seeds);
        // exit runs the handler that Prepare registered, so the scratch folder is removed on this
        // path too.
        std::exit(0);
    }
    rt::Paths::SetAssetsDir(fuzz::ScratchDir() / "assets");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No byte to pick a kind from; -1 tells libFuzzer to keep the input out of the corpus.
    if (size == 0) return -1;
    // The remainder maps any byte to a kind: 7 % 5 = 2, a sound.
    const size_t kind = data[0] % kKinds.size();
    const std::string_view file = fuzz::Text(data + 1, size - 1);
    // Inputs reuse the same resource paths, so whatever is still loaded from the previous one has
    // to go before the new file is read.
    rt::Resources::UnloadAll();
    if (kind == 4) {
        fuzz::WriteSeed(Resources() / "Settings" / "KeyBundle.json", file);
        (void)KeyBundle::instance()->IsComplete();
        rt::App::Shutdown(); // the next input wakes a new key holder
        return 0;
    }
    fuzz::WriteSeed(Resources() / "Fuzz" / (std::string("Input") + kKinds[kind].extension), file);
    switch (kind) {
    case 0: (void)rt::Resources::Load<rt::Material>("Fuzz/Input"); break;
    case 1: (void)rt::Resources::Load<rt::AnimatorController>("Fuzz/Input"); break;
    case 2: (void)rt::Resources::Load<rt::AudioClip>("Fuzz/Input"); break;
    case 3: (void)rt::Resources::Load<rt::Texture>("Fuzz/Input"); break;
    }
    std::error_code ec;
    // Inputs of different kinds differ only in extension, so a file left behind would share the
    // name "Fuzz/Input" with the next one.
    std::filesystem::remove_all(Resources() / "Fuzz", ec);
    return 0;
}
