// The social screen on the real runtime: rows built from the server's lists, their states, friend codes,
// challenges and presents. Replies are handed to Services' handlers directly; requests are recorded.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ProgressionFixture.h"
#include "platform/Paths.h"
#include "platform/ShareSheet.h"
#include "platform/SocialNetworkLocal.h"
#include "platform/Ui.h"
#include "social/Amigo.h"
#include "social/ReglasSociales.h"
#include "social/SocialManager.h"
#include "social/SocialScreens.h"
#include "social/SocialZeb.h"
#include "social/VentanaEnviarRegalos.h"
#include "social/VentanaInvitarAmigos.h"
#include "social/VentanaRetar.h"

namespace {

using lm::Json;

// Fixture shared by the screen tests. The signed-in player is account "1" with friend code
// "ANA123", which is why challenge replies further down use id "1" for the player's own side.
class SocialScreenTest : public ProgressionTest {
protected:
    // Fills the profile, registers and loads the scene, then runs one frame before asking for the
    // controller. State the screen reads while opening, such as the ranking, has to be placed in
    // services before this call.
    SocialManager* AbreSocial() {
        services->StateForTests().profile.id = "1";
        services->StateForTests().profile.friend_code = "ANA123";
        RegisterSocialScreens();
        lm::SceneManager::Get().Load("Social");
        Frame();
        return lm::SceneManager::Get().Active()->GetController<SocialManager>();
    }
    // Builds a friend list in the shape of the server's reply: id and name nested under "user",
    // with 10 points for everyone. Amigos({{"5", "Eva"}}) gives one entry whose account id is "5".
    static Json Amigos(std::initializer_list<std::pair<const char*, const char*>> gente) {
        Json lista = Json::array();
        for (auto& [id, nombre] : gente)
            lista.push_back({{"user", {{"id", id}, {"name", nombre}}}, {"points", 10}});
        return lista;
    }
    static std::vector<std::string> Visibles(const std::vector<BotonAmigo>&) { return {}; }
    static bool Muestra(const Amigo& a, BotonAmigo b) { return a.Boton(b)->ActiveSelf(); }
    // Runs the click handler directly, without looking at visibility or at interactable, so tests
    // check those flags themselves. A failed ASSERT here returns from this helper only; the
    // calling test carries on with its next line.
    static void Tap(lm::Node* n) {
        ASSERT_NE(n, nullptr);
        ASSERT_TRUE(n->button && n->button->onClick);
        n->button->onClick();
    }
};

// The vectors are compared in order, so a suggestion must list Add before Ocultar.
// PuedeRecibirRegalo and RegaloEnviado have the same button; what tells them apart is whether it
// can be pressed, which the next test checks.
TEST(AmigoEstadosTest, EachStateShowsExactlyItsButtons) {
    struct Caso {
        EstadoAmigo estado;
        std::vector<BotonAmigo> botones;
    } casos[] = {
        {EstadoAmigo::Standart, {BotonAmigo::Retar}},
        {EstadoAmigo::Sugerencia, {BotonAmigo::Add, BotonAmigo::Ocultar}},
        {EstadoAmigo::PuedeRecibirRegalo, {BotonAmigo::EnviarRegalo}},
        {EstadoAmigo::RegaloEnviado, {BotonAmigo::EnviarRegalo}},
        {EstadoAmigo::TeEnviaRegalo, {BotonAmigo::RecibirRegalo}},
        {EstadoAmigo::Retada, {BotonAmigo::Retado}},
        {EstadoAmigo::TeReta, {BotonAmigo::AceptarReto}},
        {EstadoAmigo::ResultadosDisponibles, {BotonAmigo::VerResultados}},
        {EstadoAmigo::SinRetos, {}},
    };
    // The state's number is added to the message because the loop would otherwise not tell which
    // case failed.
    for (const Caso& c : casos)
        EXPECT_EQ(BotonesDe(c.estado), c.botones) << static_cast<int>(c.estado);
}

// Works on a bare node without the fixture, so a row can be built and change state with no scene
// loaded.
TEST(AmigoEstadosTest, RowPaintsItsStateAndKeepsItsData) {
    lm::Node raiz("raiz");
    Amigo a(&raiz, "fila", 0);
    // The third argument is the challenge seed, kept as text: "42" comes back from semillaReto.
    // The row must also swap its default challenge button for the accept one.
    a.PersonaQueTeReta("7", "500", "42");
    EXPECT_TRUE(a.Boton(BotonAmigo::AceptarReto)->ActiveSelf());
    EXPECT_FALSE(a.Boton(BotonAmigo::Retar)->ActiveSelf());
    EXPECT_EQ(a.semillaReto, "42");
    // Moves the same row on to another state. The present button stays visible but stops being
    // interactable, so the player sees that the present has gone out.
    a.RegaloEnviado();
    EXPECT_TRUE(a.Boton(BotonAmigo::EnviarRegalo)->ActiveSelf());
    EXPECT_FALSE(a.Boton(BotonAmigo::EnviarRegalo)->button->interactable);
    // Hostile-sized input: 10,000 letters and a control character for the name, nothing for the
    // points. The name is cut to at most 30 bytes and empty points read as "0".
    a.SetDatos(std::string(10000, 'n') + "\x07", "");
    EXPECT_LE(a.nombre.size(), 30u);
    EXPECT_EQ(a.puntos, "0");
}

TEST_F(SocialScreenTest, FriendsGiveFriendAndPresentRowsAndThreeSuggestionsFromTheRanking) {
    Json rankingJson = Json::array();
    // Accounts "101" to "110" with 1 to 10 points. The first suggestion expected below is "101",
    // which has the fewest points, so suggestions follow the order of the list and not the score.
    for (int i = 1; i <= 10; ++i)
        rankingJson.push_back({{"user", {{"id", std::to_string(100 + i)}, {"name", "P"}}}, {"points", i}});
    services->StateForTests().ranking.rankingParaSocial = rankingJson;
    SocialManager* m = AbreSocial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->rankingGlobal.size(), 10u);
    // With an empty friend list the three visible rows are all suggestions.
    services->GetListaAmigosCB(Json::array());
    EXPECT_EQ(m->amigos->Visibles(), 3u);
    EXPECT_EQ(m->amigos->Filas()[0]->userID, "101");
    EXPECT_EQ(m->amigos->Filas()[0]->Estado(), EstadoAmigo::Sugerencia);

