#pragma once
// The slot machine screen ("Tragaperras"): three reels, free spins that refill to 5 every 30 minutes, a
// win panel and the visit's cash counter; nothing is sent to the server and no balance changes. The
// outcome and the reel sequence are SlotMachineModel's, the refill RecargaTiradas'; this controller draws
// them, plays the music and the victory sound, and keeps the spins count in the player's state.
#include <memory>
#include <optional>

#include "economy/RecargaTiradas.h"
#include "economy/SlotMachineModel.h"
#include "platform/Audio.h"
#include "platform/Scene.h"

namespace lm {
struct AsyncLoad;
}

class SlotMachineManager : public lm::Controller {
public:
    SlotMachineManager();

    void Open() override;
    void Update() override;
    bool OnKey(std::string_view key) override;

    // Buttons.
    void Tirada();
    void GoHome();
    void CierraPanel();

    const tragaperras::SlotMachineModel& Modelo() const { return modelo; }
    int Tiradas() const;
    // Tests: the outcome of the next spin instead of a draw.
    void FijaResultado(const tragaperras::Resultado& r) { fijado = r; }

private:
    void Aplica(tragaperras::SlotMachineModel::Evento evento);
    void ParaRodillo(int rodillo, int simbolo);
    void MuestraPremio();
    void TerminaTirada();
    void CompruebaRecarga();
    void RefrescaTiradas();
    void RefrescaCash();
    void RefrescaTiempo();
    void MueveRodillos();
    lm::Node* Nodo(const char* path) const { return Find(path); }

    tragaperras::SlotMachineModel modelo;
    RecargaTiradas recarga;
    std::optional<tragaperras::Resultado> fijado;
    std::shared_ptr<lm::AsyncLoad> home;
    lm::AudioChannel musica{"slot"};
    lm::Node *scroll[3]{}, *premio[3]{}, *homeButton = nullptr;
    int pagina[3]{};
    int paginas = tragaperras::kSimbolos;
    bool saliendo = false;
};
