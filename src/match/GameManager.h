#pragma once
// The match controller: one per match screen ("Game1Carton", "GameMulticarton"). Plays the match on its
// model (`Modelo()`: every tap it takes is the model's input, the balls come when the model calls them,
// and the model's record goes to a server that verifies); holds the cards' views, shows the model's daubs,
// claims, clock, rival and end, runs the in-match boosters in step with the model, and guides the first
// match.
// The screen's panels hold no pointer to it: it links each, when it opens, to what that panel may read
// and call of the match (EnlacePartida.h).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "match/Bola.h"
#include "match/Casilla.h"
#include "match/EnlacePartida.h"
#include "match/MatchHooks.h"
#include "match/RepartoPartida.h"
#include "match/modelo/Partida.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

class BotonBooster;
class PopUpBoosterRegalo;
class UsosBoosterComunes;
class SeleccionBoosters;
class BolaDeOroManager;
class PauseManager;
class LectorNumeros;
class GameManager;

class GameManager : public lm::Controller {
public:
    using TipoBooster = ::TipoBooster;
    // The 13 patterns of a card, in check order (the model's).
    using Patron = partida::Patron;
    static constexpr int kPatrones = partida::kPatrones;

    // `cartonesEnPantalla`: the card slots the screen holds (1 for "Game1Carton", 3 for "GameMulticarton").
    explicit GameManager(int cartonesEnPantalla);
    ~GameManager() override;

    void Open() override;
    void Start() override;
    void Update() override;
    bool OnKey(std::string_view key) override;

    MatchHooks hooks;

    // ---- The match model ----
    // The rules' state of this match, dealt from the match's set-up when the clock starts (none before).
    // Every tap the screen takes is applied to it at the screen's time, so its input list is the match's
    // record, which a server that verifies replays.
    const partida::Partida* Modelo() const { return modelo.get(); }
    // The set-up of this match as the model and the server read it.
    partida::Configuracion ConfiguracionDePartida() const;
    // Applies a tap the screen took. False when the model did not take it (the record will then not be
    // sent: it would not give this screen's score).
    bool AplicaEntrada(const partida::Entrada& entrada);
    // This match leaves no record (a reward a server cannot check, such as an advert's uses); its score
    // goes unverified, as before records existed.
    void SinRegistro(const char* porque) { fueraDelRegistro = porque; }
    bool ConRegistro() const { return fueraDelRegistro == nullptr; }
    // The screen's stop switch for a window or a page: stopped, the balls and the screen's countdowns
    // wait; released, they run again unless the match is over.
    void ParaReloj() { tiempoParado = true; }
    void SueltaReloj() {
        if (!gameEnded) tiempoParado = false;
    }
    // A first-use booster tip is on show: the match stands still under it.
    bool AvisoBoosterAbierto() const { return avisoBooster && avisoBooster->ActiveSelf(); }

    // ---- Match model and set-up ----
    std::vector<ParNumero> numerosUsadosBolas, numerosCarton, numerosCarton2, numerosCarton3;
    std::vector<Casilla*> casillasB, casillasI, casillasN, casillasG, casillasO;
    std::vector<Casilla*> casillasB2, casillasI2, casillasN2, casillasG2, casillasO2;
    std::vector<Casilla*> casillasB3, casillasI3, casillasN3, casillasG3, casillasO3;
    Casilla* casillaEstrella = nullptr;
    Casilla* casillaEstrellaCarton2 = nullptr;
    Casilla* casillaEstrellaCarton3 = nullptr;
    std::vector<Casilla*> casillasCartonGrande;
    std::vector<int> listadoDeNumeros;
    int numeroActual = 0;
    bool modo2Cartones = false, modo3Cartones = false;
    bool partidaReal = false;
    float tiempoJuego = 90;
    bool firstGame = false;
    lm::Node *carton1 = nullptr, *carton2 = nullptr, *carton3 = nullptr;
    lm::Node *cartulina1 = nullptr, *cartulina2 = nullptr, *cartulina3 = nullptr;

    // ---- Ball calling ----
    std::vector<std::unique_ptr<Bola>> bolas;
    lm::Node *pos0 = nullptr, *pos1 = nullptr, *pos2 = nullptr, *pos3 = nullptr, *pos4 = nullptr;
    lm::Node* basura = nullptr;
    bool paraBolas = false;
    bool dobleVelocidadBolas = false;
    std::unique_ptr<LectorNumeros> lector;

    // ---- Marking and scoring ----
    lm::Node* barraAmarilla = nullptr;
    lm::Node *puntosAcumuladosTxt = nullptr, *mensajesPuntos = nullptr, *mensajesMarcas = nullptr;
    lm::Node *imagenUsuario = nullptr, *imagenRival = nullptr, *infoUsuario = nullptr, *infoRival = nullptr;

