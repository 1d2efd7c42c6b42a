#pragma once
// The secret the embedded game server and the game sign with: 32 letters and digits, generated at the
// first run and kept in the data folder, readable by its owner only.
#include <string>

namespace lm::app {

class ServerSecret {
public:
    static constexpr int kLength = 32;

    // Reads the secret at `path`, or makes and stores a new one when the file is missing or does not
    // hold a well-formed secret. False with `error` set when it can be neither read nor written.
    static bool LoadOrCreate(const std::string& path, std::string& secret, std::string& error);
    static bool IsWellFormed(const std::string& secret);
    static std::string Generate();
};

}  // namespace lm::app
