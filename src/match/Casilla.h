#pragma once
// One cell: a numbered cell of a card, a card's centre star, or one of the 75 cells of the general board.
#include <functional>

#include "match/Bola.h"
#include "match/ColoresPartida.h"
#include "platform/Node.h"

// A cell picture drawn by code: a glyph with its colours for the star labels, a fill with its rim for
// the highlight boxes.
struct SpriteCasilla {
    const char* glifo = nullptr;  // star labels only; nullptr keeps the glyph
    float tamano = 1;             // font size factor for star labels
    lm::Color color;
    lm::Color contorno;
    float grosorContorno = 0;
};

class Casilla {
public:
    // `deCarton`: a cell of a match card or board (it takes the seasonal look); the rest is the view's own.
    Casilla(lm::Node* nodo, bool deCarton);

    // What the cell reports: a tap it may take (not the centre, nor a daubed or frozen cell).
    std::function<void(Casilla&)> alPulsar;

    lm::Node* nodo = nullptr;
    int carton = 0;   // 1..3 for card cells, 0 for the general board
    int columna = 0;  // B..O as 0..4
    int indice = 0;   // position in the column array

    Bola::Letter letra = Bola::Letter::B;
    lm::Node* numeroBlanco = nullptr;
    lm::Node* numeroLila = nullptr;
    lm::Node* numeroBlancoCasillaRoja = nullptr;
    lm::Node* casillaMarcada = nullptr;
    lm::Node* casillaRoja = nullptr;
    lm::Node* estrella = nullptr;
    lm::Node* multiBingoImage = nullptr;
    lm::Node* dorada = nullptr;
    lm::Node* estrella2 = nullptr;
    lm::Node* estrellaMarcada = nullptr;
    bool casillaEstrella = false;
    bool yaEnBingo = false;
    // Seasonal pictures: a red Christmas star rimmed with snow, a twelve-pointed summer sun, and the
    // second-bingo highlight in Christmas red or summer coral.
    SpriteCasilla estrellaNavidad{"\xE2\x98\x85", 0.8f, colores::kRojoNavidad, colores::kNieve, 3};
    SpriteCasilla casillaRojaNavidad{nullptr, 1, colores::kRojoNavidad, colores::kNieve, 4};
    SpriteCasilla estrellaVerano{"\xE2\x9C\xB9", 1, colores::kSolVerano, colores::kCoralVerano, 2};
    SpriteCasilla casillaRojaVerano{nullptr, 1, colores::kCoralVerano, colores::kSolVerano, 3};
    int numero = 0;
    bool yaPulsada = false;
    bool casillaCartonGeneral = false;
    bool Marcada = false;
    lm::Node* firework = nullptr;
    lm::Node* casillaCofre = nullptr;
    lm::Node* casillaCoin = nullptr;
    bool congelada = false;
    float tiempoCongelada = 10;

    ParNumero Par() const { return {letra, numero}; }
    lm::Vec2 HandPos() const { return nodo->WorldPosition(); }
    bool TieneCofre() const { return casillaCofre && casillaCofre->ActiveSelf(); }
    bool TieneCoin() const { return casillaCoin && casillaCoin->ActiveSelf(); }

    // The cell's start, once the screen is built: card cells take the seasonal look.
    void Start();
    void SetNumero(int num);
    void PulsaCasilla();
    void PonerEstrella();
    // A general-board cell: shows its mark layer and counts as daubed.
    void AbrirEnCartonGrande();
    // Marking the number on the general board.
    void MarcarEnCartonGrande();
    // Pre-placement marks.
    void MarcarEstrella();
    void MarcarCofre();
    void MarcarCoin();
    // Wrong daub flash; the missed-number hint; the free daub's star.
    void ParpadeoRojo();
    void AnimacionPista();
    void EstrellaMarcaLibre();
    void AbrirCofre();
    void AnimarCoin();
    void MostrarMarca();

private:
    void AplicaTemporada();
    static void PonSprite(lm::Node* capa, const SpriteCasilla& sprite, float escala);
    void BlanquearNumeros();
    static void Latido(lm::Node* overlay);
    bool deCarton = false;
};
