#pragma once
// The settings panel both home screens share (the island overlay and the social home): the music and
// effects switches, the language arrows, and the reload in the new language once the panel closes.
#include <array>
#include <string>

#include "platform/Node.h"

class MenuAjustes {
public:
    // Finds the switches, arrows and language text under `panel` (a settings window's "panel") and binds
    // them; a panel without some of them leaves those out.
    void Enlaza(lm::Node* panel);
    // Switches and language text as the stored preferences say.
    void SetBotonesAjustes();

    void SetMusicaOn();
    void SetMusicaOff();
    void SetSonidoOn();
    void SetSonidoOff();
    void LeguajeDerecha();
    void LenguajeIzquierda();
    // Reloads the active screen when the language changed while the panel was open.
    void CompruebaSiRecaergaEscena();

    // Languages the arrows walk, with their codes.
    static constexpr std::array<const char*, 6> kIdiomas{"French", "English", "Spanish",
                                                         "German", "Italian", "Portuguese"};
    static constexpr std::array<const char*, 6> kCodigos{"fr", "en", "es", "de", "it", "pt"};
    // The language name of a code: "es" Spanish, "fr" French, "de" German, "it" Italian, "pt" Portuguese,
    // anything else English.
    static std::string IdiomaDeCodigo(const std::string& codigo);

    lm::Node *musicaOn = nullptr, *musicaOff = nullptr, *sonidoOn = nullptr, *sonidoOff = nullptr,
             *languageText = nullptr;
    int contadorIdioma = 0;
    bool recargaEscena = false;

private:
    void Musica(bool activada);
    void Sonido(bool activados);
    void AplicaIdioma(int posicion);
};
