/*
 * Plays whole matches against a server over HTTP, with no game window. SignUp stores the session
 * and account id that later headers and signatures use, so it has to succeed before Play. Play
 * asks the server for a seed and a rival target, lets the bot play the model on that set-up, then
 * posts the encoded inputs followed by the score. The match count, the clock and the bot seed live
 * in the player and carry over from one match to the next.
 */
#include "ModelPlayer.h"

#include <ctime>

#include "common/Signatures.h"
#include "match/modelo/BotPartida.h"
#include "match/modelo/ConfiguracionDeclarada.h"
#include "match/modelo/Registro.h"

namespace e2e {

using nlohmann::json;

ModelPlayer::ModelPlayer(int port, std::string device_, std::string secret_)
    : http("127.0.0.1", port),
      device(std::move(device_)),
      secret(std::move(secret_)),
      clock(static_cast<int64_t>(std::time(nullptr))) {
    http.set_connection_timeout(5);
    http.set_read_timeout(10);
}

httplib::Headers ModelPlayer::Headers() const {
    httplib::Headers h{{"x-uuid", device}, {"x-version", "1.0.0"}, {"User-Agent", "Android"}};
    if (!session.empty()) h.emplace("x-session", session);
    return h;
}

// Params is a multimap, so the fields go out sorted by name, not in the order the caller lists
// them. Only values are percent-encoded; names are written as they are and must already be
// URL-safe.
httplib::Result ModelPlayer::Post(const std::string& path, const httplib::Params& form) {
    std::string body;
    for (const auto& [name, value] : form) {
        if (!body.empty()) body += '&';
        body += name + "=" + httplib::detail::encode_query_param(value);
    }
    return http.Post(path, Headers(), body, "application/x-www-form-urlencoded");
}

// Returns false with session and id untouched when there is no reply or the status is not 200. A
// 200 reply whose body is not JSON throws instead.
bool ModelPlayer::SignUp() {
    auto r = Post("/user/register", {{"uuid", device}});
    if (!r || r->status != 200) return false;
    const json reply = json::parse(r->body);
    session = reply["session"];
    id = reply["user"]["id"];
    return true;
}

ModelPlayer::Match ModelPlayer::Play(int cards, int extraPoints) {
    Match m;
    m.cards = cards;
    // If this request fails, both statuses keep their initial 0, meaning nothing was posted; -1
    // further down means a post got no response.
    auto issued = http.Get("/match?cards=" + std::to_string(cards) + "&casino_id=1", Headers());
    if (!issued || issued->status != 200) return m;
    const json reply = json::parse(issued->body);
    m.seed = reply["seed"].get<int64_t>();
    m.rival = reply["points"].get<int>();

    partida::Configuracion c;
    c.semilla = static_cast<int32_t>(m.seed);
    c.casino = m.casino;
    c.cartones = cards;
    c.objetivoRival = m.rival;
    c.usosBooster = 0;  // no paid boosters: the welcome uses are left alone
    c.jugadorNuevo = completed <= partida::kPartidasJugadorNuevo;
    partida::BotPartida::Opciones bot;
    bot.semilla = static_cast<int32_t>(++botSeed);
    const partida::Partida played = partida::BotPartida::JuegaSolo(c, bot);
    m.points = played.Puntos();
    m.shown = partida::DecideResultado(played, completed);
    if (m.shown.cuentaJugadorNuevo) ++completed;

    const std::string setup = partida::CodificaDeclaracion(c);
    const std::string inputs = partida::CodificaEntradasTexto(played.Entradas());
    // The clock moves twice per match: started at T, the first match signs its inputs with T+1 and
    // its score with T+2, and the second uses T+3 and T+4.
    const auto ts = static_cast<int32_t>(++clock);
    auto sent = Post("/match/inputs", {{"seed", std::to_string(m.seed)},
                                       {"casino_id", "1"},
                                       {"cards", std::to_string(cards)},
                                       {"setup", setup},
                                       {"inputs", inputs},
                                       {"timestamp", std::to_string(ts)},
                                       {"signature", lm::SignatureOf(lm::MatchInputsSignatureInput(
                                                         id, ts, m.seed, 1, cards, setup, inputs, secret))}});
    m.inputsStatus = sent ? sent->status : -1;

    lm::ScoreSignatureFields f;
    f.accountId = id;
    f.timestamp = static_cast<int32_t>(++clock);
    // Only the posted score carries the extra: 300 points played with extraPoints 50 sends 350,
    // while the inputs and the result stay those of the 300-point match.
    f.points = m.points + extraPoints;
    f.seed = m.seed;
    f.result = m.shown.resultado;
    f.casino = 1;
    f.cards = cards;
    auto score = Post("/match", {{"points", std::to_string(f.points)},
                                 {"seed", std::to_string(m.seed)},
                                 {"result", f.result},
                                 {"casino_id", "1"},
                                 {"timestamp", std::to_string(f.timestamp)},
                                 {"cards", std::to_string(cards)},
                                 {"signature", lm::SignatureOf(lm::ScoreSignatureInput(f, secret))},
                                 {"videos_watched", "0"},
                                 {"number_boosters_not_used", "0"}});
    m.scoreStatus = score ? score->status : -1;
    // Parsing without exceptions keeps the reply of a refused score too; a body that is not JSON
    // becomes a discarded value.
    if (score) m.scoreReply = json::parse(score->body, nullptr, false);
    return m;
}

}  // namespace e2e
