#pragma once
// Deployment settings of the backend client. The app fills this from its configuration file and the
// LUMORA_* environment; the two signing secrets never have a value in code.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SocialAppSettings {
    std::string appId;        // the social network application's id
    std::string clientToken;  // its client token (a setting, never logged)
    std::string graphVersion = "v17.0";
    // The invitation link of the share texts: the attribution service's host and the game's tracker.
    std::string invitationHost = "https://lumora.link/";
    std::string invitationTracker = "lumora_invite";
    // The platform game service's leaderboards of one-, two- and three-card matches.
    std::array<std::string, 3> leaderboards{"lumora_1_card", "lumora_2_cards", "lumora_3_cards"};
};

struct BackendConfig {
    std::string urlDEV = "http://127.0.0.1:8080";
    std::string urlRELEASE;
    bool release = false;
    std::string secretDEV;      // 32 letters and digits, shared with the development server
    std::string secretRELEASE;  // the same for the release server
    // The new player's seed schedule (settings "firstSeed" and "modifiedSeeds"; these are their defaults):
    // the guided first match, then one seed per match after it while the schedule lasts.
    int firstSeed = 73519;
    std::vector<int> modifiedSeeds{40127, 88301, 12953, 67012, 25478};
    SocialAppSettings social;
    double httpTimeoutSeconds = 20;
    // Replies longer than this are refused before they are parsed.
    size_t maxReplyBytes = 4 * 1024 * 1024;
    // Seconds the loading screen waits on one start-up step before it offers a retry.
    float loadingTimeoutSeconds = 20;
    // Unix seconds for signatures and calendar rules; empty: the device clock. Tests and tools pin it.
    std::function<int64_t()> unixClock;
};