    // ---- Patterns ----
    lm::Node *bingoButton = nullptr, *bingoButtonGold = nullptr, *bingoButtonLila = nullptr;
    lm::Node *manoBingo = nullptr, *cartelBingo = nullptr;

    // ---- Clock, pause and end ----
    // The clock, its added time and the end are the model's (`SegundosRestantes`, `Modelo()`); these are
    // what the screen's other parts read of them.
    bool tiempoParado = false;         // the screen's stop switch: its windows, pages and the pause
    bool gameEnded = false;            // the model's match is over (set from it, and by the ends)
    bool finDeTiempoMostrado = false;  // the model's clock reached zero and the screen shows it
    // Warnings already given (they are given again once added time lifts the clock over them).
    bool avisoDeTiempo = false, aviso20Segundos = false, avisoTiempo10Segundos = false;
    bool avisoTiempo3Segundos = false, avisoTiempo2Segundos = false, avisoTiempo1Segundo = false;
    bool avisoEmoji45 = false, avisoEmoji5 = false;
    lm::Node* tiempoText = nullptr;
    lm::Node *panelTerminarJuego = nullptr, *finalScreen = nullptr;
    PauseManager* pauseManager = nullptr;

    // ---- In-match boosters ----
    float timerManoBoster = 0;
    std::unique_ptr<BotonBooster> boost1, boost2, boost3;
    std::unique_ptr<PopUpBoosterRegalo> popUpBoosterRegalo;
    UsosBoosterComunes* usosBoosterComunes = nullptr;
    SeleccionBoosters* seleccionBoosters = nullptr;
    BolaDeOroManager* bolaDeOroManager = nullptr;

    // ---- Tutorial ----
    int pasoTutorial = 1;
    bool tutorialBooster = false;
    Casilla* casillaBoton = nullptr;

    // ---- Set-up steps ----
    void LlenarCasillas();
    void LlenarCasillasCarton2();
    void LlenarCasillasCarton3();
    void MarcarCasillaAleatoria();
    void RellenaCartonGrande(int numero);
    int CartonesEnPantalla() const { return cartonesEnPantalla; }
    int CartonesEnJuego() const { return modo3Cartones ? 3 : modo2Cartones ? 2 : 1; }
    std::vector<Casilla*>& Columna(int carton, int columna);
    Casilla* Centro(int carton) const;
    const std::vector<ParNumero>& NumerosDeCarton(int carton) const;
    bool ArranqueHecho() const { return arranqueHecho; }
    // The cell of card `carton` in column `letra` with number `numero`; with one card, always card 1.
    Casilla* GetCasilla(Bola::Letter letra, int numero, int carton);

    // ---- Ball calling ----
    void NextBall();
    void MueveBolas();
    void SeteaBola(Bola& bola);
    void DesplazaYDesactiva(Bola& bola);
    void IntroducirNumeroUsado(ParNumero bolaUsada);
    bool NumeroUsado(ParNumero par) const;
    void MostrarOcultarBolas(bool muestra);
    lm::Routine DobleVelocidadBolas();
    void AvisoNumeroPerdido();
    float TiempoDeBola() const;      // a called ball's countdown: by the cards in play and the speed
    void BolaTerminada(Bola& bola);  // its countdown ran out: a hint if missed, then the next ball
    bool TodasLasBolasCantadas() const;

    // ---- Marking and scoring ----
    void PulsaCasilla(Casilla& casilla);  // a cell reported a tap: a daub for the model to judge
    void LanzaMensajeMarca(const std::string& mensaje, bool error);
    void MarcaGanandoPerdiendo();
    // The score and its lines are the model's (0 and empty before the clock starts).
    int GetPuntos() const { return modelo ? modelo->Puntos() : 0; }
    const partida::Resumen& LineasDePuntos() const;
    void DaubCorrecto();
    int PuntosRivalMostrados() const;  // the model's rival, the score the result uses
    bool BolaDeOroActiva() const;

    // ---- Patterns ----
    // The BINGO button: the claim goes to the model (which keeps a press during a check's one-second
    // block for when it ends); the screen shows what the model's events say it paid.
    void Reclama();
    std::vector<Casilla*> CasillasDePatron(int carton, Patron patron);
    void MuestraCartelBingo();

