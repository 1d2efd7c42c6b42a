#pragma once
// The island map in its animated presentation ("Isla1_3D" and the other "_3D" / "_Layout" names): the
// plain map plus a looping background clip, progress bars towards each unlock cost, and the unlock
// sequence: popup with the transition clip, the reward panel and the offer to play the new casino.
#include <array>
#include <memory>

#include "progression/ClipIsla.h"
#include "progression/IslaManager.h"

class IslaManager3D : public IslaManager {
public:
    void Open() override;
    void Start() override;

    // Unlock popup buttons.
    void ContinuarARecompensa();
    void RecogeryJugar();
    void JugarCasinoDesbloqueado();
    void CerrarTransicionIsla1();
    void CerrarTransicionIsla2();
    void CerrarTransicionIsla3();

    // Reward slot 0..3 credited for unlocking casino n: 2 first, 3 second, 4 third, anything else fourth.
    static int HuecoRecompensa(int numCasino);

    int casinoDesbloqueadoGuardado = 0;
    std::array<int, 4> casinoUnlockReward{}, rewardTypeIndex{};
    std::array<int, 4> costesCasino{};  // unlock costs of casinos 2..5
    int coinsAlAbrir = 0;
    std::array<lm::Node*, 4> progressBarCasino{};  // casinos 2..5
    lm::Node *ContinuarButton = nullptr, *RecogerButton = nullptr, *JugarButton = nullptr,
             *CerrarTransicionButton = nullptr;
    lm::Node *Recompensas = nullptr, *CantidadRecompensa = nullptr, *recompensaImage = nullptr,
             *QuieresJugar = nullptr;
    std::array<lm::Node*, 3> tipoRecompensas{};
    std::string controladorCandado;  // the lock animations' controller, "CandadoSprite" on island 1

    // Media loaded by name.
    std::unique_ptr<ClipIsla> fondoClip;
    std::array<std::unique_ptr<ClipIsla>, 5> transiciones;
    bool mediosCargados = false;

protected:
    bool Animada() const override { return true; }
    void AlPulsarDesbloqueo(int numCasino) override;
    void AlEmpezarDesbloqueo(int numCasino) override;
    void TrasAbrirCandado(int numCasino) override;
    void EscribeCostes() override;

private:
    lm::Routine CargaMedios();
    lm::Routine MuestraContinuar();
    lm::Routine MuestraCerrar();
    ClipIsla* Transicion(int numCasino) const;
    void RellenaBarras();
};
