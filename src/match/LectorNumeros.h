#pragma once
// The number caller: sings each called ball and the countdown words in the player's language.
#include <string>

#include "platform/Audio.h"

class LectorNumeros {
public:
    LectorNumeros();

    std::string idioma;
    int lastBall = 0;
    lm::AudioChannel audio{"lector"};

    void CantaNumero(int numero);
    void DiTres();
    void DiDos();
    void DiUno();
    void DiVamos();
    void DiBingo();
    void DiTresEmpezar();
    void DiDosEmpezar();
    void DiUnoEmpezar();
    // Re-reads the effects volume (the pause menu's slider changed it).
    void GetVolumen();

    // The clip last asked for, for tests and the trace.
    const std::string& UltimoClip() const { return ultimoClip; }

private:
    void Di(int palabra);
    std::string ultimoClip;
};