    // ---- Clock, pause and end ----
    void CuentaAtrasParaComienzo();
    // The clock starts: the match model is dealt, with `tiempo` seconds of running clock (0: `tiempoJuego`),
    // and its time counts from now; it calls the first ball after the start countdown.
    void StartCountdown(float tiempo = 0);
    // Each frame: the model's clock shown, its warnings given, its end shown (the banner, then the stop).
    void SigueReloj();
    void MuestraFinDeTiempo();
    void KillCuentaAtras();
    void SegundosFinales(int segundos);
    void VibraTodo(bool vibrafuerte);
    void FinPartida();
    void FuerzaFinPartida();
    void PausePulsado();
    void ReanudarJuego();
    void MuestraCarton1();
    void MuestraCarton2();
    void MuestraCarton3();
    void CartonCompleto();
    bool GetGameEnded() const { return gameEnded; }
    // The first ball has been called (the model's clock runs from then).
    bool GetGameStarted() const { return modelo && modelo->Empezada(); }
    // Seconds left on the model's clock (the match length before it starts).
    float SegundosRestantes() const { return modelo ? modelo->Reloj() : tiempoJuego; }
    static std::string TextoReloj(float segundos);
    ResumenPartida Resumen(bool quitada) const;
    bool PartidaTerminada() const { return partidaTerminada; }

    // ---- In-match boosters ----
    // The boxes and the stack show the model's (before the clock starts, the set-up's deal); a press on
    // a box, the stack or the use window is the model's input, and what it fires comes back as its
    // events.
    void SetearCajasDeBooster();
    void AsignaCajasDeBooster(BotonBooster& boton, int numBooster);
    void BotonBoost(int numBoton);
    void LlamaAVentanaDeBoosters(TipoBooster boosterSeleccionado, int numeroBoton);
    void ActivaPantallaUsosBoosterComunes(TipoBooster boosterSalido, bool esGratis);
    BotonBooster* Caja(int numBoton) const;
    void OpenPopup();
    void ClosePopup();
    // The energy bar shows the model's energy (thousandths); a full bar's reward comes as its events.
    void MuestraEnergia(int milesimas);
    void AnimaEnergiaBoost();
    void ActivaUltimoBotonDeBooster();
    void EstadoBotonBolaDeOro();
    void EstadoBotonMarcaLibre();
    void EstadoBotonDoblePuntos();
    void EstadoBotonBoosterTiempo();
    void DispararBoosterActivo();
    void DispararBooster(TipoBooster tipo);
    void BolaDeOro();
    void BolaDeOroDoble();
    void MarcaLibre();
    void QuitarMarcaLibre();
    void DoblePuntos();
    void TriplePuntos();
    void BoosterTiempo();
    void BoosterTiempoEpico();
    void ActualizaBoostersRestantes();
    void TerminadaSeleccionDeBoosters();
    // Free daub and the points multipliers, as the model runs them.
    bool MarcaLibreActiva() const { return modelo && modelo->MarcaLibreActiva(); }
    bool DoblePuntosActivo() const { return modelo && modelo->DoblePuntos(); }
    bool TriplePuntosActivo() const { return modelo && modelo->TriplePuntos(); }
    // The advert's uses reached the player during the use window (`segundos` more to take the offer).
    void AcreditaUsosDeVideo(float segundos);
    // Trace line of a booster fired from box `numBoton` (0: the kind stack) through `via`.
    void TrazaBooster(int codigo, int numBoton, const char* via, bool gratis) const;

    // ---- Tutorial ----
    void Tutorial();
    void SiguienteTutorial();
    void TutorialSiguiente();
    void TutorialBingo();
    lm::Routine CheckCasillas(ParNumero bola);
    lm::Routine FirstBingo();
    lm::Routine BingoScreen();
    void TutorialSenalarBooster();
    void TutorialSenalar();
    bool ActivaTutorialBolaDeOro();
    void CierraTutorialBolaDeOro();
    void ActivaTutorialMarcaLibre();
    void CierraTutorialMarcaLibre();
    void ActivaTutorialTiempo();
    void CierraTutorialTiempo();
    void ActivaTutorialX2();
    void CierraTutorialX2();
    void CierraTutorialBooster(const char* nombre);
    // The page buttons: next page during the sequence, else the in-match page's own action.
    void BotonPaginaTutorial(int pagina);
    bool secuenciaTutorial = false;

