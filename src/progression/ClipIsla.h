#pragma once
// The animated map's media, loaded by name: the island's background clip "0001-0050", the unlock
// transitions "transicionCasino1" ... "transicionCasino5" and the reward icons "Gema" and "Regalo".
// Each is drawn by code into a holder node: shapes that a clip animates with looping tweens while it
// plays, so it can be prepared (built, hidden), played, paused and hidden like a short video.
#include <memory>
#include <string>
#include <string_view>

#include "platform/Node.h"

class ClipIsla {
public:
    // Whether a clip or icon of that name exists.
    static bool Existe(std::string_view nombre);
    // A clip ready to be prepared; null (logged) for an unknown name.
    static std::unique_ptr<ClipIsla> Carga(std::string_view nombre);
    // Draws a reward icon of that name ("Moneda", "Gema", "Regalo") into `holder`; false when unknown.
    static bool DibujaIcono(std::string_view nombre, lm::Node* holder);

    const std::string& Nombre() const { return nombre; }
    // Builds the clip's shapes under `holder`, hidden and still.
    void Prepara(lm::Node* holder);
    // Shows the clip and starts its motion (looping for the background, once for a transition).
    void Reproduce();
    void Pausa();
    void Oculta();
    bool Preparado() const { return raiz != nullptr; }
    bool Reproduciendo() const { return reproduciendo; }
    lm::Node* Raiz() const { return raiz; }

private:
    explicit ClipIsla(std::string nombre_) : nombre(std::move(nombre_)) {}
    void ConstruyeFondo();
    void ConstruyeTransicion(int casino);
    void AnimaFondo();
    void AnimaTransicion();
    std::string nombre;
    lm::Node* raiz = nullptr;
    bool reproduciendo = false;
};
