#pragma once
// The social home's two rival pictures, fetched from the image-search service by two random keywords:
// a fresh one for the rival card, and the daily rival's, kept in "RivalDiario.png" for the rest of the
// day it was saved on ("diaImagen") and fetched again on any other day.
#include <cstdint>
#include <string>

#include "platform/ImageSearch.h"
#include "platform/Node.h"

class HomeLayoutFotos {
public:
    static constexpr const char* kArchivoDiario = "RivalDiario.png";
    static constexpr const char* kArchivoRival = "RivalHome.png";
    // Searches and downloads tried for one picture before the card keeps its drawn face.
    static constexpr int kMaxIntentos = 4;

    HomeLayoutFotos() = default;
    HomeLayoutFotos(const HomeLayoutFotos&) = delete;
    HomeLayoutFotos& operator=(const HomeLayoutFotos&) = delete;
    ~HomeLayoutFotos();

    // A new random picture into `imagen`.
    void PideRival(lm::Node* imagen);
    // Today's saved daily picture into `imagen`, or a new one saved for today.
    void PideRivalDiario(lm::Node* imagen, int hoy);

    // Writes `bytes` to `path` through a temporary file and a rename, so a reader never sees half a
    // picture and a failed write leaves the old one; false when nothing was replaced.
    static bool EscribeAtomico(const std::string& path, const std::string& bytes);

    int Intentos(bool diaria) const { return (diaria ? diario : rival).intentos; }

private:
    struct Peticion {
        lm::Node* imagen = nullptr;
        bool diaria = false;
        int hoy = 0;
        int intentos = 0;
        uint64_t transferencia = 0;
    };
    void Busca(Peticion& p);
    void AlResponder(Peticion& p, const lm::ImageSearchReply& reply);
    void AlDescargar(Peticion& p, bool ok, const std::string& bytes);
    void Reintenta(Peticion& p);
    static std::string Direccion();

    Peticion rival, diario;
};
