// A whole three-card match played by the bot on the real screens, checked through the trace: the balls'
// rhythm, the score and counters against the summary, and the signed score post.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "EntornoPartida.h"
#include "FakeHttp.h"
#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "common/Signatures.h"
#include "match/BotJugador.h"
#include "match/BuscarRivalManager.h"
#include "match/modelo/ConfiguracionDeclarada.h"
#include "match/modelo/Registro.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/SocialNetworkLocal.h"
#include "platform/Time.h"
#include "platform/Trace.h"
#include "services/I18NDictionary.h"
#include "services/VariablesRemotas.h"

namespace {

// Splits a form body at each & and decodes the values; the names are taken as they stand. A part
// without = is skipped, and a repeated name keeps its last value. "a=1+2&b=%41" gives a as "1 2"
// and b as "A".
std::map<std::string, std::string> Formulario(const std::string& body) {
    auto decode = [](const std::string& v) {
        std::string out;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '+')
                out += ' ';
            else if (v[i] == '%' && i + 2 < v.size()) {
                // Two hex digits make one byte. The index moves past them here and past the % in
                // the loop header; a % with fewer than two characters after it is copied as it is.
                out += static_cast<char>(std::stoi(v.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else
                out += v[i];
        }
        return out;
    };
    std::map<std::string, std::string> campos;
    size_t at = 0;
    // The <= lets an empty last part through one more pass: it has no = and adds nothing, and at
    // then lies past the end and stops the loop.
    while (at <= body.size()) {
        size_t fin = body.find('&', at);
        if (fin == std::string::npos) fin = body.size();
        std::string par = body.substr(at, fin - at);
        size_t eq = par.find('=');
        if (eq != std::string::npos) campos[par.substr(0, eq)] = decode(par.substr(eq + 1));
        at = fin + 1;
    }
    return campos;
}

constexpr int kSemilla = 4;  // a deal on which the bot makes a bingo

// Runs a match on the real runtime with HTTP replaced: http answers and keeps the requests, and
// the trace sink gathers the events in eventos, where the tests read them through De.
class BotMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        lm::Log::SetConsoleLevel(lm::LogLevel::Error);
        Reset();
        services = std::make_unique<Services>(BackendConfig{.secretDEV = "0123456789abcdefghijABCDEFGHIJ01"});
        // The global points at an object owned by the fixture, so it is valid until TearDown
        // releases services.
        Services::instance = services.get();
        services->ClientForTests().UseAddress("http://game.test");
        services->StateForTests().profile.id = "acc-42";
        services->StateForTests().match.seed = kSemilla;
        services->StateForTests().match.rival = "Nora";
        services->StateForTests().match.puntosRival = 6000;
        // A fixed clock keeps the posted timestamp, and with it the signature, independent of the
        // day the test runs.
        services->SetClock([] { return int64_t{1766480000}; });
        flags = std::make_unique<VariablesRemotas>();
        flags->boostersObligatorios = false;
        I18NDictionary::dicTranslator.emplace();
        // Every tutorial and first-time tip already seen: an ordinary match.
        for (auto* p : {&pref::Tutorial1, &pref::Tutorial2, &pref::Tutorial3, &pref::PrimeraVezTiempo,
                        &pref::PrimeraVezPuntos, &pref::TutorialSenalarBooster,
                        &pref::tutorialBoostersObligatorios, &pref::mostrarGato, &pref::buscarRival})
            p->Set(1);
        for (auto* p : {&pref::primerBingo, &pref::PrimeraVezBolaDeOro, &pref::PrimeraVezMarcaLibre})
            p->Set(2);
        pref::casinoElegido.Set(2);
        pref::primeras5.Set(6);
        // The event is copied and stamped with the engine's time, which later gives the real
        // spacing between balls. The lambda holds this, so the sink has to be cleared before the
        // fixture goes.
        lm::Trace::SetSink([this](const nlohmann::json& e) {
            nlohmann::json con = e;
            con["t"] = lm::Time::Now();
            eventos.push_back(std::move(con));
        });
    }
    void TearDown() override {
        lm::Trace::ClearSink();
        // The runtime is reset while services and flags still exist, since its scenes may use them
        // as they are taken down.
        Reset();
        flags.reset();
        services.reset();
        I18NDictionary::dicTranslator.reset();
    }
    static void Reset() { entorno_partida::ReiniciaRuntime(); }
    // Returns copies, in the order of arrival. An empty evento matches whatever the event holds,
    // and a missing key reads as an empty string.
    std::vector<nlohmann::json> De(const std::string& ev, const std::string& evento = {}) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : eventos)
            if (e.value("ev", "") == ev && (evento.empty() || e.value("event", "") == evento))
                out.push_back(e);
        return out;
    }

    std::unique_ptr<Services> services;
    std::unique_ptr<VariablesRemotas> flags;
    FakeHttp http;
    std::vector<nlohmann::json> eventos;
};

