// Booster boxes, bar rewards, the use window, the selection panel and the golden ball.
#include <stdexcept>

#include "MatchFixture.h"
#include "backend/PreferenceKeys.h"
#include "match/BotJugador.h"
#include "match/BotonBooster.h"
#include "match/SeleccionBoosters.h"
#include "match/UsosBoosterComunes.h"

namespace {
// A box stores the kind's number plus one, which leaves 0 free to mean an empty box; the kind
// numbered 2 is stored as 3.
int Codigo(TipoBooster t) {
    return static_cast<int>(t) + 1;
}
}  // namespace

TEST_F(MatchTest, BoxesFillFromTheListAndOverwriteBoxOneWhenFull) {
    GameManager* gm = Abre({.casino = 5});
    ASSERT_NE(gm->Modelo(), nullptr);
    const auto& lista = gm->Modelo()->ListaBoosters();
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(pref::Booster.Get(n), Codigo(lista[static_cast<size_t>(n)]));
        EXPECT_EQ(gm->Modelo()->CodigoCaja(n), pref::Booster.Get(n));
    }
    // Three boosters taken from the list, the newest on top of the stack, which shows it.
    EXPECT_EQ(gm->Modelo()->Pila(), (std::vector<TipoBooster>{lista[3], lista[2], lista[1]}));
    EXPECT_EQ(gm->Modelo()->PilaArriba(), lista[3]);

    // Boxes that already hold codes: box 1 is overwritten three times and ends with entry 3.
    TearDown();
    SetUp();
    // Seeded after the fresh setup and before the match opens, because opening is what fills the
    // boxes. With three non-zero codes there is no free box, and boxes 2 and 3 must keep their 7
    // and 5.
    pref::Booster.Set(1, 9);
    pref::Booster.Set(2, 7);
    pref::Booster.Set(3, 5);
    gm = Abre({.casino = 5});
    EXPECT_EQ(pref::Booster.Get(1), Codigo(gm->Modelo()->ListaBoosters()[3]));
    EXPECT_EQ(gm->Modelo()->CodigoCaja(1), pref::Booster.Get(1));
    EXPECT_EQ(pref::Booster.Get(2), 7);
    EXPECT_EQ(pref::Booster.Get(3), 5);
}

TEST_F(MatchTest, LowCasinosAndCompulsoryBoostersResetTheBoxes) {
    // Either condition is enough for the reset: a low casino without compulsory boosters, or a
    // higher casino with them.
    for (auto [casino, obligatorios] : {std::pair{2, false}, std::pair{6, true}}) {
        TearDown();
        SetUp();
        flags->boostersObligatorios = obligatorios;
        pref::Booster.Set(1, 9);
        pref::Booster.Set(5, 9);
        GameManager* gm = Abre({.casino = casino});
        // Box 5 lies beyond the three that opening refills, so its 9 turning into 0 shows the
        // reset itself.
        EXPECT_EQ(pref::Booster.Get(5), 0);
        EXPECT_EQ(pref::Booster.Get(1), Codigo(gm->Modelo()->ListaBoosters()[1]));
        // The panel button is disabled by compulsory boosters, not by the low casino: it stays
        // usable in the casino 2 case.
        EXPECT_EQ(Nodo("zonaBoosters/abrirPanelBoosters")->Button().interactable, !obligatorios);
    }
}

