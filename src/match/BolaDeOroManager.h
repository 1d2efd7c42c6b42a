#pragma once
// The golden ball: offers up to four numbers from the undaubed cells, the player picks one (two with the
// double golden ball), it is called and sung, and the player has a few seconds to daub it.
#include <memory>
#include <vector>

#include "common/Xoshiro128.h"
#include "match/Bola.h"
#include "platform/Scene.h"

class Casilla;
class GameManager;
namespace partida {
class Partida;
}

// What a screen without a match controller (the bingo mini-game) offers the golden ball.
struct MiniJuegoBolaDeOro {
    virtual ~MiniJuegoBolaDeOro() = default;
    virtual std::vector<Casilla*> CasillasLibres() = 0;  // undaubed boxes, in box order
    virtual void SetParado(bool parado) = 0;             // the mini-game's own stop flag
    virtual void BolaElegida(ParNumero par) = 0;         // the picked ball joins the box balls
};

class BolaDeOroManager : public lm::Controller {
public:
    static lm::Node* Construye(lm::Node* root);

    void Open() override;

    lm::Node* holder = nullptr;
    lm::Node* marcaAhora = nullptr;
    std::vector<std::unique_ptr<Bola>> bolas;  // the four choice balls
    std::unique_ptr<Bola> bolaMarcaAhora, bolaMarcaAhora2;
    Bola::Letter letraSeleccionada = Bola::Letter::B;
    int numeroSeleccionado = 0;
    Bola::Letter letraSeleccionada2 = Bola::Letter::B;
    int numeroSeleccionado2 = 0;
    lm::Node *cuentaAtrasText = nullptr, *cuentaAtrasText2 = nullptr;
    bool bolaDeOroactiva = false;
    std::vector<Casilla*> casillasLibres;
    std::vector<int> numerosrandom;
    Casilla *uno = nullptr, *dos = nullptr, *tres = nullptr, *cuatro = nullptr;
    lm::RoutineHandle corutinaMarcar, corutinaElegir;
    bool bolaYapulsada = false;
    bool boladoble = false;
    MiniJuegoBolaDeOro* miniJuego = nullptr;  // set by the mini-game screen

    void Init();
    void BolaPulsada(int bolaElegida);  // 0..3
    void TerminaBolaDeOro();
    void BuscaCasillasLibres();  // the mini-game's undaubed boxes
    // `count` distinct values in min..max-1, in random order; throws std::invalid_argument when illegal.
    static std::vector<int> GenerateRandom(int count, int min, int max, lm::Xoshiro128& rng);
    static std::vector<int> GenerateRandom(int count, int min, int max);  // from the shared generator

private:
    GameManager* Partida() const;
    void Termina();
    // The offer shown: the model's in a match, the mini-game's own draw else; gives the candidates.
    int OfertaDelModelo(const partida::Partida& modelo);
    int OfertaDelMiniJuego();
    lm::Routine CuentaAtrasElegir();
    lm::Routine CuentaAtrasMarcar();
    lm::Routine SinCandidatos();
    void MuestraPanel(lm::Node* panel);
    void OcultaPanel(lm::Node* panel);
};
