#pragma once
// The booster selection panel: the player's stock of the nine boosters. On an island screen it is an
// inventory view; on a match screen the player chooses up to four boosters for the boxes.
#include <array>
#include <functional>

#include "platform/Scene.h"

class SeleccionBoosters : public lm::Controller {
public:
    static constexpr int kTipos = 9;  // booster codes 1..9
    static lm::Node* Construye(lm::Node* root);

    void Open() override;
    // What a match screen does once the choice is closed in it (its controller sets it when it opens).
    void AlCerrarEnPartida(std::function<void()> accion) { alCerrarEnPartida = std::move(accion); }
    void Start() override;

    int cuentaGeneral = 0;
    int cuentaMarcaLibre = 0, cuentaBolaDeOro = 0, cuentaTiempo = 0, cuentaDoblePuntos = 0,
        cuentaTiempoEpico = 0, cuentaDobleExp = 0, cuentaBolaDeOroDoble = 0, cuentaTriplePuntos = 0,
        cuentaRecargaAutomatica = 0;
    lm::Node *panel = nullptr, *subtitulo = nullptr, *mensaje = nullptr, *inventarioBoosterTutorial = nullptr;

    // Whether a match screen shows the panel before its start (the player has stock to choose from).
    bool DebeMostrarseAlAbrir() const;
    void Mostrar();
    bool Visible() const;
    void Sumar(int codigo);
    void Restar(int codigo);
    void Cerrar();
    int& Cuenta(int codigo);
    int Stock(int codigo) const;

    void SumarBolaDeOro() { Sumar(1); }
    void RestarBolaDeOro() { Restar(1); }
    void SumarMarcaLibre() { Sumar(2); }
    void RestarMarcaLibre() { Restar(2); }
    void SumarDoblePuntos() { Sumar(3); }
    void RestarDoblePuntos() { Restar(3); }
    void SumarTiempo() { Sumar(4); }
    void RestarTiempo() { Restar(4); }
    void SumarTiempoEpico() { Sumar(5); }
    void RestarTiempoEpico() { Restar(5); }
    void SumarDobleExp() { Sumar(6); }
    void RestarDobleExp() { Restar(6); }
    void SumarBolaDeOroDoble() { Sumar(7); }
    void RestarBolaDeOroDoble() { Restar(7); }
    void SumarTriplePuntos() { Sumar(8); }
    void RestarTriplePuntos() { Restar(8); }
    void SumarRecargaAutomatica() { Sumar(9); }
    void RestarRecagaAutomatica() { Restar(9); }

private:
    bool EnPartida() const;
    std::function<void()> alCerrarEnPartida;
    bool EnIsla() const;
    void RefrescaFila(int codigo);
    lm::Node* Fila(int codigo) const;
};