TEST_F(MatchTest, BoxPressesByCode) {
    struct Caso {
        int codigo;
        bool trasElFinal;    // the clock already reached zero
        bool ventana;        // the use window opens
        TipoBooster tipo;    // ...for this kind
        const char* cadena;  // what the press records
    };
    // Codes 4 and 6 appear before and after the end, so the same box is seen to open the window
    // while time remains and to do nothing once it is gone.
    for (Caso c : {Caso{1, false, true, TipoBooster::bolaDeOro, "x"}, Caso{4, true, false, {}, ""},
                   Caso{4, false, true, TipoBooster::boosterTiempo, "x"},
                   Caso{6, false, true, TipoBooster::doblePuntos, "x"}, Caso{6, true, false, {}, ""},
                   Caso{5, true, false, {}, ""}}) {
        SCOPED_TRACE(testing::Message() << "code " << c.codigo << " after end " << c.trasElFinal);
        TearDown();
        SetUp();
        services->StateForTests().boosters.usosBooster = 3;
        GameManager* gm = AbreYEmpieza({.casino = 6});
        PonCaja(*gm, 2, c.codigo);
        if (c.trasElFinal) {
            partida::PruebaDePartida::SinTiempoAnadido(*gm->Modelo());
        }
        // Read before the press, so a time booster that still took effect after the end would show
        // up as a difference.
        const float reloj = gm->Modelo()->Reloj();
        gm->BotonBoost(2);
        EXPECT_EQ(gm->usosBoosterComunes->Visible(), c.ventana);
        EXPECT_EQ(gm->Modelo()->VentanaAbierta(), c.ventana);
        if (c.ventana) {
            EXPECT_EQ(gm->usosBoosterComunes->boosterSeleccionado, c.tipo);
            EXPECT_TRUE(gm->tiempoParado);
            // The record holds the number of the kind in the box, without the extra one that box
            // codes carry.
            EXPECT_EQ(pref::cadenaBoosters.Get(), std::to_string(static_cast<int>(gm->boost2->tipoBooster)));
        } else {
            EXPECT_EQ(pref::cadenaBoosters.Get(), "");
            EXPECT_FLOAT_EQ(gm->Modelo()->Reloj(), reloj);  // no time added
            // A refused press must leave no entry in the model's input list either; this match has
            // had no other input, so the list is still empty.
            EXPECT_TRUE(gm->Modelo()->Entradas().empty());
        }
    }
}

TEST_F(MatchTest, TripleAndDoublePointsExcludeEachOther) {
    GameManager* gm = AbreYEmpieza({.casino = 6});
    Dispara(*gm, TipoBooster::doblePuntos);
    EXPECT_TRUE(gm->DoblePuntosActivo());
    PonCaja(*gm, 1, 8);
    gm->BotonBoost(1);
    EXPECT_FALSE(gm->TriplePuntosActivo());
    EXPECT_FALSE(gm->Modelo()->TriplePuntos());
    EXPECT_EQ(gm->mensajesMarcas->GetText(), "yaTienesMultiplicador");
    EXPECT_EQ(pref::cadenaBoosters.Get(), "");
    // Extending double points adds 10 s (the model counts the activations).
    float resto = gm->Modelo()->RestanteDoblePuntos();
    // The second activation extends the first instead of restarting it: 7 s left would become 17,
    // not 10.
    Dispara(*gm, TipoBooster::doblePuntos);
    EXPECT_FLOAT_EQ(gm->Modelo()->RestanteDoblePuntos(), resto + 10);
    Segundos(21);
    EXPECT_FALSE(gm->DoblePuntosActivo());
    // Box 1 still holds code 8, since the refused press did not use it up.
    gm->BotonBoost(1);
    EXPECT_TRUE(gm->TriplePuntosActivo());
    Dispara(*gm, TipoBooster::doblePuntos);
    EXPECT_FALSE(gm->DoblePuntosActivo());
    EXPECT_EQ(gm->mensajesMarcas->GetText(), "yaTienesMultiplicador");
}

TEST_F(MatchTest, ABarRewardWithEveryBoxFreeGivesAnotherReward) {
    GameManager* gm = AbreYEmpieza({.casino = 6});
    const partida::Partida& p = *gm->Modelo();
    for (int n = 1; n <= 3; ++n)
        partida::PruebaDePartida::BoosterGratis(p);
    // The helper changes the model; the screen's boxes pick up the free state in Update, so it
    // must run before isFree is read.
    gm->Update();
    EXPECT_TRUE(gm->boost1->isFree && gm->boost2->isFree && gm->boost3->isFree);
    // With the three boxes already free, a further free booster has nowhere to go. The reward
    // count has to rise by one or more, which shows that another reward was handed out in its
    // place.
    int antes = partida::PruebaDePartida::Regalos(p);
    partida::PruebaDePartida::BoosterGratis(p);
    gm->Update();
    EXPECT_GE(partida::PruebaDePartida::Regalos(p), antes + 1);
    EXPECT_TRUE(p.CajaGratis(1) && p.CajaGratis(2) && p.CajaGratis(3));
    EXPECT_TRUE(gm->boost1->isFree && gm->boost2->isFree && gm->boost3->isFree);
}

