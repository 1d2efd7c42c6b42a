#pragma once
// The platform game service as the game uses it, kept across screens: the local player is
// authenticated when it starts, every match's final score goes to the leaderboard of its card count
// ("numeroCartones": 1, 2 or 3, anything else the first), and the home screens open the platform's
// leaderboard screen.
#include <cstdint>
#include <string>

#include "backend/ReplyTargets.h"
#include "platform/Scene.h"

struct SocialAppSettings;

class SocialZeb : public lm::Controller, public ScoreReportTarget {
public:
    static SocialZeb* instance;
    ~SocialZeb() override;

    void Open() override;
    void Start() override;

    void AbrirRanking();
    void ReportScore(int64_t score) override;

    // The leaderboard of a match of that many cards.
    static const std::string& Leaderboard(const SocialAppSettings& settings, int numeroCartones);
};
