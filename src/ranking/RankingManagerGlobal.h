#pragma once
// The ranking scene as a whole ("Ranking", "Ranking_home"): which period's panel is shown, the hint that
// the lists scroll sideways between periods, and the requests for a fresh summary, the friends and the
// challenges, whose replies it hands to both panels.
#include <array>

#include "backend/ReplyTargets.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "ranking/AccionesReto.h"

class RankingManager;

class RankingManagerGlobal : public lm::Controller, public FriendsReplyTarget, public RankingReplyTarget {
public:
    RankingManagerGlobal(RankingManager* semanal, RankingManager* mensual, lm::Node* contenido);

    void Open() override;
    void Start() override;

    void MuestraSemanal();
    void MuestraMensual();
    // The social network's sign-in; on success its friends join both panels' friends' rows.
    void FacebookLogin();
    // Asks the network for the player's picture and friends; hides the panels' sign-in buttons.
    void LlamadasRedSocial();

    void RankingRecibido() override;
    void ObtenerListaDeAmigosCB() override;
    void OrganizaRetos() override;
    void CodigoAmigo(int result) override;
    void AsignaPuntosSocial(const std::string& facebookId, int points, const std::string& userId) override;

    std::array<RankingManager*, 2> paneles;
    lm::Node* contenido;  // holds both panels; swung once on opening as the scroll hint
    lm::Node *semanalButton = nullptr, *mensualButton = nullptr;
    AccionesReto acciones;  // the challenge windows both panels' rows open

private:
    void Muestra(int tipo);
    void AmigosRed(const std::string& respuesta);
    void DescargaFoto(const std::string& idRed, const std::string& url);
    lm::Routine PistaDeScroll();
};
