#pragma once
// The data folder (preferences, pictures, the embedded server's database, logs): chosen by --data, else
// $LUMORA_DATA, else $XDG_DATA_HOME/lumora, else ~/.local/share/lumora. It is created when missing and
// proven writable before the game writes anything into it.
#include <string>

#include "app/AppConfig.h"

namespace lm::app {

class DataFolder {
public:
    // The folder to use; empty (with `error` set) when no rule gives one.
    static std::string Resolve(const std::string& commandLine, const EnvLookup& env, std::string& error);
    // Creates the folder (owner-only) when missing and checks that a file can be created, written and
    // removed in it. False with `error` set; nothing is left behind then.
    static bool Prepare(const std::string& folder, std::string& error);
    // A new owner-only folder under the system's temporary folder, for runs that must leave the
    // player's own data alone; empty (with `error` set) when none can be made. The caller removes it.
    static std::string MakeTemporary(std::string& error);
};

}  // namespace lm::app
