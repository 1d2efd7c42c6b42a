#pragma once

#include <string>
#include <vector>

namespace sfx {

// Writes mono 16-bit PCM. The file is written beside its final name and renamed into place, so a reader
// never sees a torn clip. Returns false (with the reason in `error`) when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate, std::string& error);

}  // namespace sfx
