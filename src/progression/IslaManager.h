#pragma once
// The island map in its plain presentation ("Isla1", "Isla2", "Isla3"): the five casinos of one island
// in their current state, the unlock of the next casino for coins and the way into a casino's card
// choice. The animated presentation (IslaManager3D) builds on it.
#include <array>
#include <string>

#include "backend/ReplyTargets.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "progression/EstadoIsla.h"

class IslaManager : public lm::Controller, public IslandMapReplyTarget {
public:
    IslaManager() = default;
    ~IslaManager() override;

    void Open() override;
    void Start() override;

    // Buttons.
    void EntraAPartida(int casino);
    void DesbloqueaCasino(int numCasino);
    void IrALaTienda();
    void CerrarPopUpNoTienesCoins();
    // The unlock reply has been stored.
    void DesbloqueaCasinoCB() override;

    // Applies the casino states for the stored progress.
    void EstablecePantallaIslaTemp();
    // The guided focus on the first casino (also applied by the daily prize window when it first closes).
    void AplicaFocus();

    // "enhorabuenaCasino" with every "$" replaced by the casino number.
    static std::string TextoEnhorabuena(int numCasino);
    // Island 1..3 of a scene name ("Isla2", "Isla2_3D", "Isla2_Layout"); 1 when none is named.
    static int IslaDeEscena(const std::string& escena);
    // Global number of position 1..5 on island 1..3.
    static int NumeroCasino(int isla, int posicion) { return 5 * (isla - 1) + posicion; }

    std::string islaname;
    int isla = 1;  // D
    std::array<lm::Node*, 5> casinoButton{}, candado{}, niebla{}, costeText{};
    std::array<lm::Node*, 6> nube{};
    lm::Node* mano = nullptr;
    lm::Node* Handposition = nullptr;
    lm::Node* PopUpNoTienesCoins = nullptr;
    lm::Node* ocultaCasinos = nullptr;
    lm::Node* focusCasino = nullptr;

    // What the map last showed, and what the buttons played (for the screen's own checks and tests).
    EstadoIsla estado;
    bool manoAnimacionIsla = false;              // the hand's "Isla" animation flag
    std::array<int, 5> animacionesDesbloqueo{};  // unlock animations played per button
    std::array<int, 5> parametroCasino{};        // integer "Casino" given to each button's animation
    int desbloqueosEnCurso = 0;
    bool atencionPrimerCasino = false;

    // Whether the casino at position 1..5 shows its open sprite.
    bool MuestraAbierto(int posicion) const;

protected:
    virtual bool Animada() const { return false; }
    // Steps the animated map adds to an unlock.
    virtual void AlPulsarDesbloqueo(int /*numCasino*/) {}
    virtual void AlEmpezarDesbloqueo(int /*numCasino*/) {}
    virtual void TrasAbrirCandado(int numCasino);
    virtual void EscribeCostes();

    lm::Node* Nodo(const std::string& ruta) const { return Find(ruta); }
    void Mostrar(const std::string& ruta, bool visible) const;
    void AnimaDesbloqueoBoton(int posicion, int parametro);

private:
    void ApplyCasino(int posicion, const EstadoCasinoIsla& c);
    void ColocaMano();
    void PrimeraVista();
    void AbreCandado(int numCasino);
    lm::Routine EsperaDesbloqueo(int numCasino);
    void BindButtons();
};
