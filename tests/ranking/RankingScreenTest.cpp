// The ranking scene on the real runtime: rows, the player's rows, tabs, the countdown, the scroll to the
// player and its floating row, replies painted over the rows, and a very long list.
#include <gtest/gtest.h>

#include "ProgressionFixture.h"
#include "backend/ScreenNames.h"
#include "platform/Icons.h"
#include "platform/SocialNetwork.h"
#include "progression/PantallaPendiente.h"
#include "ranking/PremiosRankingManager.h"
#include "ranking/RankingManager.h"
#include "ranking/RankingManagerGlobal.h"
#include "ranking/RankingScreens.h"

namespace {

using lm::Json;

// Row i gets id 100 + i, name "Player i", 1000 - i points and position primera + i. The tests look
// rows up by these values: id "103" is index 3 and, with the default start, position 4. Lista(2,
// 7) gives positions 7 and 8.
Json Lista(int filas, int primera = 1) {
    Json lista = Json::array();
    for (int i = 0; i < filas; ++i)
        lista.push_back({{"user", {{"id", std::to_string(100 + i)}, {"name", "Player " + std::to_string(i)}}},
                         {"points", 1000 - i},
                         {"position", primera + i}});
    return lista;
}

// Fixture that fills the service state before the scene opens, so each test changes only what it
// needs and then calls Abre. After that, tests read the lists from the returned manager and the
// drawn rows through FilaDe.
class RankingScreen : public ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        // The ids from Lista start at 100, so the player has no row in any list until Jugador puts
        // one there.
        services->StateForTests().profile.id = "1";
        auto& r = services->StateForTests().ranking;
        r.rankingParaSocial = Lista(20);
        r.rankingParaSocialMensual = Lista(3);
        r.rankingCountry = Lista(4);
        // The 30 spare seconds keep the text at 5m while a test lets a second or so pass.
        r.tiempoFinalSemanal = services->Timestamp() + 3 * 86400 + 2 * 3600 + 5 * 60 + 30;
        // An end time of 0 means the period has no end, and its countdown frame stays hidden.
        r.tiempoFinalMensual = 0;
    }
    // The player as row `posicion` of the weekly list, with `puntos`.
    void Jugador(int posicion, int puntos) {
        // Call this before Abre. The position counts from 1 and must lie within the 20 seeded
        // rows. The row's user is replaced, so position 2 no longer has id "101".
        auto& r = services->StateForTests().ranking;
        r.rankingParaSocial[posicion - 1]["user"] = {{"id", "1"}, {"name", "Ana"}};
        r.rankingParaSocial[posicion - 1]["points"] = puntos;
        // The player's own standing is stored apart from the list, so both are written with the
        // same numbers to agree.
        r.userGlobalRanking = {{"rank", posicion}, {"points", puntos}};
    }
    void Desplazamiento(int posicion, int puntos, bool desplaza);
    RankingManager* Abre(screens::ScreenName escena = screens::kRanking) {
        // The scenes are registered before Open asks for one by name. The controller returned
        // belongs to the scene that is active at that moment.
        RegisterRankingScreens();
        Open(escena.str());
        return lm::SceneManager::Get().Active()->GetController<RankingManager>();
    }
    static std::string Texto(const std::string& ruta) {
        lm::Node* n = Node(ruta);
        // A missing node gives a text no label is expected to have, so a wrong path fails the
        // comparison instead of dereferencing null.
        return n ? n->GetText() : "<none>";
    }
    // The pooled row that shows entry `indice` of a list.
    static const UsuarioRanking* FilaDe(const ListaRanking& lista, const std::string& userID) {
        // Pooled rows are reused, so an inactive one is skipped even if its id matches. A null
        // result means the entry is not drawn at present, though it may still be in the list.
        for (const UsuarioRanking& f : lista.pool)
            if (f.raiz->ActiveSelf() && f.userID == userID) return &f;
        return nullptr;
    }
};

