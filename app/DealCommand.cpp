/*
 * Prints one match set-up as a line of JSON, with an in-memory preference store in place
 * meanwhile.
 */
#include "app/DealCommand.h"

#include <cstdio>
#include <exception>
#include <string>

#include "backends/headless/ExitStatus.h"
#include "match/Deal.h"
#include "platform/Preferences.h"

namespace lm::app {

int RunDeal(const DealArguments& deal) {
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
    // `scratch` ends with this function, so the store must be detached after a failure too; the
    // catch above lets both paths arrive here.
    Prefs::SetStore(nullptr);
    return status;
}

}  // namespace lm::app
