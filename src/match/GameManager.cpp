/*
 * Runs the match screen as a view over a partida::Partida model. Open finds and wires the nodes,
 * Start or the closing of the booster selection leads to ArrancaPartida, and that creates the
 * model and copies its deal into the cells. From then on Update advances the model by game time,
 * and taps reach it through AplicaEntrada. Both paths end in AtiendeEventos, which turns the
 * model's events into sounds, tweens and texts, so points and bingos are decided by the model and
 * only shown here. Balls called during a tap wait in bolasPorLlamar for the next Update.
 */
#include "match/GameManager.h"

#include <algorithm>
#include <cmath>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/BolaDeOroManager.h"
#include "match/BotonBooster.h"
#include "match/ColoresPartida.h"
#include "match/LectorNumeros.h"
#include "match/PauseManager.h"
#include "match/PopUpBoosterRegalo.h"
#include "match/SeleccionBoosters.h"
#include "match/TextosPartida.h"
#include "match/UsosBoosterComunes.h"
#include "match/modelo/ConfiguracionDeclarada.h"
#include "match/modelo/Registro.h"
#include "match/modelo/Resultado.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Trace.h"
#include "services/SoundManager.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAnalytics.h"

// Any count but 1 gives the three-card screen, so a two-card match is laid out on it as well.
GameManager::GameManager(int cartones) : cartonesEnPantalla(cartones == 1 ? 1 : 3) {}

GameManager::~GameManager() {
    // A page left open must not freeze the next screen, nor the screen stay awake after the match.
    lm::Time::SetTimeScale(1);
    lm::Device::KeepScreenOn(false);
}

// ---------------------------------------------------------------------------------------------------
// Screen open and start

void GameManager::Open() {
    lm::Device::KeepScreenOn(true);
    // Comes first because the lines below use the nodes it looks up.
    ConectaNodos();
    Services* s = Services::instance;
    // An empty image name leaves the node's own picture in place.
    if (s && !s->Profile().userImage.empty() && imagenUsuario)
        imagenUsuario->Image().picture = s->Profile().userImage;
    if (s && !s->Match().rivalImage.empty() && imagenRival)
        imagenRival->Image().picture = s->Match().rivalImage;
    partidaReal = true;
    // Becomes the model's duration through ConfiguracionDePartida; the clock already shows it
    // while the match has yet to start.
    tiempoJuego = 90;
    if (tiempoText) tiempoText->SetText(TextoReloj(tiempoJuego));
    ActualizaBoostersRestantes();
    pref::cadenaBoosters.Set("");
    // ArrancaPartida refuses to run until this is set, so the match cannot start on nodes that
    // were not looked up.
    aperturaHecha = true;
}

// Either opens the booster selection and leaves the start to its closing, or starts the match
// directly.
void GameManager::Start() {
    for (auto& c : celdas)
        c->Start();
    // Players with stock choose their boxes before the match, except where the boxes are dealt; closing
    // the selection runs this start.
    if (!arranqueHecho && seleccionBoosters && seleccionBoosters->DebeMostrarseAlAbrir()) {
        // Raised before the selection is shown, so that a close coming from inside Mostrar can
        // already clear it and start the match.
        esperandoSeleccion = true;
        seleccionBoosters->Mostrar();
        return;
    }
    ArrancaPartida();
}

// May be called from several places and does its work once. A first game shows the tutorial and
// returns before arranqueHecho is set, so a later call gets through: Tutorial1 is then 1, the
// tutorial branch is skipped and the match is dealt.
void GameManager::ArrancaPartida() {
    if (arranqueHecho || esperandoSeleccion || !aperturaHecha) return;
    int casino = pref::casinoElegido.Get();
    // The stored choices are wiped before they are read below, so in these cases cajasElegidas
    // becomes {0, 0, 0} and no earlier selection leaks into the match.
    if (casino < 3 || VariablesRemotas::BoostersObligatorios())
        for (int i = 1; i <= 8; ++i)
            pref::Booster.Set(i, 0);
    // Boxes are numbered from 1 in the preferences and from 0 in the array: box 3 goes to element
    // 2.
    for (int n = 1; n <= 3; ++n)
        cajasElegidas[static_cast<size_t>(n - 1)] = pref::Booster.Get(n);
    if ((!pref::Tutorial1.Exists() || pref::Tutorial1.Get() != 1) && casino == 1) {
        SetearCajasDeBooster();
        pref::Tutorial1.Set(1);
        firstGame = true;
        if (lm::Node* grupo = Find("TutorialGroup")) {
            grupo->SetActive(true);
            grupo->opacity = 1;
        }
        secuenciaTutorial = true;
        pasoTutorial = 1;
        MostrarPagina(Find("TutorialGroup/tutorial1"), true);
        return;
    }
    if (!firstGame) pref::TutorialSenalarBooster.Set(1);
    if (auto* sm = SoundManager::instance) sm->PlayPrincipalMusic();
    int cartones = pref::numeroCartones.GetOr(1);
    // Both modes need the three-card screen. A stored count of 2 or 3 on the one-card screen sets
    // neither flag.
    modo2Cartones = cartones == 2 && cartonesEnPantalla == 3;
    modo3Cartones = cartones == 3 && cartonesEnPantalla == 3;
    if (modo2Cartones) pref::misionModo2Cartones.Add(1);
    if (modo3Cartones) pref::misionModo3Cartones.Add(1);
    // The mere existence of the key marks the tip as shown, so it appears in one match only.
    if (modo2Cartones && !pref::tutorialBooster2.Exists()) {
        if (lm::Node* tip = Find("tutorialBooster2Cartones")) tip->SetActive(true);
        pref::tutorialBooster2.Set(1);
    }
    // The value 1 asks for the tip; moving it to 2 keeps it from opening again.
    if (!modo2Cartones && !modo3Cartones && pref::inventarioBooster.Get() == 1) {
        if (lm::Node* tip = Find("inventarioBoosterTip")) tip->SetActive(true);
        pref::inventarioBooster.Set(2);
    }
    if (puntosAcumuladosTxt) puntosAcumuladosTxt->SetText("0");
    // Resting place of the points message, read before any tween has moved it. MuestraPuntos puts
    // the node back here each time.
    if (mensajesPuntos) positionXMensajesPuntos = mensajesPuntos->position.x;
    // LlenaCarton and SeteaBola only append to these lists, so they must be empty before the deal
    // is copied.
    numerosUsadosBolas.clear();
    numerosCarton.clear();
    numerosCarton2.clear();
    numerosCarton3.clear();
    // The model deals the match; the cards, the ball order and the pre-placed cells show its deal.
    StartCountdown(0);
    // Needs the model that StartCountdown has just made. Cards 2 and 3 are filled whenever the
    // screen has room for them, even if fewer are played.
    LlenarCasillas();
    if (cartonesEnPantalla == 3) {
        LlenarCasillasCarton2();
        LlenarCasillasCarton3();
    }
    // SeteaBola walks this list from numeroActual, so the position goes back to 0 with each new
    // order.
    listadoDeNumeros = modelo->OrdenBolas();
    numeroActual = 0;
    // From here on ArrancaPartida returns at once, which keeps a match in progress from being
    // dealt again.
    arranqueHecho = true;
    ColocaCartones();
    CuentaAtrasParaComienzo();
    SetearCajasDeBooster();
    if (VariablesRemotas::BoostersObligatorios())
        if (lm::Node* abrir = Find("zonaBoosters/abrirPanelBoosters")) abrir->Button().interactable = false;
    for (int i = 1; i <= 3; ++i)
        if (lm::Node* b = Find("botonCarton" + std::to_string(i))) b->SetActive(false);
    MuestraCarton1();
    if (auto* sm = SoundManager::instance) sm->PlayBombo();
    if (auto* za = ZebAnalytics::instance) {
        za->NumeroCartones();
        za->First_game_started();
    }
    if (Services* s = Services::instance)
        if (lm::Node* nombre = Find("Cabecera/nombreUsuario")) nombre->SetText(s->Profile().user);
    // Draws nothing at random, whatever its name says: it shows the cells the model chose. It
    // comes after the cards were filled.
    MarcarCasillaAleatoria();
    if (lm::Trace::Enabled())
        lm::Trace::Emit("match", {{"event", "start"}, {"cards", CartonesEnJuego()}, {"casino", casino}});
}