TEST_F(RankingScreen, ShowsTheWeeklyRowsWithLeaderStylingAndThePlayersOwnRow) {
    Jugador(2, 999);
    RankingManager* m = Abre();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->tipoDeRanking, 0);
    EXPECT_TRUE(Shown("contenido/panelSemanal"));
    EXPECT_FALSE(Shown("contenido/panelMensual"));
    const UsuarioRanking* lider = FilaDe(m->contentWorld, "100");
    ASSERT_NE(lider, nullptr);
    EXPECT_TRUE(lider->iconoPrimero->ActiveSelf());
    EXPECT_TRUE(lider->estrellas->ActiveSelf());
    // The leader's name has a label of its own, and the ordinary one is hidden so that the name is
    // not drawn twice.
    EXPECT_TRUE(lider->nombrePrimero->ActiveSelf());
    EXPECT_FALSE(lider->nombre->ActiveSelf());
    EXPECT_TRUE(lider->retarButton->ActiveSelf());
    const UsuarioRanking* propia = FilaDe(m->contentWorld, "1");
    ASSERT_NE(propia, nullptr);
    EXPECT_TRUE(propia->iconoSegundo->ActiveSelf());
    // The player cannot challenge themselves, so their own row shows none of the four challenge
    // buttons.
    for (lm::Node* b :
         {propia->retarButton, propia->aceptarRetoButton, propia->verResultadosButton, propia->retadoButton})
        EXPECT_FALSE(b->ActiveSelf());
    const UsuarioRanking* cuarta = FilaDe(m->contentWorld, "103");
    ASSERT_NE(cuarta, nullptr);
    // Fourth is the first place without a medal style, so it shows its number.
    EXPECT_TRUE(cuarta->posicion->ActiveSelf());
    EXPECT_EQ(cuarta->posicion->GetText(), "4");
    // The player's separate row is filled from userGlobalRanking, not looked up in the list.
    EXPECT_EQ(m->usuarioMundo.puntos->GetText(), "999");
    EXPECT_EQ(m->usuarioMundo.posicion->GetText(), "2");
    // No country row for the player: the unranked notice.
    EXPECT_TRUE(m->usuarioPais.noRank->ActiveSelf());
    // Opening the scene asks for friends and for challenges once each.
    EXPECT_EQ(http->Count("social/friends"), 1);
    EXPECT_EQ(http->Count("match/challenge"), 1);
}

TEST_F(RankingScreen, CountdownRunsToThePeriodsEndAndAPeriodWithoutEndHasNoFrame) {
    RankingManager* m = Abre();
    EXPECT_EQ(Texto("contenido/panelSemanal/marcoDeTiempo/time_"), "3 Days 2h 5m");
    EXPECT_TRUE(m->marcoDeTiempo->ActiveSelf());
    ProgressionTest::Seconds(1.1f);
    // The countdown has used up a little over one of its 30 spare seconds, so the minutes must not
    // change.
    EXPECT_EQ(Texto("contenido/panelSemanal/marcoDeTiempo/time_"), "3 Days 2h 5m");
    EXPECT_FALSE(Node("contenido/panelMensual/marcoDeTiempo")->ActiveSelf());
}

// Opens the ranking with the player at `posicion` with `puntos` and follows the scroll and the floating row.
void RankingScreen::Desplazamiento(int posicion, int puntos, bool desplaza) {
    // The state goes in first because the scene builds its rows while opening.
    Jugador(posicion, puntos);
    RankingManager* m = Abre();
    // The checks follow the animation in time: at 1.05 s the floating row is enlarged, at 2.1 s
    // the list has finished moving, and at 3.7 s the floating row is gone.
    ProgressionTest::Seconds(1.05f);
    EXPECT_NEAR(m->objetoUsuario.raiz->scale.x, 1.2f, 0.02f);  // the floating row plays in every case
    ProgressionTest::Seconds(1.05f);
    const float offset = m->contentWorld.scroll->scroll->offset.y;
    if (desplaza)
        EXPECT_FLOAT_EQ(offset, m->contentWorld.OffsetDeFila(posicion - 1) - 106);
    else
        EXPECT_EQ(offset, 0);
    ProgressionTest::Seconds(1.6f);
    EXPECT_FALSE(m->objetoUsuario.raiz->ActiveSelf());
    // Pooled rows cover only the part of the list on show, so for position 12 this also proves
    // that the scroll reached the row.
    EXPECT_NE(FilaDe(m->contentWorld, "1"), nullptr) << "the player's row is in view";
}

