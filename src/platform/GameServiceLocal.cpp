/*
 * Plays the platform's game service with one JSON table held in memory and mirrored to disk. The
 * constructor loads it, ReportScore changes it and writes it back at once, and Table turns one
 * leaderboard into sorted rows for the drawn screen. Answers to Authenticate and ReportScore are
 * settled immediately but travel through a Deliver routine, so state has already changed when the
 * callback runs. Reports are refused until Authenticate has succeeded.
 */
#include "platform/GameServiceLocal.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Log.h"
#include "platform/Palette.h"
#include "platform/Paths.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace lm {

namespace {

GameService* installed = nullptr;
constexpr const char* kScreen = "GameServiceLeaderboard";
constexpr float kRowHeight = 64;

// The table file may be edited by hand: a field of another type reads as nothing.
std::string PlayerOf(const nlohmann::json& row) {
    auto p = row.find("player");
    return p != row.end() && p->is_string() ? p->get<std::string>() : std::string();
}
// Unsigned and signed integers both pass; a fraction such as 12.5 or a quoted number reads as 0.
int64_t ScoreOf(const nlohmann::json& row) {
    auto s = row.find("score");
    return s != row.end() && s->is_number_integer() ? s->get<int64_t>() : 0;
}

}  // namespace

GameService& GameService::Get() {
    if (installed) return *installed;
    // Never destroyed: it owns routines, and the scheduler may already be gone at exit.
    static GameServiceLocal* standIn = new GameServiceLocal();
    return *standIn;
}

void GameService::Set(GameService* service) {
    installed = service;
}

GameServiceLocal::GameServiceLocal() : GameServiceLocal(Settings{}) {}

GameServiceLocal::GameServiceLocal(Settings settings_) : settings(std::move(settings_)) {
    Load();
}

void GameServiceLocal::Load() {
    // Resolved before anything is opened, because Save later writes to this same path.
    if (settings.tablePath.empty()) settings.tablePath = Paths::DataFile("game_service.json");
    // Set before the early return below: Table indexes "leaderboards" on a const object, which
    // requires the key to exist.
    table = {{"leaderboards", nlohmann::json::object()}};
    std::ifstream in(settings.tablePath);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off; malformed text gives a discarded value, which fails
    // the is_object test.
    nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_object() && parsed.contains("leaderboards") && parsed["leaderboards"].is_object())
        table = std::move(parsed);
    else
        Log::Warning("Game service stand-in: ", settings.tablePath, " is unreadable; starting new tables");
}

void GameServiceLocal::Save() const {
    std::error_code ec;
    const std::string temporary = settings.tablePath + ".tmp";
    {
        // The inner scope closes the stream before the rename, so the whole file is on its final
        // name only after it has been written.
        std::ofstream out(temporary, std::ios::trunc);
        out << table.dump(2) << "\n";
        out.flush();
        // Leaving here keeps the previous table file in place when the new one could not be
        // written.
        if (!out) {
            Log::Warning("Game service stand-in: cannot write ", temporary);
            return;
        }
    }
    std::filesystem::rename(temporary, settings.tablePath, ec);
    if (ec) Log::Warning("Game service stand-in: cannot replace ", settings.tablePath);
}

// The callback is taken by value so that it lives in the coroutine's frame; a reference would
// dangle once the caller returned.
Routine GameServiceLocal::Deliver(std::function<void()> call) {
    co_await NextFrame();
    call();
}

void GameServiceLocal::Authenticate(Done done) {
    // IsAuthenticated reports the new state straight away, before the callback has been told.
    authenticated = settings.acceptAuthentication;
    const bool ok = authenticated;
    StartRoutine(Deliver([done, ok] {
        if (done) done(ok);
    }));
}

void GameServiceLocal::ReportScore(const std::string& leaderboard, int64_t score, Done done) {
    bool ok = authenticated && !leaderboard.empty();
    if (ok) {
        // An unknown leaderboard is created here as null; the next line makes it an array, and
        // does the same to a value of another type.
        nlohmann::json& rows = table["leaderboards"][leaderboard];
        if (!rows.is_array()) rows = nlohmann::json::array();
        // The is_object test comes first, so stray entries of other types are passed over and
        // kept.
        auto mine = std::find_if(rows.begin(), rows.end(), [&](const nlohmann::json& r) {
            return r.is_object() && PlayerOf(r) == settings.playerName;
        });
        // The platform keeps each player's best.
        if (mine == rows.end())
            rows.push_back({{"player", settings.playerName}, {"score", score}});
        else if (score > ScoreOf(*mine))
            (*mine)["score"] = score;
        Save();
    }
    StartRoutine(Deliver([done, ok] {
        if (done) done(ok);
    }));
}

