/*
 * Draws each figure as a small tree of boxes, discs, rings and gradients under one parent node,
 * which is returned to the caller. Later children cover earlier ones, so the order of the calls
 * inside a figure is its layering, from the back forward. Positions count from the parent's
 * centre, with y growing downwards. The season picks colours and adds pieces; nothing is
 * remembered between calls. The pieces pass through Quieto, so the artwork does not catch taps
 * meant for the screen's buttons.
 */
#include "economy/DibujoTemporada.h"

#include "platform/Palette.h"
#include "platform/Ui.h"

namespace dibujo_temporada {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;
namespace pal = lm::palette;

namespace {

// Returns the node it was given so that calls can be chained; a node without an image passes
// through unchanged.
Node* Quieto(Node* n) {
    if (n->image) n->image->raycastTarget = false;
    return n;
}

Node* Caja(Node* p, const std::string& nombre, Vec2 pos, Vec2 tam, Color c, float radio = 0) {
    return Quieto(ui::Box(p, nombre, pos, tam, c, radio));
}

Node* Disco(Node* p, const std::string& nombre, Vec2 pos, float d, Color c) {
    return Quieto(ui::Circle(p, nombre, pos, d, c));
}

struct Edificio {
    float x, ancho, alto;
};
// Centre x, width and height of each building. The vertical position is left out because Ciudad
// stands them all on y = 300.
constexpr Edificio kEdificios[] = {{-430, 170, 300}, {-260, 150, 430}, {-100, 190, 340},
                                   {80, 160, 500},   {240, 150, 380},  {400, 190, 290}};

}  // namespace

Node* Ciudad(Node* padre, const std::string& nombre, Temporada t, Vec2 pos) {
    // The 1080 by 700 size does not bound the drawing: the summer sky reaches up to y = -1170 and
    // the ground down to 810.
    Node* ciudad = Quieto(ui::Empty(padre, nombre, pos, {1080, 700}));
    const bool navidad = t == Temporada::Navidad, verano = t == Temporada::Verano;
    if (verano) {
        // A day sky up to the top of the screen, behind everything the home draws over it.
        Quieto(ui::Gradient(ciudad, "cielo", {0, -420}, {1080, 1500}, Color::Hex(0x55C2F0),
                            Color::Hex(0xFFE2B8)));
        Disco(ciudad, "sol", {330, -250}, 220, Color::Hex(0xFFD54A));
        Quieto(ui::Ring(ciudad, "halo", {330, -250}, 300, 14, Color::Hex(0xFFE9A0, 0.6f)));
    } else {
        Disco(ciudad, "luna", {-380, -260}, 120, Color::Hex(0xFFF4C8, navidad ? 1.0f : 0.85f));
    }
    const Color muro = navidad ? Color::Hex(0x3B2F6B) : verano ? Color::Hex(0xF2B279) : Color::Hex(0x4A2F7A);
    const Color ventana = verano ? Color::Hex(0x5BC0EB) : Color::Hex(0xFFD54A);
    int i = 0;
    for (const Edificio& e : kEdificios) {
        const std::string n = "edificio" + std::to_string(i++);
        // Placing the centre half a height above 300 puts every foot on the same line: the 500
        // high building gets y = 50 and spans -200 to 300.
        const float y = 300 - e.alto / 2;
        Node* b = Caja(ciudad, n, {e.x, y}, {e.ancho, e.alto}, muro, 12);
        // Window rows start 60 below the roof and repeat every 70 while their centre is more than
        // 40 above the foot. A height of 300 gives three rows, 500 gives six.
        for (int f = 0; f * 70 + 60 < e.alto - 40; ++f)
            for (int c = -1; c <= 1; c += 2)
                Caja(b, "ventana", {c * e.ancho * 0.22f, -e.alto / 2 + 60 + f * 70.f}, {34, 40}, ventana, 6);
        // The snow cap overhangs the wall by 8 on each side and ends 15 above the top row of
        // windows.
        if (navidad) Caja(b, "nieve", {0, -e.alto / 2 + 10}, {e.ancho + 16, 30}, Color::Hex(0xFFFFFF), 14);
    }
    if (navidad) {
        // Strings of coloured lights hung between the roofs, and snow on the ground.
        for (int k = 0; k < 18; ++k) {
            const Color c = k % 3 == 0   ? Color::Hex(0xEB3B5A)
                            : k % 3 == 1 ? Color::Hex(0x27AE60)
                                         : pal::kGold;
            // The lights run from x = -500 to 486, and the odd ones hang 14 lower, which makes the
            // string zigzag.
            Disco(ciudad, "luz" + std::to_string(k), {-500.f + k * 58, 40.f + (k % 2) * 14}, 22, c);
        }
        // The ground's top edge is at 290, so drawn after the buildings it hides the last 10 units
        // of their feet and no gap shows.
        Caja(ciudad, "suelo", {0, 550}, {1080, 520}, Color::Hex(0xF4F8FF), 20);
        // The remainder scatters the flakes without a random source, so the picture is the same
        // each time: the first four heights are -320, -183, -306 and -169.
        for (int k = 0; k < 14; ++k)
            Disco(ciudad, "copo" + std::to_string(k), {-480.f + k * 74, -320.f + (k * 137 % 260)}, 14,
                  Color::Hex(0xFFFFFF, 0.9f));
    } else if (verano) {
        // The sea spans 290 to 390 and the sand starts at 390, so they meet exactly. The sea also
        // covers the buildings' feet and the sky's lower edge at 330.
        Caja(ciudad, "mar", {0, 340}, {1080, 100}, Color::Hex(0x2D9CDB), 10);
        Caja(ciudad, "arena", {0, 600}, {1080, 420}, Color::Hex(0xFFE3A3), 8);
    } else {
        Caja(ciudad, "suelo", {0, 550}, {1080, 520}, Color::Hex(0x2A1858), 20);
    }
    return ciudad;
}

Node* Anfitriona(Node* padre, const std::string& nombre, Temporada t, Vec2 pos) {
    Node* chica = Quieto(ui::Empty(padre, nombre, pos, {320, 560}));
    const Color vestido = t == Temporada::Navidad  ? Color::Hex(0xD62839)
                          : t == Temporada::Verano ? Color::Hex(0x2BB5A0)
                                                   : pal::kBingoLilacBottom;
    const Color piel = Color::Hex(0xF6C9A4), pelo = Color::Hex(0x6B3A1E);
    // The hair goes first: 230 across, it stays visible as a rim around the 180 wide face, while
    // the fringe is added after the face to lie over the forehead.
    Disco(chica, "melena", {0, -150}, 230, pelo);
    Caja(chica, "cuerpo", {0, 110}, {220, 300}, vestido, 90);
    if (t == Temporada::Navidad) Caja(chica, "ribete", {0, 250}, {230, 30}, Color::Hex(0xFFFFFF), 14);
    Disco(chica, "cara", {0, -140}, 180, piel);
    // The sign mirrors both the x position and the arm's tilt, so the two sides share one set of
    // numbers.
    for (int lado : {-1, 1}) {
        Disco(chica, lado < 0 ? "ojoI" : "ojoD", {lado * 36.f, -150}, 26, Color::Hex(0x2A1A4A));
        Disco(chica, lado < 0 ? "mejillaI" : "mejillaD", {lado * 58.f, -112}, 30, Color::Hex(0xFF8FA3, 0.6f));
        Caja(chica, lado < 0 ? "brazoI" : "brazoD", {lado * 130.f, 100}, {50, 200}, piel, 25)->rotation =
            lado * -12.f;
    }
    // A smile: a red disc half covered by a disc of skin above it.
    Disco(chica, "sonrisa", {0, -108}, 64, Color::Hex(0xB03050));
    // This disc reaches down to y = -87 and the red one to -76, which leaves a crescent 11 high at
    // its lowest point. Moving either disc changes the smile.
    Disco(chica, "labio", {0, -122}, 70, piel);
    Caja(chica, "flequillo", {0, -218}, {170, 50}, pelo, 25);
    if (t == Temporada::Navidad) {
        Node* gorro = Caja(chica, "gorro", {10, -255}, {170, 110}, Color::Hex(0xD62839), 50);
        gorro->rotation = -10;
        // Drawn after the hat so that it hides the hat's lower edge; it stays level although the
        // hat is tilted.
        Caja(chica, "ribeteGorro", {0, -215}, {200, 36}, Color::Hex(0xFFFFFF), 18);
        Disco(chica, "borla", {95, -300}, 46, Color::Hex(0xFFFFFF));
    } else if (t == Temporada::Verano) {
        Caja(chica, "ala", {0, -225}, {300, 30}, Color::Hex(0xF5D07A), 15);
        Caja(chica, "copa", {0, -255}, {160, 70}, Color::Hex(0xF5D07A), 30);
        Caja(chica, "cinta", {0, -232}, {160, 14}, Color::Hex(0xEB3B5A), 6);
        // Each lens covers x from 7 to 69 on its side, so the 26 wide eyes behind it disappear;
        // the bridge then closes the 14 wide gap.
        for (int lado : {-1, 1})
            Caja(chica, lado < 0 ? "gafaI" : "gafaD", {lado * 38.f, -150}, {62, 40}, Color::Hex(0x1B1B2F),
                 14);
        Caja(chica, "puente", {0, -152}, {30, 8}, Color::Hex(0x1B1B2F));
    }
    return chica;
}

Node* MunecoDeNieve(Node* padre, const std::string& nombre, Vec2 pos) {
    Node* m = Quieto(ui::Empty(padre, nombre, pos, {200, 300}));
    const Color nieve = Color::Hex(0xFFFFFF);
    // The bluish outline keeps the white balls apart from each other and from white snow. Its
    // colour is set through a lookup by name, so the name here and in Child must stay the same.
    Disco(m, "base", {0, 70}, 170, nieve)->image->outlineWidth = 4;
    m->Child("base")->image->outlineColor = Color::Hex(0xC9D6EA);
    Disco(m, "cabeza", {0, -55}, 115, nieve)->image->outlineWidth = 4;
    m->Child("cabeza")->image->outlineColor = Color::Hex(0xC9D6EA);
    // The scarf hides the join: the head ends at y = 2.5, the body starts at -15, and the scarf
    // spans -11 to 11.
    Caja(m, "bufanda", {0, 0}, {120, 22}, Color::Hex(0xD62839), 10);
    Caja(m, "sombrero", {0, -125}, {80, 60}, Color::Hex(0x22223B), 8);
    Caja(m, "alaSombrero", {0, -98}, {120, 14}, Color::Hex(0x22223B), 6);
    for (int lado : {-1, 1})
        Disco(m, lado < 0 ? "ojoI" : "ojoD", {lado * 20.f, -65}, 14, Color::Hex(0x22223B));
    Caja(m, "nariz", {22, -48}, {40, 14}, Color::Hex(0xF2994A), 7);
    for (int k = 0; k < 3; ++k)
        Disco(m, "boton" + std::to_string(k), {0, 30.f + k * 34}, 16, Color::Hex(0x22223B));
    return m;
}

Node* Titulo(Node* padre, const std::string& nombre, Temporada t, Vec2 pos) {
    const bool navidad = t == Temporada::Navidad;
    Node* titulo =
        Quieto(ui::Box(padre, nombre, pos, {820, 220}, navidad ? Color::Hex(0xD62839) : pal::kPanelDark, 60));
    titulo->image->outlineWidth = 10;
    titulo->image->outlineColor = navidad ? Color::Hex(0xFFFFFF) : pal::kBingoGoldBottom;
    titulo->image->shadowSize = 24;
    Node* texto = Quieto(ui::Label(titulo, "Text", {0, 6}, {760, 170}, "BINGO LUMORA", 110,
                                   navidad ? Color::Hex(0xFFFFFF) : pal::kTextGold));
    texto->text->bold = true;
    texto->text->autoFit = true;
    texto->text->outlineWidth = 6;
    texto->text->outlineColor = pal::kTextOutline;
    if (navidad) {
        // Snow resting on the top edge, and a sprig of holly in the corner.
        for (int k = 0; k < 7; ++k)
            Disco(titulo, "nieve" + std::to_string(k), {-330.f + k * 110, -105}, 80.f + (k % 2) * 24,
                  Color::Hex(0xFFFFFF));
        // The leaves sit at x = -410 and -350 and tilt opposite ways; the berries come afterwards
        // so that they lie over the point between them.
        for (int lado : {-1, 1}) {
            Node* hoja = Caja(titulo, lado < 0 ? "hojaI" : "hojaD", {-380.f + lado * 30, 95}, {70, 34},
                              Color::Hex(0x1E8C45), 17);
            hoja->rotation = lado * 30.f;
        }
        for (int k = 0; k < 3; ++k)
            Disco(titulo, "baya" + std::to_string(k), {-380.f + (k - 1) * 18, 80.f - (k % 2) * 14}, 24,
                  Color::Hex(0xEB3B5A));
    }
    return titulo;
}

}  // namespace dibujo_temporada
