// In-match boosters: the three boxes, the energy-bar rewards, the kind-button stack and the effects.
#include <algorithm>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/BolaDeOroManager.h"
#include "match/BotonBooster.h"
#include "match/ColoresPartida.h"
#include "match/GameManager.h"
#include "match/PopUpBoosterRegalo.h"
#include "match/TextosPartida.h"
#include "match/UsosBoosterComunes.h"
#include "platform/Time.h"
#include "platform/Trace.h"
#include "services/SoundManager.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAnalytics.h"

namespace {
int CodigoDe(TipoBooster tipo) {
    return static_cast<int>(tipo) + 1;
}
const char* NombreBotonTipo(TipoBooster tipo) {
    switch (tipo) {
        case TipoBooster::bolaDeOro:
            return "zonaBoosters/stack/botonBolaDeOro";
        case TipoBooster::marcaLibre:
            return "zonaBoosters/stack/botonMarcaLibre";
        case TipoBooster::doblePuntos:
            return "zonaBoosters/stack/botonDoblePuntos";
        case TipoBooster::boosterTiempo:
            return "zonaBoosters/stack/botonTiempo";
    }
    return "zonaBoosters/stack/botonBolaDeOro";
}
}  // namespace

BotonBooster* GameManager::Caja(int numBoton) const {
    return numBoton == 1   ? boost1.get()
           : numBoton == 2 ? boost2.get()
           : numBoton == 3 ? boost3.get()
                           : nullptr;
}

void GameManager::ActualizaBoostersRestantes() {
    if (lm::Node* t = Find("usosBoosterTxt"))
        t->SetText(std::to_string(Services::instance ? Services::instance->Boosters().usosBooster : 0));
}

// ---- Boxes ----

void GameManager::SetearCajasDeBooster() {
    for (int n = 1; n <= 3; ++n) {
        if (BotonBooster* caja = Caja(n)) AsignaCajasDeBooster(*caja, pref::Booster.Get(n));
        NuevoBooster();
    }
    ActivaUltimoBotonDeBooster();
}

void GameManager::NuevoBooster() {
    if (listadoBoosters.empty()) return;
    ++cuentaBoosters;
    TipoBooster k = listadoBoosters[cuentaBoosters % listadoBoosters.size()];
    boostersAcumulados.insert(boostersAcumulados.begin(), k);
    int destino = 1;
    for (int n = 1; n <= 3; ++n)
        if (pref::Booster.Get(n) == 0) {
            destino = n;
            break;
        }
    pref::Booster.Set(destino, CodigoDe(k));
    if (BotonBooster* caja = Caja(destino)) AsignaCajasDeBooster(*caja, CodigoDe(k));
}

void GameManager::AsignaCajasDeBooster(BotonBooster& boton, int numBooster) {
    static constexpr const char* kClaves[10] = {"",
                                                "BolaDeOroBoost",
                                                "MarcaLibreBoost",
                                                "DoblePuntosBoost",
                                                "TiempoBoost",
                                                "TiempoBoostEpico",
                                                "dobleExp",
                                                "bolaDeOrox2",
                                                "triplePuntos",
                                                "recargaAutomatica"};
    if (numBooster >= 1 && numBooster <= 4) {
        boton.SetEtiqueta(Traduce(kClaves[numBooster]), colores::kLetraBoost);
        boton.AsignaTipoBooster(static_cast<TipoBooster>(numBooster - 1));
    } else if (numBooster >= 5 && numBooster <= 9) {
        boton.SetEtiqueta(Traduce(kClaves[numBooster]), colores::kLetraBoost);
        boton.MuestraCodigoEspecial(numBooster);
    } else {
        boton.SetEtiqueta(Traduce("addBosters"), colores::kLetraSinBoost);
    }
    boton.SetPulsable(true);
}

