#pragma once
// The shop ("Tienda" and "TiendaBoosters"): three chests bought with gems, gems for coins and free gems
// for a video. Every exchange is the server's: the header shows the balances its replies gave, and a
// chest opens only when its reply says what it held. The reveal's steps are ShopModel's; this controller
// draws them, runs the chest's opening animation and binds the buttons.
#include <cstdint>
#include <optional>
#include <string>

#include "backend/ReplyTargets.h"
#include "economy/ShopModel.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

class ShopManager : public lm::Controller, public ShopReplyTarget {
public:
    void Open() override;
    void Update() override;
    bool OnKey(std::string_view key) override;

    // ---- Buttons ----
    void CompraCofre(int cofre);
    void CompraCoins();
    void VerVideo();
    void BotonSiguiente();
    void CerrarAnimacion();
    void VolverAHome();
    void CerrarPopUpSinGemas();

    // ---- Called by the replies ----
    void RellenaCabecera() override;
    void CompraCofreCB(int coins, int gems, int boosterUses) override;

    const shop::ShopModel& Modelo() const { return modelo; }
    int ultimoCofreComprado = 0;
    std::string IDCompraDeCoins;

private:
    void BindButtons();
    void RellenaPrecios();
    void RellenaContenidos();
    void RellenaOfertaCoins();
    // The nodes of the reveal for the model's phase.
    void MuestraFase();
    void AnimaCofre(int cofre);
    lm::Routine Apertura(lm::Node* still, lm::Node* video);
    void ApagaCofres();
    lm::Node* Nodo(const std::string& ruta) const { return Find(ruta); }

    shop::ShopModel modelo;
    shop::Fase faseMostrada = shop::Fase::Inactiva;
    int64_t ultimoVideoFrame = -1;
    lm::RoutineHandle apertura;
    std::optional<lm::Vec2> tapaEnSitio;  // the lids' laid-out place, which the opening leaves  // the frame
                                          // of the last video asked for: one per frame at most
};
