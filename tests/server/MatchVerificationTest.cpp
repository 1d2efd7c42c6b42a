// The server decides a match by the client's own rule and replays the inputs the client recorded: the
// matches here are played by the model's bot on the very set-up the server handed out.
#include "ServerFixture.h"
#include "match/modelo/BotPartida.h"
#include "match/modelo/ConfiguracionDeclarada.h"
#include "match/modelo/Registro.h"
#include "match/modelo/Resultado.h"

namespace lm::server::test {

namespace {

// What the server fixed for one match. The later steps take the seed, casino and cards from here,
// so the bot's game, the signed inputs and the score all speak of the same match.
struct Issued {
    int64_t seed = 0;
    int64_t rival = 0;
    int casino = 1;
    int cards = 1;
};

// A match as the client plays it: the model's set-up from the server's reply, the bot's inputs.
struct Played {
    // The set-up and the inputs are kept in the text form that is posted, beside the decoded
    // configuration, score and outcome, so a test can alter one of them and leave the rest honest.
    partida::Configuracion config;
    std::string setup;
    std::string inputs;
    int points = 0;
    partida::Desenlace outcome;
};

}  // namespace

// Supplies the steps of a verified match in the order they must run: Issue gets the match, Play
// has the bot play it locally, PostInputs sends what the bot did, and PostScore claims the result.
// Ledger and WeeklyTrophies then show what the server booked.
class MatchVerification : public ServerFixture {
protected:
    // A function that returns a value cannot use ASSERT, so a bad status is only noted here, and
    // reading the missing seed then throws and ends the test.
    Issued Issue(const Player& p, int casino = 1, int cards = 1) {
        const Reply r =
            Get(p, "/match?cards=" + std::to_string(cards) + "&casino_id=" + std::to_string(casino));
        EXPECT_EQ(r.status, 200) << r.body.dump();
        return Issued{r.body["seed"].get<int64_t>(), r.body["points"].get<int64_t>(), casino, cards};
    }

    // `primeras5`: the client's count of completed matches (a new account: 0).
    static Played Play(const Issued& m, int primeras5 = 0, uint32_t botSeed = 11) {
        // Builds the configuration from what the server handed out, because the replay can only
        // agree if both sides start from the same seed, casino, cards and rival target.
        Played played;
        partida::Configuracion& c = played.config;
        c.semilla = static_cast<int32_t>(m.seed);
        c.casino = m.casino;
        c.cartones = m.cards;
        c.objetivoRival = static_cast<int>(m.rival);
        c.usosBooster = 5;  // the welcome uses
        c.boostersElegidos = {1, 2, 0};
        // Follows the count of completed matches passed in, so a caller who plays several matches
        // on one account must raise it each time or the local outcome may differ from the
        // server's.
        c.jugadorNuevo = primeras5 <= partida::kPartidasJugadorNuevo;
        partida::BotPartida::Opciones bot;
        bot.semilla = static_cast<int32_t>(botSeed);
        const partida::Partida game = partida::BotPartida::JuegaSolo(c, bot);
        // The set-up is encoded from the very configuration the bot played on. Its five booster
        // uses appear in the text as ",5,", which the bad-input test relies on.
        played.setup = partida::CodificaDeclaracion(c);
        played.inputs = partida::CodificaEntradasTexto(game.Entradas());
        played.points = game.Puntos();
        played.outcome = partida::DecideResultado(game, primeras5);
        return played;
    }

    // Signs exactly the values it puts in the form. A different seed passed as the last argument
    // is therefore correctly signed and reaches the server's seed check; zero means the match's
    // own seed.
    httplib::Params InputsForm(const Player& p, const Issued& m, const std::string& setup,
                               const std::string& inputs, int64_t seed = 0) {
        if (seed == 0) seed = m.seed;
        const std::string signature = SignatureOf(MatchInputsSignatureInput(
            p.id, static_cast<int32_t>(now_), seed, m.casino, m.cards, setup, inputs, kSecret));
        return {{"seed", std::to_string(seed)},
                {"casino_id", std::to_string(m.casino)},
                {"cards", std::to_string(m.cards)},
                {"setup", setup},
                {"inputs", inputs},
                {"timestamp", std::to_string(now_)},
                {"signature", signature}};
    }
    // Unlike PostScore this leaves the clock alone, so a test that sends the same inputs twice
    // must advance now_ itself or the second post carries the same signature.
    Reply PostInputs(const Player& p, const Issued& m, const Played& played) {
        return Post(p, "/match/inputs", InputsForm(p, m, played.setup, played.inputs));
    }
    Reply PostScore(const Player& p, const Issued& m, int64_t points, const std::string& result) {
        now_ += 1;  // a fresh timestamp, so the signature is new
        return Post(p, "/match", ScoreForm(p, points, m.seed, result, m.casino, m.cards, now_));
    }