TEST_F(MatchTest, FirstMatchRewardsFollowTheGuidedRhythm) {
    partida::Configuracion c;
    c.casino = 6;
    c.primeraPartida = true;
    partida::Partida p(c);
    std::vector<bool> gratis;
    for (int i = 0; i < 8; ++i) {
        // Clearing the free boxes before each reward means that a free box 1 afterwards comes from
        // this reward and not from an earlier one.
        partida::PruebaDePartida::SinCajasGratis(p);
        partida::PruebaDePartida::RegaloConseguido(p);
        gratis.push_back(p.CajaGratis(1));
    }
    // Rewards 1, 4 and 8 free the box; the five between them do not.
    EXPECT_EQ(gratis, (std::vector<bool>{true, false, false, true, false, false, false, true}));
}

TEST_F(MatchTest, TheUseWindowViewsCountdownAndRecords) {
    // No uses and a paid box: the no-uses view, no countdown; closing gives the clock back.
    services->StateForTests().boosters.usosBooster = 0;
    GameManager* gm = AbreYEmpieza({.casino = 6});
    UsosBoosterComunes* v = gm->usosBoosterComunes;
    PonCaja(*gm, 1, 1);
    gm->BotonBoost(1);
    EXPECT_TRUE(v->sinBoosters->ActiveSelf());
    EXPECT_FALSE(v->cuentaAtras.Running());
    v->TiraBooster();  // nothing on offer: nothing is spent or fired
    EXPECT_EQ(services->Boosters().usosBooster, 0);
    EXPECT_FALSE(gm->BolaDeOroActiva());
    Nodo("UsosBoosterComunes/panel/cerrar")->button->onClick();
    EXPECT_FALSE(v->Visible());
    EXPECT_FALSE(gm->Modelo()->VentanaAbierta());
    EXPECT_FALSE(gm->tiempoParado);
    EXPECT_EQ(pref::number_boosters_not_used.Get(), 1);

    // A free box: the use costs nothing and records nothing.
    partida::PruebaDePartida::CajaGratis(*gm->Modelo(), 1);
    pref::cadenaBoosters.Set("");
    gm->BotonBoost(1);
    EXPECT_TRUE(v->tiradaNormal->ActiveSelf());
    EXPECT_TRUE(v->botonFree->ActiveSelf());
    v->TiraBooster();
    EXPECT_EQ(services->Boosters().usosBooster, 0);
    EXPECT_EQ(gm->Modelo()->Usos(), 0);
    EXPECT_EQ(pref::cadenaBoosters.Get(), "");
    // A free use also raises the not-used count, from 1 to 2, although the booster fires.
    EXPECT_EQ(pref::number_boosters_not_used.Get(), 2);
    EXPECT_TRUE(gm->BolaDeOroActiva());  // the golden ball owns the clock now
    EXPECT_TRUE(gm->tiempoParado);
    Segundos(10.2f);  // no pick: the model ends it when its choice runs out
    EXPECT_FALSE(gm->BolaDeOroActiva());
    EXPECT_FALSE(gm->tiempoParado);

    // A paid use with uses: the window times out after 10 s and lets the clock run.
    TearDown();
    SetUp();
    services->StateForTests().boosters.usosBooster = 2;
    gm = AbreYEmpieza({.casino = 6});
    v = gm->usosBoosterComunes;
    PonCaja(*gm, 2, 3);
    gm->BotonBoost(2);
    EXPECT_TRUE(v->cuentaAtras.Running());
    // 9.9 s and then 0.3 s more put the two checks on either side of the 10 s limit.
    Segundos(9.9f);
    EXPECT_TRUE(v->Visible());
    Segundos(0.3f);
    EXPECT_FALSE(v->Visible());
    EXPECT_FALSE(gm->Modelo()->VentanaAbierta());
    EXPECT_FALSE(gm->tiempoParado);
    EXPECT_EQ(pref::number_boosters_not_used.Get(), 1);
    // Timing out costs nothing: the balance stays at 2, and the offer is counted as not used.
    EXPECT_EQ(gm->Modelo()->Usos(), 2);
}

