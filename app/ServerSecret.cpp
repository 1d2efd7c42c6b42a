/*
 * Keeps one random signing secret in a file across runs. LoadOrCreate takes the file's first line
 * if it is well formed; otherwise it draws a new secret from the kernel's random source and stores
 * it before handing it out. On failure the caller's `secret` is left unchanged and `error` says
 * why, except that a failing random source throws.
 */
#include "app/ServerSecret.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/Log.h"

namespace lm::app {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Less one for the terminating zero, which leaves 62 characters.
constexpr unsigned kAlphabetSize = sizeof(kAlphabet) - 1;

void FillRandom(unsigned char* out, size_t size) {
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so it is called
    // until the buffer is full.
    while (got < size) {
        ssize_t n = ::getrandom(out + got, size - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("the system random source failed: ") + std::strerror(errno));
        }
        got += static_cast<size_t>(n);
    }
}

// Written beside the target with owner-only rights and renamed over it, so no reader ever sees a
// partial or world-readable secret.
bool WriteSecret(const std::string& path, const std::string& secret, std::string& error) {
    std::string temp = path + ".tmp";
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    std::string text = secret + "\n";
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    // Saved because close and unlink can overwrite errno before the message is built.
    int savedErrno = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = "cannot write " + path + ": " + std::strerror(savedErrno);
    }
    return ok;
}

}  // namespace

bool ServerSecret::IsWellFormed(const std::string& secret) {
    if (secret.size() != kLength) return false;
    // strchr also finds the terminating zero, so '\0' needs its own test.
    for (char c : secret)
        if (!std::strchr(kAlphabet, c) || c == '\0') return false;
    return true;
}

std::string ServerSecret::Generate() {
    std::string secret;
    unsigned char bytes[64];
    // 256 % 62 is 8, so bytes from 248 up are dropped: 247 gives index 61, '9', while keeping 248
    // to 255 would favour 'A' to 'H'.
    while (secret.size() < kLength) {
        FillRandom(bytes, sizeof bytes);
        // Only bytes below the largest multiple of the alphabet size, so every character is equally likely.
        for (unsigned char b : bytes)
            if (b < 256 - 256 % kAlphabetSize && secret.size() < kLength)
                secret += kAlphabet[b % kAlphabetSize];
    }
    return secret;
}

bool ServerSecret::LoadOrCreate(const std::string& path, std::string& secret, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        std::ifstream in(path);
        std::string stored;
        std::getline(in, stored);
        // An empty file ends in eof, passes here and is replaced below.
        if (!in && !in.eof()) {
            error = "cannot read " + path;
            return false;
        }
        if (IsWellFormed(stored)) {
            if ((st.st_mode & 077) != 0) {
                Log::Warning(path, " could be read by others; it is now readable by its owner only");
                ::chmod(path.c_str(), 0600);
            }
            secret = stored;
            return true;
        }
        Log::Warning(path, " does not hold a well-formed secret; a new one replaces it");
    } else if (errno != ENOENT) {
        // Only a missing file leads to a new secret.
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string fresh = Generate();
    if (!WriteSecret(path, fresh, error)) return false;
    secret = fresh;
    return true;
}

}  // namespace lm::app
