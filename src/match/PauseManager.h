#pragma once
// The pause menu: music and effects sliders, resume, end match, how to play, legal pages and language.
// Serves the match screens and the home screens.
#include <functional>
#include <string>

#include "platform/Scene.h"

// What the screen's controller lends the menu (the match's or the home's); an empty one is not offered.
struct EnlacePausa {
    std::function<void()> reanudar;          // the match goes on (else the menu just closes)
    std::function<void()> terminar;          // the end panel's accept: the match is ended now
    std::function<void()> comoJugar;         // the screen's how-to-play pages
    std::function<void()> efectosCambiados;  // the effects volume changed (the ball caller's voice)
};

class PauseManager : public lm::Controller {
public:
    static lm::Node* Construye(lm::Node* root);

    void Open() override;
    // Links the menu to its screen's controller (which does so when it opens).
    void Conecta(EnlacePausa enlace) { this->enlace = std::move(enlace); }

    lm::Node* menu = nullptr;
    lm::Node *musica = nullptr, *efectos = nullptr, *valueMusica = nullptr, *valueEfectos = nullptr;
    lm::Node* versionText = nullptr;
    lm::Node *salir = nullptr, *reanudar = nullptr, *terminar = nullptr, *pantallaTerminarJuego = nullptr;
    // The maker's page opened by the three legal buttons (LUMORA_LEGAL_URL overrides it).
    std::string direccionLegal = "https://lumora.games/legal";

    void Mostrar(float fundido);
    void MuestraPause() { Mostrar(0); }
    void Ocultar(float fundido);
    bool Visible() const;

    void Reanudar();
    void Salir();
    void Terminar();
    void AceptarTerminar();
    void ComoJugar();
    void AbrirLegal();
    void CambiaMusica(float valor);
    void CambiaEfectos(float valor);
    void CambiaIdioma(const std::string& idioma);

private:
    bool EnPartida() const;
    EnlacePausa enlace;
};