TEST_F(BotMatchTest, TheBotPlaysAWholeThreeCardMatchThatTheTraceAndTheSummaryAgreeOn) {
    BotJugador::Opciones o;
    o.imprimeResumen = false;
    lm::Random::Shared().Seed(1);
    BotJugador::Resultado r = BotJugador::JuegaPartida(o, 3, 1.0 / 60);
    // An unfinished match prints its last 40 events before the assertion stops the test. The size
    // test avoids subtracting below zero in an unsigned type.
    if (!r.terminada)
        for (size_t i = eventos.size() > 40 ? eventos.size() - 40 : 0; i < eventos.size(); ++i)
            ADD_FAILURE() << eventos[i].dump();
    ASSERT_TRUE(r.terminada);
    // The trace event kinds as the sink receives them carry their kind under "ev".
    ASSERT_FALSE(De("match", "start").empty());
    EXPECT_EQ(De("match", "start")[0].value("cards", 0), 3);

    // Balls: one every 1 + 4 s of running clock for three cards (1 + 2 s under double speed).
    auto bolas = De("match", "ball");
    ASSERT_GT(bolas.size(), 12u);
    int regulares = 0;
    for (size_t i = 1; i < bolas.size(); ++i) {
        // The clock counts down, so the earlier reading comes first; t counts up, so there it is
        // the other way round. Time added by a booster changes the first gap but not the second.
        double hueco = bolas[i - 1]["clock"].get<double>() - bolas[i]["clock"].get<double>();
        double real = bolas[i]["t"].get<double>() - bolas[i - 1]["t"].get<double>();
        EXPECT_GE(real, 2.95) << "ball " << i;  // never faster than double speed
        // Gaps at the ordinary pace are counted with 0.05 s to spare for frame steps. Below, six
        // in ten must be regular, since boosters may disturb the others: of 20 gaps, at least 12.
        if (std::abs(hueco - 5.0) < 0.05) ++regulares;
    }
    EXPECT_GE(regulares * 10, static_cast<int>(bolas.size() - 1) * 6);

    // The bot's daubs, claims and booster presses reached the match.
    EXPECT_GT(r.toquesCasilla, 10);
    EXPECT_GT(r.resumen.marcasCorrectas, 10);
    EXPECT_LE(r.resumen.marcasCorrectas, r.toquesCasilla);
    EXPECT_GE(r.toquesBooster, 1);
    EXPECT_GE(r.resumen.bingosTotales, 1);
    EXPECT_GE(r.toquesBingo, 1);

    // The end event, the summary and the bingo events tell the same story.
    auto fin = De("match", "end");
    ASSERT_EQ(fin.size(), 1u);
    EXPECT_EQ(fin[0]["score"].get<int>(), r.resumen.puntosAcumulados);
    EXPECT_EQ(fin[0]["daubs"].get<int>(), r.resumen.marcasCorrectas);
    EXPECT_EQ(fin[0]["bingos"].get<int>(), r.resumen.bingosTotales);
    EXPECT_EQ(De("match", "bingo").back()["total"].get<int>(), r.resumen.bingosTotales);
    auto puntos = De("match", "score");
    ASSERT_FALSE(puntos.empty());
    EXPECT_EQ(puntos.back()["score"].get<int>(), r.resumen.puntosAcumulados);
    EXPECT_GE(r.resumen.puntosAcumulados, 0);
    // Penalties are kept as a negative amount, so three of them give -75.
    EXPECT_EQ(r.resumen.penalizacionesPuntos, -25 * r.resumen.penalizaciones);
    auto resumen = De("summary");
    ASSERT_EQ(resumen.size(), 1u);
    EXPECT_EQ(resumen[0]["score"].get<int>(), r.resumen.puntosAcumulados);
    int rival = resumen[0]["rival"].get<int>();
    // 1 is a win, 0 a loss and 2 a draw.
    EXPECT_EQ(r.resultado, r.resumen.puntosAcumulados > rival   ? "1"
                           : r.resumen.puntosAcumulados < rival ? "0"
                                                                : "2");
    // The rival climbed but never past the server's figure.
    EXPECT_GT(rival, 0);
    EXPECT_LE(rival, 6000);

    // The score post carries the summary's figures and a signature over them.
    const lm::HttpRequest* post = nullptr;
    for (const auto& q : http.enviadas)
        if (q.method == "POST" && q.url == "http://game.test/match") post = &q;
    ASSERT_NE(post, nullptr);
    auto campos = Formulario(post->body);
    EXPECT_EQ(campos["points"], std::to_string(r.resumen.puntosAcumulados));
    EXPECT_EQ(campos["result"], r.resultado);
    EXPECT_EQ(campos["seed"], std::to_string(kSemilla));
    EXPECT_EQ(campos["cards"], "3");
    // Builds the signature again from the posted values and the fixture's own account, seed,
    // casino and secret; the two agree when both sides join the same fields the same way.
    lm::ScoreSignatureFields f;
    f.accountId = "acc-42";
    f.timestamp = std::stoi(campos["timestamp"]);
    f.points = std::stoll(campos["points"]);
    f.seed = kSemilla;
    f.result = campos["result"];
    f.casino = 2;
    f.cards = 3;
    // The field may be absent from the post; it then enters the signature as an empty string.
    f.boostersUsed = campos.count("boosters_used") ? campos["boosters_used"] : "";
    f.videosWatched = std::stoll(campos["videos_watched"]);
    f.boostersNotUsed = std::stoll(campos["number_boosters_not_used"]);
    EXPECT_EQ(campos["signature"],
              lm::SignatureOf(lm::ScoreSignatureInput(f, "0123456789abcdefghijABCDEFGHIJ01")));

    // The match's record, read as a verifying server reads it, replays to the screen's score lines.
    const player::MatchSetup& m = services->Match();
    ASSERT_FALSE(m.registroEntradas.empty());
    partida::Configuracion c;
    // These four values are set from what the test knows of the match; the rest of the
    // configuration is read from the declaration in the record.
    c.semilla = kSemilla;
    c.casino = 2;
    c.cartones = 3;
    c.objetivoRival = 6000;
    ASSERT_TRUE(partida::LeeDeclaracion(m.registroDeclaracion, c));
    std::vector<partida::Entrada> entradas;
    ASSERT_TRUE(partida::DecodificaEntradasTexto(m.registroEntradas, entradas));
    // Cell taps are one kind of input among several, so the record can be longer than their count
    // but not shorter.
    EXPECT_GE(entradas.size(), static_cast<size_t>(r.toquesCasilla));
    const partida::Repeticion rep = partida::RepitePartida(c, entradas);
    ASSERT_TRUE(rep.aceptada) << rep.motivo;
    const ResumenPartida& s = r.resumen;
    const partida::Resumen& d = rep.resumen;
    // Filled by position, so the order here must follow the fields of partida::Resumen.
    EXPECT_EQ(d, (partida::Resumen{s.marcasCorrectas, s.marcasCorrectasPuntos, s.bonificacionesVelocidad,
                                   s.bonificacionesVelocidadPuntos, s.bingosTotales, s.bingosTotalesPuntos,
                                   s.multibingosTotales, s.multibingosTotalesPuntos,
                                   s.bonificacionesDoblesPuntos, s.bonificacionesDobles, s.penalizaciones,
                                   s.penalizacionesPuntos, s.puntosAcumulados, s.partidaQuitada}));
    EXPECT_EQ(rep.puntosRival, rival);
}