    // "101" is now both a friend and a ranking entry. It must count once, as a friend: two friends
    // plus three suggestions make the five visible rows checked below.
    services->GetListaAmigosCB(Amigos({{"101", "Bea"}, {"7", "Carla"}}));
    ASSERT_EQ(m->listaAmigos.size(), 2u);
    EXPECT_EQ(m->amigosRegalos.size(), 2u);
    // A receiving row is made along with the friend but stays hidden until a present from that
    // friend arrives.
    EXPECT_FALSE(m->amigosRegalosRecibir[0]->Visible());
    // The friend is no suggestion any more; three others are.
    EXPECT_EQ(m->amigos->Visibles(), 5u);
    EXPECT_EQ(http->Count("social/presents"), 2);

    // Friends come first, so rows 0 and 1 are Bea and Carla and row 2 is the first suggestion.
    Amigo* sugerencia = m->amigos->Filas()[2].get();
    ASSERT_EQ(sugerencia->Estado(), EstadoAmigo::Sugerencia);
    Tap(sugerencia->Boton(BotonAmigo::Add));
    // The row becomes an ordinary friend at the tap, without waiting for the server's answer: no
    // reply is handed over in between.
    EXPECT_EQ(sugerencia->Estado(), EstadoAmigo::Standart);
    EXPECT_EQ(http->Count("friend_user_id=" + sugerencia->userID), 1);
    // The row just added stays visible as a friend, so hiding this one takes the count from five
    // to four.
    Amigo* otra = m->amigos->Filas()[3].get();
    Tap(otra->Boton(BotonAmigo::Ocultar));
    EXPECT_EQ(m->amigos->Visibles(), 4u);
}

// "12" is the beginning of "123", so a lookup that compared parts of ids would mark both rows.
// Only the row of "12" may change.
TEST_F(SocialScreenTest, ChallengesMarkRowsByWholeIds) {
    SocialManager* m = AbreSocial();
    services->GetListaAmigosCB(Amigos({{"12", "Doce"}, {"123", "CientoVeintitres"}}));
    const Json jugado = {{"points", 500}, {"seed", 42}};
    // The challenger has a match and the challenged side, account "1", has null: the player still
    // has to play, which gives TeReta. The challenge's own id "9" is kept on the row for the match
    // that follows.
    services->GetRetosCB(
        {{"challenged_users", Json::array()},
         {"challenged_by_users", Json::array({{{"id", "9"},
                                               {"challenger_user", {{"id", "12"}, {"name", "Doce"}}},
                                               {"challenged_user", {{"id", "1"}, {"name", "Ana"}}},
                                               {"challenger_match", jugado},
                                               {"challenged_match", nullptr},
                                               {"result_seen", "false"}}})}});
    Amigo* doce = m->amigos->PorUserID("12");
    Amigo* otro = m->amigos->PorUserID("123");
    EXPECT_EQ(doce->Estado(), EstadoAmigo::TeReta);
    EXPECT_EQ(doce->idReto, "9");
    EXPECT_EQ(otro->Estado(), EstadoAmigo::Standart);

    // Accepting plays the challenger's seed on one card against the challenger's score.
    Tap(doce->Boton(BotonAmigo::AceptarReto));
    EXPECT_TRUE(Shown("VentanaAceptarReto"));
    // Accepting takes two steps: the row's button only opens the window, and this one sets up the
    // match.
    Tap(Node("VentanaAceptarReto/panel/JugarYa"));
    EXPECT_TRUE(services->Match().partidaReto);
    EXPECT_EQ(services->Match().seed, 42);
    EXPECT_EQ(services->Match().puntosRival, 500);
    EXPECT_EQ(services->Match().challenge_id, "9");
    EXPECT_EQ(pref::numeroCartones.Get(), 1);
}

