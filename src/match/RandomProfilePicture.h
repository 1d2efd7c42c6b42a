#pragma once
// Gives an invented rival a name and a picture: the picture from the image-search service by two random
// keywords, the name from the first halves of two keywords. Sits on the rival-search screen, on the image
// that shows the rival, and keeps the screen's continue button hidden until the picture is ready.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ImageSearch.h"
#include "platform/Node.h"
#include "platform/Scene.h"

class RandomProfilePicture : public lm::Controller {
public:
    static constexpr int kKeywords = 33;
    static const std::array<std::string_view, kKeywords> keywords;
    // Searches and downloads tried before the fixed picture is shown instead.
    static constexpr int kMaxIntentos = 4;
    // Where the game server's stand-in answers searches, after its base address.
    static constexpr const char* kRutaBusqueda = "/image-search";

    RandomProfilePicture() = default;
    ~RandomProfilePicture() override;

    std::string firstRivalName = "Bingo Vuzar";
    std::string firstRivalPicture;  // picture path; written by code when left empty
    lm::Node* profilePicture = nullptr;
    lm::Node* profileName = nullptr;
    lm::Node* continueButton = nullptr;

    void Start() override;
    void Update() override;

    // The first ⌊length / 2⌋ characters of each keyword, joined.
    static std::string NombreDe(std::string_view primera, std::string_view segunda);
    // Hit to take for a reply's "totalHits" (capped at 100): drawn from 1 to totalHits − 2 (1 with two
    // hits); a one-hit reply gives its single hit.
    static int IndiceDeHit(int totalHits);

    int Intentos() const { return intentos; }
    bool Listo() const { return listo; }
    bool UsoImagenFija() const { return usoImagenFija; }

private:
    void Busca();
    void Reintenta();
    void AlResponder(const lm::ImageSearchReply& reply);
    void AlDescargar(bool ok, const std::string& bytes);
    void MuestraImagenFija();
    void Termina();
    std::string DireccionBusqueda() const;
    std::string ImagenFija();
    static std::string_view Palabra();

    int intentos = 0;
    bool listo = false;
    bool usoImagenFija = false;
    bool nombreFijo = false;
    uint64_t transferencia = 0;
};