void GameManager::BotonBoost(int numBoton) {
    if (gameEnded) return;
    BotonBooster* caja = Caja(numBoton);
    if (!caja) return;
    numBotonBooster = numBoton;
    int codigo = pref::Booster.Get(numBoton);
    auto* za = ZebAnalytics::instance;
    switch (codigo) {
        case 1:
        case 2:
        case 3:
            LlamaAVentanaDeBoosters(static_cast<TipoBooster>(codigo - 1), numBoton);
            break;
        case 4:
            if (noAdmitasBoosterTiempo) return;
            LlamaAVentanaDeBoosters(TipoBooster::boosterTiempo, numBoton);
            break;
        case 5:
            if (noAdmitasBoosterTiempo) return;
            BoosterTiempoEpico();
            if (za) za->TiempoEpico_metrica(1);
            break;
        case 6:
            if (noAdmitasBoosterTiempo) return;
            LlamaAVentanaDeBoosters(TipoBooster::doblePuntos, numBoton);
            break;
        case 7:
            BolaDeOroDoble();
            if (za) za->BoladeOrox2_metrica(1);
            break;
        case 8:
            if (doblePuntos) {
                LanzaMensajeMarca(Traduce("yaTienesMultiplicador"), false);
                return;
            }
            TriplePuntos();
            if (za) za->TriplePuntos_metrica(1);
            break;
        case 9:
            RecargaAutomatica();
            if (za) za->RecargaAutomatica_metrica(1);
            break;
        default:
            return;  // an empty box
    }
    AplicaEntrada(partida::Entrada::De(partida::TipoEntrada::caja, numBoton));
    if (codigo >= 5) TrazaBooster(codigo, numBoton, "box", caja->isFree);
    caja->BoosterUsado();
}

void GameManager::TrazaBooster(int codigo, int numBoton, const char* via, bool gratis) const {
    if (!lm::Trace::Enabled()) return;
    lm::Trace::Emit("match", {{"event", "booster"},
                              {"code", codigo},
                              {"box", numBoton},
                              {"via", via},
                              {"free", gratis},
                              {"uses", Services::instance ? Services::instance->Boosters().usosBooster : 0}});
}

void GameManager::LlamaAVentanaDeBoosters(TipoBooster boosterSeleccionado, int numeroBoton) {
    pref::misionBoosterUsadoDiario.Add(1);
    BotonBooster* caja = Caja(numeroBoton);
    ActivaPantallaUsosBoosterComunes(boosterSeleccionado, caja && caja->isFree);
}

void GameManager::ActivaPantallaUsosBoosterComunes(TipoBooster boosterSalido, bool esGratis) {
    boosterPreparado = boosterSalido;
    esTiradaGratis = esGratis;
    tiempoParado = true;
    for (int n = 1; n <= 3; ++n)
        if (BotonBooster* c = Caja(n)) c->MostrarMano(false);
    if (usosBoosterComunes) {
        usosBoosterComunes->Mostrar();
        usosBoosterComunes->SetUsosBoosterComunes(boosterSalido, esGratis);
    }
}

void GameManager::ReseteamosBotonBoosterYAsignamosNuevo() {
    pref::Booster.Set(numBotonBooster, 0);
    NuevoBooster();
}

bool GameManager::CajaLibre(int n) const {
    BotonBooster* c = Caja(n);
    return c && c->isFree;
}

void GameManager::TickManosBooster(float dt) {
    for (int n = 1; n <= 3; ++n) {
        if (!CajaLibre(n)) continue;
        timerManoBoster += dt;
        if (timerManoBoster >= 10) {
            Caja(n)->MostrarMano(true);
            timerManoBoster = 0;
        }
    }
}

void GameManager::OpenPopup() {
    if (gameEnded) return;
    if (lm::Node* panel = Find("panelBoosters")) panel->SetActive(true);
    if (!tiempoParado) AplicaEntrada(partida::Entrada::De(partida::TipoEntrada::pausa));
    tiempoParado = true;
    for (int n = 1; n <= 3; ++n)
        if (BotonBooster* c = Caja(n)) c->MostrarMano(false);
    timerManoBoster = 0;
}

void GameManager::ClosePopup() {
    if (lm::Node* panel = Find("panelBoosters")) panel->SetActive(false);
    if (modelo && modelo->EnPausa()) AplicaEntrada(partida::Entrada::De(partida::TipoEntrada::reanudar));
    if (!gameEnded) tiempoParado = false;
}

// ---- Energy-bar rewards ----