TEST_F(MatchTest, AUseFromTheWindowSpendsOnceAndRefillsItsBox) {
    services->StateForTests().boosters.usosBooster = 2;
    flags->nuevoGamePlay = true;
    GameManager* gm = AbreYEmpieza({.casino = 6});
    PonCaja(*gm, 2, 3);
    gm->BotonBoost(2);
    Nodo("UsosBoosterComunes/panel/tiradaNormal/botonNormal")->button->onClick();
    // The model and the player's balance each lose the one use; the box takes the next booster.
    EXPECT_EQ(gm->Modelo()->Usos(), 1);
    EXPECT_EQ(services->Boosters().usosBooster, 1);
    EXPECT_EQ(Nodo("usosBoosterTxt")->GetText(), "1");
    EXPECT_TRUE(gm->DoblePuntosActivo());
    EXPECT_TRUE(gm->Modelo()->DoblePuntos());
    EXPECT_FALSE(gm->usosBoosterComunes->Visible());
    EXPECT_EQ(pref::Booster.Get(2), gm->Modelo()->CodigoCaja(2));
    EXPECT_NE(gm->Modelo()->CodigoCaja(2), 0);
}

TEST_F(MatchTest, TheFirstUsePageHoldsTheOfferUntilItIsRead) {
    services->StateForTests().boosters.usosBooster = 1;
    GameManager* gm = AbreYEmpieza({.casino = 1});
    // Marks the page as unread after the match has opened, so that the next press shows it.
    pref::tutorialBoostersObligatorios.Set(0);
    UsosBoosterComunes* v = gm->usosBoosterComunes;
    PonCaja(*gm, 1, 1);
    gm->BotonBoost(1);
    ASSERT_TRUE(v->tutorial->ActiveSelf());
    // Longer than the 10 s countdown, so a window still open shows that the countdown has not
    // begun.
    Segundos(15);
    EXPECT_TRUE(v->Visible());
    EXPECT_TRUE(gm->Modelo()->VentanaAbierta());
    Nodo("UsosBoosterComunes/panel/tutorial/continuar")->button->onClick();
    // The full 10 s count from the continue button, whatever time the page took: still open at 9.9
    // s, closed at 10.2 s.
    Segundos(9.9f);
    EXPECT_TRUE(v->Visible());
    Segundos(0.3f);
    EXPECT_FALSE(v->Visible());
    EXPECT_FALSE(gm->Modelo()->VentanaAbierta());
}

TEST_F(MatchTest, SpendingAUseTakesStockInOrderOrStoresZero) {
    services->StateForTests().boosters.usosBooster = 3;
    // A single double-points booster in stock lets the first spend find something and the second
    // find nothing.
    services->StateForTests().boosters.usosDoblePuntos = 1;
    GameManager* gm = AbreYEmpieza({.casino = 6});
    UsosBoosterComunes* v = gm->usosBoosterComunes;
    for (int n = 1; n <= 8; ++n)
        pref::Booster.Set(n, n <= 3 ? 1 : 0);
    v->RestarUsoBooster();
    // Boxes 1 to 3 are taken, so the code goes to box 4, the first empty one. The stock falls from
    // 1 to 0 and the balance from 3 to 2.
    EXPECT_EQ(pref::Booster.Get(4), 3);
    EXPECT_EQ(services->Boosters().usosDoblePuntos, 0);
    EXPECT_EQ(services->Boosters().usosBooster, 2);
    v->RestarUsoBooster();  // all stock at 0
    // With no stock left the use is still charged, 2 to 1, but box 5 gets no code.
    EXPECT_EQ(pref::Booster.Get(5), 0);
    EXPECT_EQ(services->Boosters().usosBooster, 1);
    EXPECT_EQ(Nodo("usosBoosterTxt")->GetText(), "1");
}

