#pragma once
// The rating panel of the island home screen: asks for a rating after the first win in casino 3, 6 or 9.
#include <string>

#include "platform/Node.h"
#include "platform/Scene.h"

class Valoracion : public lm::Controller {
public:
    // Set by the layout.
    lm::Node* panel = nullptr;  // the whole panel; shown by Abrir, hidden by Cerrar
    lm::Node* subtitulo = nullptr;
    lm::Node* estrellitas = nullptr;
    lm::Node* ahoraNoButton = nullptr;
    lm::Node* ValoranosButton = nullptr;
    lm::Node* mejorarText = nullptr;
    lm::Node* cerrarButton = nullptr;
    lm::Node* comentarioButton = nullptr;
    std::string urlTienda = "https://play.google.com/store/apps/details?id=com.lumora.bingo";
    std::string urlSoporte = "mailto:support@bingolumora.example";

    // Whether the island home should open the panel now: not rated, stored casino 3, 6 or 9, not
    // declined for it, exactly one win in it.
    static bool TocaValorar();

    void Abrir();  // first group shown, second hidden
    void AhoraNo();
    void Valorar();
    void Comentario();
    void Cerrar();
    bool Abierto() const;
};
