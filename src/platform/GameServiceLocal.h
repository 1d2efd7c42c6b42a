#pragma once
// The local stand-in for the platform's game service: the local player and every leaderboard's table are
// kept in "game_service.json" in the data folder (each player's best score), and the leaderboard screen
// is drawn over the game as a panel "GameServiceLeaderboard" in the screens' overlay, with a close
// button, as the real service shows its own screen.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/GameService.h"
#include "platform/Node.h"
#include "platform/Routine.h"

namespace lm {

class GameServiceLocal : public GameService, public RoutineOwner {
public:
    struct Settings {
        std::string tablePath;          // empty: "game_service.json" in the data folder
        std::string playerName = "Me";  // the local player's name on the platform
        bool acceptAuthentication = true;
    };
    struct Row {
        std::string player;
        int64_t score = 0;
    };
    static constexpr int kRowsShown = 10;

    GameServiceLocal();
    explicit GameServiceLocal(Settings settings);

    void Authenticate(Done done) override;
    bool IsAuthenticated() const override { return authenticated; }
    void ReportScore(const std::string& leaderboard, int64_t score, Done done) override;
    void ShowLeaderboard(const std::string& leaderboard) override;

    // Best first; equal scores in the order they were reached.
    std::vector<Row> Table(const std::string& leaderboard) const;
    Node* Screen() const;  // the drawn leaderboard screen, while shown
    void CloseLeaderboard();

private:
    void Load();
    void Save() const;
    Routine Deliver(std::function<void()> call);
    void DrawTable(Node* panel, const std::string& name, const std::string& leaderboard, float top,
                   int maxRows);

    Settings settings;
    nlohmann::json table;  // {"leaderboards": {id: [{"player", "score"}, ...]}}
    bool authenticated = false;
};

}  // namespace lm