TEST_F(MatchTest, SelectionBeforeTheMatchFillsTheBoxesAndStartsOnce) {
    services->StateForTests().boosters.usosBolaDeOro = 3;
    services->StateForTests().boosters.usosTriplePuntos = 2;
    GameManager* gm = Abre({.casino = 6});
    SeleccionBoosters* sel = lm::SceneManager::Get().Active()->GetController<SeleccionBoosters>();
    ASSERT_NE(sel, nullptr);
    EXPECT_TRUE(sel->DebeMostrarseAlAbrir()) << (gm->seleccionBoosters == sel);
    ASSERT_TRUE(sel->Visible());
    EXPECT_TRUE(gm->numerosCarton.empty());
    // Longer than the 3.6 s that start the match after the panel closes, so it is the open panel
    // that holds the start back.
    Segundos(5);
    EXPECT_FALSE(gm->GetGameStarted());
    for (int i = 0; i < 3; ++i)
        sel->SumarBolaDeOro();
    sel->SumarBolaDeOro();  // the stock is 3
    EXPECT_EQ(sel->cuentaBolaDeOro, 3);
    sel->SumarTriplePuntos();
    // Three golden balls and one triple make four, the limit; the stock of 2 would have allowed
    // this one.
    sel->SumarTriplePuntos();  // a fifth choice: refused with the message
    EXPECT_EQ(sel->cuentaGeneral, 4);
    EXPECT_TRUE(sel->mensaje->ActiveSelf());
    sel->Cerrar();
    // The triple was the fourth choice, so its code 8 lands in box 4, after the three golden
    // balls.
    EXPECT_EQ(pref::Booster.Get(4), 8);
    EXPECT_FALSE(sel->Visible());
    // A card has 24 numbers, 25 cells less the free centre. They are dealt once the panel closes.
    ASSERT_EQ(gm->numerosCarton.size(), 24u);
    // The numbers and the stack are copied, so a second deal would differ from the copies; the
    // model is kept as a pointer, so a replacement would show as another address.
    std::vector<ParNumero> cartas = gm->numerosCarton;
    const partida::Partida* modelo = gm->Modelo();
    const std::vector<TipoBooster> pila = modelo->Pila();
    gm->TerminadaSeleccionDeBoosters();  // a second start changes nothing
    gm->TutorialSiguiente();
    EXPECT_EQ(gm->numerosCarton, cartas);
    EXPECT_EQ(gm->Modelo(), modelo);
    EXPECT_EQ(gm->Modelo()->Pila(), pila);
    Segundos(3.6f);
    EXPECT_TRUE(gm->GetGameStarted());
}

TEST(GenerateRandom, ErrorsAndDistinctValues) {
    struct Caso {
        int count, min, max;
        bool valido;
    };
    // The upper bound is exclusive: 4 values from 0 to 4 just fit, 5 do not, and 3 to 3 is an
    // empty range. A count of 0 is valid and gives an empty list.
    for (Caso c : {Caso{4, 0, 10, true}, Caso{4, 0, 4, true}, Caso{0, 0, 3, true}, Caso{5, 0, 4, false},
                   Caso{1, 3, 3, false}, Caso{-1, 0, 5, false}, Caso{2, 5, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.min << " " << c.max);
        if (!c.valido) {
            EXPECT_THROW(BolaDeOroManager::GenerateRandom(c.count, c.min, c.max), std::invalid_argument);
            continue;
        }
        std::vector<int> v = BolaDeOroManager::GenerateRandom(c.count, c.min, c.max);
        ASSERT_EQ(static_cast<int>(v.size()), c.count);
        std::set<int> s(v.begin(), v.end());
        EXPECT_EQ(s.size(), v.size());
        for (int x : v) {
            EXPECT_GE(x, c.min);
            EXPECT_LT(x, c.max);
        }
    }
    // The table already demands the throw for these arguments; this part looks at the text of the
    // message.
    try {
        BolaDeOroManager::GenerateRandom(5, 0, 4);
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Range 0 to 4 (4 values), or count 5 is illegal");
    }
    // Floyd's sampling then a Fisher-Yates shuffle, in that order of draws.
    lm::Random::Shared().Seed(42);
    // The function draws from the shared generator. A second generator with the same seed replays
    // those draws, so the expected list depends on their number and order.
    std::vector<int> v = BolaDeOroManager::GenerateRandom(3, 0, 10);
    lm::Random r(42);
    std::vector<int> esperado;
    // Picks 3 of 10, with i going 7, 8, 9. A draw that is already in the list is replaced by i,
    // which no earlier round could have added: draws of 3 and 3 give 3 and then 8.
    for (int i = 7; i < 10; ++i) {
        int x = r.Range(0, i);
        esperado.push_back(std::find(esperado.begin(), esperado.end(), x) == esperado.end() ? x : i);
    }
    // Two more draws shuffle the three values, swapping the last place first and then the middle
    // one.
    for (int j = 3; j >= 2; --j)
        std::swap(esperado[r.Range(0, j - 1)], esperado[j - 1]);
    EXPECT_EQ(v, esperado);
}

TEST_F(MatchTest, GoldenBallOffersUndaubedCellsAndScoresThePick) {
    GameManager* gm = AbreYEmpieza({.casino = 6});
    BolaDeOroManager* oro = gm->bolaDeOroManager;
    Dispara(*gm, TipoBooster::bolaDeOro);
    ASSERT_TRUE(oro->bolaDeOroactiva);
    EXPECT_TRUE(gm->tiempoParado);
    for (Casilla* c : {oro->uno, oro->dos, oro->tres, oro->cuatro}) {
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->yaPulsada);
        EXPECT_EQ(c->carton, 1);
    }
    ASSERT_GT(gm->Modelo()->CandidatosBolaDeOro(), 3);
    Casilla* elegida = oro->uno;
    oro->BolaPulsada(0);
    // Picking an offer calls its number at once; the daub comes with the tap below.
    EXPECT_TRUE(gm->NumeroUsado(elegida->Par()));
    EXPECT_TRUE(oro->marcaAhora->ActiveSelf());
    elegida->PulsaCasilla();
    EXPECT_EQ(gm->GetPuntos(), 150);
    EXPECT_FALSE(oro->bolaDeOroactiva);
    EXPECT_FALSE(gm->tiempoParado);
    // The picked number is not called again by the ball order.
    for (int i = 0; i < 60 * 40; ++i)
        Frame();
    EXPECT_EQ(std::count(gm->numerosUsadosBolas.begin(), gm->numerosUsadosBolas.end(), elegida->Par()), 1);
}

