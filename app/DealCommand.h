#pragma once
// `lumora deal`: prints the deterministic set-up of one match as one JSON object on standard output.
namespace lm::app {

struct DealArguments {
    int seed = 0;
    int casino = 1;       // 1..15
    int cards = 1;        // 1..3
    int gamesPlayed = 0;  // 0 and up
};

// Returns the exit status; the JSON goes to standard output, messages to standard error.
int RunDeal(const DealArguments& deal);

}  // namespace lm::app