    // The player's emoji through the hooks.
    void EmojiUsuario(Emoji emoji);
    void EmojiRival(Emoji emoji);

private:
    void ConectaNodos();
    void CreaCasillas();
    void LlenaCarton(int carton, std::vector<ParNumero>& numeros);
    void ConectaCasilla(Casilla& c);
    void CreaBolas();
    void ArrancaPartida();  // the screen start; its body runs once per match
    void EnlazaPaneles();   // gives the screen's panels what they may read and call of the match
    EnlacePartida Enlace();
    void MuestraCaja(int n, const partida::Partida& p);
    void MuestraPila(const partida::Partida& p);
    void AlDispararBooster(const partida::Evento& e);
    void DisparaCaja(int codigo);  // the view of a box that fires at once (codes 5..9)
    void AlCambiarVentana(const partida::Evento& e);
    void AlUsarVentana(int codigo, int numBoton, bool gratis);
    void AlRegalo(int numero, bool regalo);
    void AlCajaGratis(int numBoton);
    void AlRegaloRival(int tipo);
    void AlCambiarBolaDeOro(bool abierta);
    void MuestraKind(lm::Node* boton, TipoBooster tipo);
    void OcultaBotonTipo(TipoBooster tipo);
    void LanzaContador(lm::Node* texto, int desde, int hasta, int paso, lm::RoutineHandle& handle);
    lm::Routine Contador(lm::Node* texto, int desde, int hasta, int paso);
    lm::Routine CuentaAtrasMultiplicador(bool triple, lm::Node* grupo, lm::Node* texto);
    float RestanteMultiplicador(bool triple) const;
    void MuestraMultiplicador(bool triple);
    lm::Routine CuentaAtrasMarcaLibre();
    lm::Routine PistaNumeroPerdido();
    lm::Routine CuentaAtrasVoz();
    void CaraLila();
    void EntregaResumen(bool quitada);
    void Aviso(lm::Node* banner, bool vibrar);
    void AbreTutorialBooster(lm::Node* tip);
    void MostrarPagina(lm::Node* pagina, bool visible);
    void MuestraGrupoTutorial(bool visible);
    void PuntosTutorial(int encendido);
    void IrAPagina(int n);
    void TextoPagina(int n, const char* clave);
    bool CajaLibre(int n) const;
    void TickManosBooster(float dt);
    void ColocaCartones();
    void MueveBotonCarton(lm::Node* boton, bool alto, bool pulsable);
    void Enfoca(lm::Node* carton, int numero);
    void TrazaMarcaBooster(const char* evento, const Casilla& casilla, bool acierto, int puntos) const;
    void RestauraCartones();
    void AvanzaModelo();
    void AtiendeEventos(bool conBolas);
    // Shows points the model added (`puntos`, after multipliers) and the score they reached.
    void MuestraPuntos(int puntos, int total);
    // The model's judgement of a daub: a daubed cell (its points already shown), a wrong one, the prize
    // of the chest or the coin under the cell just daubed.
    void MuestraMarca(int carton, int columna, int indice, int puntos);
    void MuestraFallo(int carton, int columna, int indice);
    void MuestraCofre(int premio);
    void MuestraMoneda();
    void MuestraRival(int puntos, int paso);
    void TachaBolaVencida(int numero);
    Casilla* CeldaDelModelo(int carton, int columna, int indice);
    void MuestraReclamoDisponible(bool disponible);  // the BINGO button's gold or lilac face
    void MuestraPatron(int carton, Patron patron);   // a claimed pattern's stars
    void MuestraBingo(int patrones, int total, bool multibingo);
    void MuestraReclamoVacio();
    void GuardaRegistro(const ResumenPartida& mostrado);

    int cartonesEnPantalla = 1;
    bool bolaEnCola = false;  // the model called a ball while the screen was stopped: shown when it runs
    // Where the daub and points messages slide, and the daub messages' colour.
    lm::Color colorMarcas;
    lm::Vec2 posicionSalidaMensajesMarcas, posicionFinalMensajesMarcas;
    float positionXMensajesPuntos = 0;
    std::vector<std::unique_ptr<Casilla>> celdas;
    bool aperturaHecha = false;
    bool arranqueHecho = false;  // cards filled and clock started
    bool esperandoSeleccion = false;
    bool partidaTerminada = false;
    lm::RoutineHandle contadorPuntos;
    lm::RoutineHandle marcaLibreRutina;
    lm::RoutineHandle rutinaDoblePuntos, rutinaTriplePuntos;
    lm::TweenId tweenMensaje = 0, tweenPuntos = 0, tweenBarra = 0, tweenPulsoReloj = 0, tweenGuiaStack = 0;
    int refrescosStack = 0;
    std::array<lm::Vec2, 3> posicionesCartones{};
    std::array<float, 3> alturaBotones{};
    std::array<int, 3> cajasElegidas{};  // the box codes the player came with, before the deal fills them
    std::unique_ptr<partida::Partida> modelo;
    double inicioModelo = 0;        // game time the model's clock counts from
    bool modeloDiscrepa = false;    // the model refused a tap the screen took
    double ultimoAvanceModelo = 0;  // game time of the model's last step
    int bolasPorLlamar = 0;         // balls the model called during a tap, brought in on the frame
    // Whose daub the model is judging: a tap on a card, or the golden ball's or the free daub's.
    enum class MarcaEnCurso { ninguna, normal, bolaDeOro, marcaLibre };
    MarcaEnCurso marcaEnCurso = MarcaEnCurso::ninguna;
    Casilla* ultimaMarca = nullptr;    // the cell the model's last daub took (its chest or coin)
    lm::Node* avisoBooster = nullptr;  // the first-use booster tip on show (the model waits under it)
    const char* fueraDelRegistro =
        nullptr;  // why this match leaves no record (a reward only the screen knows)
};
