// Renders every effect and music clip of the game into one folder as 16-bit mono WAV files.
//
//   lumora_sfxgen OUT_DIR
//
// Output is deterministic: the same program always writes the same bytes. OUT_DIR/manifest.txt, written last,
// lists the clips and marks a complete set.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "SoundBank.h"
#include "Wav.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "lumora_sfxgen: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }

    // Clips are independent, so they render side by side; files are written in bank order.
    const std::vector<sfx::ClipRecipe>& bank = sfx::SoundBank();
    std::vector<std::future<sfx::Mixer>> rendered;
    rendered.reserve(bank.size());
    for (const sfx::ClipRecipe& clip : bank) {
        rendered.push_back(std::async(std::launch::async, [&clip] {
            sfx::Mixer mix = clip.make();
            mix.Finish(clip.peak);
            return mix;
        }));
    }

    std::string manifest;
    for (size_t i = 0; i < bank.size(); ++i) {
        const sfx::Mixer mix = rendered[i].get();
        std::string error;
        const std::string file = bank[i].name + ".wav";
        if (!sfx::WriteWav((out / file).string(), mix.Samples(), sfx::Mixer::kRate, error)) {
            std::fprintf(stderr, "lumora_sfxgen: %s\n", error.c_str());
            return 1;
        }
        manifest += file + "\n";
    }

    std::ofstream list(out / "manifest.txt", std::ios::trunc);
    list << manifest;
    if (!list.flush()) {
        std::fprintf(stderr, "lumora_sfxgen: cannot write the manifest\n");
        return 1;
    }
    std::printf("lumora_sfxgen: %zu clips in %s\n", sfx::SoundBank().size(), out.c_str());
    return 0;
}
