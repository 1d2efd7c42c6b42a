/*
 * Builds a complete WAV file in memory, a 44-byte header followed by the samples, then writes it
 * under a temporary name and renames it.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace sfx {

namespace {

void PutU32(std::string& out, uint32_t v) {
    // Lowest byte first, as RIFF requires, whatever the machine's own order: 44100 becomes 44 AC
    // 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate, std::string& error) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string bytes;
    bytes.reserve(44 + dataBytes);
    bytes += "RIFF";
    // Counts everything after this field, so the first 8 of the 44 header bytes are left out.
    PutU32(bytes, 36 + dataBytes);
    bytes += "WAVEfmt ";
    PutU32(bytes, 16);
    PutU16(bytes, 1);  // PCM
    PutU16(bytes, 1);  // mono
    PutU32(bytes, static_cast<uint32_t>(rate));
    PutU32(bytes, static_cast<uint32_t>(rate * 2));
    PutU16(bytes, 2);
    PutU16(bytes, 16);
    bytes += "data";
    PutU32(bytes, dataBytes);
    for (float s : samples) {
        const float clamped = std::clamp(s, -1.0f, 1.0f);
        // Scaling by 32767 keeps +1.0 within 16 bits; -1.0 becomes -32767.
        PutU16(bytes, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0f))));
    }

    const std::string partial = path + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes out buffered data so that a full disk shows up in the check below.
        file.flush();
        if (!file) {
            error = "cannot write " + partial;
            return false;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + partial + " to " + path;
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace sfx
