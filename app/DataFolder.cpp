/*
 * Chooses the data folder and tests that it can be used before anything is stored there. Resolve
 * returns the first path its rules give without touching the disk; Prepare then takes that path,
 * creates what is missing and writes a probe file. MakeTemporary stands apart and makes a fresh
 * folder on each successful call.
 */
#include "app/DataFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace lm::app {

namespace fs = std::filesystem;

std::string DataFolder::Resolve(const std::string& commandLine, const EnvLookup& env, std::string& error) {
    if (!commandLine.empty()) return commandLine;
    if (auto v = env("LUMORA_DATA"); v && !v->empty()) return *v;
    // The base directory rules ignore relative XDG paths.
    if (auto v = env("XDG_DATA_HOME"); v && !v->empty() && v->front() == '/') return *v + "/lumora";
    if (auto home = env("HOME"); home && !home->empty()) return *home + "/.local/share/lumora";
    error = "no data folder: HOME is not set; give one with --data DIR or LUMORA_DATA";
    return {};
}

bool DataFolder::Prepare(const std::string& folder, std::string& error) {
    const std::string what = "the data folder " + folder;
    fs::path path(folder);
    std::error_code ec;
    if (fs::exists(path, ec)) {
        if (!fs::is_directory(path, ec)) {
            error = what + " is not a folder";
            return false;
        }
    } else {
        // Create the missing levels one by one so a failure can take back what this call made.
        std::vector<fs::path> made;
        fs::path partial;
        // For /home/a/.local/share/lumora with only /home/a present, the last three levels are
        // made, each with mode 0700.
        for (const auto& part : path) {
            partial /= part;
            if (fs::exists(partial, ec)) continue;
            if (::mkdir(partial.c_str(), 0700) != 0) {
                // The message is built before the clean-up, as rmdir may change errno.
                error = what + " cannot be created: " + std::strerror(errno);
                // Deepest first, because rmdir removes only empty folders.
                for (auto it = made.rbegin(); it != made.rend(); ++it)
                    ::rmdir(it->c_str());
                return false;
            }
            made.push_back(partial);
        }
    }

    std::string probe = (path / ".lumora-write-test-XXXXXX").string();
    // mkstemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
    std::vector<char> name(probe.begin(), probe.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = what + " is not writable: " + std::strerror(errno);
        return false;
    }
    const char byte = 'x';
    // fsync forces the byte out, so that a full or failing disk shows up here.
    bool wrote = ::write(fd, &byte, 1) == 1 && ::fsync(fd) == 0;
    // Saved now because close and unlink may overwrite errno.
    int writeErrno = errno;
    ::close(fd);
    ::unlink(name.data());
    if (!wrote) {
        error = what + " is not writable: " + std::strerror(writeErrno);
        return false;
    }
    return true;
}

std::string DataFolder::MakeTemporary(std::string& error) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "lumora-demo-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        error = "cannot create a folder in " + base.string() + ": " + std::strerror(errno);
        return {};
    }
    return name.data();
}

}  // namespace lm::app