// The flag has to drop first, because ArrancaPartida returns at once while it is set.
void GameManager::TerminadaSeleccionDeBoosters() {
    esperandoSeleccion = false;
    ArrancaPartida();
}

// The model moves first, and SigueReloj runs once that frame's events have been handled.
void GameManager::Update() {
    AvanzaModelo();
    SigueReloj();
}

// ---------------------------------------------------------------------------------------------------
// The match model

partida::Configuracion GameManager::ConfiguracionDePartida() const {
    // Gathers all that the model is built from. GuardaRegistro replays the match from this same
    // configuration, so anything that affects the deal or the score has to travel in it.
    partida::Configuracion c;
    const Services* s = Services::instance;
    // Without Services the seed is fixed at 1.
    c.semilla = s ? s->Match().seed : 1;
    c.casino = pref::casinoElegido.Get();
    c.cartones = CartonesEnJuego();
    c.partidasJugadas = pref::GamesPlayed.Get();
    c.boostersElegidos = cajasElegidas;
    if (s) {
        // Codes with no counter come back as null and keep the configuration's own default.
        c.usosBooster = s->Boosters().usosBooster;
        for (int codigo = 1; codigo <= 9; ++codigo)
            if (const int* usos = s->Boosters().UsosDeBooster(codigo))
                c.stockBoosters[static_cast<size_t>(codigo)] = *usos;
        c.objetivoRival = s->Match().puntosRival;
        c.reto = s->Match().partidaReto;
    }
    c.primeraPartida = firstGame;
    // primeras5 is raised in FinalScreen::SendScore, after the match, so the value read here does
    // not include this one.
    c.jugadorNuevo = pref::primeras5.Get() <= partida::kPartidasJugadorNuevo;
    c.nuevoGamePlay = VariablesRemotas::NuevoGamePlay();
    c.marcaLibreEsperaPrimeraVez = !pref::mostrarGato.Exists();
    c.duracion = tiempoJuego;
    return c;
}

// Zero means the normal length: StartCountdown(0) keeps the 90 set in Open, while 120 would give a
// match of 120. Each call replaces the model and everything counted against it.
void GameManager::StartCountdown(float tiempo) {
    partida::Configuracion configuracion = ConfiguracionDePartida();
    if (tiempo != 0) configuracion.duracion = tiempo;
    modelo = std::make_unique<partida::Partida>(configuracion);
    // Its clock counts game time from now, as the clock routine's first wait does.
    inicioModelo = lm::Time::Now();
    // Starts level with inicioModelo, so that a tip open on the first frame shifts the start by
    // that frame's time and no more.
    ultimoAvanceModelo = inicioModelo;
    // A new model starts with a clean slate: no refused input so far, and no reason to leave the
    // match out of the record.
    modeloDiscrepa = false;
    fueraDelRegistro = nullptr;
}

// Brings the model to the present and then plays what happened meanwhile. Once the model has ended
// nothing more is advanced or shown from here.
void GameManager::AvanzaModelo() {
    if (!modelo || modelo->Terminada()) return;
    const double ahora = lm::Time::Now();
    // A first-use booster tip stops the whole match under it, and the booster it explains starts when it
    // closes: the model sits still meanwhile, so that its countdowns start where the screen's do.
    if (AvisoBoosterAbierto()) inicioModelo += ahora - ultimoAvanceModelo;
    // Stored on every frame, with or without a tip, so the shift above is one frame long. With a
    // tip open from 20.0 to 20.5 the start moves by 0.5 and the elapsed time handed to the model
    // stays the same.
    ultimoAvanceModelo = ahora;
    modelo->AvanzaHasta(ahora - inicioModelo);
    // The balls come when the model calls them, so that a ball's countdown and its points are the ones
    // a replay gives; those it called during a tap come first.
    for (; bolasPorLlamar > 0; --bolasPorLlamar)
        NextBall();
    AtiendeEventos(true);
}

// The one place where model events become screen effects, handled in the order the model queued
// them. The fields a to d change meaning with the type: for points they are the gain and the new
// total, for a daub the card, column, index and points.
void GameManager::AtiendeEventos(bool conBolas) {
    using Tipo = partida::Evento::Tipo;
    for (const partida::Evento& e : modelo->TomaEventos()) {
        switch (e.tipo) {
            case Tipo::bola:
                // A ball called during a tap is brought in on the frame's update, as every ball is.
                if (conBolas)
                    NextBall();
                else
                    ++bolasPorLlamar;
                break;
            // The total comes from the event, so the screen adds nothing up itself and cannot
            // drift from the model's score.
            case Tipo::puntos:
                MuestraPuntos(e.a, e.b);
                break;
            case Tipo::energia:
                MuestraEnergia(e.a);
                break;
            case Tipo::regalo:
                AlRegalo(e.a, e.acierto);
                break;
            case Tipo::cajaGratis:
                AlCajaGratis(e.a);
                break;
            case Tipo::regaloRival:
                AlRegaloRival(e.a);
                break;
            case Tipo::bolaDeOro:
                AlCambiarBolaDeOro(e.acierto);
                break;
            case Tipo::marcaLibre:
                // The screen shows it when the booster fires (or its tip closes); the model ends it.
                if (!e.acierto) QuitarMarcaLibre();
                break;
            // Runs inside the tap's own AplicaEntrada, so marcaEnCurso still tells which kind of
            // daub it was.
            case Tipo::marca:
                MuestraMarca(e.a, e.b, e.c, e.d);
                break;
            case Tipo::fallo:
                MuestraFallo(e.a, e.b, e.c);
                break;
            case Tipo::cofre:
                MuestraCofre(e.a);
                break;
            case Tipo::moneda:
                MuestraMoneda();
                break;
            case Tipo::rival:
                MuestraRival(e.a, e.b);
                break;
            case Tipo::tiempoAnadido:
                // Time added: the final 3-2-1 is undone, and given again as the clock runs down.
                KillCuentaAtras();
                break;
            case Tipo::fin:
                // The clock's end, or the one after the 13th bingo; a quit has ended the screen already.
                if (!e.acierto) FinPartida();
                break;
            case Tipo::reclamoDisponible:
                MuestraReclamoDisponible(e.acierto);
                break;
            // The pattern travels as a plain integer and is turned back into the enum here.
            case Tipo::patron:
                MuestraPatron(e.a, static_cast<Patron>(e.b));
                break;
            // Anything above zero in the third field marks the bingo as a multiple one.
            case Tipo::bingo:
                MuestraBingo(e.a, e.b, e.c > 0);
                break;
            case Tipo::reclamoVacio:
                MuestraReclamoVacio();
                break;
            case Tipo::booster:
                AlDispararBooster(e);
                break;
            case Tipo::ventana:
                AlCambiarVentana(e);
                break;
            case Tipo::pila:
                ActivaUltimoBotonDeBooster();
                break;
            // Types without a case have no effect on this screen.
            default:
                break;
        }
    }
}