TEST_F(SocialScreenTest, AFinishedTieIsLostAndItsResultIsSeenOnce) {
    SocialManager* m = AbreSocial();
    services->GetListaAmigosCB(Amigos({{"5", "Eva"}}));
    // One match serves both sides, so the scores tie at 500. The screen counts a tie as lost, and
    // the title checked below must be the losing one.
    const Json quinientos = {{"points", 500}, {"seed", 42}};
    // Here the player is the challenger, so the entry sits under "challenged_users". Both matches
    // present and "result_seen" still "false" is what makes the result available.
    services->GetRetosCB({{"challenged_users", Json::array({{{"id", "3"},
                                                             {"challenger_user", {{"id", "1"}}},
                                                             {"challenged_user", {{"id", "5"}}},
                                                             {"challenger_match", quinientos},
                                                             {"challenged_match", quinientos},
                                                             {"result_seen", "false"},
                                                             {"reward_type", "1"},
                                                             {"reward_amount", "100"}}})},
                          {"challenged_by_users", Json::array()}});
    Amigo* eva = m->amigos->PorUserID("5");
    ASSERT_EQ(eva->Estado(), EstadoAmigo::ResultadosDisponibles);
    // Gives the title's key a known text, so the check below can tell which key the window chose.
    I18NDictionary::dicTranslator->operator[]("hasPerdido") = "You lost";
    Tap(eva->Boton(BotonAmigo::VerResultados));
    EXPECT_EQ(Node("VentanaResultadosRetos/panel/titulo")->GetText(), "You lost");
    EXPECT_EQ(http->Count("challenge/seen"), 1);
    // Once the result has been opened and reported as seen, the row goes back to normal and the
    // friend can be challenged again.
    EXPECT_EQ(eva->Estado(), EstadoAmigo::Standart);
}

TEST_F(SocialScreenTest, ChallengeWindowShowsFourTiersAndSendsTheChosenOne) {
    Json premios = Json::array();
    // Tiers 1 to 4 cost 100, 200, 300 and 400, so button 2 must read "200 coins". Ids equal button
    // numbers here, so this test does not tell a prize's id from its position.
    for (int i = 1; i <= 4; ++i)
        premios.push_back({{"id", std::to_string(i)}, {"reward_type", "1"}, {"cost_amount", 100 * i}});
    services->StateForTests().remote.challenge_prizes = premios;
    I18NDictionary::dicTranslator->operator[]("monedasReto") = "coins";
    SocialManager* m = AbreSocial();
    services->GetListaAmigosCB(Amigos({{"5", "Eva"}}));
    Tap(m->amigos->PorUserID("5")->Boton(BotonAmigo::Retar));
    EXPECT_TRUE(Shown("VentanaRetar"));
    EXPECT_EQ(Node("VentanaRetar/panel/BotonReward2/Text")->GetText(), "200 coins");
    // The fourth tier is chosen when the window opens. Tapping button 2 must replace that choice,
    // which the sent prize id 2 proves.
    EXPECT_EQ(m->ventanaRetar->Elegido(), 4);
    Tap(Node("VentanaRetar/panel/BotonReward2"));
    Tap(Node("VentanaRetar/panel/EmpezarReto"));
    EXPECT_EQ(http->Count("user_to_challenge_id=5"), 1);
    EXPECT_EQ(http->Count("challenge_prize_id=2"), 1);
}

TEST_F(SocialScreenTest, FriendCodeOutcomes) {
    SocialManager* m = AbreSocial();
    Tap(Node("scrollViewFriends/invitarButton"));
    EXPECT_TRUE(Shown("VentanaInvitarAmigos"));
    EXPECT_EQ(Node("VentanaInvitarAmigos/panel/codigoPill/codigo")->GetText(), "ANA123");
    // Nothing typed: nothing sent.
    const size_t antes = http->sent.size();
    Tap(Node("VentanaInvitarAmigos/panel/BotonInvitar"));
    EXPECT_EQ(http->Count("use-code"), 0);
    EXPECT_EQ(http->sent.size(), antes);
    // The spaces around the code must be removed before sending. The "&" in the expected text pins
    // the end of the value, so a space left behind "bob77" would fail the check.
    Node("VentanaInvitarAmigos/panel/codigoInput")->input->SetText("  bob77 ");
    Tap(Node("VentanaInvitarAmigos/panel/BotonInvitar"));
    EXPECT_EQ(http->Count("friend_code=bob77&"), 1);

    // Error code "2" means the friend was already added. Exactly one of the three texts may show,
    // so the other two are checked as hidden.
    services->PostFriendCodeCB({{"error_code", "2"}});
    EXPECT_TRUE(Shown("ventanaCodigoAmigo/textoYaAgregado"));
    EXPECT_FALSE(Shown("ventanaCodigoAmigo/textoCorrecto"));
    EXPECT_FALSE(Shown("ventanaCodigoAmigo/textoFallo"));
    // The notice closes by itself within this time. After a refusal the invitation window stays
    // open for another try; after the success below it closes too.
    Seconds(1.2f);
    EXPECT_FALSE(Shown("ventanaCodigoAmigo"));
    EXPECT_TRUE(Shown("VentanaInvitarAmigos"));

    services->PostFriendCodeCB(Json::object());
    EXPECT_TRUE(Shown("ventanaCodigoAmigo/textoCorrecto"));
    Seconds(1.2f);
    EXPECT_FALSE(Shown("VentanaInvitarAmigos"));
    (void)m;
}

