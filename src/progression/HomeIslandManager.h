#pragma once
// The home overlay over every island map: currencies and identity, the menu and settings, the entries to
// the daily prize, rankings, shop, friends and the other islands, and the popups that greet a player
// arriving on the island. The windows other screens own (daily prize, invite, ranking prizes, daily
// missions) are added to the overlay by the screen extension and reached here by name.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "backend/ReplyTargets.h"
#include "platform/Json.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "progression/MenuAjustes.h"

class Valoracion;
class CambioDeNombre;

class HomeIslandManager : public lm::Controller, public HomeIslandReplyTarget {
public:
    ~HomeIslandManager() override;

    void Open() override;
    void Start() override;
    void Update() override;

    // ---- Buttons ----
    void AbrirMenu();
    void CerrarMenu();
    void SegundoMenu();
    void AbrirJustes();
    void CerrarAjustes();
    void SetMusicaOn();
    void SetMusicaOff();
    void SetSonidoOn();
    void SetSonidoOff();
    void LeguajeDerecha();
    void LenguajeIzquierda();
    void CompruebaSiRecaergaEscena();
    void PoliticaPrivacidad();
    void Terminos();
    void Licencias();
    void Redes();
    void Networks(const std::string& opcion);
    void OtherGames();
    void CerrarPopups();
    void VerVideo();
    void DailyPopup();
    void EnterRanking();
    void EnterRankingFromIsland();
    void IrATienda();
    void IrAIsla1();
    void IrAIsla2();
    void IrAIsla3();
    void Friends();
    void GoBackHome();
    void BingoMiniGames();
    void Salir();
    void Click_tienda();
    void Click_gemas();
    void Click_coins();
    void CerrarInventarioBoosters();

    // ---- Called by others ----
    void SetUserData() override;
    void UpdateCoins() override;
    void SetUserDataCB(int64_t timespan) override;
    void CompruebaPremiosRanking() override;
    void CerrarPremiosRanking();
    void ActivaBadgeAmigos() override;
    void CompruebaDailyButton();
    void CompruebaBotonBoostersGenerales();

    // ---- Opening steps ----
    void CompruebaDailyReward();
    void SetBotonesAjustes();
    void CompruebaRate();
    void CambiarDeNombre();
    void ShowTutorial();
    // Starts the check for a ready rewarded video, once a second until one is ready.
    void MuestraDailyCuandoHayaVideo();
    bool EsperandoVideo() const { return esperaVideo.Running(); }

    // The language name of a code, as the settings panel reads it.
    static std::string IdiomaDeCodigo(const std::string& codigo) {
        return MenuAjustes::IdiomaDeCodigo(codigo);
    }
    // "{0:D2}h {1:D2}m {2:D2}s" of a number of seconds.
    static std::string FormatoTemporizador(int64_t segundos);
    // Seconds from the device clock's now to the next local midnight.
    static int64_t SegundosHastaMedianoche();

    // ---- Nodes ----
    lm::Node *coinsUsuario = nullptr, *gemasUsuario = nullptr, *usosBooster = nullptr,
             *copasUsuario = nullptr;
    lm::Node *idUsuario = nullptr, *nombreUsuarioMenu = nullptr, *imagenUsuario = nullptr;
    lm::Node *videoButton = nullptr, *freeCoins = nullptr, *dailyButton = nullptr, *notifDaily = nullptr;
    lm::Node *botonInventarioBoosters = nullptr, *BoosterCountButton = nullptr, *bocadilloSocial = nullptr,
             *badgeAmigos = nullptr;
    lm::Node *menu = nullptr, *SecondMenu = nullptr, *ajustes = nullptr, *Popups = nullptr,
             *ventanaDaily = nullptr, *valoracionNode = nullptr, *cambioDeNombre = nullptr,
             *inventarioBoosters = nullptr, *ventanaInvitarAmigos = nullptr, *avisoInvitarAmigos = nullptr,
             *premiosRankingOverlay = nullptr;
    lm::Node* textoDelTemporizador = nullptr;
    Valoracion* valoracion = nullptr;
    CambioDeNombre* ventanaNombre = nullptr;

    MenuAjustes ajustesMenu;  // the settings panel's switches and language arrows
    int64_t finRanking = 0;   // end of the weekly ranking, as the last ranking summary said

    // Set by the screen that owns the ranking prize popup: fills it with a prize (weekly or monthly).
    std::function<void(const lm::Json& premio, bool semanal)> preparaPremiosRanking;
    // Set by the daily missions: the daily login check run when the overlay opens.
    std::function<void()> comprobacionDiaria;

    // Links opened by the menu.
    static constexpr const char* kUrlPrivacidad = "https://bingolumora.example/privacy";
    static constexpr const char* kUrlTerminos = "https://bingolumora.example/terms";
    static constexpr const char* kUrlEmpresa = "https://bingolumora.example/studio";
    std::string urlPrivacidad = kUrlPrivacidad;
    std::string urlTerminos = kUrlTerminos;
    std::string urlEmpresa = kUrlEmpresa;
    std::string urlFacebook = "https://www.facebook.com/bingolumora";
    std::string urlDiscord = "https://discord.gg/bingolumora";
    std::string urlInstagram = "https://www.instagram.com/bingolumora";
    // No store page lists the studio's other games yet: the button says so until one is set.
    std::string urlOtrosJuegos;

private:
    lm::Routine EsperaVideo();
    void AlternaSegundoMenu();  // shows the three items growing out, or hides them
    void AnimaItemSegundoMenu(int indice);
    void BindButtons();
    void MuestraTemporizador();
    // Paths below the overlay's own root node "HomeIsland".
    lm::Node* Nodo(const std::string& ruta) const { return Find("HomeIsland/" + ruta); }
    lm::RoutineHandle esperaVideo;
    std::array<lm::Vec2, 3> posicionItems{};
    std::array<lm::Vec2, 3> escalaItems{};
    bool badgeRebotando = false;
    int64_t ultimoSegundoMostrado = -1;
};
