#pragma once
// A player whose client is the match model and its bot: it registers, asks for matches, plays them on the
// set-up the server handed out, and posts the recorded inputs and the score the way the game does. A
// tampered client is the same player posting a higher score than its inputs give.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "match/modelo/Resultado.h"

namespace e2e {

class ModelPlayer {
public:
    struct Match {
        int casino = 1, cards = 1;
        int64_t seed = 0;
        int rival = 0;             // the target the server named
        int points = 0;            // what the inputs give
        partida::Desenlace shown;  // the outcome the results screen shows
        int inputsStatus = 0, scoreStatus = 0;
        nlohmann::json scoreReply;
    };

    ModelPlayer(int port, std::string device, std::string secret);
    bool SignUp();
    // One match of `cards` in casino 1: played by the bot, inputs posted, then the score plus `extraPoints`.
    Match Play(int cards, int extraPoints = 0);
    const std::string& Id() const { return id; }

private:
    httplib::Result Post(const std::string& path, const httplib::Params& form);
    httplib::Headers Headers() const;

    httplib::Client http;
    std::string device, secret, session, id;
    int completed = 0;  // the client's count of completed matches ("primeras5")
    int64_t clock = 0;  // timestamps, one second apart so every signature is new
    uint32_t botSeed = 5;
};

}  // namespace e2e
