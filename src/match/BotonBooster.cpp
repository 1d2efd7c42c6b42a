/*
 * Drives one booster box: finds its parts by name under the given box node, then repaints cost,
 * icon and background as a booster is assigned, marked free or used. The parts are looked up once,
 * in the constructor, and may be null, so the setters test each pointer before touching it.
 * AsignaTipoBooster puts the box back to its paid look, so MarcaBoosterGratis has to come after it
 * to last.
 */
#include "match/BotonBooster.h"

#include "backend/PreferenceKeys.h"
#include "match/ColoresPartida.h"
#include "services/ZebAnalytics.h"

BotonBooster::BotonBooster(lm::Node* caja_, int numero_) : numero(numero_), caja(caja_) {
    if (!caja) return;
    boton = caja->Child("botonBoost" + std::to_string(numero));
    if (boton) {
        textoCoste = boton->Find("coste/textoCoste");
        fondo = boton->Child("fondo");
        icono = boton->Find("fondo/icono");
        etiqueta = boton->Child("etiqueta");
    }
    // Box 1 uses the bare name, while numero 2 looks for "manoBoosterGratis2".
    mano = caja->Child("manoBoosterGratis" + std::string(numero == 1 ? "" : std::to_string(numero)));
}

const char* BotonBooster::Icono(TipoBooster tipo) {
    switch (tipo) {
        case TipoBooster::bolaDeOro:
            return "\xE2\x97\x8F";
        case TipoBooster::marcaLibre:
            return "\xE2\x9C\x93";
        case TipoBooster::doblePuntos:
            return "x2";
        case TipoBooster::boosterTiempo:
            return "+10";
    }
    return "";
}

void BotonBooster::AsignaTipoBooster(TipoBooster tipo) {
    tipoBooster = tipo;
    isFree = false;
    if (textoCoste) {
        textoCoste->SetText("1");
        textoCoste->Text().color = colores::kBoosterCost;
    }
    if (fondo && fondo->image) fondo->image->color = colores::kPanel;
    if (icono) icono->SetText(Icono(tipo));
}

void BotonBooster::MuestraCodigoEspecial(int codigo) {
    // Entries 0 to 4 are padding so that codigo can index the table directly; the range check
    // keeps other codes from reading it.
    static constexpr const char* kIconos[10] = {
        "", "", "", "", "", "+15", "EXP", "\xE2\x97\x8F\xE2\x97\x8F", "x3", "\xE2\x9A\xA1"};
    if (icono && codigo >= 5 && codigo <= 9) icono->SetText(kIconos[codigo]);
}

void BotonBooster::MarcaBoosterGratis() {
    isFree = true;
    if (textoCoste) {
        textoCoste->SetText("Free");
        textoCoste->Text().color = colores::kFreeBooster;
    }
    if (fondo && fondo->image) fondo->image->color = colores::kColumna[3];
}

void BotonBooster::BoosterUsado(bool gratis) {
    auto* za = ZebAnalytics::instance;
    // A free use is only counted: it returns before the repaint and before the stored list grows.
    if (gratis) {
        if (za) za->BoosterUsadoNuevoGameplayFree();
        return;
    }
    if (za) za->BoosterUsadoNuevoGameplay();
    if (fondo && fondo->image) fondo->image->color = colores::kPanel;
    std::string cadena = pref::cadenaBoosters.Get();
    // The comma goes in only when something is stored: "2" followed by type 0 becomes "2,0".
    if (!cadena.empty()) cadena += ",";
    cadena += std::to_string(static_cast<int>(tipoBooster));
    pref::cadenaBoosters.Set(cadena);
}

void BotonBooster::SetEtiqueta(const std::string& texto, lm::Color color) {
    if (!etiqueta) return;
    etiqueta->SetText(texto);
    etiqueta->Text().color = color;
}

void BotonBooster::SetPulsable(bool pulsable) {
    if (boton) boton->Button().interactable = pulsable;
}

void BotonBooster::MostrarMano(bool visible) {
    if (mano) mano->SetActive(visible);
}