TEST_F(SocialScreenTest, InvitationPrizesAtTheListedCountsOnly) {
    AbreSocial();
    Tap(Node("scrollViewFriends/invitarButton"));
    // Seven invited friends is not a prize count, so the counter changes and no prize is asked
    // for.
    services->GetSocialInvitationsPrizesCB({{"invited_users", 7}});
    EXPECT_EQ(Node("VentanaInvitarAmigos/panel/numInvitados")->GetText(), "7/30");
    EXPECT_EQ(http->Count("friend_invitation_prize_id"), 0);
    // Thirty is a prize count: prize id 5 is requested once and its mark is "tick4", one lower
    // than the id.
    services->GetSocialInvitationsPrizesCB({{"invited_users", 30}});
    EXPECT_EQ(http->Count("friend_invitation_prize_id=5"), 1);
    EXPECT_TRUE(Shown("VentanaInvitarAmigos/panel/tick4"));
}

TEST_F(SocialScreenTest, TwoPresentsFromOneFriendShowOneRowWithTheLaterOne) {
    SocialManager* m = AbreSocial();
    services->GetListaAmigosCB(Amigos({{"5", "Eva"}, {"55", "Otro"}}));
    // A present not yet collected, sent by account "de" to the player. Type "2" is fixed and only
    // the amount varies, so the amount shows which present a row holds.
    auto regalo = [](const char* id, const char* de, const char* cantidad) {
        return Json{{"id", id},
                    {"sending_user", {{"id", de}}},
                    {"collected", false},
                    {"reward_type", "2"},
                    {"reward_amount", cantidad}};
    };
    // The sent present goes to "55" while both received ones come from "5". Whole ids must be
    // compared, or Eva's sending row would be marked as sent as well.
    services->GetRegalosCB(
        {{"sent_presents", Json::array({{{"id", "1"},
                                         {"receiving_user", {{"id", "55"}}},
                                         {"collected", false},
                                         {"reward_type", "1"},
                                         {"reward_amount", "5"}}})},
         {"received_presents", Json::array({regalo("20", "5", "3"), regalo("21", "5", "8")})}});
    // Two presents, one row: the later entry replaces the earlier, so the row holds id "21" with
    // amount 8, not "20" with 3.
    EXPECT_EQ(m->regalosRecibir->Visibles(), 1u);
    Amigo* eva = m->regalosRecibir->PorUserID("5");
    EXPECT_EQ(eva->idRegalo, "21");
    EXPECT_EQ(m->regalosEnviar->PorUserID("55")->Estado(), EstadoAmigo::RegaloEnviado);
    EXPECT_EQ(m->regalosEnviar->PorUserID("5")->Estado(), EstadoAmigo::PuedeRecibirRegalo);

    // Collecting asks for present 21 only, shows its amount as "X8" and hides the row at once,
    // although present 20 has not been collected.
    Tap(eva->Boton(BotonAmigo::RecibirRegalo));
    EXPECT_EQ(http->Count("present_id=21"), 1);
    EXPECT_EQ(Node("VentanaRegaloRecibido/panel/cantidadText")->GetText(), "X8");
    EXPECT_EQ(m->regalosRecibir->Visibles(), 0u);
}

TEST_F(SocialScreenTest, SendingAPresentOffersTheFirstTwoAndDisablesTheRow) {
    // The ids 4, 6 and 8 differ from the button positions on purpose: tapping the second button
    // must send 6, the present's id, and not 2.
    services->StateForTests().remote.presents =
        Json::array({{{"id", 4}, {"reward_type", "1"}, {"reward_amount", 50}},
                     {{"id", 6}, {"reward_type", "2"}, {"reward_amount", 2}},
                     {{"id", 8}, {"reward_type", "3"}, {"reward_amount", 1}}});
    SocialManager* m = AbreSocial();
    services->GetListaAmigosCB(Amigos({{"5", "Eva"}}));
    Amigo* eva = m->regalosEnviar->PorUserID("5");
    Tap(eva->Boton(BotonAmigo::EnviarRegalo));
    // The row is disabled as soon as the window opens, before a present is chosen.
    EXPECT_FALSE(eva->Boton(BotonAmigo::EnviarRegalo)->button->interactable);
    Tap(Node("VentanaEnviarRegalos/panel/boton2"));
    EXPECT_EQ(http->Count("receiving_user_id=5&present_config_id=6"), 1);
    EXPECT_FALSE(Shown("VentanaEnviarRegalos"));
}