void GameManager::RegaloConseguido() {
    ++numeroRegalos;
    bool regalo;
    if (firstGame) {
        ++callCounter;
        regalo = !(callCounter == 1 || callCounter % 4 == 0);
    } else {
        int r = generador.Range(0, 100);
        if (numeroRegalos == 1)
            regalo = r < 50;
        else if (numeroRegalos == 2)
            regalo = r > 40;
        else if (numeroRegalos == 3)
            regalo = r > 30;
        else
            regalo = r > 25;
    }
    if (numeroRegalos == 3) EmojiUsuario(Emoji::estrellas);
    if (lm::Trace::Enabled())
        lm::Trace::Emit("match", {{"event", "reward"}, {"n", numeroRegalos}, {"gift", regalo}});
    if (regalo)
        RegaloGratis();
    else
        BoosterGratis();
}

void GameManager::BoosterGratis() {
    for (int n = 1; n <= 3; ++n) {
        BotonBooster* c = Caja(n);
        if (!c || c->isFree) continue;
        c->MarcaBoosterGratis();
        if (popUpBoosterRegalo) popUpBoosterRegalo->Init(c->tipoBooster);
        pref::misionBoostersGratisDiarios.Add(1);
        EmojiUsuario(Emoji::gafasDeSol);
        return;
    }
    RegaloConseguido();
}

void GameManager::RegaloGratis() {
    for (;;) {
        int k = generador.Range(0, 5);
        if (popUpBoosterRegalo)
            popUpBoosterRegalo->InitRegalo(static_cast<PopUpBoosterRegalo::TipoRegalo>(k));
        if (k >= 2 && k <= 4) {
            if (hooks.sumaPuntosRival) hooks.sumaPuntosRival(-50 * (k - 1));
        } else if (k == 5) {
            if (dobleVelocidadBolas) continue;
            StartRoutine(DobleVelocidadBolas(), "DobleVelocidadBolas");
        }
        return;
    }
}

void GameManager::AnimaEnergiaBoost() {
    if (VariablesRemotas::NuevoGamePlay() || VariablesRemotas::BoostersObligatorios()) return;
    lm::Node* chispa = Find("barra/energiaBoost");
    lm::Node* inicio = Find("barra/inicioEnergiaBoost");
    lm::Node* vacio = Find("zonaBoosters/stack/botonVacio");
    if (!chispa || !inicio || !vacio) return;
    lm::Tweens::KillTarget(chispa);
    chispa->position = inicio->position;
    lm::Vec2 destino = vacio->WorldPosition() - chispa->Parent()->WorldPosition();
    auto& seq = lm::Tweens::NewSequence();
    seq.Append(lm::Tweens::Fade(chispa, 1, 0.01f))
        .Append(lm::Tweens::Move(chispa, destino, 0.5f))
        .Append(lm::Tweens::Fade(chispa, 0, 0.3f))
        .Append(lm::Tweens::Move(chispa, inicio->position, 0.01f));
}

// ---- Kind-button stack ----

void GameManager::MuestraKind(lm::Node* boton, TipoBooster tipo) {
    for (TipoBooster t : {TipoBooster::bolaDeOro, TipoBooster::marcaLibre, TipoBooster::doblePuntos,
                          TipoBooster::boosterTiempo}) {
        lm::Node* b = Find(NombreBotonTipo(t));
        if (!b) continue;
        bool arriba = b == boton;
        b->SetActive(arriba);
        b->Button().interactable = arriba;
        if (arriba) {
            b->opacity = 1;
            if (b->image) b->image->color.a = 1;
            b->SetAsLastSibling();
            // In the guided first match the booster on top beckons from the second refresh on.
            bool guia = firstGame && refrescosStack >= 2 &&
                        (tipo == TipoBooster::bolaDeOro || VariablesRemotas::TutorialGuiado());
            if (guia && !lm::Tweens::IsActive(tweenGuiaStack)) {
                b->scale = {1, 1};
                tweenGuiaStack = lm::Tweens::Scale(b, 1.12f, 0.6f).SetLoops(-1, lm::LoopType::Yoyo).Id();
            }
        } else if (b->scale.x != 1) {
            lm::Tweens::KillTarget(b);
            b->scale = {1, 1};
        }
    }
    boosterActivo = tipo;
    if (lm::Node* vacio = Find("zonaBoosters/stack/botonVacio")) vacio->SetActive(false);
}

