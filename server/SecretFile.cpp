/*
 * Reads the signing secret from its file, or creates the file on first use. LoadOrCreateSecretFile
 * hands an existing file to ReadSecretFile, which checks permissions and content, and otherwise
 * writes a random secret that passes the same checks on the next start.
 */
#include "server/SecretFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <openssl/rand.h>

namespace lm::server {

bool IsValidSecret(const std::string& secret) {
    return secret.size() >= 16 && secret.size() <= 128 &&
           std::all_of(secret.begin(), secret.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::string ReadSecretFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) throw std::runtime_error("secret file " + path + " cannot be read");
    // The mask 077 covers all group and other rights: mode 0640 leaves 040 and is refused, 0600
    // leaves 0.
    if ((info.st_mode & 077) != 0) {
        throw std::runtime_error("secret file " + path + " must be readable by its owner only (chmod 600)");
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string secret = text.str();
    // Drops the newline that LoadOrCreateSecretFile writes, which IsValidSecret would refuse.
    while (!secret.empty() && std::isspace(static_cast<unsigned char>(secret.back())))
        secret.pop_back();
    if (!IsValidSecret(secret)) {
        throw std::runtime_error("secret file " + path + " must hold 16 to 128 letters and digits");
    }
    return secret;
}

std::string LoadOrCreateSecretFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return ReadSecretFile(path);
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[32];
    if (RAND_bytes(random, sizeof random) != 1) throw std::runtime_error("no system randomness");
    std::string secret;
    for (unsigned char c : random)
        secret.push_back(alphabet[c % (sizeof alphabet - 1)]);
    // O_EXCL makes the call fail if the file has appeared since the stat above, instead of
    // overwriting another process's secret.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) throw std::runtime_error("cannot create secret file " + path);
    const std::string line = secret + "\n";
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const bool synced = fsync(fd) == 0;
    close(fd);
    if (!written || !synced) throw std::runtime_error("cannot write secret file " + path);
    return secret;
}

}  // namespace lm::server
