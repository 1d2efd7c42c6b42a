/*
 * Builds the node trees of both results screens by code, with the fixed texts already translated
 * and the match values left empty or at "0". Each builder draws the background, hangs the shared
 * pieces and its own from the root, and adds its controller last. The controllers find these nodes
 * by path, such as "marcador/tusPuntos" or "GanarObject/panel/continuar", so a node that is
 * renamed or given another parent is no longer found. Buttons are created with a null callback,
 * and the controller's Open sets their onClick.
 */
#include "progression/ResultadosLayout.h"

#include <string>

#include "platform/Palette.h"
#include "platform/Ui.h"
#include "progression/ProgressionLayout.h"
#include "progression/ResultadosManager.h"
#include "progression/ResultadosNewManager.h"
#include "services/I18NDictionary.h"

namespace resultados_layout {

namespace {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;
namespace pal = lm::palette;
namespace pl = progression_layout;

std::string T(const char* clave) {
    return I18NDictionary::GetText(clave);
}

Node* Fondo(lm::Scene& escena) {
    Node* raiz = escena.Root();
    raiz->size = {1080, 1920};
    pl::SinToques(ui::Gradient(raiz, "fondo", {}, {1080, 1920}, pal::kSkyTop, pal::kSkyBottom));
    // The 14 lights are placed by remainders and not at random, so the background looks the same
    // on every opening. For i = 7, 1099 % 1000 = 99 gives x = -401, 1841 % 1400 = 441 gives y =
    // -259, and 7 % 3 = 1 gives a size of 20.
    for (int i = 0; i < 14; ++i)
        pl::SinToques(ui::Circle(raiz, "luz" + std::to_string(i),
                                 {-500.f + (i * 157 % 1000), -700.f + (i * 263 % 1400)}, 12.f + (i % 3) * 8,
                                 Color::Hex(0xFFF6C2, 0.35f)));
    return raiz;
}

// Both players side by side: portrait frame, name and points.
Node* Marcador(Node* raiz, Vec2 pos) {
    Node* m = pl::SinToques(ui::Box(raiz, "marcador", pos, {960, 420}, Color::Hex(0x1A0F36, 0.6f), 40));
    struct Lado {
        const char* marco;
        const char* nombre;
        const char* puntos;
        float x;
        Color color;
    };
    // One row for each side, so both are drawn by the same loop and differ only in node names,
    // position and colour. Both controllers look these names up under "marcador".
    const Lado lados[] = {{"player1", "tuNombre", "tusPuntos", -240, pal::kButtonSecondary},
                          {"player2", "rivalNombre", "rivalPuntos", 240, pal::kButtonDanger}};
    for (const Lado& l : lados) {
        Node* marco = pl::SinToques(ui::Circle(m, l.marco, {l.x, -60}, 220, l.color));
        // Width 6 and this colour are the plain frame, the same values that
        // ResultadosNewManager::Marco puts back for a player who is not the winner. Change them in
        // both places or the frame will shift when the result is shown.
        marco->image->outlineWidth = 6;
        marco->image->outlineColor = Color::Hex(0xD8C7F7);
        pl::SinToques(ui::Circle(marco, "cara", {0, -10}, 120, Color::Hex(0xFFE0C2)));
        // The name stays empty and the points stay at "0" until the controller's Start writes
        // them, which it does only when Services exists.
        pl::SinToques(ui::Label(m, l.nombre, {l.x, 90}, {400, 60}, "", 42, pal::kTextLight));
        pl::Titulo(m, l.puntos, {l.x, 160}, {400, 80}, "0", 64)->text->color = pal::kTextGold;
    }
    pl::Titulo(m, "vs", {0, -60}, {140, 100}, T("vs"), 64);
    return m;
}

// "The score did not count": shown in place of the prize when the server refused the score.
Node* AvisoNoContada(Node* padre, Vec2 pos, Vec2 tam) {
    // Built empty and hidden; PuntuacionNoContada::Aplica writes the text and shows it. The new
    // screen has three of these with the same node name, told apart only by their parent: the
    // root, the win panel and the loss panel.
    Node* aviso = pl::SinToques(ui::Label(padre, "puntuacionNoContada", pos, tam, "", 42, pal::kButtonDanger,
                                          lm::HAlign::Centre, lm::FontFace::Text));
    aviso->SetActive(false);
    return aviso;
}

// The mascot: a round cat face whose mouth turns up or down.
Node* Gatito(Node* padre, Vec2 pos) {
    Node* g = pl::SinToques(ui::Circle(padre, "gatito", pos, 180, Color::Hex(0xF2994A)));
    for (int i = 0; i < 2; ++i) {
        // A square turned by 45 degrees points a corner upwards, which makes the ear. The first
        // pass builds the left ear and eye, the second the right ones, with the sign of x flipped.
        Node* oreja = pl::SinToques(
            ui::Box(g, i ? "orejaD" : "orejaI", {i ? 55.f : -55.f, -80}, {60, 60}, Color::Hex(0xF2994A), 10));
        oreja->rotation = 45;
        pl::SinToques(ui::Circle(g, i ? "ojoD" : "ojoI", {i ? 35.f : -35.f, -15}, 26, pal::kTextDark));
    }
    // The mouth is the letter "u" in a child of its own, because ResultadosNewManager::Mascota
    // turns that child by 180 degrees to make the frown. It must keep the name "boca" and a shape
    // that reads well upside down.
    pl::SinToques(ui::Label(g, "boca", {0, 40}, {80, 50}, "u", 48, pal::kTextDark));
    return g;
}

// The buttons hang from an empty group, so their paths start with "botones/". With conCerrar false
// the place at x = 330 stays free, and the classic screen puts its own "volverButton" there.
Node* Botones(Node* raiz, float y, bool conCerrar) {
    Node* b = ui::Empty(raiz, "botones", {0, y}, {1000, 200});
    ui::AddIcon(ui::Button(b, "rankingButton", {-330, 0}, {300, 130}, pal::kButtonSecondary, T("verRanking"),
                           nullptr),
                lm::Icon::Ranking);
    ui::AddIcon(ui::Button(b, "nuevaPartidaButton", {0, 0}, {320, 140}, pal::kButtonPrimary,
                           T("nuevaPartida"), nullptr),
                lm::Icon::Replay);
    if (conCerrar)
        ui::AddIcon(ui::Button(b, "cerrarButton", {330, 0}, {300, 130}, pal::kButtonSecondaryDark,
                               T("volverIsla"), nullptr),
                    lm::Icon::Island);
    return b;
}

void PanelGanar(Node* raiz) {
    Node* capa = pl::Ventana(raiz, "GanarObject", {860, 900}, T("hasGanadoMAyus"));
    // The content goes in the window's "panel" child and not in the layer that Ventana returns,
    // which is why the controller's paths read "GanarObject/panel/...". The tint set at the end of
    // this function goes on the layer itself.
    Node* p = capa->Child("panel");
    pl::SinToques(ui::Label(p, "nombreUsuario", {0, -250}, {700, 70}, "", 46, pal::kTextDark));
    pl::SinToques(ui::Label(p, "tusPuntos2", {0, -150}, {700, 100}, "0", 80, pal::kButtonSecondary));
    pl::SinToques(ui::Label(p, "premioLabel", {0, -50}, {700, 60}, T("premio"), 42, pal::kTextMuted));
    ui::IconLabel(p, "moneda", {-200, 60}, 90, lm::Icon::Coin, pal::kGold);
    pl::SinToques(ui::Label(p, "coinsGanadas", {40, 60}, {400, 80}, "", 54, pal::kTextDark));
    ui::IconLabel(p, "copa", {-200, 180}, 90, lm::Icon::Trophy, pal::kBingoGoldBottom);
    pl::SinToques(ui::Label(p, "copasGanadas", {40, 180}, {400, 80}, "", 54, pal::kTextDark));
    // The notice lies over the prize rows at y = 60 and y = 180. Aplica hides those rows in the
    // same call that shows it, so the two are not seen together.
    AvisoNoContada(p, {0, 90}, {720, 240});
    ui::AddIcon(
        ui::Button(p, "continuar", {0, 340}, {440, 120}, pal::kButtonPrimary, T("continuar"), nullptr),
        lm::Icon::Right);
    capa->image->color = Color::Hex(0x0B0618, 0.35f);
}

// The loss window has no prize rows. Here the notice at y = 70 takes the place of the "animo" text
// at y = 60, which Aplica hides for that reason.
void PanelPerder(Node* raiz) {
    Node* capa = pl::Ventana(raiz, "PerderObject", {860, 700}, T("hasPerdidoMayus"));
    Node* p = capa->Child("panel");
    pl::SinToques(ui::Label(p, "nombreUsuario2", {0, -160}, {700, 70}, "", 46, pal::kTextDark));
    pl::SinToques(ui::Label(p, "tusPuntos3", {0, -50}, {700, 100}, "0", 80, pal::kButtonSecondary));
    pl::SinToques(ui::Label(p, "animo", {0, 60}, {700, 80}, T("animoPerder"), 40, pal::kTextMuted,
                            lm::HAlign::Centre, lm::FontFace::Text));
    AvisoNoContada(p, {0, 70}, {720, 150});
    ui::AddIcon(
        ui::Button(p, "continuar", {0, 240}, {440, 120}, pal::kButtonSecondary, T("continuar"), nullptr),
        lm::Icon::Right);
    // An alpha of 0.35 lets the scoreboard show through behind the window.
    capa->image->color = Color::Hex(0x0B0618, 0.35f);
}

void Milestone(Node* raiz) {
    Node* capa = pl::Ventana(raiz, "milestonePopup", {860, 760}, T("premioHito"));
    Node* p = capa->Child("panel");
    for (int i = 0; i < 2; ++i) {
        // The names count from 1 ("slot1", "slot2") while i counts from 0: i = 0 is the left slot
        // at x = -200, i = 1 the right one at x = 200 with the golden background. AbreMilestone
        // treats the second as the bonus slot.
        Node* slot = pl::SinToques(ui::Box(p, "slot" + std::to_string(i + 1), {i ? 200.f : -200.f, -20},
                                           {320, 340}, i ? Color::Hex(0xFFF1C2) : Color::Hex(0xEDE4FF), 30));
        // An empty holder: AbreMilestone draws the coin or the gem inside it and writes the amount
        // below, since both depend on the match.
        pl::SinToques(ui::Empty(slot, "icono", {0, -50}, {150, 150}));
        pl::SinToques(ui::Label(slot, "cantidad", {0, 110}, {300, 70}, "", 44, pal::kTextDark));
    }
    ui::AddIcon(ui::Button(p, "confirmar", {0, 270}, {440, 120}, pal::kButtonPrimary, T("recoger"), nullptr),
                lm::Icon::Gift);
}

}  // namespace

void ConstruyeNuevo(lm::Scene& escena) {
    Node* raiz = Fondo(escena);
    pl::BarraMonedas(raiz);
    // BarraMonedas has to run first, because the shop button hangs from the "barra" node it
    // creates.
    ui::AddIcon(ui::Button(raiz->Child("barra"), "tiendaButton", {-420, 52}, {200, 56}, pal::kButtonPrimary,
                           T("tienda"), nullptr, 28),
                lm::Icon::Shop);
    pl::Titulo(raiz, "titulo", {0, -700}, {900, 110}, T("resumenPartida"), 72);
    Node* cabecera =
        pl::SinToques(ui::Box(raiz, "ResultadosObject", {0, -440}, {900, 300}, pal::kPanelDark, 40));
    pl::Titulo(cabecera, "resultado", {100, 0}, {600, 120}, "", 70);
    Gatito(cabecera, {-320, 0});
    // The header starts hidden. A draw shows it at once, while a win or a loss shows it when the
    // player leaves the result window.
    cabecera->SetActive(false);
    Marcador(raiz, {0, 20});
    AvisoNoContada(raiz, {0, 380}, {760, 160});
    Botones(raiz, 720, true);
    for (int i = 0; i < 2; ++i) {
        // The two horns mirror each other: x = -420 with a turn of -25 on the left, x = 420 with
        // 25 on the right. They stay hidden unless the match was won.
        Node* v = pl::SinToques(ui::Box(raiz, i ? "vuvuzelaDerecha" : "vuvuzelaIzquierda",
                                        {i ? 420.f : -420.f, 380}, {70, 300}, pal::kBingoGoldBottom, 30));
        v->rotation = i ? 25.f : -25.f;
        pl::SinToques(ui::Circle(v, "boca", {0, -150}, 130, pal::kGold));
        v->SetActive(false);
    }
    PanelGanar(raiz);
    PanelPerder(raiz);
    Node* confeti = pl::SinToques(ui::Empty(raiz, "confetti", {0, -600}, {20, 20}));
    // The node owns its particle component. It is inactive until a win, when Start activates it
    // and then asks for the burst.
    confeti->particles = std::make_unique<lm::ParticleBurstComponent>();
    confeti->SetActive(false);
    Milestone(raiz);
    escena.AddController<ResultadosNewManager>();
}

void ConstruyeClasico(lm::Scene& escena) {
    Node* raiz = Fondo(escena);
    // The three banners share one place and size and are all built active.
    // ResultadosManager::Start leaves one of them on, so a new banner must be added to its show
    // and hide lists too.
    pl::SinToques(ui::Box(raiz, "bandaGanar", {0, -700}, {1000, 160}, pal::kButtonPrimary, 30));
    pl::SinToques(ui::Box(raiz, "bandaPerder", {0, -700}, {1000, 160}, pal::kButtonDanger, 30));
    pl::SinToques(ui::Box(raiz, "bandaEmpatar", {0, -700}, {1000, 160}, pal::kButtonSecondary, 30));
    pl::Titulo(raiz, "resultado", {0, -700}, {900, 120}, "", 80);
    Node* brillos = pl::SinToques(ui::Ring(raiz, "brillos", {0, -420}, 420, 20, Color::Hex(0xFFF6C2, 0.5f)));
    (void)brillos;
    static constexpr Vec2 kEstrellas[] = {{-380, -480}, {380, -480}, {-300, -300}, {300, -300}};
    for (int i = 0; i < 4; ++i) {
        Node* e = pl::SinToques(
            ui::Box(raiz, "estrella" + std::to_string(i + 1), kEstrellas[i], {70, 70}, pal::kGold, 8));
        // The 45 degrees turn the square into a diamond and are also the angle from which the
        // controller's endless spin starts.
        e->rotation = 45;
    }
    for (int i = 0; i < 2; ++i) {
        // Both dogs stand on the same spot and one at most is shown; a draw hides both. i = 0 is
        // the winner's dog, i = 1 the loser's.
        Node* perro = pl::SinToques(
            ui::Circle(raiz, i ? "perroPerder" : "perroGanar", {0, -420}, 260, Color::Hex(0xC68A4E)));
        for (int j = 0; j < 2; ++j) {
            Node* oreja = pl::SinToques(ui::Box(perro, j ? "orejaD" : "orejaI", {j ? 120.f : -120.f, 0},
                                                {60, 160}, Color::Hex(0x8A5A3C), 30));
            // The loser's ears lean the opposite way from the winner's: the left ear turns -15 on
            // the winning dog and 15 on the losing one, and the right ear mirrors it. The mouth
            // changes from "u" to "n" as well.
            oreja->rotation = i ? (j ? -15.f : 15.f) : (j ? 15.f : -15.f);
            pl::SinToques(
                ui::Circle(perro, j ? "ojoD" : "ojoI", {j ? 50.f : -50.f, -30}, 34, pal::kTextDark));
        }
        pl::SinToques(ui::Circle(perro, "nariz", {0, 30}, 50, pal::kTextDark));
        pl::SinToques(ui::Label(perro, "boca", {0, 85}, {100, 60}, i ? "n" : "u", 56, pal::kTextDark));
    }
    Node* m = Marcador(raiz, {0, 60});
    // Each player has a win label and a loss label in the same place, and Start shows one of each
    // pair. The loss labels have no text, so showing one leaves that place blank.
    pl::SinToques(
        ui::Label(m, "imagenGanar", {-240, -184}, {200, 44}, T("hasGanadoMAyus"), 36, pal::kTextGold));
    pl::SinToques(ui::Label(m, "imagenPerder", {-240, -184}, {200, 44}, "", 36, pal::kTextMuted));
    pl::SinToques(
        ui::Label(m, "rivalGanar", {240, -184}, {200, 44}, T("hasGanadoMAyus"), 36, pal::kTextGold));
    pl::SinToques(ui::Label(m, "rivalperder", {240, -184}, {200, 44}, "", 36, pal::kTextMuted));
    Node* premio =
        pl::SinToques(ui::Box(raiz, "premio", {0, 420}, {800, 160}, Color::Hex(0x1A0F36, 0.6f), 40));
    ui::IconLabel(premio, "moneda", {-300, 0}, 90, lm::Icon::Coin, pal::kGold);
    pl::SinToques(ui::Label(premio, "coins", {-130, 0}, {220, 80}, "0", 56, pal::kTextGold));
    ui::IconLabel(premio, "copa", {80, 0}, 90, lm::Icon::Trophy, pal::kBingoGoldBottom);
    pl::SinToques(ui::Label(premio, "copas", {240, 0}, {220, 80}, "0", 56, pal::kTextGold));
    Node* b = Botones(raiz, 720, false);
    // The fill is a child of the play-again button and has its exact size, 320 by 140, so it
    // covers the whole button at 1. It starts at 0 and NuevaPartida animates it from left or right
    // along the horizontal.
    Node* relleno = pl::SinToques(ui::Box(b->Child("nuevaPartidaButton"), "rellenoBoton", {}, {320, 140},
                                          Color::Hex(0xFFFFFF, 0.25f), 28));
    relleno->image->fillMethod = lm::FillMethod::Horizontal;
    relleno->image->fillAmount = 0;
    ui::AddIcon(ui::Button(b, "volverButton", {330, 0}, {300, 130}, pal::kButtonSecondaryDark,
                           T("volverIsla"), nullptr),
                lm::Icon::Island);
    // This button shares its place and size with the play-again button, so the two must not be
    // active together. The Parent() step makes the call switch off the button and not just its
    // icon; a loss may turn it on.
    ui::AddIcon(ui::Button(b, "botonFreeCoins", {0, 0}, {320, 140}, pal::kGold, T("coinsGratis"), nullptr),
                lm::Icon::Video)
        ->Parent()
        ->SetActive(false);
    escena.AddController<ResultadosManager>();
}

}  // namespace resultados_layout