std::vector<GameServiceLocal::Row> GameServiceLocal::Table(const std::string& leaderboard) const {
    std::vector<Row> rows;
    // Needed because the const lookup below must not be given a missing key.
    if (!table["leaderboards"].contains(leaderboard)) return rows;
    for (const nlohmann::json& r : table["leaderboards"][leaderboard])
        if (r.is_object()) rows.push_back({PlayerOf(r), ScoreOf(r)});
    // Stable, so rows with equal scores keep their stored order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.score > b.score; });
    return rows;
}

// Looked up by name on each call instead of remembered, so no pointer to a destroyed screen is
// kept.
Node* GameServiceLocal::Screen() const {
    return SceneManager::Get().Overlay()->Find(kScreen);
}

void GameServiceLocal::CloseLeaderboard() {
    if (Node* screen = Screen()) screen->Destroy();
}

void GameServiceLocal::ShowLeaderboard(const std::string& leaderboard) {
    CloseLeaderboard();
    std::vector<std::string> shown;
    if (!leaderboard.empty()) shown.push_back(leaderboard);
    // Fills up to three tables: the requested one plus two others, or the first three ids when
    // none was requested.
    for (auto& [id, rows] : table["leaderboards"].items())
        if (id != leaderboard && shown.size() < 3) shown.push_back(id);

    Node* screen = ui::Box(SceneManager::Get().Overlay(), kScreen, {}, {1080, 1920}, palette::kOverlayDim);
    Node* panel = ui::Box(screen, "panel", {}, {900, 1500}, palette::kPanel, 40);
    ui::Label(panel, "titulo", {0, -670}, {760, 80}, "Leaderboards", 56, palette::kTextDark);
    ui::Button(panel, "cerrar", {0, 660}, {420, 110}, palette::kButtonPrimary, "OK",
               [this] { CloseLeaderboard(); });
    if (shown.empty()) {
        ui::Label(panel, "vacio", {0, 0}, {760, 60}, "No scores yet", 40, palette::kTextMuted);
        // Returning here also keeps the division below from meeting zero tables.
        return;
    }
    const float alto = 1180.f / static_cast<float>(shown.size());
    // One heading row is set aside per table. One table: (1180 - 64) / 64 gives 17, capped at 10;
    // two: (590 - 64) / 64 gives 8; three: 5. With two tables the tops are then -590 and 0.
    const int filas = std::min(kRowsShown, static_cast<int>((alto - kRowHeight) / kRowHeight));
    for (size_t i = 0; i < shown.size(); ++i)
        DrawTable(panel, "tabla" + std::to_string(i), shown[i], -590.f + alto * static_cast<float>(i), filas);
}

void GameServiceLocal::DrawTable(Node* panel, const std::string& name, const std::string& leaderboard,
                                 float top, int maxRows) {
    Node* board = ui::Empty(panel, name, {0, top}, {800, kRowHeight});
    ui::Label(board, "nombre", {0, 0}, {800, kRowHeight}, leaderboard, 40, palette::kTextDark);
    const std::vector<Row> rows = Table(leaderboard);
    const int count = std::min<int>(static_cast<int>(rows.size()), maxRows);
    // Ranks are plain positions, so tied players get consecutive numbers; row i sits i + 1 row
    // heights down, leaving the first slot to the heading.
    for (int i = 0; i < count; ++i) {
        Node* row = ui::Empty(board, std::to_string(i + 1), {0, kRowHeight * (i + 1)}, {800, kRowHeight});
        ui::Label(row, "posicion", {-340, 0}, {100, kRowHeight}, std::to_string(i + 1), 34,
                  palette::kTextMuted);
        ui::Label(row, "jugador", {-40, 0}, {480, kRowHeight}, rows[i].player, 34, palette::kTextDark,
                  HAlign::Left, FontFace::Text);
        ui::Label(row, "puntos", {300, 0}, {200, kRowHeight}, std::to_string(rows[i].score), 34,
                  palette::kTextDark);
    }
}

}  // namespace lm
