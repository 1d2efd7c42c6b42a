#pragma once
// The signing secret kept in a file only its owner can read.
#include <string>

namespace lm::server {

// Reads the secret from path; throws std::runtime_error when the file is missing, readable by others,
// or does not hold 16 to 128 letters and digits.
std::string ReadSecretFile(const std::string& path);
// Reads the secret when the file exists, else writes a new random 32-character one with mode 0600.
std::string LoadOrCreateSecretFile(const std::string& path);
bool IsValidSecret(const std::string& secret);

}  // namespace lm::server