// Records what would be handed to the system's share sheet. It installs itself when built and
// leaves none installed when destroyed, so it must outlive the taps that share.
class HojaGrabada : public lm::ShareSheet {
public:
    HojaGrabada() { lm::ShareSheet::Set(this); }
    ~HojaGrabada() override { lm::ShareSheet::Set(nullptr); }
    // The count of shares is left alone, so it adds up over several shares while subject, text and
    // files belong to the latest one.
    void Clear() override { subject.clear(), text.clear(), files.clear(); }
    void SetSubject(const std::string& s) override { subject = s; }
    void SetText(const std::string& t) override { text = t; }
    // Only the name is kept; the second argument is dropped.
    void AddFile(const std::string& name, const std::string&) override { files.push_back(name); }
    void Share() override { ++shares; }
    std::string subject, text;
    std::vector<std::string> files;
    int shares = 0;
};

TEST_F(SocialScreenTest, SharingSendsTheInvitationInTheStoredLanguage) {
    HojaGrabada hoja;
    // The stored language is Catalan, yet the text expected below is the Spanish one: Catalan
    // players get the Spanish invitation.
    pref::language.Set("Catalan");
    AbreSocial();
    Tap(Node("scrollViewFriends/invitarButton"));
    Tap(Node("VentanaInvitarAmigos/panel/Compartir"));
    EXPECT_EQ(hoja.shares, 1);
    EXPECT_EQ(hoja.subject, "Bingo Lumora");
    const BackendConfig& c = services->Config();
    // The expected text is built by the same functions from the configured host and tracker, so
    // this checks the choice of language, code and link, not the wording.
    EXPECT_EQ(hoja.text, social::TextoInvitacion(
                             "Spanish", "ANA123",
                             social::EnlaceInvitacion(c.social.invitationHost, c.social.invitationTracker)));
    EXPECT_EQ(hoja.files, std::vector<std::string>{"Image.png"});
    Tap(Node("VentanaInvitarAmigos/panel/CompartirFacebook"));
    // The Facebook button shares without the image. An empty list also shows that the file from
    // the first share was cleared.
    EXPECT_TRUE(hoja.files.empty());
    EXPECT_EQ(hoja.shares, 2);
}

}  // namespace

namespace {

TEST_F(SocialScreenTest, SocialNetworkFriendsShowCachedPicturesAndFetchTheOthers) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that happen at the same time out of each other's folder.
    const fs::path carpeta = fs::temp_directory_path() / ("lumora-social-fotos-" + std::to_string(getpid()));
    fs::remove_all(carpeta);
    // The data folder is shared by the whole process, so the earlier value is kept and put back at
    // the end for the tests that follow.
    const std::string anterior = lm::Paths::DataFolder();
    lm::Paths::SetDataFolder(carpeta.string());
    fs::create_directories(carpeta / FotosAmigos::kCarpeta);
    const fs::path guardada = carpeta / FotosAmigos::kCarpeta / FotosAmigos::NombreArchivo("900");
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the screen looks for it.
    std::ofstream(guardada, std::ios::binary) << lm::SocialNetworkLocal::AvatarPng("900", 16);

    SocialManager* m = AbreSocial();
    auto amigo = [](const char* id, const char* url) {
        return Json{{"id", id}, {"name", "N"}, {"picture", {{"data", {{"url", url}}}}}};
    };
    // Three cases in one reply: "900" has a stored file and is shown from it without a request,
    // "901" has none and is fetched, and "902" gives a file: address, which must not be requested.
    m->AmigosRedSocial(Json{{"data", Json::array({amigo("900", "http://127.0.0.1:9/900.png"),
                                                  amigo("901", "http://127.0.0.1:9/901.png"),
                                                  amigo("902", "file:///etc/passwd")})}}
                           .dump());
    EXPECT_EQ(m->amigos->PorId("900")->Foto(), guardada.string());
    EXPECT_TRUE(m->amigos->PorId("901")->Foto().empty()) << "the initial stays while it loads";
    EXPECT_EQ(http->Count("127.0.0.1:9/901.png"), 1);
    EXPECT_EQ(http->Count("127.0.0.1:9/900.png"), 0);
    EXPECT_EQ(http->Count("passwd"), 0);
    // The checks above are EXPECTs, which do not leave the test, so the folder is restored and
    // removed even when one of them fails.
    lm::Paths::SetDataFolder(anterior);
    fs::remove_all(carpeta);
}

