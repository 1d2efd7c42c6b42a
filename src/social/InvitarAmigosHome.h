#pragma once
// The island home's invite window "ventanaInvitarAmigos": the player's friend code with the three ways
// to share it, and a field for a friend's code. It opens from the menu's invite entry and from the
// day's invitation, a banner "avisoInvitarAmigos" over the sky that the overlay shows once a day on
// arrival and that leaves the map free (it goes by itself after a few seconds). Sending a code closes
// the window at once; the server's answer then shows in a short notice over the island (added, wrong
// code, already friends).
#include <string>

#include "backend/ReplyTargets.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "social/PiezasSociales.h"

class InvitarAmigosHome : public lm::Controller, public FriendsReplyTarget {
public:
    // The menu entry that opens the window, under the overlay.
    static constexpr const char* kBotonMenu = "menu/panel/invitarButton";
    static constexpr const char* kAviso = "avisoInvitarAmigos";
    static constexpr float kSegundosAviso = 8;

    explicit InvitarAmigosHome(lm::Node* overlay);

    void Open() override;
    void Update() override;
    // The menu's entry and the banner: close the menu and the banner and show the window with the
    // current code.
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
    void ConstruyeAviso();
    lm::Node *overlay = nullptr, *ventana = nullptr, *codigo = nullptr, *entrada = nullptr, *aviso = nullptr;
    float avisoVisto = 0;    // seconds the banner has been up
    bool esperando = false;  // a code sent from this window waits for its answer
};