void GameManager::EstadoBotonBolaDeOro() {
    MuestraKind(Find(NombreBotonTipo(TipoBooster::bolaDeOro)), TipoBooster::bolaDeOro);
}
void GameManager::EstadoBotonMarcaLibre() {
    MuestraKind(Find(NombreBotonTipo(TipoBooster::marcaLibre)), TipoBooster::marcaLibre);
}
void GameManager::EstadoBotonDoblePuntos() {
    MuestraKind(Find(NombreBotonTipo(TipoBooster::doblePuntos)), TipoBooster::doblePuntos);
}
void GameManager::EstadoBotonBoosterTiempo() {
    MuestraKind(Find(NombreBotonTipo(TipoBooster::boosterTiempo)), TipoBooster::boosterTiempo);
}

void GameManager::ActivaUltimoBotonDeBooster() {
    ++refrescosStack;
    size_t lleno = CartonesEnJuego() == 1 ? 3 : 4;
    if (lm::Node* etiqueta = Find("zonaBoosters/stack/etiquetaLleno")) {
        if (boostersAcumulados.size() != lleno)
            lm::Tweens::Fade(etiqueta, 0, 1.0f);
        else
            lm::Tweens::Fade(etiqueta, 1, 0.3f);
    }
    lm::Node* boton = Find("zonaBoosters/stack/botonBoosters");
    if (boostersAcumulados.empty()) {
        for (TipoBooster t : {TipoBooster::bolaDeOro, TipoBooster::marcaLibre, TipoBooster::doblePuntos,
                              TipoBooster::boosterTiempo})
            if (lm::Node* b = Find(NombreBotonTipo(t))) b->SetActive(false);
        if (lm::Node* vacio = Find("zonaBoosters/stack/botonVacio")) vacio->SetActive(true);
        if (boton) lm::Tweens::Fade(boton, 0.5f, 1.0f);
        return;
    }
    if (boton) {
        lm::Tweens::KillTarget(boton, true);
        boton->scale = {1, 1};
        lm::Tweens::Fade(boton, 1, 1.0f);
        lm::Tweens::PunchScale(boton, {0.05f, 0.05f}, 2.0f);
    }
    switch (boostersAcumulados.front()) {
        case TipoBooster::bolaDeOro:
            EstadoBotonBolaDeOro();
            break;
        case TipoBooster::marcaLibre:
            EstadoBotonMarcaLibre();
            break;
        case TipoBooster::doblePuntos:
            EstadoBotonDoblePuntos();
            break;
        case TipoBooster::boosterTiempo:
            EstadoBotonBoosterTiempo();
            break;
    }
    const char* fichas[3] = {"zonaBoosters/stack/fichaDebajo", "zonaBoosters/stack/fichadebajo1",
                             "zonaBoosters/stack/fichadebajo2"};
    static constexpr const char* kIconos[4] = {"\xE2\x97\x8F", "\xE2\x9C\x93", "x2", "+10"};
    size_t n = boostersAcumulados.size();
    if (n > 4) return;
    for (size_t i = 0; i < 3; ++i) {
        lm::Node* f = Find(fichas[i]);
        if (!f) continue;
        bool enUso = n >= 2 && i + 1 < n;
        if (enUso)
            if (lm::Node* icono = f->Child("icono"))
                icono->SetText(kIconos[static_cast<int>(boostersAcumulados[i + 1])]);
        lm::Tweens::Fade(f, enUso ? 1.0f : 0.0f, 0.3f).SetDelay(1.0f);
    }
}

void GameManager::RemueveAcumulado(TipoBooster tipo) {
    auto it = std::find(boostersAcumulados.begin(), boostersAcumulados.end(), tipo);
    if (it != boostersAcumulados.end()) boostersAcumulados.erase(it);
    ActivaUltimoBotonDeBooster();
}

void GameManager::DispararBoosterActivo() {
    if (gameEnded || boostersAcumulados.empty()) return;
    AplicaEntrada(partida::Entrada::De(partida::TipoEntrada::pila));
    TrazaBooster(CodigoDe(boosterActivo), 0, "stack", true);
    DispararBooster(boosterActivo);
}

