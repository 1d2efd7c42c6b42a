#pragma once
// The classic home's how-to-play tutorial as a page sequence: nine pages, three progress dots (one per
// three pages); each press moves on one page and the press on the last closes it.
class TutorialHome {
public:
    static constexpr int kPaginas = 9;
    static constexpr int kPuntos = 3;

    void Activa() {
        abierto = true;
        pagina = 0;
    }
    // Moves on one page; false when this press closed the tutorial (or it was not open).
    bool Siguiente();

    bool Abierto() const { return abierto; }
    int Pagina() const { return pagina; }                      // 0..8
    int Punto() const { return pagina * kPuntos / kPaginas; }  // 0..2

private:
    bool abierto = false;
    int pagina = 0;
};
