#pragma once
// The social screen's invite window: the player's own friend code and the share text built from it,
// the field to enter a friend's code, and the invitation prizes' five steps (2, 5, 10, 20 and 30 invited
// players). A code's outcome shows for a second in the code window; success also closes this window.
#include <string>

#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "social/PiezasSociales.h"

class VentanaInvitarAmigos : public lm::Controller {
public:
    static constexpr float timeWait = 1;
    static constexpr int kLimiteCodigo = 32;

    explicit VentanaInvitarAmigos(lm::Node* raiz);

    void Abrir();
    void BotonInvitar();
    // The share sheet with the invitation: general, social network (no picture) and messenger.
    void Compartir();
    void CompartirFacebook();
    void CompartirWhatsapp();
    // The friend code's outcome: 0 added, 1 wrong code, 2 already friends.
    void MuestraResultado(int resultado);
    // Paints the steps reached by Services::Social().premiosInvitar and collects that step's prize.
    void RellenaPremiosInvitar();

    const std::string& TextoCompartir() const { return textoCompartir; }
    lm::Node* Nodo() const { return ventana; }
    lm::Node* VentanaCodigo() const { return ventanaCodigoAmigo; }

private:
    lm::Routine OcultaResultado(bool cerrarInvitar);
    void Comparte(social::Compartidor como);
    lm::Node *ventana = nullptr, *codigo = nullptr, *entrada = nullptr, *numInvitados = nullptr;
    lm::Node *ventanaCodigoAmigo = nullptr, *textoCorrecto = nullptr, *textoFallo = nullptr,
             *textoYaAgregado = nullptr;
    lm::Node *elipsis[5] = {}, *lineas[4] = {}, *ticks[5] = {};
    lm::RoutineHandle ocultando;
    std::string textoCompartir;
};
