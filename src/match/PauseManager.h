#pragma once
// The pause menu: music and effects sliders, resume, end match, how to play, legal pages and language.
// Serves the match screens and the home screens.
#include <string>

#include "platform/Scene.h"

class PauseManager : public lm::Controller {
public:
    static lm::Node* Construye(lm::Node* root);

    void Open() override;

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
};