TEST_F(RankingScreen, AtPositionFourTheListStaysButTheFloatingRowPlays) {
    // Position 4 is the last one that does not scroll, even with points.
    Desplazamiento(4, 50, false);
}

TEST_F(RankingScreen, WithoutPointsTheListStays) {
    // Position 6 is far enough down to scroll, so the zero points alone must hold the list still.
    Desplazamiento(6, 0, false);
}

TEST_F(RankingScreen, FromPositionFiveTheListScrollsToThePlayer) {
    Desplazamiento(12, 50, true);
}

TEST_F(RankingScreen, TabsSwitchTheListsAndTheCountryRowsAreNumberedInOrder) {
    RankingManager* m = Abre();
    EXPECT_EQ(m->PestanaActiva(), RankingManager::Pestana::Mundo);
    m->ShowCountry();
    EXPECT_TRUE(m->contentCountry.scroll->ActiveSelf());
    EXPECT_FALSE(m->contentWorld.scroll->ActiveSelf());
    ASSERT_EQ(m->Pais().size(), 4u);
    // Country rows are numbered by their order in the list, so the fourth is 4.
    EXPECT_EQ(m->Pais()[3].posicion, 4);
    m->ShowFriends();
    EXPECT_TRUE(m->noHayAmigos->ActiveSelf());
    EXPECT_FALSE(m->hayAmigos->ActiveSelf());
    // The friends arrive with positions 7 and 8, yet their rows must hold 0.
    services->StateForTests().social.listaDeAmigos = Lista(2, 7);
    auto* global = lm::SceneManager::Get().Active()->GetController<RankingManagerGlobal>();
    // The callback rebuilds the tab from the friends stored in the state, so they have to be set
    // before it is called.
    global->ObtenerListaDeAmigosCB();
    global->ObtenerListaDeAmigosCB();  // a second reply rebuilds, it does not add
    EXPECT_EQ(m->Amigos().size(), 2u);
    EXPECT_EQ(m->Amigos()[0].posicion, 0);
    EXPECT_TRUE(m->hayAmigos->ActiveSelf());
    EXPECT_FALSE(FilaDe(m->contentFriend, "100")->posicionHolder->ActiveSelf());  // friends show no position
}

TEST_F(RankingScreen, ChallengeListsPaintTheRowsByExactId) {
    auto& r = services->StateForTests().ranking;
    // "101" is a prefix of "1012", and the longer id is placed first. A partial comparison would
    // therefore paint the wrong row.
    r.rankingParaSocial[1]["user"]["id"] = "1012";
    r.rankingParaSocial[2]["user"]["id"] = "101";
    RankingManager* m = Abre();
    // The player made this challenge and the rival has not played, so row "101" must change from
    // the challenge button to the challenged one.
    services->StateForTests().social.retosHechos = Json::array({{{"id", "9"},
                                                                 {"challenger_user", {{"id", "1"}}},
                                                                 {"challenged_user", {{"id", "101"}}},
                                                                 {"challenger_match", {{"points", 10}}},
                                                                 {"challenged_match", nullptr},
                                                                 {"result_seen", "false"}}});
    lm::SceneManager::Get().Active()->GetController<RankingManagerGlobal>()->OrganizaRetos();
    EXPECT_TRUE(FilaDe(m->contentWorld, "101")->retadoButton->ActiveSelf());
    EXPECT_FALSE(FilaDe(m->contentWorld, "101")->retarButton->ActiveSelf());
    EXPECT_TRUE(FilaDe(m->contentWorld, "1012")->retarButton->ActiveSelf());
    // Challenging from a row counts for the missions and opens the challenge window for that player.
    FilaDe(m->contentWorld, "1012")->retarButton->button->onClick();
    EXPECT_EQ(pref::misionUsuarioRetado.Get(), 1);
    EXPECT_TRUE(Shown("VentanaRetar"));
    // Only the id of this row was changed, so it keeps the name Lista gave to index 1.
    EXPECT_EQ(Node("VentanaRetar/panel/nombreRival")->GetText(), "Player 1");
    // The challenge window opens inside the ranking scene, without a scene change.
    EXPECT_EQ(Active(), "Ranking");
}