// The static empty summary gives the returned reference something to refer to before a model
// exists.
const partida::Resumen& GameManager::LineasDePuntos() const {
    static const partida::Resumen ninguna;
    return modelo ? modelo->ResumenPartida() : ninguna;
}

// Hands one input to the model and shows its effects before returning, so a caller can set a
// context such as marcaEnCurso around the call. False means that nothing was applied: either there
// is no model or it refused.
bool GameManager::AplicaEntrada(const partida::Entrada& entrada) {
    if (!modelo) return false;
    // Taps come before the frame's time moves on, so the model is already at the screen's time; what it
    // calls meanwhile reaches the screen on the frame's update, with the rest.
    std::string motivo;
    if (modelo->Aplica(entrada, &motivo)) {
        AtiendeEventos(false);
        return true;
    }
    // A refusal after the end is ordinary, as a tap may arrive late. During the match it means
    // that screen and model disagree, and the flag stays up until the next StartCountdown, so
    // GuardaRegistro will not keep this match.
    if (!modelo->Terminada()) {
        modeloDiscrepa = true;
        lm::Log::Warning("the match model did not take input ", static_cast<int>(entrada.tipo), ": ", motivo);
    }
    return false;
}

// Replays the inputs from the configuration and keeps the record only if the replay ends like the
// match that was shown. A replay giving 1380 against 1400 on screen makes igual false, and an
// empty record is stored in its place.
void GameManager::GuardaRegistro(const ResumenPartida& mostrado) {
    Services* s = Services::instance;
    if (!modelo || !s) return;
    const partida::Configuracion config = modelo->Config();
    const partida::Repeticion r = partida::RepitePartida(config, modelo->Entradas());
    const partida::Resumen& dado = r.resumen;
    // The server checks the score and how the match ended.
    const bool igual = r.aceptada && dado.puntosAcumulados == mostrado.puntosAcumulados &&
                       dado.partidaQuitada == mostrado.partidaQuitada;
    // Tested before the comparison, so a match excluded for a known reason is logged with that
    // reason and not as a mismatch.
    if (fueraDelRegistro) {
        lm::Log::Info("the match's record is not kept: ", fueraDelRegistro);
        return;
    }
    if (!igual || modeloDiscrepa) {
        // A record that does not give the score shown would have an honest score refused: the score goes
        // without it, handled as an unverified one.
        lm::Log::Warning("the match's record gives ", dado.puntosAcumulados, " points, not the ",
                         mostrado.puntosAcumulados, " shown", r.aceptada ? "" : (": " + r.motivo), " (daubs ",
                         dado.marcasCorrectas, "/", mostrado.marcasCorrectas, ", bingos ", dado.bingosTotales,
                         "/", mostrado.bingosTotales, ", penalties ", dado.penalizaciones, "/",
                         mostrado.penalizaciones, ")");
        // Empty strings are stored explicitly, so the score is not sent beside some other record.
        s->GuardaRegistroPartida({}, {});
        return;
    }
    s->GuardaRegistroPartida(partida::CodificaDeclaracion(config),
                             partida::CodificaEntradasTexto(modelo->Entradas()));
}

