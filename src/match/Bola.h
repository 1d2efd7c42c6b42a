#pragma once
// One ball of the rack pool: its number and column letter, and its own countdown once called.
#include <functional>

#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

class Bola : public lm::RoutineOwner {
public:
    // Column letter shared by balls and card cells.
    enum class Letter { B = 1, I = 2, N = 3, G = 4, O = 5 };
    static Letter LetraDe(int numero);
    static char Caracter(Letter letra);
    static int Columna(Letter letra) { return static_cast<int>(letra) - 1; }
    static Letter DeColumna(int columna) { return static_cast<Letter>(columna + 1); }

    // What a rack ball reads of its match and tells it: whether the clock is stopped, whether balls run at
    // double speed, and that its countdown ran out. Special balls (golden-ball choice, mini-game) have none.
    struct Reloj {
        std::function<bool()> parado;
        std::function<bool()> rapida;
        std::function<void(Bola&)> terminada;
    };

    explicit Bola(lm::Node* nodo);
    Bola(lm::Node* nodo, Reloj reloj);

    // Visuals.
    lm::Node* nodo = nullptr;
    lm::Node* bolaImage = nullptr;
    lm::Node* numeroText = nullptr;
    lm::Node* tiempoBola = nullptr;

    bool bolaEspecial = false;
    int numero = 0;
    Letter letra = Letter::B;
    bool tiempoTerminado = false;
    bool bolaTachada = false;
    float duration = 0;
    float tiempoCompleto = 0;  // the full time of the current countdown

    void SetNumber(int num, Letter letter);
    float GetRestTime() const;
    int GetNumero() const { return numero; }
    Letter GetLetra() const { return letra; }
    bool GetTiempoTerminado() const { return tiempoTerminado; }
    bool Activa() const { return nodo->ActiveSelf(); }

    // Activates the ball at its rack slot; a rack ball grows in and starts a countdown of `tiempo` seconds.
    void Activar(float tiempo = 0);
    void Desactivar();
    // Ends every movement of the ball (run out, or leaving the rack).
    void ParaMovimientos();
    // Strikes the ball: its number was daubed after its time ran out.
    void Tachar();

private:
    lm::Routine CuentaAtras(float tiempo);
    Reloj reloj;
    bool enRack = false;
    lm::RoutineHandle cuentaAtras;
};

// A called ball or a card number: compared by letter and number.
struct ParNumero {
    Bola::Letter letra = Bola::Letter::B;
    int numero = 0;
    bool operator==(const ParNumero&) const = default;
};