TEST_F(MatchTest, GoldenBallWrongTapEndsItWithoutPenalty) {
    GameManager* gm = AbreYEmpieza({.casino = 6});
    Dispara(*gm, TipoBooster::bolaDeOro);
    BolaDeOroManager* oro = gm->bolaDeOroManager;
    oro->BolaPulsada(0);
    Casilla* otra = oro->dos;
    otra->PulsaCasilla();
    // The second offer is tapped instead of the picked one. The booster is lost, but the cell
    // stays undaubed and no penalty is added.
    EXPECT_EQ(gm->LineasDePuntos().penalizaciones, 0);
    EXPECT_FALSE(otra->yaPulsada);
    EXPECT_FALSE(oro->bolaDeOroactiva);
}

TEST_F(MatchTest, DoubleGoldenBallStepByStep) {
    GameManager* gm = AbreYEmpieza({.casino = 6});
    BolaDeOroManager* oro = gm->bolaDeOroManager;
    PonCaja(*gm, 1, 7);
    gm->BotonBoost(1);
    ASSERT_TRUE(oro->boladoble);
    // Both cells are saved up front: the first offer becomes the extra pick and the second the
    // ordinary one, and the daubs below come in the reverse order.
    Casilla* extra = oro->uno;
    Casilla* normal = oro->dos;
    oro->BolaPulsada(0);  // the extra pick
    EXPECT_EQ(oro->numeroSeleccionado2, extra->numero);
    EXPECT_TRUE(oro->holder->ActiveSelf());
    oro->BolaPulsada(1);  // the ordinary pick
    EXPECT_EQ(oro->numeroSeleccionado, normal->numero);
    normal->PulsaCasilla();
    EXPECT_TRUE(oro->bolaDeOroactiva);  // the first daub only turns the double off
    EXPECT_FALSE(gm->Modelo()->BolaDeOroDoble());
    extra->PulsaCasilla();
    EXPECT_FALSE(oro->bolaDeOroactiva);
    // Two daubs of 150 each.
    EXPECT_EQ(gm->GetPuntos(), 300);
    EXPECT_FALSE(gm->tiempoParado);
}

TEST_F(MatchTest, GoldenBallWithNoCandidateSaysSoAndGivesTheClockBack) {
    GameManager* gm = AbreYEmpieza({.casino = 6});
    // Daubs the 24 numbers of the card: five in each column but the middle one, which has four
    // around the free centre.
    for (int col = 0; col < 5; ++col)
        for (int i = 0; i < (col == 2 ? 4 : 5); ++i)
            MarcaCeldas(*gm, {{col, i}});
    int usos = services->Boosters().usosBooster;
    Dispara(*gm, TipoBooster::bolaDeOro);
    BolaDeOroManager* oro = gm->bolaDeOroManager;
    EXPECT_EQ(gm->Modelo()->CandidatosBolaDeOro(), 0);
    EXPECT_EQ(oro->uno, nullptr);
    EXPECT_TRUE(Nodo("BolaDeOro/holder/sinCandidatos")->ActiveSelf());
    Segundos(1.6f);
    EXPECT_FALSE(oro->bolaDeOroactiva);
    EXPECT_FALSE(gm->tiempoParado);
    EXPECT_EQ(services->Boosters().usosBooster, usos);
}