    // The ledger entries of kind `kind` for the account, as "coins reference".
    std::vector<std::string> Ledger(const Player& p, const std::string& kind) {
        // Reads the storage directly instead of through an endpoint, which shows entries that the
        // replies do not list, such as the reason for a refusal.
        std::vector<std::string> rows;
        auto tx = storage_->BeginReading();
        for (const LedgerEntry& e : tx->LedgerOf(std::stoll(p.id), kind))
            rows.push_back(std::to_string(e.coins) + " " + e.reference);
        return rows;
    }
    // The player's row is null when they have no standing this week, and that counts as zero
    // trophies.
    int64_t WeeklyTrophies(const Player& p) {
        const Reply r = Get(p, "/ranking?cards=1&casino_id=1");
        const json& row = r.body["rankings"][0]["user_ranking"];
        return row.is_object() ? row.value("points", int64_t{0}) : 0;
    }
};

// Players past their first matches, which the new-player rule wins for them.
class SeasonedMatchVerification : public MatchVerification {
protected:
    // With zero such matches, even the first score of a fresh account is decided on points.
    void ChangeRules(json& rules) override { rules["match"]["new_player_matches"] = 0; }
};

// Without inputs the server can only weigh the points, and the declared result picks the
// yardstick: a declared loss is held against the target, as for a quit, and other results against
// the simulated rival. The reply must admit that nothing was verified.
TEST_F(SeasonedMatchVerification, AScoreWithoutInputsIsDecidedByTheClientsRule) {
    // S: the rival's simulated final score on a normal end (what the results screen compares with);
    // T: the target the server named (what a quit compares with). S < T whenever a step would pass T.
    struct Case {
        const char* name;
        int aboveSimulated;  // points = S + this
        bool aboveTarget;    // points = T + 1 instead
        const char* declared;
        const char* paid;
    } cases[] = {
        {"normal end ahead of a rival kept under its target", 1, false, "1", "1"},
        {"quit while ahead of the simulated rival, behind the target", 1, false, "0", "0"},
        {"ahead of the target", 0, true, "1", "1"},
        {"a win claimed behind the simulated rival", -1, false, "1", "0"},
        {"level with the simulated rival", 0, false, "2", "2"},
    };
    // Every case gets its own account, so the balance starts at 1500 and the first-win milestone
    // is still to be earned.
    int n = 0;
    for (const Case& c : cases) {
        Player p = SignUp("outcome-" + std::to_string(++n));
        const Issued m = Issue(p, 1, 1);
        partida::Configuracion config;
        config.semilla = static_cast<int32_t>(m.seed);
        config.objetivoRival = static_cast<int>(m.rival);
        // A replay with no player inputs still runs the rival to the end, which gives S without
        // having to play the match.
        const int simulated = partida::RepitePartida(config, {}).puntosRival;
        // The gap is what separates the first two cases: S + 1 must not pass T, or the declared
        // quit would be ahead of the target too and would win.
        ASSERT_LT(simulated, m.rival) << "a target no step lands on exactly";
        // If T were 1000 and S 980, the cases would post 981, 981, 1001, 979 and 980, in the order
        // of the table.
        const int64_t points = c.aboveTarget ? m.rival + 1 : simulated + c.aboveSimulated;
        const Reply r = PostScore(p, m, points, c.declared);
        ASSERT_EQ(r.status, 200) << c.name << ": " << r.body.dump();
        EXPECT_EQ(r.body["result"], c.paid) << c.name;
        EXPECT_EQ(r.body["verified"], false) << c.name;
        // A win gives 1500 - 50 + 100 + 250 = 1800, a loss costs the entry of 50, and a draw
        // leaves the balance where it was.
        const int64_t expected = std::string(c.paid) == "1"   ? 1500 - 50 + 100 + 250
                                 : std::string(c.paid) == "0" ? 1450
                                                              : 1500;
        EXPECT_EQ(Coins(p), expected) << c.name;
    }
}

// Plays one match with each number of cards on the same account, and keeps a running balance from
// the rules and the local outcome, so the bot may win, lose or draw without the test needing to
// know beforehand.
TEST_F(MatchVerification, EveryVerifiedMatchPaysWhatTheReplayGives) {
    Player p = SignUp("verified");
    int64_t coins = 1500;
    for (int cards = 1; cards <= 3; ++cards) {
        const Issued m = Issue(p, 1, cards);
        // The account has completed cards - 1 matches at this point: 0, 1 and then 2.
        const Played played = Play(m, cards - 1);
        const Reply inputs = PostInputs(p, m, played);
        ASSERT_EQ(inputs.status, 200) << inputs.body.dump();
        const Reply score = PostScore(p, m, played.points, played.outcome.resultado);
        ASSERT_EQ(score.status, 200) << score.body.dump();
        EXPECT_EQ(score.body["verified"], true);
        EXPECT_EQ(score.body["result"], played.outcome.resultado) << "the result the client shows";
        EXPECT_EQ(score.body["rival_points"], played.outcome.puntosRival);
        const MatchConfig config = *server_->Context().Rules().Match(1, cards);
        const std::string& r = played.outcome.resultado;
        // A win adds the prize and takes the entry, a loss takes the entry, and a draw adds and
        // takes nothing. At one card that is +50, -50 or 0.
        coins += (r == "1" ? config.coinsPrize : 0) - (r == "2" ? 0 : config.coinsToPlay);
        if (score.body.contains("milestone"))
            coins += score.body["milestone"]["reward_amount"].get<int64_t>();
        EXPECT_EQ(Coins(p), coins);
    }
    EXPECT_TRUE(Ledger(p, "match_refused").empty());
}

// Breaks the agreement between score and inputs from either side: inflated points over honest
// inputs, then honest points over half the inputs.
TEST_F(MatchVerification, AScoreItsInputsDoNotGiveIsRefusedRecordedAndPaysNothing) {
    struct Case {
        const char* name;
        int extraPoints;
        bool truncate;  // the last half of the inputs left out
    } cases[] = {
        {"a higher score than the inputs give", 500, false},
        {"the inputs cut short", 0, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        Player p = SignUp("tampered-" + std::to_string(++n));
        const Issued m = Issue(p, 1, 1);
        Played played = Play(m);
        // The list is decoded, halved and encoded again rather than cut as text, so it remains
        // well formed and can fail only on the score it gives.
        if (c.truncate) {
            std::vector<partida::Entrada> entradas;
            ASSERT_TRUE(partida::DecodificaEntradasTexto(played.inputs, entradas));
            entradas.resize(entradas.size() / 2);
            played.inputs = partida::CodificaEntradasTexto(entradas);
        }
        // The shortened list is accepted at this stage; the disagreement comes to light when the
        // score is posted.
        ASSERT_EQ(PostInputs(p, m, played).status, 200) << c.name;
        const Reply score = PostScore(p, m, played.points + c.extraPoints, "1");
        EXPECT_EQ(score.status, 409) << c.name;
        EXPECT_EQ(score.body["error"], "score_refused") << c.name;
        EXPECT_EQ(Coins(p), 1450) << c.name << ": the entry only, no prize and no milestone";
        EXPECT_EQ(WeeklyTrophies(p), 0) << c.name;
        // The refusal leaves exactly one ledger entry whose reference gives the reason, and no
        // prize entry beside it.
        const auto refused = Ledger(p, "match_refused");
        ASSERT_EQ(refused.size(), 1u) << c.name;
        EXPECT_NE(refused[0].find("the inputs give"), std::string::npos) << refused[0];
        EXPECT_TRUE(Ledger(p, "match_prize").empty()) << c.name;
        // The match is closed: the same score cannot be posted again.
        EXPECT_EQ(PostScore(p, m, played.points, "1").body["error"], "no_pending_match") << c.name;
    }
}

// Each form has one thing wrong with it, so the error named is that of the check under test. None
// of them may use up the match: the honest inputs sent afterwards must still be accepted and
// verified.
TEST_F(MatchVerification, BadInputListsAreRefusedAndNothingIsCredited) {
    Player p = SignUp("bad-inputs");
    const Issued m = Issue(p, 1, 1);
    const Played played = Play(m);
    // "A" is a valid base64 character, so this text is at fault only for its length, four
    // characters past the cap.
    const std::string huge(partida::kMaxTextoRegistro + 4, 'A');
    std::string tooManyUses = played.setup;
    // Swaps the five booster uses for 99, more than the account holds. If ",5," were missing from
    // the set-up, replace would throw and end the test here.
    tooManyUses.replace(tooManyUses.find(",5,"), 3, ",99,");
    httplib::Params badSignature = InputsForm(p, m, played.setup, played.inputs);
    // Replaced after signing by an empty but well-formed list, so the signature is what fails.
    badSignature.find("inputs")->second = partida::CodificaEntradasTexto({});
    struct Case {
        const char* name;
        httplib::Params form;
        int status;
        const char* error;
    } cases[] = {
        // Past the list's cap (the HTTP layer may refuse such a body before the handler sees it).
        {"huge", InputsForm(p, m, played.setup, huge), 413, ""},
        {"not base64", InputsForm(p, m, played.setup, "L$M!"), 422, "invalid_inputs"},
        {"not an input list", InputsForm(p, m, played.setup, "QUJDRA=="), 422, "invalid_inputs"},
        {"a set-up that is no set-up", InputsForm(p, m, "1,2,x", played.inputs), 422, "invalid_setup"},
        {"uses the account does not hold", InputsForm(p, m, tooManyUses, played.inputs), 422,
         "setup_not_held"},
        {"a match never handed out", InputsForm(p, m, played.setup, played.inputs, m.seed + 1), 409,
         "wrong_seed"},
        {"signed over other inputs", badSignature, 403, "bad_signature"},
    };
    // The forms were all signed before the loop, so their timestamps grow older as the clock
    // moves, by 7 seconds at the last case, which still counts as fresh.
    for (const Case& c : cases) {
        now_ += 1;
        const Reply r = Post(p, "/match/inputs", c.form);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body.dump();
        // The oversized case names no error, as the refusal may come from the HTTP layer; its
        // status and a message are still required.
        if (*c.error) {
            EXPECT_EQ(r.body["error"], c.error) << c.name;
        }
        EXPECT_TRUE(r.body["message"].is_string()) << c.name;
    }
    now_ += 1;
    ASSERT_EQ(PostInputs(p, m, played).status, 200);
    now_ += 1;
    // The clock has moved, so this is a new signature and the refusal is about the inputs already
    // kept, not about a replay.
    const Reply twice = PostInputs(p, m, played);
    EXPECT_EQ(twice.status, 409);
    EXPECT_EQ(twice.body["error"], "inputs_already_sent");
    EXPECT_EQ(Coins(p), 1500);

    // The server goes on serving, and the match still scores from the inputs it kept.
    const Reply score = PostScore(p, m, played.points, played.outcome.resultado);
    EXPECT_EQ(score.status, 200) << score.body.dump();
    EXPECT_EQ(score.body["verified"], true);

    Player other = SignUp("no-match");
    // The form is signed for the second account with the first one's match, and that account has
    // no match pending.
    const Reply none = Post(other, "/match/inputs", InputsForm(other, m, played.setup, played.inputs));
    EXPECT_EQ(none.status, 409);
    EXPECT_EQ(none.body["error"], "no_pending_match");
}

class StrictMatchVerification : public MatchVerification {
protected:
    // Makes the inputs compulsory: a score posted without them can no longer be settled on its
    // points.
    void ChangeRules(json& rules) override { rules["match"]["accept_unverified_scores"] = false; }
};

// The claim is 100 points above the target and would otherwise win. It is refused instead, the
// entry is still charged (1500 - 50 = 1450), and the ledger keeps the reason.
TEST_F(StrictMatchVerification, AScoreWithoutInputsIsRefusedWhenTheServerRequiresThem) {
    Player p = SignUp("strict");
    const Issued m = Issue(p);
    const Reply score = PostScore(p, m, m.rival + 100, "1");
    EXPECT_EQ(score.status, 409);
    EXPECT_EQ(score.body["error"], "score_refused");
    EXPECT_EQ(Coins(p), 1450);
    ASSERT_EQ(Ledger(p, "match_refused").size(), 1u);
    EXPECT_NE(Ledger(p, "match_refused")[0].find("without the match's inputs"), std::string::npos);
}

class UnverifyingServer : public MatchVerification {
protected:
    // Turns the replay off altogether, which the client has to learn from the configuration.
    void ChangeRules(json& rules) override { rules["match"]["verify_matches"] = false; }
};

// The configuration and the endpoint must agree: it announces no verification, the inputs get 404,
// and the score is still accepted without them.
TEST_F(UnverifyingServer, SaysSoInItsConfigurationAndRefusesInputs) {
    Player p = SignUp("unverifying");
    EXPECT_EQ(Get(p, "/config").body["match_verification"], false);
    const Issued m = Issue(p);
    const Played played = Play(m);
    const Reply r = PostInputs(p, m, played);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body["error"], "not_verifying");
    EXPECT_EQ(PostScore(p, m, played.points, played.outcome.resultado).status, 200);
}

// The player is made up on the spot and never signs up, so the configuration must be readable
// without an account.
TEST_F(MatchVerification, TheConfigurationSaysTheServerVerifies) {
    EXPECT_EQ(Get(Player{"cfg", "", ""}, "/config").body["match_verification"], true);
}

}  // namespace lm::server::test