TEST(SocialZebTest, ScoresGoToTheLeaderboardOfTheirCardCount) {
    SocialAppSettings ajustes;
    ajustes.leaderboards = {"uno", "dos", "tres"};
    // One to three cards choose the board in that position. Counts outside that range, here 0 and
    // 4, fall back to the first board.
    const std::pair<int, const char*> casos[] = {{1, "uno"}, {2, "dos"}, {3, "tres"}, {0, "uno"}, {4, "uno"}};
    for (auto [cartones, tabla] : casos)
        EXPECT_EQ(SocialZeb::Leaderboard(ajustes, cartones), tabla) << cartones;
}

}  // namespace

namespace {

// Answers every request at once with one reply.
class RespuestaFija : public lm::HttpClient {
public:
    // Takes the place of the fixture's recording client from here on, so later requests are no
    // longer counted by http. The destructor leaves no client installed instead of putting the
    // earlier one back.
    RespuestaFija(long status, std::string body) : status(status), body(std::move(body)) {
        lm::HttpClient::Set(this);
    }
    ~RespuestaFija() override { lm::HttpClient::Set(nullptr); }
    // Only queues the reply; the callback runs at the next Poll. Code under test therefore sees
    // its answer arrive later, never inside Send. Bodies are kept for friend code requests only.
    uint64_t Send(lm::HttpRequest request, lm::HttpCallback done) override {
        if (request.url.find("use-code") != std::string::npos) enviados.push_back(request.body);
        lm::HttpResponse r;
        r.status = status;
        r.body = body;
        if (status >= 400) r.error = "HTTP error";
        // The callback and the response are captured by copy, because both locals are gone when
        // Poll runs this.
        listas.push_back([done, r] { done(r); });
        return listas.size();
    }
    void Cancel(uint64_t) override {}
    void Poll() override {
        // The queue is moved out before the callbacks run. A callback may send another request,
        // which would grow the vector being walked; this way the new reply waits for the next
        // Poll.
        auto ahora = std::move(listas);
        listas.clear();
        for (auto& l : ahora)
            l();
    }
    size_t InFlight() const override { return listas.size(); }
    long status;
    std::string body;
    std::vector<std::string> enviados;
    std::vector<std::function<void()>> listas;
};

TEST_F(SocialScreenTest, CodesNoPlayerCanHaveAreWrongCodesAndShownSafely) {
    AbreSocial();
    // The server cannot read these as codes at all (too long for its field): it refuses them unread.
    RespuestaFija servidor(422, R"({"error":"field_too_long"})");
    // Multi-byte characters, a code far beyond the field's length, quotes with SQL, and markup
    // with an entity. Each must end as an ordinary wrong code.
    const std::string raros[] = {"😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀", std::string(10000, 'A'),
                                 "x'); DROP TABLE accounts;--", "<b>ANA</b>&amp;"};
    Tap(Node("scrollViewFriends/invitarButton"));
    for (const std::string& raro : raros) {
        Node("VentanaInvitarAmigos/panel/codigoInput")->input->SetText(raro);
        Tap(Node("VentanaInvitarAmigos/panel/BotonInvitar"));
        // Time for the queued 422 to be delivered and the notice to appear.
        Seconds(0.2f);
        EXPECT_TRUE(Shown("ventanaCodigoAmigo/textoFallo")) << raro.substr(0, 12);
        EXPECT_FALSE(Shown("ventanaCodigoAmigo/textoCorrecto"));
        // Lets the notice close before the next code. Otherwise the one still showing would
        // satisfy the next check by itself.
        Seconds(1.2f);
    }
    // One request per code. This is an ASSERT because the lines below index into the list.
    ASSERT_EQ(servidor.enviados.size(), 4u);
    // The field keeps a code's length; what is sent is form-encoded, never raw.
    EXPECT_LT(servidor.enviados[1].size(), 200u);
    EXPECT_EQ(servidor.enviados[2].find("'"), std::string::npos);
    EXPECT_EQ(servidor.enviados[3].find("<"), std::string::npos);
    EXPECT_TRUE(Shown("VentanaInvitarAmigos"));
}

}  // namespace

