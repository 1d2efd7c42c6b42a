// The match model on its own: rules driven by inputs and time, the replay of a recorded match, the
// replays that must be refused, the input list's encoding, and the outcome rule.
#include <gtest/gtest.h>

#include <functional>

#include "PruebaDePartida.h"
#include "match/modelo/BotPartida.h"
#include "match/modelo/Partida.h"
#include "match/modelo/Registro.h"
#include "match/modelo/Resultado.h"

using namespace partida;

namespace {

Configuracion Config(int32_t semilla, int casino, int cartones) {
    Configuracion c;
    c.semilla = semilla;
    c.casino = casino;
    c.cartones = cartones;
    c.partidasJugadas = 4;
    c.objetivoRival = 2500 * cartones;
    c.usosBooster = 3;
    c.stockBoosters[1] = 3;
    return c;
}

// A bot match played on the model: its set-up and its recorded inputs.
struct Grabada {
    Configuracion config;
    std::vector<Entrada> entradas;
    Resumen resumen;
    int rival = 0;
};

Grabada Graba(int32_t semilla, int casino, int cartones) {
    Grabada g;
    g.config = Config(semilla, casino, cartones);
    BotPartida::Opciones o;
    o.probPagar = 1;  // every window's use is paid for: the replays below take uses away
    Partida p = BotPartida::JuegaSolo(g.config, o);
    g.entradas = p.Entradas();
    g.resumen = p.ResumenPartida();
    g.rival = p.PuntosRival();
    return g;
}

// Advances `p` until `hecho` holds, in frames (bounded).
bool Hasta(Partida& p, const std::function<bool()>& hecho, double limite = 200) {
    for (double t = 0; t < limite && !hecho(); t += 1.0 / 60)
        p.Avanza(1.0 / 60);
    return hecho();
}

// The cell of card 1 holding `numero`.
Entrada MarcaNumero(const Partida& p, int numero, int carton = 1) {
    int col = 0, idx = 0;
    EXPECT_TRUE(p.BuscaCelda(carton, numero, col, idx));
    return Entrada::Marcar(carton, col, idx);
}

// A card-1 number that will not be called for a while.
int NumeroNoCantado(const Partida& p) {
    for (int col = 0; col < 5; ++col)
        for (int i = 0; i < (col == 2 ? 4 : 5); ++i) {
            const Celda& c = p.CartonDe(1).columnas[col][i];
            if (!c.marcada && !p.Cantado(c.numero)) return c.numero;
        }
    return 0;
}

}  // namespace

TEST(ModeloPartida, ReplayGivesTheSameScoreLineByLine) {
    for (int cartones = 1; cartones <= 3; ++cartones)
        for (int32_t semilla : {88301, 73519, -7}) {
            SCOPED_TRACE(testing::Message() << "seed " << semilla << " cards " << cartones);
            Grabada g = Graba(semilla, 5, cartones);
            ASSERT_GT(g.resumen.marcasCorrectas, 5);
            Repeticion r = RepitePartida(g.config, g.entradas);
            ASSERT_TRUE(r.aceptada) << r.motivo;
            EXPECT_EQ(r.resumen, g.resumen);
            EXPECT_EQ(r.puntosRival, g.rival);
            // Through the text encoding, as the server receives it.
            Repeticion v = VerificaPartida(g.config, CodificaEntradasTexto(g.entradas), g.resumen);
            EXPECT_TRUE(v.aceptada) << v.motivo;
            EXPECT_TRUE(
                VerificaPuntos(g.config, CodificaEntradasTexto(g.entradas), g.resumen.puntosAcumulados)
                    .aceptada);
            // A client that posts more than its inputs give is refused.
            Repeticion mas =
                VerificaPuntos(g.config, CodificaEntradasTexto(g.entradas), g.resumen.puntosAcumulados + 150);
            EXPECT_FALSE(mas.aceptada);
            EXPECT_NE(mas.motivo.find("score"), std::string::npos);
        }
}

