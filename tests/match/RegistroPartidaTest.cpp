// The record a match screen leaves for a server that verifies: its replay gives the score shown, a quit
// replays as a quit, and a record that would not give the score shown is not left at all.
#include "MatchFixture.h"
#include "match/Casilla.h"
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

TEST_F(MatchTest, ARecordThatWouldNotGiveTheScoreShownIsNotLeft) {
    GameManager* gm = AbreYEmpieza({});
    // The screen's cell is made to hold the ball just called: the screen scores a daub the model, which
    // dealt that cell another number, judges a miss.
    Bola* b = BolaActual(*gm);
    ASSERT_NE(b, nullptr);
    Casilla* celda = CeldaCon(*gm, *b);
    int col = 0, idx = 0;
    if (gm->Modelo()->BuscaCelda(1, b->numero, col, idx) && col == celda->columna && idx == celda->indice)
        GTEST_SKIP() << "the first cell already held the ball";
    celda->PulsaCasilla();
    ASSERT_GT(gm->GetPuntos(), 0);
    gm->FuerzaFinPartida();
    EXPECT_TRUE(services->Match().registroEntradas.empty());
    EXPECT_TRUE(services->Match().registroDeclaracion.empty());
}
