// The record a match screen leaves for a server that verifies: its replay gives the score shown, a quit
// replays as a quit, and a record that would not give the score shown is not left at all.
#include "MatchFixture.h"
#include "match/Casilla.h"
#include "match/UsosBoosterComunes.h"
#include "match/modelo/ConfiguracionDeclarada.h"
#include "match/modelo/Registro.h"

namespace {

// The record's replay, with the parts a server fills in from the match it handed out.
partida::Repeticion Repite(const player::MatchSetup& m, const partida::Configuracion& dada) {
    partida::Configuracion c;
    c.semilla = dada.semilla;
    c.casino = dada.casino;
    c.cartones = dada.cartones;
    c.objetivoRival = dada.objetivoRival;
    c.jugadorNuevo = dada.jugadorNuevo;
    EXPECT_TRUE(partida::LeeDeclaracion(m.registroDeclaracion, c));
    std::vector<partida::Entrada> entradas;
    EXPECT_TRUE(partida::DecodificaEntradasTexto(m.registroEntradas, entradas));
    return partida::RepitePartida(c, entradas);
}

// A cell of card 1 holding a called number, as the model dealt it (0 when none is on the card yet).
Casilla* CeldaCantada(GameManager& gm) {
    const partida::Partida& p = *gm.Modelo();
    for (int numero : p.NumerosCantados()) {
        int col = 0, idx = 0;
        if (p.BuscaCelda(1, numero, col, idx) && p.PuedeMarcar(1, col, idx)) return gm.Columna(1, col)[idx];
    }
    return nullptr;
}

// A cell of card 1 a player would daub now: a called number's, or any free one during a free daub.
Casilla* CeldaAMarcar(GameManager& gm) {
    const partida::Partida& p = *gm.Modelo();
    if (!p.MarcaLibreActiva()) return CeldaCantada(gm);
    for (int col = 0; col < 5; ++col)
        for (int idx = 0; idx < (col == 2 ? 4 : 5); ++idx)
            if (p.PuedeMarcar(1, col, idx) && !p.CartonDe(1).columnas[col][idx].marcada)
                return gm.Columna(1, col)[idx];
    return nullptr;
}

// The record's check as a server that verifies makes it, against the score lines the screen shows.
testing::AssertionResult ElServidorLoAcepta(const GameManager& gm, const player::MatchSetup& m,
                                            bool quitada) {
    if (m.registroEntradas.empty()) return testing::AssertionFailure() << "the record was withheld";
    partida::Configuracion config = gm.Modelo()->Config();
    if (!partida::LeeDeclaracion(m.registroDeclaracion, config))
        return testing::AssertionFailure() << "the set-up does not read";
    const ResumenPartida v = gm.Resumen(quitada);
    const partida::Resumen declarado{v.marcasCorrectas,
                                     v.marcasCorrectasPuntos,
                                     v.bonificacionesVelocidad,
                                     v.bonificacionesVelocidadPuntos,
                                     v.bingosTotales,
                                     v.bingosTotalesPuntos,
                                     v.multibingosTotales,
                                     v.multibingosTotalesPuntos,
                                     v.bonificacionesDoblesPuntos,
                                     v.bonificacionesDobles,
                                     v.penalizaciones,
                                     v.penalizacionesPuntos,
                                     v.puntosAcumulados,
                                     quitada};
    const partida::Repeticion r = partida::VerificaPartida(config, m.registroEntradas, declarado);
    if (!r.aceptada) return testing::AssertionFailure() << r.motivo;
    return testing::AssertionSuccess();
}

// The first box holding one of the four booster kinds (codes 1..4: its press opens the use window), or 0.
int CajaDeUsoComun(const GameManager& gm) {
    for (int n = 1; n <= 3; ++n)
        if (gm.Modelo()->CodigoCaja(n) >= 1 && gm.Modelo()->CodigoCaja(n) <= 4) return n;
    return 0;
}

}  // namespace

TEST_F(MatchTest, AQuitLeavesARecordThatReplaysAsAQuitWithTheScoreShown) {
    GameManager* gm = AbreYEmpieza({.cartones = 3, .casino = 2, .seed = 4});
    ASSERT_NE(gm->Modelo(), nullptr);
    Casilla* celda = nullptr;
    for (int s = 0; s < 40 && !celda; ++s) {
        Segundos(1);
        celda = CeldaCantada(*gm);
    }
    ASSERT_NE(celda, nullptr) << "no called number on card 1";
    celda->PulsaCasilla();
    ASSERT_GT(gm->GetPuntos(), 0);
    gm->FuerzaFinPartida();
    const player::MatchSetup& m = services->Match();
    ASSERT_FALSE(m.registroEntradas.empty());
    const partida::Repeticion r = Repite(m, gm->Modelo()->Config());
    ASSERT_TRUE(r.aceptada) << r.motivo;
    EXPECT_TRUE(r.resumen.partidaQuitada);
    EXPECT_EQ(r.resumen.puntosAcumulados, gm->GetPuntos());
    EXPECT_EQ(r.resumen.marcasCorrectas, 1);
    EXPECT_EQ(r.entradas, 2);  // the daub and the quit
}

TEST_F(MatchTest, ATapOnACoveredCardShowsNothingAndKeepsTheRecord) {
    GameManager* gm = AbreYEmpieza({});
    gm->PausePulsado();
    Casilla* celda = gm->casillasB[0];
    celda->PulsaCasilla();
    EXPECT_FALSE(celda->yaPulsada);
    EXPECT_EQ(gm->GetPuntos(), 0);
    EXPECT_EQ(gm->LineasDePuntos().penalizaciones, 0);
    gm->ReanudarJuego();
    gm->FuerzaFinPartida();
    EXPECT_FALSE(services->Match().registroEntradas.empty());  // the refused tap is no discrepancy
}