TEST(ModeloPartida, ReplayDoesNotDependOnHowTimeIsCutIntoFrames) {
    Grabada g = Graba(4242, 5, 3);
    for (double dt : {1.0 / 30, 1.0 / 144, 0.25}) {
        Partida p(g.config);
        size_t i = 0;
        while (!p.Terminada() && p.Tiempo() < 600) {
            while (i < g.entradas.size() &&
                   g.entradas[i].tiempoUs <= p.TiempoUs() + static_cast<int64_t>(dt * 1e6)) {
                p.AvanzaHastaUs(g.entradas[i].tiempoUs);
                ASSERT_TRUE(p.Aplica(g.entradas[i]));
                ++i;
            }
            p.Avanza(dt);
        }
        EXPECT_EQ(p.ResumenPartida(), g.resumen) << "dt " << dt;
    }
}

TEST(ModeloPartida, TamperedReplaysAreRefused) {
    const Grabada g = Graba(88301, 5, 3);
    using Cambio = std::function<bool(std::vector<Entrada>&, Configuracion&)>;
    auto primera = [](std::vector<Entrada>& es, TipoEntrada t) -> Entrada* {
        for (Entrada& e : es)
            if (e.tipo == t) return &e;
        return nullptr;
    };
    struct Caso {
        const char* nombre;
        Cambio cambio;
    };
    const Caso casos[] = {
        {"a daub on a number never called",
         [&](std::vector<Entrada>& es, Configuracion& c) {
             // The first daub moves to a card-1 cell whose number no ball of the match calls.
             Partida p(c);
             for (const Entrada& x : es) {
                 p.AvanzaHastaUs(x.tiempoUs);
                 p.Aplica(x);
             }
             p.AvanzaHasta(600);
             Entrada* e = primera(es, TipoEntrada::marcar);
             Entrada otra = MarcaNumero(p, NumeroNoCantado(p));
             otra.tiempoUs = e->tiempoUs;
             *e = otra;
             return true;
         }},
        {"a daub before its ball",
         [&](std::vector<Entrada>& es, Configuracion&) {
             for (Entrada& x : es)
                 if (x.tipo == TipoEntrada::marcar && x.tiempoUs > 20000000) {
                     Entrada y = x;
                     y.tiempoUs = 3600000;
                     es.erase(std::find(es.begin(), es.end(), x));
                     es.insert(es.begin(), y);
                     return true;
                 }
             return false;
         }},
        {"a claim of an unfinished pattern",
         [&](std::vector<Entrada>& es, Configuracion&) {
             Entrada claim = Entrada::De(TipoEntrada::reclamar);
             claim.tiempoUs = 5000000;
             es.insert(
                 std::upper_bound(es.begin(), es.end(), claim,
                                  [](const Entrada& a, const Entrada& b) { return a.tiempoUs < b.tiempoUs; }),
                 claim);
             return true;
         }},
        {"a booster with no use left",
         [&](std::vector<Entrada>& es, Configuracion& c) {
             c.usosBooster = 0;
             return primera(es, TipoEntrada::usarVentana) != nullptr;
         }},
        {"added time never earned",
         [&](std::vector<Entrada>& es, Configuracion&) {
             // The stack's top pressed again and again, as if it held time boosters.
             Entrada pila = Entrada::De(TipoEntrada::pila);
             for (int k = 0; k < 12; ++k) {
                 pila.tiempoUs = 6000000 + k * 1000;
                 es.insert(es.begin() + k, pila);
             }
             std::stable_sort(es.begin(), es.end(),
                              [](const Entrada& a, const Entrada& b) { return a.tiempoUs < b.tiempoUs; });
             return true;
         }},
        {"a changed seed",
         [&](std::vector<Entrada>&, Configuracion& c) {
             c.semilla += 1;
             return true;
         }},
        {"a truncated input list",
         [&](std::vector<Entrada>& es, Configuracion&) {
             es.resize(es.size() / 2);
             return true;
         }},
        {"a reordered input list",
         [&](std::vector<Entrada>& es, Configuracion&) {
             std::swap(es[3], es[es.size() - 3]);
             return true;
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        std::vector<Entrada> es = g.entradas;
        Configuracion c = g.config;
        ASSERT_TRUE(caso.cambio(es, c));
        Repeticion v = VerificaPartida(c, CodificaEntradasTexto(es), g.resumen);
        EXPECT_FALSE(v.aceptada);
        EXPECT_FALSE(v.motivo.empty());
    }
}

TEST(ModeloPartida, MalformedOrHugeInputListsAreRefused) {
    const Grabada g = Graba(73519, 3, 1);
    const std::string bien = CodificaEntradas(g.entradas);
    std::vector<Entrada> es;
    ASSERT_TRUE(DecodificaEntradas(bien, es));
    EXPECT_EQ(es, g.entradas);

    std::vector<Entrada> muchas(kMaxEntradas + 1, Entrada::De(TipoEntrada::reclamar));
    const std::string casos[] = {
        "",
        "LM",
        std::string("XX\x01\x00", 4),
        std::string("LM\x02\x00", 4),                                            // an unknown version
        bien.substr(0, bien.size() - 1),                                         // cut short
        bien + "x",                                                              // trailing bytes
        std::string("LM\x01\x01", 4) + static_cast<char>(kTiposEntrada) + '\0',  // an unknown kind
        std::string("LM\x01\xFF\xFF\xFF\xFF\x0F", 8),                            // a count past the cap
        CodificaEntradas(muchas),
        std::string(kMaxBytesRegistro + 1, 'L'),
    };
    for (const std::string& d : casos) {
        std::string motivo;
        EXPECT_FALSE(DecodificaEntradas(d, es, &motivo)) << testing::PrintToString(d.substr(0, 12));
        EXPECT_FALSE(motivo.empty());
    }
    for (const char* texto : {"not base64!", "TE0B", "====", "TE0BAA=A"}) {
        std::string motivo;
        EXPECT_FALSE(DecodificaEntradasTexto(texto, es, &motivo)) << texto;
    }
    EXPECT_FALSE(VerificaPartida(g.config, std::string(kMaxTextoRegistro + 4, 'A'), g.resumen).aceptada);
}

TEST(ModeloPartida, DaubsScoreByTheBallsCountdownAndClaimsPayPatterns) {
    Configuracion c = Config(12345, 1, 1);
    c.partidasJugadas = 0;
    Partida p(c);
    ASSERT_TRUE(Hasta(p, [&] { return p.NumerosCantados().size() >= 1; }));
    EXPECT_TRUE(p.Empezada());
    // Before its ball a number is a wrong daub: -25 and a penalty.
    const int pronto = NumeroNoCantado(p);
    ASSERT_TRUE(p.Aplica(MarcaNumero(p, pronto)));
    EXPECT_EQ(p.ResumenPartida().penalizaciones, 1);
    EXPECT_EQ(p.Puntos(), 0);
    // A card number daubed at once is perfect: 150.
    int cantado = 0;
    ASSERT_TRUE(Hasta(p, [&] {
        for (int n : p.NumerosCantados()) {
            int col, idx;
            if (p.BuscaCelda(1, n, col, idx) && !p.CartonDe(1).columnas[col][idx].marcada) {
                cantado = n;
                return true;
            }
        }
        return false;
    }));
    ASSERT_TRUE(p.Aplica(MarcaNumero(p, cantado)));
    EXPECT_EQ(p.Puntos(), 150);
    EXPECT_EQ(p.ResumenPartida().bonificacionesVelocidadPuntos, 50);
    // The same cell again is not an input the match takes.
    std::string motivo;
    EXPECT_FALSE(p.Aplica(MarcaNumero(p, cantado), &motivo));
    EXPECT_EQ(motivo, "the cell is already daubed");
    // A claim with no pattern complete costs 25.
    p.Avanza(1.1);
    ASSERT_TRUE(p.Aplica(Entrada::De(TipoEntrada::reclamar)));
    EXPECT_EQ(p.Puntos(), 125);
}

TEST(ModeloPartida, ClaimPressedDuringTheBlockAfterADaubIsAppliedWhenTheBlockEnds) {
    // Seed and moment where a daub completes a pattern: the claim comes 0.3 s after it.
    Grabada g = Graba(88301, 2, 1);
    ASSERT_GT(g.resumen.bingosTotales, 0);
    // Replay up to the first claim; put the claim right after the daub before it.
    std::vector<Entrada> es = g.entradas;
    size_t reclamo = 0;
    while (es[reclamo].tipo != TipoEntrada::reclamar)
        ++reclamo;
    size_t marca = reclamo;
    while (es[marca].tipo != TipoEntrada::marcar)
        --marca;
    Partida p(g.config);
    for (size_t i = 0; i <= marca; ++i) {
        p.AvanzaHastaUs(es[i].tiempoUs);
        ASSERT_TRUE(p.Aplica(es[i]));
    }
    if (!p.ReclamoDisponible()) GTEST_SKIP() << "the claim did not follow its daub";
    const int bingos = p.ResumenPartida().bingosTotales;
    p.Avanza(0.3);
    ASSERT_TRUE(p.Aplica(Entrada::De(TipoEntrada::reclamar)));
    EXPECT_TRUE(p.ReclamoPendiente());
    EXPECT_EQ(p.ResumenPartida().bingosTotales, bingos);
    p.Avanza(0.71);
    EXPECT_FALSE(p.ReclamoPendiente());
    EXPECT_GT(p.ResumenPartida().bingosTotales, bingos);
}

TEST(ModeloPartida, FreeDaubWithNoCellLeftEnds) {
    // Every cell daubed (pre-placed and daubed as called), then a free daub: it cannot wait for a tap.
    Configuracion c = Config(5, 5, 1);
    c.boostersElegidos = {2, 2, 2};
    c.cuentaAtrasMarcaLibre = true;
    c.marcaLibreEsperaPrimeraVez = true;
    c.duracion = 900;
    Partida p(c);
    BotPartida::Opciones o;
    o.maxBoosters = 0;
    o.probError = 0;
    BotPartida bot(o);
    ASSERT_TRUE(Hasta(
        p,
        [&] {
            while (auto e = bot.Decide(p))
                p.Aplica(*e);
            for (int col = 0; col < 5; ++col)
                for (int i = 0; i < (col == 2 ? 4 : 5); ++i)
                    if (!p.CartonDe(1).columnas[col][i].marcada) return false;
            return true;
        },
        800));
    // Box 2 holds a free daub (chosen before the match): taken from the use window with no cell left.
    ASSERT_EQ(p.CodigoCaja(2), 2);
    ASSERT_TRUE(Hasta(
        p, [&] { return !p.Parado(); }, 30));
    ASSERT_TRUE(p.Aplica(Entrada::De(TipoEntrada::caja, 2)));
    ASSERT_TRUE(p.VentanaAbierta());
    ASSERT_TRUE(p.Aplica(Entrada::De(TipoEntrada::usarVentana)));
    EXPECT_FALSE(p.MarcaLibreActiva());
    EXPECT_FALSE(p.Parado());
    const float reloj = p.Reloj();
    p.Avanza(2);
    EXPECT_LT(p.Reloj(), reloj);
}

TEST(ModeloPartida, RivalsShownScoreIsTheScoreTheResultUses) {
    Configuracion c = Config(9, 2, 1);
    c.objetivoRival = 2000;  // 22 a second: a step of 154 every 7 s, a bingo after ten steps
    Partida p(c);
    int ultimo = 0;
    while (!p.Terminada() && p.Tiempo() < 300) {
        p.Avanza(1.0 / 60);
        for (const Evento& e : p.TomaEventos())
            if (e.tipo == Evento::Tipo::rival) ultimo = e.a;
    }
    ASSERT_TRUE(p.Terminada());
    EXPECT_LE(p.PuntosRival(), c.objetivoRival);
    EXPECT_EQ(ultimo, p.PuntosRival());
    EXPECT_EQ(p.PuntosRivalMostrados(), p.PuntosRival());
}

TEST(ModeloPartida, OutcomeRule) {
    struct Caso {
        int puntos, rival;
        bool quitada;
        int primeras5;
        const char* resultado;
        int rivalFinal;
    } casos[] = {
        {4050, 3975, false, 9, "1", 3975},  // a normal end against the simulated score
        {100, 100, false, 9, "2", 100},    {100, 900, false, 9, "0", 900},
        {100, 900, false, 2, "1", 25},                                     // a new player wins by 75
        {100, 60, false, 2, "1", 60},      {100, 900, true, 2, "0", 900},  // no new-player rule after a quit
    };
    for (const Caso& k : casos) {
        Desenlace d = DecideResultado(k.puntos, k.rival, k.quitada, k.primeras5);
        EXPECT_EQ(d.resultado, k.resultado) << k.puntos << " vs " << k.rival;
        EXPECT_EQ(d.puntosRival, k.rivalFinal);
        EXPECT_EQ(d.cuentaJugadorNuevo, !k.quitada && k.primeras5 <= 5);
    }
    EXPECT_EQ(RivalDelResultado(3975, 15800, false), 3975);
    EXPECT_EQ(RivalDelResultado(3975, 15800, true), 15800);

    // On a finished model: a quit while ahead of the simulated rival compares with the target.
    Configuracion c = Config(3, 1, 1);
    c.objetivoRival = 5000;
    Partida p(c);
    p.Avanza(20);
    ASSERT_TRUE(p.Aplica(Entrada::De(TipoEntrada::abandonar)));
    EXPECT_EQ(DecideResultado(p, 9).puntosRival, 5000);
}

TEST(ModeloPartida, ArbitraryInputListsAndBytesEndInAVerdict) {
    // What a server may be sent: any kinds, arguments and times, and any bytes. Every replay comes to an
    // end (accepted or refused), and a refusal always says why.
    lm::Xoshiro128 rng(77);
    for (int caso = 0; caso < 300; ++caso) {
        std::vector<Entrada> es;
        int64_t t = 0;
        const int n = rng.Range(0, 120);
        for (int i = 0; i < n; ++i) {
            t += rng.Range(0, 3000000);
            Entrada e{static_cast<TipoEntrada>(rng.Range(0, kTiposEntrada - 1)),
                      static_cast<uint8_t>(rng.Range(0, 4)), static_cast<uint8_t>(rng.Range(0, 5)),
                      static_cast<uint8_t>(rng.Range(0, 5)), t};
            es.push_back(e);
        }
        Repeticion r = RepitePartida(Config(caso, rng.Range(1, 15), rng.Range(1, 3)), es);
        EXPECT_TRUE(r.aceptada || !r.motivo.empty());
        std::string bytes(static_cast<size_t>(rng.Range(0, 64)), '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng.Range(0, 255));
        if (caso % 2) bytes.insert(0, "LM\x01");
        std::vector<Entrada> decodificadas;
        std::string motivo;
        if (!DecodificaEntradas(bytes, decodificadas, &motivo)) {
            EXPECT_FALSE(motivo.empty());
        } else {
            Repeticion v = RepitePartida(Config(caso, 5, 3), decodificadas);
            EXPECT_TRUE(v.aceptada || !v.motivo.empty());
        }
    }
}

TEST(ModeloPartida, TheStackFiresTheKindItsLastRefreshShowedNotARefillTakenSince) {
    // Boxes 1..3 hold list entries 1..3 and the stack shows entry 3, the newest.
    Partida p(Config(7, 1, 1));
    const std::vector<TipoBooster>& lista = p.ListaBoosters();
    auto entrada = [&lista](int k) { return lista[static_cast<size_t>(k) % lista.size()]; };
    ASSERT_TRUE(p.PilaDisponible());
    EXPECT_EQ(p.PilaArriba(), entrada(3));
    ASSERT_TRUE(Hasta(p, [&p] { return p.Empezada(); }));
    // A window use fires the box's kind (its entry leaves the stack, which is refreshed) and then refills
    // the box with entry 4, which joins the stack without coming to its top.
    int caja = 0;
    for (int n = 1; n <= 3 && !caja; ++n)
        if (p.CodigoCaja(n) >= 1 && p.CodigoCaja(n) <= 3 &&
            static_cast<TipoBooster>(p.CodigoCaja(n) - 1) != entrada(3))
            caja = n;
    if (!caja) GTEST_SKIP() << "no box of another kind than the stack's top on this deal";
    ASSERT_TRUE(p.Aplica(Entrada::De(TipoEntrada::caja, caja)));
    ASSERT_TRUE(p.Aplica(Entrada::De(TipoEntrada::usarVentana)));
    if (entrada(4) == entrada(3)) GTEST_SKIP() << "the refill is of the top's kind on this deal";
    EXPECT_EQ(p.PilaArriba(), entrada(3));
}

TEST(ModeloPartida, DoublePointsRunTenSecondsMoreEachTimeAndEachActivationCounts) {
    Partida p(Config(12345, 6, 1));
    ASSERT_TRUE(Hasta(p, [&] { return p.Empezada(); }));
    PruebaDePartida::Dispara(p, TipoBooster::doblePuntos);
    p.Avanza(5);
    PruebaDePartida::Dispara(p, TipoBooster::doblePuntos);
    EXPECT_EQ(p.ResumenPartida().bonificacionesDoblesPuntos, 2);
    p.Avanza(14.9);
    EXPECT_TRUE(p.DoblePuntos());
    p.Avanza(0.2);
    EXPECT_FALSE(p.DoblePuntos());
}

TEST(ModeloPartida, MultipliersApplyToGainsOnlyAndTheScoreStaysAtZeroOrAbove) {
    struct Caso {
        bool doble, triple;
        int antes, p, score, bonificacion;
    };
    for (Caso c : {Caso{false, false, 0, 150, 150, 0}, Caso{true, false, 0, 150, 300, 150},
                   Caso{false, true, 0, 150, 450, 0}, Caso{true, false, 0, 100, 200, 100},
                   Caso{true, false, 10, -25, 0, 0}, Caso{false, false, 40, -25, 15, 0}}) {
        SCOPED_TRACE(testing::Message() << c.p << " doble " << c.doble << " triple " << c.triple);
        Partida p(Config(12345, 6, 1));
        ASSERT_TRUE(Hasta(p, [&] { return p.Empezada(); }));
        if (c.antes) PruebaDePartida::SumaPuntos(p, c.antes);
        PruebaDePartida::Multiplicadores(p, c.doble, c.triple);
        PruebaDePartida::SumaPuntos(p, c.p);
        EXPECT_EQ(p.Puntos(), c.score);
        EXPECT_EQ(p.ResumenPartida().bonificacionesDobles, c.bonificacion);
    }
}

TEST(ModeloPartida, TheUseWindowClosesByItsTimeWaitsForItsFirstUsePageAndTakesAnAdvertsUses) {
    struct Caso {
        const char* nombre;
        int usos;
        bool pagina;   // the first-use page is read for 30 s first
        bool anuncio;  // no uses: an advert grants 2 and 20 s
        double abiertaHasta;
    };
    for (Caso c : {Caso{"a use", 1, false, false, 10}, Caso{"the page", 1, true, false, 40},
                   Caso{"an advert", 0, false, true, 50}}) {
        SCOPED_TRACE(c.nombre);
        Configuracion config = Config(3, 6, 1);
        config.usosBooster = c.usos;
        config.boostersElegidos = {1, 1, 1};
        Partida p(config);
        ASSERT_TRUE(Hasta(p, [&p] { return p.Empezada(); }));
        ASSERT_EQ(p.CodigoCaja(1), 1);
        ASSERT_TRUE(p.Aplica(Entrada::De(TipoEntrada::caja, 1)));
        if (c.pagina) {
            ASSERT_TRUE(p.Aplica(Entrada::De(TipoEntrada::esperaVentana)));
            EXPECT_FALSE(p.Aplica(Entrada::De(TipoEntrada::esperaVentana)));  // once
            p.Avanza(30);
            ASSERT_TRUE(p.VentanaAbierta());
            ASSERT_TRUE(p.Aplica(Entrada::De(TipoEntrada::sigueVentana)));
        }
        if (c.anuncio) {
            EXPECT_FALSE(p.Aplica(Entrada::De(TipoEntrada::esperaVentana)));  // nothing on offer to wait
            p.Avanza(30);                                                     // no countdown without uses
            p.AcreditaUsos(2, 20);
        }
        const double abierta = p.Tiempo() - (c.pagina || c.anuncio ? 30 : 0);
        ASSERT_TRUE(Hasta(
            p, [&p] { return !p.VentanaAbierta(); }, 60));
        EXPECT_NEAR(p.Tiempo() - abierta, c.abiertaHasta, 0.05);
    }
    // The advert's uses are taken by the window.
    Configuracion config = Config(3, 6, 1);
    config.usosBooster = 0;
    config.boostersElegidos = {1, 1, 1};
    Partida p(config);
    ASSERT_TRUE(Hasta(p, [&p] { return p.Empezada(); }));
    ASSERT_TRUE(p.Aplica(Entrada::De(TipoEntrada::caja, 1)));
    EXPECT_FALSE(p.Aplica(Entrada::De(TipoEntrada::usarVentana)));
    p.AcreditaUsos(2, 20);
    EXPECT_TRUE(p.Aplica(Entrada::De(TipoEntrada::usarVentana)));
    EXPECT_EQ(p.Usos(), 1);
    EXPECT_TRUE(p.BolaDeOroActiva());
}