void GameManager::DispararBooster(TipoBooster tipo) {
    switch (tipo) {
        case TipoBooster::bolaDeOro:
            BolaDeOro();
            break;
        case TipoBooster::marcaLibre:
            MarcaLibre();
            break;
        case TipoBooster::doblePuntos:
            DoblePuntos();
            break;
        case TipoBooster::boosterTiempo:
            BoosterTiempo();
            break;
    }
}

// ---- Effects ----

void GameManager::OcultaBotonTipo(TipoBooster tipo) {
    if (lm::Node* b = Find(NombreBotonTipo(tipo))) {
        b->Button().interactable = false;
        lm::Tweens::KillTarget(b, true);
        b->SetActive(false);
    }
    if (lm::Node* boton = Find("zonaBoosters/stack/botonBoosters")) lm::Tweens::KillTarget(boton, true);
    if (lm::Node* chispa = Find("barra/energiaBoost")) {
        lm::Tweens::KillTarget(chispa);
        chispa->opacity = 0;
    }
}

void GameManager::BolaDeOro() {
    if (gameEnded) return;
    const bool aviso = ActivaTutorialBolaDeOro();
    tiempoParado = true;
    if (auto* sm = SoundManager::instance) sm->PlayBoladeOro();
    if (bolaDeOroManager && !aviso) bolaDeOroManager->Init();
    OcultaBotonTipo(TipoBooster::bolaDeOro);
    RemueveAcumulado(TipoBooster::bolaDeOro);
}

void GameManager::BolaDeOroDoble() {
    if (gameEnded) return;
    bolaDeOroDoble = true;
    tiempoParado = true;
    if (auto* sm = SoundManager::instance) sm->PlayBoladeOro();
    if (bolaDeOroManager) bolaDeOroManager->Init();
}

void GameManager::MarcaLibre() {
    if (gameEnded) return;
    tiempoParado = true;
    ActivaTutorialMarcaLibre();
    if (auto* sm = SoundManager::instance) sm->PlayMarcaLibre();
    marcaLibreActiva = true;
    OcultaBotonTipo(TipoBooster::marcaLibre);
    MostrarOcultarBolas(false);
    if (lm::Node* grupo = Find("marcaLibre")) {
        grupo->SetActive(true);
        lm::Tweens::Fade(grupo, 1, 0.3f);
    }
    if (pref::PrimeraVezMarcaLibre.Get() > 1) {
        marcaLibreRutina.Stop();
        marcaLibreRutina = StartRoutine(CuentaAtrasMarcaLibre(), "CuentaAtrasMarcaLibre");
    }
    // With every cell daubed no tap can take it: it ends at once rather than hold the clock.
    if (!HayCasillaLibre()) QuitarMarcaLibre();
}

bool GameManager::HayCasillaLibre() {
    for (int carton = 1; carton <= CartonesEnJuego(); ++carton)
        for (int col = 0; col < 5; ++col)
            for (Casilla* c : Columna(carton, col))
                if (!c->yaPulsada && !c->casillaEstrella) return true;
    return false;
}

lm::Routine GameManager::CuentaAtrasMarcaLibre() {
    lm::Node* texto = Find("marcaLibre/texto");
    timerMarcaLibre = 10;
    if (texto) texto->SetText("10");
    while (timerMarcaLibre > 0) {
        co_await lm::NextFrame();
        timerMarcaLibre -= lm::Time::DeltaTime();
        if (texto) texto->SetText(std::to_string(std::max(0, static_cast<int>(timerMarcaLibre))));
    }
    if (pref::mostrarGato.Exists() || !HayCasillaLibre()) {
        if (texto) texto->SetText("0");
        QuitarMarcaLibre();
    } else {
        // The first time it runs out the free daub waits for the player's tap.
        pref::mostrarGato.Set(1);
    }
}

void GameManager::QuitarMarcaLibre() {
    if (!gameEnded) tiempoParado = false;
    marcaLibreActiva = false;
    marcaLibreRutina.Stop();
    if (lm::Node* grupo = Find("marcaLibre")) {
        lm::Tweens::KillTarget(grupo);
        grupo->opacity = 0;
        grupo->SetActive(false);
    }
    MostrarOcultarBolas(true);
    RemueveAcumulado(TipoBooster::marcaLibre);
}