// Returns true for the keys it has used, and false leaves the rest to other handlers.
bool GameManager::OnKey(std::string_view key) {
    if (key == "Escape" || key == "P" || key == "Pause") {
        // The pause key toggles the pause menu.
        if (pauseManager && pauseManager->Visible())
            ReanudarJuego();
        else
            PausePulsado();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Nodes

void GameManager::ConectaNodos() {
    // Cells, balls and the reader come first, then the plain nodes, the controllers, and last the
    // links and buttons that use them. Find can come back empty, so the code that uses these
    // members checks them.
    CreaCasillas();
    CreaBolas();
    lector = std::make_unique<LectorNumeros>();
    carton1 = Find("carton1");
    carton2 = Find("carton2");
    carton3 = Find("carton3");
    cartulina1 = Find("cartulina1");
    cartulina2 = Find("cartulina2");
    cartulina3 = Find("cartulina3");
    pos0 = Find("Rack/pos0");
    pos1 = Find("Rack/pos1");
    pos2 = Find("Rack/pos2");
    pos3 = Find("Rack/pos3");
    pos4 = Find("Rack/pos4");
    basura = Find("Rack/basura");
    barraAmarilla = Find("barra/barraAmarilla");
    puntosAcumuladosTxt = Find("Cabecera/puntosAcumuladosTxt");
    mensajesPuntos = Find("mensajesPuntos");
    mensajesMarcas = Find("mensajesMarcas");
    colorMarcas = colores::kMensajes;
    // These two nodes only mark places: their positions are kept as the start and end of the
    // message's slide.
    if (lm::Node* a = Find("posicionSalidaMensajesMarcas")) posicionSalidaMensajesMarcas = a->position;
    if (lm::Node* b = Find("posicionFinalMensajesMarcas")) posicionFinalMensajesMarcas = b->position;
    imagenUsuario = Find("Cabecera/imagenUsuario");
    imagenRival = Find("Cabecera/imagenRival");
    infoUsuario = Find("Cabecera/infoUsuario");
    infoRival = Find("Cabecera/infoRival");
    bingoButton = Find("bingoButton");
    bingoButtonGold = Find("bingoButton/bingoButtonGold");
    bingoButtonLila = Find("bingoButton/bingoButtonLila");
    manoBingo = Find("manoBingo");
    cartelBingo = Find("banners/cartelBingo");
    tiempoText = Find("Cabecera/reloj/tiempoText");
    panelTerminarJuego = Find("panelTerminarJuego");
    finalScreen = Find("finalScreen");
    if (GetScene()) {
        pauseManager = GetScene()->GetController<PauseManager>();
        usosBoosterComunes = GetScene()->GetController<UsosBoosterComunes>();
        seleccionBoosters = GetScene()->GetController<SeleccionBoosters>();
        bolaDeOroManager = GetScene()->GetController<BolaDeOroManager>();
    }
    // Has to follow the GetController calls, as it links only the panels that were found.
    EnlazaPaneles();
    boost1 = std::make_unique<BotonBooster>(Find("zonaBoosters/boost1"), 1);
    boost2 = std::make_unique<BotonBooster>(Find("zonaBoosters/boost2"), 2);
    boost3 = std::make_unique<BotonBooster>(Find("zonaBoosters/boost3"), 3);
    popUpBoosterRegalo =
        std::make_unique<PopUpBoosterRegalo>(Root(), [this](Emoji emoji) { EmojiRival(emoji); });

    // Buttons of the screen.
    auto boton = [this](const std::string& ruta, std::function<void()> accion) {
        // A path the scene does not have is skipped, so one list of buttons can serve differing
        // layouts.
        if (lm::Node* n = Find(ruta)) n->Button().onClick = std::move(accion);
    };
    boton("bingoButton", [this] { Reclama(); });
    boton("Cabecera/botonPausa", [this] { PausePulsado(); });
    // The index is captured by value; a reference would outlive the loop variable by the time of
    // the press.
    for (int i = 1; i <= 3; ++i)
        boton("zonaBoosters/boost" + std::to_string(i) + "/botonBoost" + std::to_string(i),
              [this, i] { BotonBoost(i); });
    boton("zonaBoosters/abrirPanelBoosters", [this] { OpenPopup(); });
    boton("panelBoosters/contenido/cerrarPanelBoosters", [this] { ClosePopup(); });
    // The four stack buttons share one action, which takes no argument: what fires depends on the
    // active booster, not on the button pressed.
    boton("zonaBoosters/stack/botonBolaDeOro", [this] { DispararBoosterActivo(); });
    boton("zonaBoosters/stack/botonMarcaLibre", [this] { DispararBoosterActivo(); });
    boton("zonaBoosters/stack/botonDoblePuntos", [this] { DispararBoosterActivo(); });
    boton("zonaBoosters/stack/botonTiempo", [this] { DispararBoosterActivo(); });
    boton("botonCarton1", [this] { MuestraCarton1(); });
    boton("botonCarton2", [this] { MuestraCarton2(); });
    boton("botonCarton3", [this] { MuestraCarton3(); });
    boton("botonCartonCompleto", [this] { CartonCompleto(); });
    boton("panelTerminarJuego/contenido/aceptar", [this] { FuerzaFinPartida(); });
    boton("panelTerminarJuego/contenido/cancelar", [this] { ReanudarJuego(); });
    for (int i = 1; i <= 9; ++i)
        boton("TutorialGroup/tutorial" + std::to_string(i) + "/siguiente",
              [this, i] { BotonPaginaTutorial(i); });
    boton("TutorialGroup/firstBingo/siguiente", [this] { TutorialSiguiente(); });
    boton("TutorialGroup/tutorialSe_alarBooster/usar", [this] { TutorialSenalar(); });
    boton("boosterTutorial/tutorialBolaDeOro/cerrar", [this] { CierraTutorialBolaDeOro(); });
    boton("boosterTutorial/tutorialMarcaLibre/cerrar", [this] { CierraTutorialMarcaLibre(); });
    boton("boosterTutorial/tutorialTiempo/cerrar", [this] { CierraTutorialTiempo(); });
    boton("boosterTutorial/tutorialX2/cerrar", [this] { CierraTutorialX2(); });
    boton("boosterTutorial/tutorialBoost/cerrar", [this] { CierraTutorialBooster("tutorialBoost"); });
    boton("boosterTutorial/tutorialPrimerBoost/cerrar",
          [this] { CierraTutorialBooster("tutorialPrimerBoost"); });
    // Looks the node up again at the press. The button lies inside that node, so it exists
    // whenever this runs.
    boton("tutorialBooster2Cartones/cerrar", [this] { Find("tutorialBooster2Cartones")->SetActive(false); });
    boton("inventarioBoosterTip/cerrar", [this] { Find("inventarioBoosterTip")->SetActive(false); });
}

// The functions capture this object, so a panel must not call them after the manager is gone.
EnlacePartida GameManager::Enlace() {
    EnlacePartida e;
    e.modelo = [this] { return Modelo(); };
    e.aplica = [this](const partida::Entrada& entrada) { return AplicaEntrada(entrada); };
    e.paraReloj = [this] { ParaReloj(); };
    e.sueltaReloj = [this] { SueltaReloj(); };
    return e;
}

// Each panel receives the common link plus the few extra operations it needs, so it can act on the
// match without knowing this class. A panel the scene lacks is passed over.
void GameManager::EnlazaPaneles() {
    if (bolaDeOroManager) {
        EnlaceBolaDeOro e{Enlace()};
        e.casilla = [this](Bola::Letter letra, int numero, int carton) {
            return GetCasilla(letra, numero, carton);
        };
        e.numeroUsado = [this](ParNumero par) { IntroducirNumeroUsado(par); };
        e.cantaNumero = [this](int numero) {
            if (lector) lector->CantaNumero(numero);
        };
        e.muestraBolas = [this](bool muestra) { MostrarOcultarBolas(muestra); };
        bolaDeOroManager->Conecta(std::move(e));
    }
    if (usosBoosterComunes) {
        EnlaceUsosBooster e{Enlace()};
        e.avisoAbierto = [this] { return AvisoBoosterAbierto(); };
        e.acreditaVideo = [this](float segundos) { AcreditaUsosDeVideo(segundos); };
        e.muestraUsos = [this] { ActualizaBoostersRestantes(); };
        usosBoosterComunes->Conecta(std::move(e));
    }
    if (seleccionBoosters) seleccionBoosters->AlCerrarEnPartida([this] { TerminadaSeleccionDeBoosters(); });
    // Designated initializers must follow the order in which the struct declares its fields; keep
    // that order when adding one.
    if (pauseManager)
        pauseManager->Conecta({.reanudar = [this] { ReanudarJuego(); },
                               .terminar = [this] { FuerzaFinPartida(); },
                               .comoJugar = [this] { Tutorial(); },
                               .efectosCambiados =
                                   [this] {
                                       if (lector) lector->GetVolumen();
                                   }});
}

// Creates a Casilla for each cell node. The celdas list owns them, while the column lists, the
// centres and the big board hold bare pointers into it, so celdas must not drop a cell while they
// are in use.
void GameManager::CreaCasillas() {
    static constexpr const char* kLetras[5] = {"B", "I", "N", "G", "O"};
    for (int carton = 1; carton <= cartonesEnPantalla; ++carton) {
        lm::Node* nodoCarton = Find("carton" + std::to_string(carton));
        if (!nodoCarton) continue;
        for (int col = 0; col < 5; ++col) {
            lm::Node* columna = nodoCarton->Child(kLetras[col]);
            std::vector<Casilla*>& destino = Columna(carton, col);
            destino.clear();
            // A cell's place in its column list is also the index the model uses for it, so the
            // nodes have to be named 0, 1, 2 and so on without a gap.
            for (int i = 0; columna && i < RepartoPartida::CeldasColumna(col); ++i) {
                lm::Node* n = columna->Child(std::to_string(i));
                if (!n) continue;
                auto c = std::make_unique<Casilla>(n, true);
                ConectaCasilla(*c);
                c->carton = carton;
                c->columna = col;
                c->indice = i;
                c->letra = Bola::DeColumna(col);
                // The bare pointer is taken before the next line moves ownership away; after the
                // move c is empty.
                destino.push_back(c.get());
                celdas.push_back(std::move(c));
            }
        }
        // The centre counts as daubed from the start and is kept out of the N column's list, which
        // therefore holds only the four numbered cells.
        if (lm::Node* centro = nodoCarton->Child("casillaEstrella")) {
            auto c = std::make_unique<Casilla>(centro, true);
            ConectaCasilla(*c);
            c->carton = carton;
            c->columna = 2;
            c->letra = Bola::Letter::N;
            c->casillaEstrella = true;
            c->yaPulsada = true;
            (carton == 1   ? casillaEstrella
             : carton == 2 ? casillaEstrellaCarton2
                           : casillaEstrellaCarton3) = c.get();
            celdas.push_back(std::move(c));
        }
    }
    casillasCartonGrande.clear();
    if (lm::Node* tablero = Find("cartonGrande")) {
        for (auto& hijo : tablero->Children()) {
            // Matches names that begin with "letra", the headings of the board, which must not use
            // up a number.
            if (hijo->name.rfind("letra", 0) == 0) continue;
            auto c = std::make_unique<Casilla>(hijo.get(), true);
            ConectaCasilla(*c);
            // Numbers follow the order of the remaining children: the first becomes 1.
            // RellenaCartonGrande depends on this when it looks up number n at position n - 1.
            c->numero = static_cast<int>(casillasCartonGrande.size()) + 1;
            c->letra = Bola::LetraDe(c->numero);
            c->AbrirEnCartonGrande();
            casillasCartonGrande.push_back(c.get());
            celdas.push_back(std::move(c));
        }
    }
}

void GameManager::ConectaCasilla(Casilla& c) {
    c.alPulsar = [this](Casilla& pulsada) { PulsaCasilla(pulsada); };
}

// Turns a tap on a cell into an input for the model. Cells of the big board are given no card in
// CreaCasillas and stop at the first test, which also has to hold until a model exists, because
// the next one uses it unchecked.
void GameManager::PulsaCasilla(Casilla& c) {
    if (gameEnded || !GetGameStarted() || c.carton < 1) return;
    // A tap the model would not take (a covered card, a daubed cell) shows nothing.
    if (!modelo->PuedeMarcar(c.carton, c.columna, c.indice)) return;
    // During the golden ball or the free daub the daub is that booster's: the model judges it so.
    const bool cubierta = modelo->Parado() || modelo->MarcaLibreActiva();
    // Tells MuestraMarca and MuestraFallo, which run inside the call below, how to draw the
    // outcome. The golden ball takes precedence over the free daub, and a stopped model with
    // neither active counts as a normal daub.
    marcaEnCurso = !cubierta                    ? MarcaEnCurso::normal
                   : modelo->BolaDeOroActiva()  ? MarcaEnCurso::bolaDeOro
                   : modelo->MarcaLibreActiva() ? MarcaEnCurso::marcaLibre
                                                : MarcaEnCurso::normal;
    AplicaEntrada(partida::Entrada::Marcar(c.carton, c.columna, c.indice));
    // Cleared at once, so events handled in a later Update are not taken for part of this tap.
    marcaEnCurso = MarcaEnCurso::ninguna;
}

// Returns null for a card or index outside the screen. The card is checked here because Columna
// would clamp it: card 4 would quietly become card 3.
Casilla* GameManager::CeldaDelModelo(int carton, int columna, int indice) {
    if (carton < 1 || carton > cartonesEnPantalla) return nullptr;
    std::vector<Casilla*>& col = Columna(carton, columna);
    return indice >= 0 && indice < static_cast<int>(col.size()) ? col[static_cast<size_t>(indice)] : nullptr;
}

// The functions given to each ball read this object's flags at the moment they are called, so a
// stop or a change of speed also reaches balls already running.
void GameManager::CreaBolas() {
    bolas.clear();
    if (lm::Node* pool = Find("Rack/poolBolas"))
        for (auto& hijo : pool->Children())
            bolas.push_back(std::make_unique<Bola>(
                hijo.get(),
                Bola::Reloj{[this] { return tiempoParado; }, [this] { return dobleVelocidadBolas; },
                            [this](Bola& b) { BolaTerminada(b); }}));
}

// Both arguments are clamped so that a valid list always comes back: card 0 reads as card 1 and
// column 7 as column 4. Callers that need to reject such values must test them first.
std::vector<Casilla*>& GameManager::Columna(int carton, int columna) {
    static constexpr int kCols = 5;
    std::vector<Casilla*>* tabla[3][kCols] = {
        {&casillasB, &casillasI, &casillasN, &casillasG, &casillasO},
        {&casillasB2, &casillasI2, &casillasN2, &casillasG2, &casillasO2},
        {&casillasB3, &casillasI3, &casillasN3, &casillasG3, &casillasO3}};
    return *tabla[std::clamp(carton, 1, 3) - 1][std::clamp(columna, 0, 4)];
}

// Any card other than 1 or 2 gives the third centre. The pointer is null when the scene has no
// such cell.
Casilla* GameManager::Centro(int carton) const {
    return carton == 1 ? casillaEstrella : carton == 2 ? casillaEstrellaCarton2 : casillaEstrellaCarton3;
}

const std::vector<ParNumero>& GameManager::NumerosDeCarton(int carton) const {
    return carton == 1 ? numerosCarton : carton == 2 ? numerosCarton2 : numerosCarton3;
}

// With one card in play the card asked for is ignored and card 1 is searched. Null means that the
// number is not on that card.
Casilla* GameManager::GetCasilla(Bola::Letter letra, int numero, int carton) {
    if (CartonesEnJuego() == 1) carton = 1;
    if (carton < 1 || carton > cartonesEnPantalla) return nullptr;
    for (Casilla* c : Columna(carton, Bola::Columna(letra)))
        if (c->numero == numero) return c;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Set-up draws

// The cells of card `carton` take the numbers the model dealt it.
void GameManager::LlenaCarton(int carton, std::vector<ParNumero>& numeros) {
    // Fills the cells and appends the same numbers to the card's list, so the list must be empty
    // beforehand. The loop stops at the shorter of the two columns, cells or dealt numbers.
    const partida::Carton& dealt = modelo->CartonDe(carton);
    for (int col = 0; col < 5; ++col) {
        std::vector<Casilla*>& celdas = Columna(carton, col);
        for (size_t i = 0; i < celdas.size() && i < dealt.columnas[col].size(); ++i) {
            const int numero = dealt.columnas[col][i].numero;
            celdas[i]->SetNumero(numero);
            numeros.push_back({Bola::DeColumna(col), numero});
        }
    }
}

void GameManager::LlenarCasillas() {
    LlenaCarton(1, numerosCarton);
}
void GameManager::LlenarCasillasCarton2() {
    LlenaCarton(2, numerosCarton2);
}
void GameManager::LlenarCasillasCarton3() {
    LlenaCarton(3, numerosCarton3);
}

void GameManager::MarcarCasillaAleatoria() {
    for (const MarcaPrevia& m : modelo->MarcasPrevias()) {
        std::vector<Casilla*>& col = Columna(m.carton, m.columna);
        // A cell chosen by the model that this screen did not build is passed over.
        if (m.indice >= static_cast<int>(col.size())) continue;
        Casilla* c = col[m.indice];
        switch (m.tipo) {
            case MarcaPrevia::Tipo::estrella:
                c->MarcarEstrella();
                break;
            case MarcaPrevia::Tipo::cofre:
                c->MarcarCofre();
                break;
            case MarcaPrevia::Tipo::coin:
                c->MarcarCoin();
                break;
        }
    }
}

void GameManager::RellenaCartonGrande(int numero) {
    // Accepts 1 up to the number of cells built, so 0 or a missing board does nothing.
    if (numero < 1 || numero > static_cast<int>(casillasCartonGrande.size())) return;
    casillasCartonGrande[numero - 1]->MarcarEnCartonGrande();
}

// ---------------------------------------------------------------------------------------------------
// Ball calling

bool GameManager::NumeroUsado(ParNumero par) const {
    // The list holds both called balls and numbers that the golden ball panel reported through
    // IntroducirNumeroUsado.
    return std::find(numerosUsadosBolas.begin(), numerosUsadosBolas.end(), par) != numerosUsadosBolas.end();
}

// An empty order also gives true. NextBall relies on that, as SeteaBola must not be reached
// without a number to take.
bool GameManager::TodasLasBolasCantadas() const {
    for (int n : listadoDeNumeros)
        if (!NumeroUsado({Bola::LetraDe(n), n})) return false;
    return true;
}

// Brings one ball onto the rack: it checks that one may come, moves the others along, then takes
// the first idle ball of the pool.
void GameManager::NextBall() {
    if (gameEnded || paraBolas) return;
    if (tiempoParado) {
        // While time is stopped the call is remembered as a flag; the next call that gets past
        // this point clears it.
        bolaEnCola = true;
        return;
    }
    bolaEnCola = false;
    // Once every number has been called there is nothing left to call; the clock runs on.
    if (TodasLasBolasCantadas()) {
        paraBolas = true;
        return;
    }
    // Has to come before the new ball is placed, so that pos0 is free for it.
    MueveBolas();
    // A ball thrown off the rack stays active for another 2.5 seconds, so the pool needs more
    // balls than the five places on the rack.
    for (auto& b : bolas) {
        if (b->Activa()) continue;
        b->nodo->SetParent(pos0, false);
        b->Activar(TiempoDeBola());
        SeteaBola(*b);
        return;
    }
}

void GameManager::MueveBolas() {
    if (gameEnded) return;
    lm::Node* posiciones[5] = {pos0, pos1, pos2, pos3, pos4};
    // Finds the active ball whose parent is that place; the parent node is the only record of
    // where a ball stands.
    auto bolaEn = [this](lm::Node* pos) -> Bola* {
        if (!pos) return nullptr;
        for (auto& b : bolas)
            if (b->nodo->Parent() == pos && b->Activa()) return b.get();
        return nullptr;
    };
    if (Bola* ultima = bolaEn(pos4)) DesplazaYDesactiva(*ultima);
    // Goes from the far end back, so each ball moves into a place already vacated. Going forwards,
    // the ball moved from pos0 to pos1 would be found again at pos1 and pushed on to the end.
    for (int i = 3; i >= 0; --i) {
        Bola* b = bolaEn(posiciones[i]);
        if (!b || !posiciones[i + 1]) continue;
        b->nodo->SetParent(posiciones[i + 1], true);
        lm::Tweens::Move(b->nodo, {0, 0}, 1.0f).SetEase(lm::Ease::OutQuad);
    }
}

void GameManager::DesplazaYDesactiva(Bola& bola) {
    // The new parent takes the ball off the rack at once, so MueveBolas no longer finds it at pos4
    // while it shrinks.
    if (basura) bola.nodo->SetParent(basura, true);
    // Stops earlier movements first, or a slide still running would compete with the two tweens
    // below.
    bola.ParaMovimientos();
    lm::Tweens::Move(bola.nodo, {0, 0}, 1.0f);
    lm::Tweens::Scale(bola.nodo, 0.0f, 1.0f);
    Bola* b = &bola;
    // The ball goes in as a parameter and not as a capture: a coroutine copies its parameters into
    // its frame, while the captures would die with this temporary lambda. The 2.5 second wait
    // outlasts the one-second tweens.
    StartRoutine(
        [](Bola* b) -> lm::Routine {
            co_await lm::WaitSeconds(2.5f);
            b->Desactivar();
        }(b),
        "DesplazaYDesactiva");
}

// Takes the next number not used yet. If the order continues 12, 40, 7 and the golden ball has
// already used 12, then 40 is called and the position is left at 7. The position wraps at the end,
// and the count of attempts bounds the search.
void GameManager::SeteaBola(Bola& bola) {
    ParNumero par;
    for (size_t intentos = 0; intentos <= listadoDeNumeros.size(); ++intentos) {
        if (numeroActual >= static_cast<int>(listadoDeNumeros.size())) numeroActual = 0;
        int n = listadoDeNumeros[numeroActual++];
        par = {Bola::LetraDe(n), n};
        if (!NumeroUsado(par)) break;
    }
    numerosUsadosBolas.push_back(par);
    // The big board is marked when the ball is called, whether or not any card holds the number.
    RellenaCartonGrande(par.numero);
    bola.SetNumber(par.numero, par.letra);
    if (lector) lector->CantaNumero(par.numero);
    if (lm::Trace::Enabled())
        lm::Trace::Emit("match", {{"event", "ball"},
                                  {"number", par.numero},
                                  {"index", numerosUsadosBolas.size()},
                                  {"clock", SegundosRestantes()}});
    StartRoutine(CheckCasillas(par), "CheckCasillas");
}

// Once listed here, a number is skipped by SeteaBola and counts as called in
// TodasLasBolasCantadas.
void GameManager::IntroducirNumeroUsado(ParNumero bolaUsada) {
    numerosUsadosBolas.push_back(bolaUsada);
}

void GameManager::MostrarOcultarBolas(bool muestra) {
    for (auto& b : bolas)
        lm::Tweens::Fade(b->nodo, muestra ? 1.0f : 0.0f, 0.1f);
}

lm::Routine GameManager::DobleVelocidadBolas() {
    // Read in two places: TiempoDeBola halves the time of new balls, and each ball can ask for the
    // flag through the function CreaBolas gave it.
    dobleVelocidadBolas = true;
    co_await lm::WaitSeconds(10.0f);
    dobleVelocidadBolas = false;
}

// Two seconds with one card, three with two and four with three, halved at double speed: a
// three-card ball then gets 2 and a two-card ball 1.5.
float GameManager::TiempoDeBola() const {
    float tiempo = 2;
    if (modo3Cartones)
        tiempo += 2;
    else if (modo2Cartones)
        tiempo += 1;
    return dobleVelocidadBolas ? tiempo / 2 : tiempo;
}

// A ball that was never crossed out starts the hint. The next ball normally comes from the model's
// own event, so it is asked for here only when there is no model; otherwise two would arrive.
void GameManager::BolaTerminada(Bola& bola) {
    if (!bola.bolaTachada) AvisoNumeroPerdido();
    if (!modelo) NextBall();
}

void GameManager::AvisoNumeroPerdido() {
    StartRoutine(PistaNumeroPerdido(), "PistaNumeroPerdido");
}

// Looks at the balls only after the eight-second wait, so a number daubed meanwhile gets no hint.
// It covers all the expired balls, not only the one that started it, and skips any whose number is
// still 0.
lm::Routine GameManager::PistaNumeroPerdido() {
    co_await lm::WaitSeconds(8.0f);
    for (auto& b : bolas) {
        if (!b->tiempoTerminado || b->bolaTachada || b->numero == 0) continue;
        for (int carton = 1; carton <= CartonesEnJuego(); ++carton)
            for (Casilla* c : Columna(carton, Bola::Columna(b->letra)))
                if (c->numero == b->numero && !c->yaPulsada) c->AnimacionPista();
    }
}

// ---------------------------------------------------------------------------------------------------
// Marking and scoring

bool GameManager::BolaDeOroActiva() const {
    return bolaDeOroManager && bolaDeOroManager->bolaDeOroactiva;
}

// Shows a daub the model accepted. For the two boosters the number may not have come as a ball, so
// the big board is marked here as well, and the booster is ended on screen.
void GameManager::MuestraMarca(int carton, int columna, int indice, int puntos) {
    Casilla* casilla = CeldaDelModelo(carton, columna, indice);
    // Remembered for the chest and coin events, which carry no cell of their own.
    ultimaMarca = casilla;
    if (!casilla) return;
    if (marcaEnCurso == MarcaEnCurso::bolaDeOro) {
        RellenaCartonGrande(casilla->numero);
        TrazaMarcaBooster("goldenball", *casilla, true, puntos);
        if (BolaDeOroActiva()) bolaDeOroManager->TerminaBolaDeOro();
    } else if (marcaEnCurso == MarcaEnCurso::marcaLibre) {
        casilla->EstrellaMarcaLibre();
        RellenaCartonGrande(casilla->numero);
        TrazaMarcaBooster("freedaub", *casilla, true, puntos);
        QuitarMarcaLibre();
    } else {
        // Only a normal daub can be a late answer to a ball that already ran out.
        TachaBolaVencida(casilla->numero);
    }
    casilla->MostrarMarca();
    casilla->yaPulsada = true;
    DaubCorrecto();
}

void GameManager::TachaBolaVencida(int numero) {
    // A ball whose countdown ran out is crossed out when its number is daubed late.
    for (auto& b : bolas)
        if (b->numero == numero && b->GetTiempoTerminado()) b->Tachar();
}

void GameManager::MuestraFallo(int carton, int columna, int indice) {
    Casilla* casilla = CeldaDelModelo(carton, columna, indice);
    // Forgets the last daub, so that a later chest or coin event does not animate an old cell.
    ultimaMarca = nullptr;
    if (!casilla) return;
    if (marcaEnCurso == MarcaEnCurso::bolaDeOro) {
        // A golden ball's wrong cell ends it, with no penalty.
        TrazaMarcaBooster("goldenball", *casilla, false, 0);
        if (BolaDeOroActiva()) bolaDeOroManager->TerminaBolaDeOro();
    } else {
        EmojiUsuario(Emoji::ouch);
    }
    casilla->ParpadeoRojo();
}

// Prize 0 is a booster, 1 to 3 are points worth 20, 50 and 100, and any other value keeps the
// gem's message set as the default.
void GameManager::MuestraCofre(int premio) {
    if (ultimaMarca) ultimaMarca->AbrirCofre();
    Services* s = Services::instance;
    const char* clave =
        "gemaConseguida";  // the gem is the server's to credit: balances change with its replies
    switch (premio) {
        case 0:
            clave = "boosterConseguido";  // the model's free box and stack refresh show it
            AnimaEnergiaBoost();
            break;
        case 1:
            clave = "puntos20";
            if (s) s->SumaPuntos(20);
            break;
        case 2:
            clave = "puntos50";
            if (s) s->SumaPuntos(50);
            break;
        case 3:
            clave = "puntos100";
            if (s) s->SumaPuntos(100);
            break;
        default:
            break;
    }
    LanzaMensajeMarca(Traduce(clave), false);
}

void GameManager::MuestraMoneda() {
    // The coin is the server's to credit, as the gem.
    if (ultimaMarca) ultimaMarca->AnimarCoin();
    LanzaMensajeMarca(Traduce("coinConseguida"), false);
}

void GameManager::TrazaMarcaBooster(const char* evento, const Casilla& casilla, bool acierto,
                                    int puntos) const {
    // Leaves early, so the values below are not assembled when tracing is off.
    if (!lm::Trace::Enabled()) return;
    lm::Trace::Emit("match", {{"event", evento},
                              {"phase", "daub"},
                              {"hit", acierto},
                              {"card", casilla.carton},
                              {"column", std::string(1, Bola::Caracter(casilla.letra))},
                              {"index", casilla.indice},
                              {"number", casilla.numero},
                              {"points", puntos},
                              {"score", GetPuntos()}});
}

void GameManager::DaubCorrecto() {
    if (auto* sm = SoundManager::instance) sm->PlayCasillaOk();
    lm::Device::Vibrate();
}

// The total already includes p. The figure runs up from total - p, and the message beside it shows
// the change itself with its sign.
void GameManager::MuestraPuntos(int p, int total) {
    if (puntosAcumuladosTxt) {
        puntosAcumuladosTxt->SetText(std::to_string(total));
        // Small gains count in steps of 5 and those of 500 or more in steps of 20: 150 points take
        // 30 frames and 1000 take 50. With a penalty the start lies above the target, so the first
        // step already ends on the total.
        LanzaContador(puntosAcumuladosTxt, total - p, total, p < 500 ? 5 : 20, contadorPuntos);
    }
    if (mensajesPuntos) {
        // Only the plus sign is added by hand, because a negative number brings its own minus.
        mensajesPuntos->SetText(p >= 0 ? "+" + std::to_string(p) : std::to_string(p));
        if (tweenPuntos) lm::Tweens::Kill(tweenPuntos, false);
        // The stopped sequence may have left the node halfway, so it is put back before sliding in
        // again: one second in, one still, one out.
        mensajesPuntos->position.x = positionXMensajesPuntos;
        auto& seq = lm::Tweens::NewSequence();
        seq.Append(lm::Tweens::MoveX(mensajesPuntos, 0, 1.0f))
            .AppendInterval(1.0f)
            .Append(lm::Tweens::MoveX(mensajesPuntos, positionXMensajesPuntos, 1.0f));
        tweenPuntos = seq.Id();
    }
    // The order of the tests matters. Exactly 150 is caught first; then 1000 or more raises the
    // banner, 138 to 999 reads as express and 100 to 137 as good. So 200 gives the express
    // message, 0 to 99 gives none, and a negative value gives the error message with its sound.
    if (p == 150)
        LanzaMensajeMarca(Traduce("marcaPerfecta"), false);
    else if (p >= 1000)
        MuestraCartelBingo();
    else if (p >= 138)
        LanzaMensajeMarca(Traduce("marcaExpress"), false);
    else if (p >= 100)
        LanzaMensajeMarca(Traduce("buenaMarca"), false);
    else if (p < 0) {
        LanzaMensajeMarca(Traduce("ups"), true);
        if (auto* sm = SoundManager::instance) sm->PlayFail();
    }
    if (lm::Trace::Enabled()) lm::Trace::Emit("match", {{"event", "score"}, {"points", p}, {"score", total}});
    MarcaGanandoPerdiendo();
}

void GameManager::LanzaContador(lm::Node* texto, int desde, int hasta, int paso, lm::RoutineHandle& handle) {
    // Two counters writing to the same text would make it flicker between their values, so the one
    // held by this handle is stopped first.
    handle.Stop();
    handle = StartRoutine(Contador(texto, desde, hasta, paso), "Contador");
}

// From 500 to 512 in steps of 5 it shows 505 and 510, and then 515 is replaced by 512. The step
// must be positive, or the loop would never reach its end.
lm::Routine GameManager::Contador(lm::Node* texto, int desde, int hasta, int paso) {
    int valor = desde;
    for (;;) {
        co_await lm::NextFrame();
        valor += paso;
        if (valor >= hasta) break;
        texto->SetText(std::to_string(valor));
    }
    texto->SetText(std::to_string(hasta));
}

void GameManager::LanzaMensajeMarca(const std::string& mensaje, bool error) {
    if (!mensajesMarcas) return;
    // The old sequence would go on moving and fading the node under the new text, so it is stopped
    // before the text changes. Position, opacity and colour are then all set again, since an
    // earlier message leaves the node shifted, transparent and perhaps red.
    if (tweenMensaje) lm::Tweens::Kill(tweenMensaje, true);
    mensajesMarcas->SetText(mensaje);
    mensajesMarcas->position = posicionSalidaMensajesMarcas;
    mensajesMarcas->SetActive(true);
    mensajesMarcas->opacity = 1;
    mensajesMarcas->Text().color = error ? colores::kRojo : colorMarcas;
    auto& seq = lm::Tweens::NewSequence();
    seq.Append(
           lm::Tweens::MoveX(mensajesMarcas, posicionFinalMensajesMarcas.x, 1.0f).SetEase(lm::Ease::OutBack))
        .AppendInterval(1.0f)
        .Append(lm::Tweens::Fade(mensajesMarcas, 0, 1.0f));
    tweenMensaje = seq.Id();
}

int GameManager::PuntosRivalMostrados() const {
    return modelo ? modelo->PuntosRivalMostrados() : 0;
}

// The hook draws the rival's points and may be unset; the winning and losing marks are refreshed
// either way.
void GameManager::MuestraRival(int puntos, int paso) {
    if (hooks.muestraPuntosRival) hooks.muestraPuntosRival(puntos, paso);
    MarcaGanandoPerdiendo();
}

void GameManager::MarcaGanandoPerdiendo() {
    // Strictly greater, so a tie, the 0 to 0 at the start included, marks the rival as the one
    // ahead.
    bool gana = GetPuntos() > PuntosRivalMostrados();
    if (imagenUsuario && imagenUsuario->image)
        imagenUsuario->image->outlineColor = gana ? colores::kGanando : colores::kPerdiendo;
    if (imagenRival && imagenRival->image)
        imagenRival->image->outlineColor = gana ? colores::kPerdiendo : colores::kGanando;
    if (infoUsuario) infoUsuario->SetText(Traduce(gana ? "ganando" : "perdiendo"));
    if (infoRival) infoRival->SetText(Traduce(gana ? "perdiendo" : "ganando"));
    // The colour and weight of the two captions change only in one-card matches; in the others
    // only their words do.
    if (pref::numeroCartones.GetOr(1) == 1) {
        auto estilo = [](lm::Node* n, bool lider) {
            if (!n) return;
            n->Text().color = lider ? colores::kGanando : colores::kPerdiendo;
            n->Text().bold = lider;
        };
        estilo(infoUsuario, gana);
        estilo(infoRival, !gana);
    }
}

void GameManager::EmojiUsuario(Emoji emoji) {
    // The hook is empty when no emoji controller was attached to the screen, and then no face
    // appears.
    if (hooks.lanzaEmojiUsuario) hooks.lanzaEmojiUsuario(emoji);
}

void GameManager::EmojiRival(Emoji emoji) {
    if (hooks.lanzaEmojiRival) hooks.lanzaEmojiRival(emoji);
}

// ---------------------------------------------------------------------------------------------------
// Patterns

std::vector<Casilla*> GameManager::CasillasDePatron(int carton, Patron patron) {
    auto& B = Columna(carton, 0);
    auto& I = Columna(carton, 1);
    auto& N = Columna(carton, 2);
    auto& G = Columna(carton, 3);
    auto& O = Columna(carton, 4);
    Casilla* centro = Centro(carton);
    // The checks allow the direct indexing below. Column N needs only four cells, since its centre
    // is held apart; an incomplete card gives an empty list, and so no stars.
    if (B.size() < 5 || I.size() < 5 || N.size() < 4 || G.size() < 5 || O.size() < 5 || !centro) return {};
    // The model's table of pattern cells, in its order; the centre stands for index -1.
    std::vector<Casilla*> celdasPatron;
    for (auto [col, idx] : partida::Partida::CeldasDePatron(patron))
        celdasPatron.push_back(idx < 0 ? centro : Columna(carton, col)[static_cast<size_t>(idx)]);
    return celdasPatron;
}

void GameManager::Reclama() {
    // A second press during the block changes nothing: the waiting claim is the same one.
    if (!gameEnded && !tiempoParado && GetGameStarted() && !modelo->ReclamoPendiente())
        AplicaEntrada(partida::Entrada::De(partida::TipoEntrada::reclamar));
}

// The button turns gold when a claim is possible and lilac again when it is not.
void GameManager::MuestraReclamoDisponible(bool disponible) {
    if (!disponible) {
        CaraLila();
        return;
    }
    // Already being gold means that the fade has been started, so a repeated event does not
    // restart it.
    if (bingoButtonGold && !bingoButtonGold->ActiveSelf()) {
        bingoButtonGold->SetActive(true);
        lm::Tweens::Fade(bingoButtonGold, 1, 0.3f);
        if (bingoButtonLila) lm::Tweens::Fade(bingoButtonLila, 0, 0.3f);
    }
    StartRoutine(FirstBingo(), "FirstBingo");
}

void GameManager::MuestraPatron(int carton, Patron patron) {
    for (Casilla* c : CasillasDePatron(carton, patron))
        c->PonerEstrella();
}

// Plays the celebration only; the points come in their own event. The button returns to lilac
// because the claim has just been used.
void GameManager::MuestraBingo(int patrones, int total, bool multibingo) {
    if (auto* sm = SoundManager::instance) sm->PlayBingo();
    EmojiUsuario(multibingo ? Emoji::ojosTorcidos : Emoji::riendo);
    if (lector) lector->DiBingo();
    CaraLila();
    if (manoBingo) manoBingo->SetActive(false);
    StartRoutine(BingoScreen(), "BingoScreen");
    pref::misionBingosDiarios.Add(1);
    if (lm::Trace::Enabled())
        lm::Trace::Emit("match", {{"event", "bingo"}, {"patterns", patrones}, {"total", total}});
}

void GameManager::MuestraReclamoVacio() {}

void GameManager::CaraLila() {
    if (manoBingo) manoBingo->SetActive(false);
    if (bingoButtonLila) lm::Tweens::Fade(bingoButtonLila, 1, 0.3f);
    if (bingoButtonGold) {
        // The fade-in may still be running and would bring the gold face back after the opacity is
        // set to 0. Deactivating the node also lets MuestraReclamoDisponible see that it has to
        // light it again.
        lm::Tweens::KillTarget(bingoButtonGold);
        bingoButtonGold->opacity = 0;
        bingoButtonGold->SetActive(false);
    }
}

void GameManager::MuestraCartelBingo() {
    if (!cartelBingo) return;
    // A second bingo may arrive while the banner is still fading, so its running tweens are
    // dropped before the new sequence starts.
    lm::Tweens::KillTarget(cartelBingo);
    cartelBingo->SetActive(true);
    auto& seq = lm::Tweens::NewSequence();
    // The middle step, from 1 to 0.99, serves as a two-second hold between the 0.3 second fade-in
    // and the slow fade-out. The node stays active afterwards, fully transparent.
    seq.Append(lm::Tweens::Fade(cartelBingo, 1, 0.3f))
        .Append(lm::Tweens::Fade(cartelBingo, 0.99f, 2.0f))
        .Append(lm::Tweens::Fade(cartelBingo, 0, 2.0f));
}