TEST_F(MatchTest, ARecordThatWouldNotGiveTheScoreShownIsNotLeft) {
    GameManager* gm = AbreYEmpieza({});
    // Points that no input gave: the replay of the record falls short of the score shown.
    SumaPuntos(*gm, 150);
    ASSERT_EQ(gm->GetPuntos(), 150);
    gm->FuerzaFinPartida();
    EXPECT_TRUE(services->Match().registroEntradas.empty());
    EXPECT_TRUE(services->Match().registroDeclaracion.empty());
}

// A first-use booster tip stops the match under it, and the booster it explains starts when it closes:
// the record of such a match still replays to the score shown, as the server checks it.
TEST_F(MatchTest, AMatchWithAFirstUseBoosterTipLeavesARecordTheServerAccepts) {
    struct Caso {
        int codigo;                  // the box code used through the window
        const char* tip;             // the tip its first use shows
        const pref::IntPref* visto;  // the key that says it was seen
    };
    for (Caso c : {Caso{1, "tutorialBolaDeOro", &pref::PrimeraVezBolaDeOro},
                   Caso{2, "tutorialMarcaLibre", &pref::PrimeraVezMarcaLibre},
                   Caso{3, "tutorialX2", &pref::PrimeraVezPuntos},
                   Caso{4, "tutorialTiempo", &pref::PrimeraVezTiempo}}) {
        SCOPED_TRACE(c.tip);
        // A seed whose dealt boxes hold the code.
        GameManager* gm = nullptr;
        int caja = 0;
        for (int seed = 1; seed <= 40 && !caja; ++seed) {
            TearDown();
            SetUp();
            services->StateForTests().boosters.usosBooster = 3;
            gm = AbreYEmpieza({.cartones = 3, .casino = 5, .seed = seed});
            for (int n = 1; n <= 3 && !caja; ++n)
                if (gm->Modelo()->CodigoCaja(n) == c.codigo) caja = n;
        }
        ASSERT_NE(caja, 0) << "no seed deals the code";
        c.visto->Set(0);
        Segundos(2);
        gm->BotonBoost(caja);
        Frame();
        Nodo("UsosBoosterComunes/panel/tiradaNormal/botonNormal")->button->onClick();
        Frame();
        lm::Node* tip = Nodo(std::string("boosterTutorial/") + c.tip);
        ASSERT_NE(tip, nullptr);
        ASSERT_TRUE(tip->ActiveInHierarchy());
        Segundos(4);  // read for a while: longer than a ball's countdown
        tip->Child("cerrar")->button->onClick();
        // Play to the end as a player would: the golden ball's pick, the free daub and the doubled points
        // come late in their countdowns, past where they would end had the tip not stopped them.
        Segundos(7);
        for (int i = 0; i < 240 && !gm->PartidaTerminada(); ++i) {
            const partida::Partida& p = *gm->Modelo();
            lm::Node* bola = Nodo("BolaDeOro/holder/bola1");
            if (p.BolaDeOroActiva() && !p.BolaDeOroElegida() && bola && bola->ActiveInHierarchy())
                bola->button->onClick();
            else if (Casilla* celda = CeldaAMarcar(*gm))
                celda->PulsaCasilla();
            Segundos(0.5f);
        }
        ASSERT_TRUE(gm->PartidaTerminada());
        EXPECT_TRUE(ElServidorLoAcepta(*gm, services->Match(), false));
    }
}

// Uses an advert granted are not the match's to prove: such a match leaves no record.
TEST_F(MatchTest, AVideoRewardInTheUseWindowLeavesNoRecord) {
    services->StateForTests().boosters.usosBooster = 0;
    GameManager* gm = AbreYEmpieza({.casino = 2});
    const int caja = CajaDeUsoComun(*gm);
    ASSERT_NE(caja, 0);
    gm->BotonBoost(caja);
    Frame();
    ASSERT_TRUE(gm->usosBoosterComunes->Visible());
    gm->usosBoosterComunes->VerVideoCB();
    EXPECT_FALSE(gm->ConRegistro());
    gm->FuerzaFinPartida();
    EXPECT_TRUE(services->Match().registroEntradas.empty());
}

// Codes left in the stored boxes 4..8 by an earlier match are not in the set-up: a use spent from stock
// lands past boxes 1..3 either way, so the record still gives the score shown.
TEST_F(MatchTest, StoredBoxesPastTheThirdDoNotKeepAMatchFromItsRecord) {
    services->StateForTests().boosters.usosBooster = 3;
    services->StateForTests().boosters.usosTiempo = 2;
    for (int n = 4; n <= 8; ++n)
        pref::Booster.Set(n, 9);
    GameManager* gm = Abre({.cartones = 3, .casino = 5, .seed = 7});
    lm::Node* cerrar = Nodo("SeleccionBoosters/panel/cerrar");
    ASSERT_NE(cerrar, nullptr);
    if (cerrar->ActiveInHierarchy()) cerrar->button->onClick();
    Segundos(5);
    const int caja = CajaDeUsoComun(*gm);
    ASSERT_NE(caja, 0);
    gm->BotonBoost(caja);
    Frame();
    Nodo("UsosBoosterComunes/panel/tiradaNormal/botonNormal")->button->onClick();
    Segundos(12);
    ASSERT_EQ(services->Boosters().usosTiempo, 1) << "no use was spent from stock";
    if (Casilla* celda = CeldaCantada(*gm)) celda->PulsaCasilla();
    Segundos(2);
    gm->FuerzaFinPartida();
    EXPECT_TRUE(ElServidorLoAcepta(*gm, services->Match(), true));
}
