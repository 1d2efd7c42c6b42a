#pragma once
// Exit statuses of `lumora`, shared by the headless runner and the command line.
namespace lm {

enum ExitStatus : int {
    kExitOk = 0,
    kExitExpectationFailed = 1,  // an expect-… line did not hold, or a step could not be done
    kExitUsage = 2,              // malformed script line, bad argument or bad configuration
    kExitDataFolder = 3,         // the data folder cannot be created or written
    kExitRuntime = 4,  // something the run needs is missing or broke (trace file, renderer, server), or a
                       // run without a script waits for input no one can give (a server that does not answer)
};

}  // namespace lm