TEST_F(RankingScreen, PlayAgainOnlyAfterAWinAndTheFlagIsCleared) {
    services->SetRankingDesdeJugar(true);
    RankingManager* m = Abre();
    EXPECT_TRUE(m->jugarOtraVez->ActiveSelf());
    // Opening the scene uses up the flag, so the button belongs to that one visit and does not
    // return in the next scene.
    EXPECT_FALSE(services->Match().rankingDesdeJugar);
    Abre(screens::kRanking_home);
    EXPECT_FALSE(Shown("contenido/panelSemanal/jugarOtraVez"));
}

TEST_F(RankingScreen, MonthlyTabAndFriendCodeWindow) {
    Abre();
    auto* global = lm::SceneManager::Get().Active()->GetController<RankingManagerGlobal>();
    global->MuestraMensual();
    EXPECT_TRUE(Shown("contenido/panelMensual"));
    EXPECT_FALSE(Shown("contenido/panelSemanal"));
    // Code 2 picks the "already added" text, and the other result text must stay hidden.
    global->CodigoAmigo(2);
    EXPECT_TRUE(Shown("contenido/panelMensual/ventanaCodigoAmigo/textoYaAgregado"));
    EXPECT_FALSE(Shown("contenido/panelMensual/ventanaCodigoAmigo/textoCorrecto"));
    // The window closes by itself, with no button pressed, within this time.
    ProgressionTest::Seconds(1.1f);
    EXPECT_FALSE(Shown("contenido/panelMensual/ventanaCodigoAmigo"));
}

TEST_F(RankingScreen, TenThousandRowsAreDrawnFromASmallPool) {
    services->StateForTests().ranking.rankingParaSocial = Lista(10000);
    RankingManager* m = Abre();
    EXPECT_EQ(m->Mundo().size(), 10000u);
    // All 10000 entries stay in the model, but the content node holds fewer than 20 children,
    // which are reused as the list moves.
    EXPECT_LT(m->contentWorld.content->Children().size(), 20u);
    lm::ScrollViewComponent& vista = *m->contentWorld.scroll->scroll;
    vista.ScrollBy({0, 5000 * UsuarioRanking::kAlto});
    // A frame has to run after a scroll before the pooled rows show their new entries. Scrolling
    // 5000 row heights brings up index 5000, whose id is 100 + 5000.
    ProgressionTest::Frame();
    EXPECT_NE(FilaDe(m->contentWorld, "5100"), nullptr);
    // A scroll far past the end is held at the last row: index 9999, id "10099", position 10000.
    vista.ScrollBy({0, 1e9f});
    ProgressionTest::Frame();
    const UsuarioRanking* ultima = FilaDe(m->contentWorld, "10099");
    ASSERT_NE(ultima, nullptr);
    EXPECT_EQ(ultima->posicion->GetText(), "10000");
}

}  // namespace

