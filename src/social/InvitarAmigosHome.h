#pragma once
// The island home's invite window "ventanaInvitarAmigos": the player's friend code with the three ways
// to share it, and a field for a friend's code. The overlay shows it once a day on arrival and from the
// menu's invite entry. Sending a code closes it at once; the server's answer then shows in a short
// notice over the island (added, wrong code, already friends).
#include <string>

#include "backend/ReplyTargets.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "social/PiezasSociales.h"

class InvitarAmigosHome : public lm::Controller, public FriendsReplyTarget {
public:
    // The menu entry that opens the window, under the overlay.
    static constexpr const char* kBotonMenu = "menu/panel/invitarButton";

    explicit InvitarAmigosHome(lm::Node* overlay);

    void Open() override;
    // The menu's entry: closes the menu and shows the window with the current code.
    void Mostrar();
    void BotonInvitar();
    void Compartir();
    void CompartirFacebook();
    void CompartirWhatsapp();

    // ---- FriendsReplyTarget: only the friend code's answer matters here ----
    void ObtenerListaDeAmigosCB() override {}
    void OrganizaRetos() override {}
    void CodigoAmigo(int result) override;
    void AsignaPuntosSocial(const std::string&, int, const std::string&) override {}

    lm::Node* Nodo() const { return ventana; }

private:
    void Comparte(social::Compartidor como);
    lm::Node *overlay = nullptr, *ventana = nullptr, *codigo = nullptr, *entrada = nullptr;
    bool esperando = false;  // a code sent from this window waits for its answer
};
