#pragma once
// The ranking prize popup on the island home overlay: first the position reached with its medal, then,
// on continue, the prize's coins, gems and booster uses. The overlay shows a pending weekly prize first
// and the monthly one after it; setting a prize up clears its pending flag so the next check moves on.
#include "platform/Scene.h"
#include "ranking/RankingModel.h"

class HomeIslandManager;

class PremioRanking : public lm::Controller {
public:
    using TipoRanking = ranking::TipoRanking;

    // Builds the popup "premiosRankingOverlay" under the overlay and fills the overlay's hook.
    static PremioRanking* AgregaAIsla(lm::Scene& escena, lm::Node* overlay, HomeIslandManager& home);

    void Init(const lm::Json& premio, TipoRanking tipo);
    // The popup's continue button: from the position to the prizes.
    void TransicionPosicionAPremios();

    TipoRanking tipoRanking = TipoRanking::Semanal;
    lm::Node *popup = nullptr, *posicion = nullptr, *premios = nullptr, *tituloRanking = nullptr;
    lm::Node *premioText = nullptr, *premioImage = nullptr, *premioText2 = nullptr, *premioImage2 = nullptr,
             *premioText3 = nullptr, *premioImage3 = nullptr;
    lm::Node *medalla = nullptr, *pos1 = nullptr, *pos2 = nullptr, *pos3 = nullptr;
};
