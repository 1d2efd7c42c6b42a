#pragma once
// The island home's invite window "ventanaInvitarAmigos": the player's friend code and a field for a
// friend's. Sending a code closes it at once; the server's answer then shows in a short notice over the
// island (added, wrong code, already friends).
#include <string>

#include "backend/ReplyTargets.h"
#include "platform/Node.h"
#include "platform/Scene.h"

class InvitarAmigosHome : public lm::Controller, public FriendsReplyTarget {
public:
    explicit InvitarAmigosHome(lm::Node* overlay);

    void Open() override;
    void BotonInvitar();

    // ---- FriendsReplyTarget: only the friend code's answer matters here ----
    void ObtenerListaDeAmigosCB() override {}
    void OrganizaRetos() override {}
    void CodigoAmigo(int result) override;
    void AsignaPuntosSocial(const std::string&, int, const std::string&) override {}

    lm::Node* Nodo() const { return ventana; }

private:
    lm::Node *ventana = nullptr, *codigo = nullptr, *entrada = nullptr;
    bool esperando = false;  // a code sent from this window waits for its answer
};