namespace {

// A ranking reply as the server sends it, with the rows and fields a faulty server might send instead.
lm::Json Resumen(lm::Json filas, lm::Json tipo, bool conPremios) {
    lm::Json semanal = {{"subtype", 1},
                        {"type", tipo},
                        {"start_time", 0},
                        {"end_time", 0},
                        {"ranking", filas},
                        {"country_ranking", nullptr},
                        {"user_ranking", nullptr},
                        {"user_country_ranking", nullptr}};
    if (conPremios) semanal["prizes"] = lm::Json::array();
    // The copy is made after the prizes are added, so both periods have them or neither does. The
    // subtype then tells them apart: 1 for the week, 2 for the month.
    lm::Json mensual = semanal;
    mensual["subtype"] = 2;
    return {{"rankings", {mensual, semanal}},
            {"user", {{"coins", 70}, {"gems", 3}, {"booster_uses", 2}, {"boosters", lm::Json::array()}}}};
}

TEST_F(RankingScreen, ANewerSummaryRebuildsTheListsAndBadRowsDrawNothing) {
    RankingManager* m = Abre();
    ASSERT_EQ(m->Mundo().size(), 20u);
    lm::Json filas = Lista(3);
    filas.push_back(nullptr);
    filas.push_back({{"user", nullptr}});
    // A very long name with markup in it must reach the label unchanged.
    filas[0]["user"]["name"] = std::string(300, 'W') + "<i>";
    // The same reply is applied twice to show that the lists are replaced: 3 rows must remain, not
    // 6. The null entry and the one with a null user are dropped both times.
    for (int vez = 0; vez < 2; ++vez)
        services->RankingHomeCB(Resumen(filas, 7, false));  // an unknown "type", no "prizes"
    EXPECT_EQ(m->Mundo().size(), 3u);
    // The reply has an end time of 0 and no standing for the player, so the frame goes away and
    // the unranked notice appears.
    EXPECT_FALSE(m->marcoDeTiempo->ActiveSelf());
    EXPECT_TRUE(m->usuarioMundo.noRank->ActiveSelf());
    EXPECT_EQ(Texto("barra/coinsUsuarioPill/coinsUsuario"), "70");
    ProgressionTest::Frame();
    EXPECT_EQ(FilaDe(m->contentWorld, "100")->nombrePrimero->GetText(), std::string(300, 'W') + "<i>");
    services->RankingHomeCB(Resumen(lm::Json::array(), 1, true));
    EXPECT_TRUE(m->listaVacia->ActiveSelf());
}

TEST_F(RankingScreen, PrizeTablesShowEachPlacesPrizesAndHideTheSlotsLeft) {
    auto entrada = [](int puesto, int tipo, int cantidad) {
        return Json{
            {"position_start", puesto}, {"position_end", puesto}, {"prize_type", tipo}, {"amount", cantidad}};
    };
    // First place three prizes, second place one, a fourth place the table has no row for.
    services->StateForTests().ranking.prizesSemanal =
        Json::array({entrada(1, 1, 500), entrada(2, 2, 25), entrada(1, 2, 10), entrada(1, 3, 4),
                     entrada(4, 1, 9), entrada(1, 1, 77)});
    services->StateForTests().ranking.prizesMensual = nullptr;
    Abre();
    Node("premiosButton")->button->onClick();
    ASSERT_TRUE(Shown("ventanaPremios"));
    const std::string semanal = "ventanaPremios/panel/semanal/";
    EXPECT_EQ(Texto(semanal + "puesto1/texto1"), "500");
    EXPECT_EQ(Texto(semanal + "puesto1/texto2"), "10");
    EXPECT_EQ(Texto(semanal + "puesto1/texto3"), "4");  // the fourth first-place entry has no slot
    EXPECT_EQ(Texto(semanal + "puesto2/texto1"), "25");
    // The icon follows the prize type, and type 2 draws a gem.
    EXPECT_EQ(Node(semanal + "puesto2/icono1")->GetText(), lm::IconText(lm::Icon::Gem));
    EXPECT_FALSE(Shown(semanal + "puesto2/texto2"));
    EXPECT_FALSE(Shown(semanal + "puesto2/icono2"));
    for (int j = 1; j <= 3; ++j) {
        // The prize for place 4 must not slide into the empty third row, and a null monthly table
        // hides its slots too.
        EXPECT_FALSE(Shown(semanal + "puesto3/texto" + std::to_string(j)));
        EXPECT_FALSE(Shown("ventanaPremios/panel/mensual/puesto1/texto" + std::to_string(j)));
    }

    // A table of fewer than three slots draws nothing.
    lm::Node* fila = Node(semanal + "puesto1");
    std::vector<PremiosRankingManager::Casilla> dos = {{fila->Child("texto1"), fila->Child("icono1")},
                                                       {fila->Child("texto2"), fila->Child("icono2")}};
    // Two slots shared among three places leave none for each, as 2 / 3 is 0. Pinta must then hide
    // slots that were showing a moment ago, although the prize list still has entries.
    PremiosRankingManager::Pinta(dos, services->Ranking().prizesSemanal);
    EXPECT_FALSE(Shown(semanal + "puesto1/texto1"));
    EXPECT_FALSE(Shown(semanal + "puesto1/icono2"));
}

// A social network that answers when the test says: the sign-in with the test's outcome, graph requests
// recorded and answered by hand.
class RedDePrueba : public lm::SocialNetwork {
public:
    // Creating the object installs it as the network in use and destroying it removes it, so no
    // pointer to it outlives the test. Create it before opening the scene.
    RedDePrueba() { lm::SocialNetwork::Set(this); }
    ~RedDePrueba() override { lm::SocialNetwork::Set(nullptr); }
    bool IsInitialized() const override { return true; }
    void Init(InitCallback done, VisibilityCallback) override { done(true); }
    void ActivateApp() override {}
    bool IsLoggedIn() const override { return dentro; }
    void LogInWithReadPermissions(const std::vector<std::string>& p, LoginCallback done) override {
        permisos = p;
        lm::SocialLoginResult r;
        r.cancelled = cancela;
        // The signed-in state is set before the callback runs, so code that asks IsLoggedIn inside
        // it already gets the new answer.
        r.loggedIn = dentro = !cancela;
        done(r);
    }
    void LogOut() override { dentro = false; }
    std::string UserId() const override { return dentro ? "fb-me" : ""; }
    void GraphRequest(const std::string& path, GraphCallback done) override {
        // The request is only stored. Nothing reaches the game until the test calls Responde with
        // the same path.
        pedidos.emplace_back(path, done);
    }
    void Responde(const std::string& path, const std::string& texto) {
        for (auto& [p, done] : pedidos)
            if (p == path && done) {
                lm::SocialGraphResult r;
                r.text = texto;
                // The callback is taken out and its entry cleared before the call, so each request
                // is answered at most once. A later Responde for the same path skips it.
                auto f = std::move(done);
                done = nullptr;
                f(r);
            }
    }
    bool cancela = false, dentro = false;
    std::vector<std::string> permisos;
    std::vector<std::pair<std::string, GraphCallback>> pedidos;
};

TEST_F(RankingScreen, TheSocialNetworksFriendsJoinTheFriendsTabOnceSignedIn) {
    RedDePrueba red;
    RankingManager* m = Abre();
    m->ShowFriends();
    ASSERT_TRUE(m->facebookButton->ActiveInHierarchy());

    red.cancela = true;  // a cancelled sign-in changes nothing
    m->facebookButton->button->onClick();
    EXPECT_FALSE(services->Social().facebookYainiciado);
    EXPECT_TRUE(m->facebookButton->ActiveInHierarchy());
    EXPECT_TRUE(red.pedidos.empty());

    red.cancela = false;
    m->facebookButton->button->onClick();
    // The comparison covers the order of the permissions as well as their names.
    EXPECT_EQ(red.permisos, (std::vector<std::string>{"public_profile", "email", "user_friends"}));
    EXPECT_TRUE(services->Social().facebookYainiciado);
    EXPECT_FALSE(m->facebookButton->ActiveSelf());
    EXPECT_FALSE(m->facebookButton2->ActiveSelf());
    red.Responde("/me/friends",
                 R"({"data":[{"id":"fb1","name":"Sam"},{"id":"fb2","name":"Noa"},{"name":"?"}]})");
    // Three entries were sent, but the last has no id and is left out.
    ASSERT_EQ(m->Amigos().size(), 2u);
    EXPECT_TRUE(m->hayAmigos->ActiveSelf());
    // No game account yet: nothing to challenge.
    const UsuarioRanking* sam = nullptr;
    // Sam is looked up by the name on the label because the row has no game account id to search
    // for yet.
    for (const UsuarioRanking& f : m->contentFriend.pool)
        if (f.raiz->ActiveSelf() && f.nombre->GetText() == "Sam") sam = &f;
    ASSERT_NE(sam, nullptr);
    EXPECT_FALSE(sam->retarButton->ActiveSelf());
    // Once the friends are known, the server is asked one time for their accounts and points.
    EXPECT_EQ(http->Count("social/ranking"), 1);

    // The server names Sam's account and trophies: the row can be challenged.
    auto* global = lm::SceneManager::Get().Active()->GetController<RankingManagerGlobal>();
    // The row is found by the network's id, "fb1", and given the points and the game id "555".
    // With that id it can be found through FilaDe and challenged.
    global->AsignaPuntosSocial("fb1", 321, "555");
    ProgressionTest::Frame();
    const UsuarioRanking* cuenta = FilaDe(m->contentFriend, "555");
    ASSERT_NE(cuenta, nullptr);
    EXPECT_EQ(cuenta->puntos->GetText(), "321");
    EXPECT_TRUE(cuenta->retarButton->ActiveSelf());
}

}  // namespace