lm::Routine GameManager::CuentaAtrasMultiplicador(float* temporizador, bool* activo, lm::Node* grupo,
                                                  lm::Node* texto) {
    *temporizador = 10;
    if (texto) texto->SetText("10");
    while (*temporizador > 0) {
        co_await lm::NextFrame();
        if (!tiempoParado) *temporizador -= lm::Time::DeltaTime();
        if (texto) texto->SetText(std::to_string(std::max(0, static_cast<int>(*temporizador))));
    }
    if (texto) texto->SetText("0");
    *activo = false;
    if (grupo) lm::Tweens::Fade(grupo, 0, 0.3f);
}

void GameManager::DoblePuntos() {
    if (gameEnded) return;
    if (triplePuntos) {
        LanzaMensajeMarca(Traduce("yaTienesMultiplicador"), false);
        return;
    }
    ActivaTutorialX2();
    lm::Node* grupo = Find("doblePuntosGroup");
    if (lm::Node* etiqueta = Find("doblePuntosGroup/etiquetaMultiplicadorDePuntos")) etiqueta->SetText("X2");
    if (doblePuntos && rutinaDoblePuntos.Running())
        timerDoblePuntos += 10;
    else
        rutinaDoblePuntos = StartRoutine(
            CuentaAtrasMultiplicador(&timerDoblePuntos, &doblePuntos, grupo, Find("doblePuntosGroup/texto")),
            "CuentaAtrasDoblePuntos");
    if (auto* sm = SoundManager::instance) sm->PlayDoblePuntos();
    doblePuntos = true;
    if (grupo) {
        grupo->SetActive(true);
        lm::Tweens::Fade(grupo, 1, 0.3f);
    }
    OcultaBotonTipo(TipoBooster::doblePuntos);
    RemueveAcumulado(TipoBooster::doblePuntos);
}

void GameManager::TriplePuntos() {
    if (gameEnded) return;
    lm::Node* grupo = Find("doblePuntosGroup");
    if (lm::Node* etiqueta = Find("doblePuntosGroup/etiquetaMultiplicadorDePuntos")) etiqueta->SetText("X3");
    if (triplePuntos && rutinaTriplePuntos.Running())
        timerTriplePuntos += 10;
    else
        rutinaTriplePuntos = StartRoutine(CuentaAtrasMultiplicador(&timerTriplePuntos, &triplePuntos, grupo,
                                                                   Find("doblePuntosGroup/texto")),
                                          "CuentaAtrasTriplePuntos");
    if (auto* sm = SoundManager::instance) sm->PlayDoblePuntos();
    triplePuntos = true;
    if (grupo) {
        grupo->SetActive(true);
        lm::Tweens::Fade(grupo, 1, 0.3f);
    }
}

void GameManager::DobleExp() {
    if (gameEnded) return;
    lm::Node* grupo = Find("dobleExpGroup");
    if (dobleExpActivado && rutinaDobleExp.Running())
        timerDobleExp += 10;
    else
        rutinaDobleExp = StartRoutine(
            CuentaAtrasMultiplicador(&timerDobleExp, &dobleExpActivado, grupo, Find("dobleExpGroup/texto")),
            "CuentaAtrasDobleExp");
    if (auto* sm = SoundManager::instance) sm->PlayDoblePuntos();
    dobleExpActivado = true;
    if (grupo) {
        grupo->SetActive(true);
        lm::Tweens::Fade(grupo, 1, 0.3f);
    }
}

void GameManager::BoosterTiempo() {
    if (gameEnded || noAdmitasBoosterTiempo) return;
    ActivaTutorialTiempo();
    boosterTiempoActivado = true;
    OcultaBotonTipo(TipoBooster::boosterTiempo);
    LanzaMensajeMarca("+10 " + Traduce("segundos"), false);
    RemueveAcumulado(TipoBooster::boosterTiempo);
    if (auto* sm = SoundManager::instance) sm->PlaySumaTiempo();
}

void GameManager::BoosterTiempoEpico() {
    if (gameEnded || noAdmitasBoosterTiempo) return;
    boosterTiempoEpicoActivado = true;
    LanzaMensajeMarca("+15 " + Traduce("segundos"), false);
    if (auto* sm = SoundManager::instance) sm->PlaySumaTiempo();
}

void GameManager::RecargaAutomatica() {
    if (gameEnded) return;
    SumarExp(1);
    SumarExp(1);
}
