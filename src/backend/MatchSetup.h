#pragma once
// The match being set up, played and posted: seed, rival and the rival's final score, the player's
// score and result, the fixed seeds a new player's early matches use, the challenge it belongs to, what
// the card choice showed it costs and pays, the milestone prize of the score reply, and where a
// challenge began.
#include <string>
#include <vector>

namespace player {

struct MatchSetup {
    int seed = 1;
    std::string rival = "Jon Doe";
    int puntosRival = 248;
    std::string rivalImage;  // path of the rival's picture file
    int tusPuntos = 0;
    std::string ganado = "0";  // "1" won, "0" lost, "2" draw
    int firstSeed = 0;
    std::vector<int> modifiedSeeds;
    int gameCount = 0;  // matches started this run and before, as the preference counts them
    bool partidaReto = false;
    std::string challenge_id;
    int coinsGastadas = 0, coinsQueGanas = 0, copasQueGanas = 0;
    int milestoneType = 0, milestoneReward = 0;
    // The HTTP status with which the server refused the last score post (any 4xx reply to it): that
    // score did not count and paid nothing. 0 while the post is unanswered, and once it was counted.
    int puntuacionRechazada = 0;
    // The finished match's record for a server that verifies: the set-up the client declares and the
    // inputs, as the match model writes them. Empty when the match left none; sent once, then cleared.
    std::string registroDeclaracion, registroEntradas;
    bool retoDesdeRanking = false, retoDesdeHome = false, rechazarRetoHome = false, rankingDesdeJugar = false;
};

}  // namespace player
