#pragma once
// The platform's game service as the game uses it: the local player's sign-in, a score reported to a
// leaderboard, and the platform's own leaderboard screen. Answers arrive later, on the main thread, the
// way the real service's callbacks do.
#include <cstdint>
#include <functional>
#include <string>

namespace lm {

class GameService {
public:
    using Done = std::function<void(bool ok)>;

    virtual ~GameService() = default;
    virtual void Authenticate(Done done) = 0;
    virtual bool IsAuthenticated() const = 0;
    // Refused (ok false) before the player is authenticated, as the real service does.
    virtual void ReportScore(const std::string& leaderboard, int64_t score, Done done) = 0;
    // The leaderboards screen over the game; `leaderboard` first, or all of them when empty.
    virtual void ShowLeaderboard(const std::string& leaderboard) = 0;

    // The installed service; the local stand-in when none was installed.
    static GameService& Get();
    static void Set(GameService* service);  // not owned; null goes back to the stand-in
};

}  // namespace lm
