#include "app/DealCommand.h"

#include <cstdio>
#include <exception>
#include <string>

#include "backends/headless/ExitStatus.h"
#include "platform/Preferences.h"

// The match engine's dealer. Once src/match/Deal.h is in the tree this call site switches itself on.
#if __has_include("match/Deal.h")
#include "match/Deal.h"
#define LUMORA_HAVE_DEAL 1
#else
#define LUMORA_HAVE_DEAL 0
#endif

namespace lm::app {

int RunDeal(const DealArguments& deal) {
#if LUMORA_HAVE_DEAL
    // A deal never touches the player's stored preferences.
    MemoryPreferenceStore scratch;
    Prefs::SetStore(&scratch);
    int status = kExitOk;
    try {
        std::string json = DealJson(deal.seed, deal.casino, deal.cards, deal.gamesPlayed);
        std::fwrite(json.data(), 1, json.size(), stdout);
        std::fputc('\n', stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumora deal: %s\n", e.what());
        status = kExitRuntime;
    }
    Prefs::SetStore(nullptr);
    return status;
#else
    (void)deal;
    std::fprintf(stderr, "lumora deal: this build has no match engine yet, so it cannot deal a match\n");
    return kExitRuntime;
#endif
}

}  // namespace lm::app