namespace {

// The social network's own friend list: flat entries under "data", whose ids belong to the network
// and not to the game's accounts. Amigos builds the server's list, where ids are accounts.
Json AmigosDeLaRed(std::initializer_list<std::pair<const char*, const char*>> gente) {
    Json data = Json::array();
    for (auto& [id, nombre] : gente)
        data.push_back({{"id", id}, {"name", nombre}});
    return Json{{"data", data}};
}

TEST_F(SocialScreenTest, NetworkFriendsGetPresentRowsByWholeIdsAndAFriendKnownBothWaysShowsOnce) {
    // Account "40" is in the ranking as a stranger and later turns out to be network friend "12",
    // so the same person could appear both as a suggestion and as a friend.
    services->StateForTests().ranking.rankingParaSocial =
        Json::array({{{"user", {{"id", "40"}, {"name", "Doce en el ranking"}}}, {"points", 3}}});
    SocialManager* m = AbreSocial();
    services->GetListaAmigosCB(Amigos({{"5", "Eva"}}));
    m->AmigosRedSocial(
        AmigosDeLaRed({{"12", "Doce"}, {"123", "CientoVeintitres"}, {"900", "Eva en la red"}}).dump());
    // Nobody to send to before the server names the accounts.
    EXPECT_EQ(m->amigosRegalos.size(), 1u);
    // The presents reply comes before the accounts are named; "12" never stands for "123".
    services->GetRegalosCB({{"sent_presents", Json::array({{{"id", "1"},
                                                            {"receiving_user", {{"id", "40"}}},
                                                            {"collected", false},
                                                            {"reward_type", "1"},
                                                            {"reward_amount", "5"}}})},
                            {"received_presents", Json::array({{{"id", "30"},
                                                                {"sending_user", {{"id", "40"}}},
                                                                {"collected", false},
                                                                {"reward_type", "2"},
                                                                {"reward_amount", "3"}}})}});
    // Ties network ids to accounts: "12" is account "40" and "900" is account "5", which is Eva.
    // "123" is not named, so it gets no present row and ends as SinRetos.
    services->RankingSocialCB(Json::parse(R"([{"facebook_id":"12","points":"3","user":{"id":"40"}},
                                              {"facebook_id":"900","points":"7","user":{"id":"5"}}])"));
    Amigo* enviar = m->regalosEnviar->PorUserID("40");
    ASSERT_NE(enviar, nullptr);
    // A network row keeps both ids: id is the network's "12" and userID is the account "40".
    EXPECT_EQ(enviar->id, "12");
    // The presents reply came before this row had an account, so it has to be remembered and
    // applied once the account is known.
    EXPECT_EQ(enviar->Estado(), EstadoAmigo::RegaloEnviado);
    Amigo* recibir = m->regalosRecibir->PorUserID("40");
    ASSERT_NE(recibir, nullptr);
    EXPECT_TRUE(recibir->Visible());
    EXPECT_EQ(recibir->idRegalo, "30");
    EXPECT_EQ(m->regalosEnviar->PorId("123"), nullptr);
    EXPECT_EQ(m->amigos->PorId("123")->Estado(), EstadoAmigo::SinRetos);
    EXPECT_EQ(m->amigos->PorUserID("40")->id, "12") << "no suggestion of the same person";

    // Eva is a server friend and a network friend: one row in each list, the server's.
    auto filasDe = [](const FilasAmigos& lista, const std::string& uid) {
        size_t n = 0;
        for (auto& f : lista.Filas())
            n += f->Visible() && f->userID == uid;
        return n;
    };
    EXPECT_EQ(filasDe(*m->amigos, "5"), 1u);
    EXPECT_EQ(filasDe(*m->regalosEnviar, "5"), 1u);
    // The id tells which of Eva's two rows stayed: the server's has "5", the network's would have
    // "900".
    EXPECT_EQ(m->regalosEnviar->PorUserID("5")->id, "5");
    // Still once after the server's list is built again; the network row keeps its state.
    services->GetListaAmigosCB(Amigos({{"5", "Eva"}}));
    EXPECT_EQ(filasDe(*m->amigos, "5"), 1u);
    EXPECT_EQ(filasDe(*m->regalosEnviar, "5"), 1u);
    EXPECT_EQ(m->regalosEnviar->PorUserID("40")->Estado(), EstadoAmigo::RegaloEnviado);
    Frame();
    // Eva and account "40" are the two rows left, also after a frame has run.
    EXPECT_EQ(m->regalosEnviar->Visibles(), 2u);
}

TEST_F(SocialScreenTest, APresentToANetworkOnlyFriendMakesTheFriendshipFirst) {
    SocialManager* m = AbreSocial();
    services->GetListaAmigosCB(Json::array());
    m->AmigosRedSocial(AmigosDeLaRed({{"12", "Doce"}}).dump());
    services->RankingSocialCB(Json::parse(R"([{"facebook_id":"12","points":"3","user":{"id":"40"}}])"));
    // Installed last, so only the request caused by the tap below gets this reply.
    RespuestaFija servidor(200, R"({"ok":true})");
    Amigo* doce = m->regalosEnviar->PorUserID("40");
    ASSERT_NE(doce, nullptr);
    Tap(doce->Boton(BotonAmigo::EnviarRegalo));
    // The row is marked at the tap, while the friendship request is still waiting. The window
    // opens only when Poll delivers the reply during the seconds that follow.
    EXPECT_EQ(doce->Estado(), EstadoAmigo::RegaloEnviado);
    EXPECT_FALSE(Shown("VentanaEnviarRegalos")) << "the window waits for the friendship";
    Seconds(0.2f);
    EXPECT_TRUE(Shown("VentanaEnviarRegalos"));
    // The present must be addressed to account "40", not to the network id "12" of the row.
    EXPECT_EQ(m->ventanaEnviarRegalos->IDdestino, "40");
}

// Adds a local social network, already logged in, and an empty data folder of its own, so a test
// decides whether the player's picture is stored beforehand.
class FotoPropiaTest : public SocialScreenTest {
protected:
    void SetUp() override {
        SocialScreenTest::SetUp();
        carpeta = std::filesystem::temp_directory_path() / ("lumora-foto-propia-" + std::to_string(getpid()));
        std::filesystem::remove_all(carpeta);
        anterior = lm::Paths::DataFolder();
        lm::Paths::SetDataFolder(carpeta.string());
        lm::SocialNetworkLocal::Settings ajustes;
        ajustes.profilePath = (carpeta / "perfil.json").string();
        ajustes.pictureAddress = "http://127.0.0.1:9/avatar/";
        red = std::make_unique<lm::SocialNetworkLocal>(ajustes);
        // Only a plain pointer is handed over; the fixture keeps ownership through red.
        lm::SocialNetwork::Set(red.get());
        red->Init(nullptr, nullptr);
        red->SetLoggedIn(true);
        Frame();
    }
    void TearDown() override {
        // The network is unhooked first, because red is destroyed with the fixture after this
        // method. The base class is torn down last, the reverse of SetUp.
        lm::SocialNetwork::Set(nullptr);
        lm::Paths::SetDataFolder(anterior);
        std::filesystem::remove_all(carpeta);
        SocialScreenTest::TearDown();
    }
    std::filesystem::path carpeta;
    std::string anterior;
    std::unique_ptr<lm::SocialNetworkLocal> red;
};

TEST_F(FotoPropiaTest, SignedInTheHeaderFetchesThePictureAndShowsTheInitialMeanwhile) {
    services->StateForTests().profile.user = "ana";
    // Tells services that the network session has started. It comes before the screen opens; a
    // logged-in network alone is not enough, as the signed-out test below shows.
    services->MarcaRedSocialIniciada();
    SocialManager* m = AbreSocial();
    Seconds(0.1f);
    EXPECT_EQ(http->Count("127.0.0.1:9/avatar/"), 1);
    EXPECT_TRUE(m->FotoUsuario().empty());
    EXPECT_TRUE(Shown("imagenUsuario/inicial"));
    // The initial is the first letter of the user name "ana", shown as written and not made a
    // capital.
    EXPECT_EQ(Node("imagenUsuario/inicial")->GetText(), "a");
}

TEST_F(FotoPropiaTest, ACachedPictureShowsAtOnce) {
    // The file name comes from the network's user id, the same way friends' pictures are named, so
    // the header finds it without a request.
    const std::filesystem::path guardada =
        carpeta / FotosAmigos::kCarpeta / FotosAmigos::NombreArchivo(red->UserId());
    std::filesystem::create_directories(guardada.parent_path());
    std::ofstream(guardada, std::ios::binary) << lm::SocialNetworkLocal::AvatarPng("yo", 16);
    services->MarcaRedSocialIniciada();
    SocialManager* m = AbreSocial();
    Seconds(0.1f);
    EXPECT_EQ(m->FotoUsuario(), guardada.string());
    EXPECT_FALSE(Shown("imagenUsuario/inicial"));

    // The accept window shows the same picture for the player.
    services->GetListaAmigosCB(Amigos({{"12", "Doce"}}));
    services->GetRetosCB(
        {{"challenged_users", Json::array()},
         {"challenged_by_users", Json::array({{{"id", "9"},
                                               {"challenger_user", {{"id", "12"}}},
                                               {"challenged_user", {{"id", "1"}}},
                                               {"challenger_match", {{"points", 5}, {"seed", 4}}},
                                               {"challenged_match", nullptr},
                                               {"result_seen", "false"}}})}});
    Tap(m->amigos->PorUserID("12")->Boton(BotonAmigo::AceptarReto));
    // The window must point at the same stored file as the header, and then its placeholder icon
    // is hidden.
    EXPECT_EQ(Node("VentanaAceptarReto/panel/tuNombreFoto")->image->picture, guardada.string());
    EXPECT_FALSE(Shown("VentanaAceptarReto/panel/tuNombreFoto/icono"));
}

// SetUp has logged the network in, but services are never told that the session started, so the
// header treats the player as signed out and uses the saved image.
TEST_F(FotoPropiaTest, SignedOutTheHeaderShowsTheSavedPictureAndAsksNothing) {
    services->SetUserImage("/datos/Background.png");
    SocialManager* m = AbreSocial();
    Seconds(0.1f);
    EXPECT_EQ(m->FotoUsuario(), "/datos/Background.png");
    // The configured picture address contains "avatar", so a request for the player's picture
    // would be counted here.
    EXPECT_EQ(http->Count("avatar"), 0);
}

}  // namespace