TEST_F(MatchTest, AFreeDaubWithNoUndaubedCellEndsInsteadOfHoldingTheClock) {
    // The first free daub to run out would wait for a tap; with every cell daubed none can come.
    GameManager* gm = AbreYEmpieza({.casino = 6});
    // Deleting this preference makes the free daub count as the player's first, the kind that
    // waits for a tap when its time runs out.
    pref::mostrarGato.Delete();
    for (int col = 0; col < 5; ++col)
        for (int i = 0; i < (col == 2 ? 4 : 5); ++i)
            MarcaCeldas(*gm, {{col, i}});
    Dispara(*gm, TipoBooster::marcaLibre);
    Segundos(11);
    EXPECT_FALSE(gm->MarcaLibreActiva());
    EXPECT_FALSE(gm->tiempoParado);
    const float reloj = gm->SegundosRestantes();
    Segundos(1);
    EXPECT_LT(gm->SegundosRestantes(), reloj);
}

TEST_F(MatchTest, TheBotGivesAFreeDaubAfterAClaimTheTapItWaitsFor) {
    // A claimed pattern's cells shine gold; the bot must not take them for the golden ball's marking.
    GameManager* gm = AbreYEmpieza({.casino = 2});
    // The first cell of the five columns makes a full row, so the claim below counts one bingo.
    MarcaCeldas(*gm, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    gm->Reclama();
    ASSERT_EQ(gm->LineasDePuntos().bingosTotales, 1);
    BotJugador::Opciones o;
    o.conduce = false;
    o.imprimeResumen = false;
    o.salirAlTerminar = false;
    o.maxBoosters = 0;
    BotJugador::Instala(o);
    Dispara(*gm, TipoBooster::marcaLibre);
    ASSERT_TRUE(gm->MarcaLibreActiva());
    Segundos(4);
    EXPECT_FALSE(gm->MarcaLibreActiva());
    // The free daub took an undaubed cell for its 150 (the bot may daub a ball called after it too).
    EXPECT_EQ(gm->LineasDePuntos().penalizaciones, 0);
    EXPECT_GE(gm->GetPuntos(), 1000 + 150);
}

TEST_F(MatchTest, FreeDaubMarksAnyCellForOneHundredFifty) {
    GameManager* gm = AbreYEmpieza({.casino = 6});
    Dispara(*gm, TipoBooster::marcaLibre);
    EXPECT_TRUE(gm->MarcaLibreActiva());
    EXPECT_TRUE(gm->tiempoParado);
    gm->PausePulsado();  // ignored during the free daub
    EXPECT_FALSE(gm->pauseManager->Visible());
    Casilla* c = nullptr;
    // Leaves the last cell whose number has not been called. Outside a free daub such a tap would
    // be a mistake, so the 150 points come from the booster.
    for (Casilla* x : gm->casillasG)
        if (!gm->NumeroUsado(x->Par())) c = x;
    ASSERT_NE(c, nullptr);
    c->PulsaCasilla();
    EXPECT_TRUE(c->yaPulsada);
    EXPECT_EQ(gm->GetPuntos(), 150);
    EXPECT_FALSE(gm->MarcaLibreActiva());
    EXPECT_FALSE(gm->tiempoParado);
}

TEST_F(MatchTest, AWindowClosedAfterTheMatchEndedLeavesTheClockStopped) {
    services->StateForTests().boosters.usosBooster = 0;
    GameManager* gm = AbreYEmpieza({.casino = 6});
    UsosBoosterComunes* v = gm->usosBoosterComunes;
    PonCaja(*gm, 1, 1);
    gm->BotonBoost(1);  // no uses: the window waits for its close button
    ASSERT_TRUE(v->sinBoosters->ActiveSelf());
    // The match ends while the window is still open. Closing it normally restarts the clock, and
    // that must not happen to a finished match.
    gm->FuerzaFinPartida();
    ASSERT_TRUE(gm->gameEnded);
    Nodo("UsosBoosterComunes/panel/cerrar")->button->onClick();
    EXPECT_FALSE(v->Visible());
    EXPECT_TRUE(gm->tiempoParado);
}
