#pragma once
// One of the three booster boxes of the match screen.
#include "match/RepartoPartida.h"
#include "platform/Math.h"
#include "platform/Node.h"

class BotonBooster {
public:
    BotonBooster(lm::Node* caja, int numero);

    int numero = 1;
    TipoBooster tipoBooster = TipoBooster::bolaDeOro;
    bool isFree = false;
    lm::Node* caja = nullptr;
    lm::Node* boton = nullptr;
    lm::Node* textoCoste = nullptr;
    lm::Node* icono = nullptr;
    lm::Node* fondo = nullptr;
    lm::Node* etiqueta = nullptr;
    lm::Node* mano = nullptr;

    void AsignaTipoBooster(TipoBooster tipo);
    void MarcaBoosterGratis();
    void BoosterUsado(bool gratis);  // a press the match took, of a free box or not
    void SetEtiqueta(const std::string& texto, lm::Color color);
    void MuestraCodigoEspecial(int codigo);
    void SetPulsable(bool pulsable);
    void MostrarMano(bool visible);
    static const char* Icono(TipoBooster tipo);
};