TEST_F(BotMatchTest, DrivingTheRoadTheBotAsksForAMatchPassesTheRivalSearchPlaysAndEndsTheRun) {
    std::string png = lm::SocialNetworkLocal::AvatarPng("rival", 24);
    // Answers by address; rfind with position 0 tests for a prefix, so the query may continue
    // after it. Requests not listed, the score post among them, get an empty JSON object.
    http.guion = [&](const lm::HttpRequest& q) {
        if (q.method == "GET" && q.url.rfind("http://game.test/match?cards=3&casino_id=2", 0) == 0)
            return FakeHttp::Respuesta(200, "{\"user\": \"Server rival\", \"points\": 3000, \"seed\": 4}");
        if (q.url.rfind("http://game.test/image-search?key=", 0) == 0)
            return FakeHttp::Respuesta(
                200,
                "{\"totalHits\": 3, \"hits\": [{\"previewURL\": \"http://game.test/p.png\"},"
                "{\"previewURL\": \"http://game.test/p.png\"},"
                "{\"previewURL\": \"http://game.test/p.png\"}]}");
        if (q.url == "http://game.test/p.png") return FakeHttp::Respuesta(200, png);
        return FakeHttp::Respuesta(200, "{}");
    };
    std::filesystem::path carpeta =
        std::filesystem::temp_directory_path() / ("lumora-bot-" + std::to_string(getpid()));
    std::filesystem::create_directories(carpeta);
    lm::Paths::SetDataFolder(carpeta.string());
    services->StateForTests().flags.islaOk = true;
    // Differs from the 4 in the match reply, so the check at the end can tell which one was used.
    services->StateForTests().match.seed = 1;
    pref::GamesPlayed.Set(5);  // past the first matches' fixed seeds
    // A player who has not met the first-time tips yet: the bot reads them away.
    for (auto* p : {&pref::Tutorial1, &pref::Tutorial2, &pref::Tutorial3, &pref::PrimeraVezTiempo,
                    &pref::PrimeraVezPuntos, &pref::TutorialSenalarBooster,
                    &pref::tutorialBoostersObligatorios, &pref::mostrarGato, &pref::buscarRival,
                    &pref::primerBingo, &pref::PrimeraVezBolaDeOro, &pref::PrimeraVezMarcaLibre})
        p->Delete();
    BuscarRivalManager::RegistraPantallas();
    BotJugador::Opciones o;
    o.imprimeResumen = false;
    o.casino = 2;
    BotJugador* bot = BotJugador::Instala(o);
    // At most 18000 frames, 300 s of game time, so a bot that gets stuck fails the test instead of
    // hanging it.
    for (int i = 0; i < 60 * 300 && !lm::Engine::Get().QuitRequested(); ++i)
        lm::Engine::Get().Frame(1.0 / 60);
    ASSERT_TRUE(lm::Engine::Get().QuitRequested());
    EXPECT_TRUE(bot->Terminado());
    std::vector<std::string> escenas;
    for (const auto& e : De("scene"))
        escenas.push_back(e.value("name", ""));
    EXPECT_EQ(escenas, (std::vector<std::string>{"BuscarRival", "GameMulticarton"}));
    EXPECT_EQ(services->Match().seed, 4);                // the match reply's
    EXPECT_NE(services->Match().rival, "Server rival");  // an invented name stands for the rival
    EXPECT_FALSE(services->Match().rivalImage.empty());
    EXPECT_EQ(pref::buscarRival.Get(), 1);
    EXPECT_EQ(pref::numeroCartones.Get(), 3);
    bool enviada = false;
    for (const auto& q : http.enviadas)
        enviada |= q.method == "POST" && q.url == "http://game.test/match";
    EXPECT_TRUE(enviada);
    std::error_code ec;
    // With an error code the removal reports failure without throwing, so leftover files do not
    // fail the test.
    std::filesystem::remove_all(carpeta, ec);
}

}  // namespace
