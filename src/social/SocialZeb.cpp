/*
 * Forwards sign-in, final scores and the leaderboard screen to the platform game service, whose
 * replies are only logged. Open publishes the shared instance and Start then signs the player in.
 * Showing and reporting both choose the board from the stored card count at the moment of the
 * call, so a change to that preference redirects both.
 */
#include "social/SocialZeb.h"

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "platform/GameService.h"
#include "platform/Log.h"

SocialZeb* SocialZeb::instance = nullptr;

namespace {

const SocialAppSettings& Ajustes() {
    // Static, so the reference returned while there is no Services stays valid.
    static const SocialAppSettings porDefecto;
    return Services::instance ? Services::instance->Config().social : porDefecto;
}

}  // namespace

SocialZeb::~SocialZeb() {
    // An older object destroyed late must not clear a newer one's pointer.
    if (instance == this) instance = nullptr;
}

void SocialZeb::Open() {
    instance = this;
}

void SocialZeb::Start() {
    lm::GameService::Get().Authenticate([](bool ok) {
        if (ok)
            lm::Log::Info("!!! Authenticated");
        else
            lm::Log::Warning("!!!! Failed to authenticate");
    });
}

const std::string& SocialZeb::Leaderboard(const SocialAppSettings& settings, int numeroCartones) {
    // A count of 3 gives index 2, while 0 or 4 gives index 0.
    const int i = numeroCartones >= 1 && numeroCartones <= 3 ? numeroCartones - 1 : 0;
    return settings.leaderboards[static_cast<size_t>(i)];
}

void SocialZeb::AbrirRanking() {
    lm::GameService::Get().ShowLeaderboard(Leaderboard(Ajustes(), pref::numeroCartones.Get()));
}

void SocialZeb::ReportScore(int64_t score) {
    lm::GameService::Get().ReportScore(Leaderboard(Ajustes(), pref::numeroCartones.Get()), score,
                                       [](bool ok) {
                                           if (ok)
                                               lm::Log::Info("Reported score successfully");
                                           else
                                               lm::Log::Warning("Failed to report score");
                                       });
}
