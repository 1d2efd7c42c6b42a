/*
 * Builds the map of one island with its five casinos, from the sea at the back to the popups in
 * front. Nodes on the map are named by position, 1 to 5, while the numbers painted on buildings
 * and used in popup names run on from island to island. Most pieces that depend on progress are
 * made in advance and hidden, so that a state change amounts to finding a node by name and
 * switching it. The animated variant adds what the unlock sequence needs: progress bars, a place
 * for the video and the transition panel. The order of creation decides what covers what, so new
 * pieces must go in at the right layer.
 */
#include "progression/IslaLayout.h"

#include <string>

#include "platform/Palette.h"
#include "platform/Ui.h"
#include "progression/ProgressionLayout.h"
#include "services/I18NDictionary.h"

namespace isla_layout {

namespace {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;
namespace pal = lm::palette;

using progression_layout::SinToques;

struct ColoresIsla {
    // Colores fills these by position, and as they share one type, a swapped pair would compile
    // and simply paint the wrong parts.
    Color marTop, marBottom, tierra, orilla, acento;
};

ColoresIsla Colores(int isla) {
    switch (isla) {
        case 2:
            return {Color::Hex(0x1B2A6B), Color::Hex(0x3D5BC7), Color::Hex(0xB77BE8), Color::Hex(0xE7C9FF),
                    Color::Hex(0xFF6FA8)};
        case 3:
            return {Color::Hex(0x10324A), Color::Hex(0x2D7FA8), Color::Hex(0xD8F1FF), Color::Hex(0xFFFFFF),
                    Color::Hex(0x3EE0C8)};
        // Also serves island numbers without a case, so island 4 would have the colours of island
        // 1.
        default:
            return {Color::Hex(0x0E5A8A), Color::Hex(0x2BB3D6), Color::Hex(0x5CC46A), Color::Hex(0xF7E1A1),
                    Color::Hex(0xFFD54A)};
    }
}

// Markers of the hand: 0 beside the first casino, 1..3 beside the locks of casinos 3..5, 4 at the top
// of a complete island, pointing on to the next one.
constexpr Vec2 kMarcadores[] = {{-40, 560}, {40, 110}, {420, -160}, {120, -470}, {330, -620}};
constexpr Vec2 kManoInicial{430, 330};  // beside the lock of casino 2

// Built around its own centre and returned as one node, so callers can move, scale or hide the
// whole building. The dimmed look is made by choosing other colours and alphas at creation, so it
// cannot be switched on later.
Node* Edificio(Node* padre, const std::string& nombre, int numero, Color cuerpo, bool apagado) {
    Color c = apagado ? pal::DisabledTint(cuerpo) : cuerpo;
    Color techo = apagado ? pal::DisabledTint(pal::kGold) : pal::kGold;
    Node* e = SinToques(ui::Empty(padre, nombre, {}, {230, 250}));
    Node* base = SinToques(ui::Box(e, "base", {0, 40}, {200, 150}, c, 22));
    base->image->outlineWidth = 6;
    base->image->outlineColor = Color::Hex(0xFFFFFF, apagado ? 0.3f : 0.85f);
    base->image->shadowSize = 14;
    // Added after the base to cover the joint: the base's top edge is at -35 and the roof reaches
    // down to -22.
    SinToques(ui::Box(e, "tejado", {0, -50}, {230, 56}, techo, 26));
    SinToques(ui::Circle(e, "cupula", {0, -88}, 70, techo));
    // The door and windows hang from the base, so their positions count from its centre, 40 units
    // below the building's.
    SinToques(ui::Box(base, "puerta", {0, 42}, {54, 66}, Color::Hex(0x2A1A4A, apagado ? 0.4f : 0.8f), 16));
    for (int i = 0; i < 2; ++i)
        SinToques(ui::Box(base, "ventana" + std::to_string(i), {i ? 58.f : -58.f, -18}, {38, 38},
                          Color::Hex(0xFFF6C2, apagado ? 0.25f : 0.95f), 8));
    SinToques(ui::Label(e, "numero", {0, -50}, {120, 50}, std::to_string(numero), 40,
                        apagado ? pal::kTextMuted : pal::kBingoLabel));
    return e;
}

// Building colours by position on the island, shared by the map and the unlock popups.
constexpr Color kCuerpos[] = {Color::Hex(0xFF6FA8), Color::Hex(0x2F80ED), Color::Hex(0x27AE60),
                              Color::Hex(0xF2994A), Color::Hex(0x9B51E0)};

// Goes layer by layer in separate loops. In a single loop, the building of casino 2 would be drawn
// over the fog of casino 1 wherever they meet.
void Casinos(Node* raiz, int isla, bool animada, const ColoresIsla& col) {
    for (int p = 1; p <= 5; ++p) {
        // Five casinos per island: position 3 on island 2 is casino 8.
        const int numero = 5 * (isla - 1) + p;
        const Vec2 pos = PosicionCasino(p);
        const std::string sp = std::to_string(p);
        Node* sombra =
            SinToques(ui::Circle(raiz, "sombraCasino" + sp, {pos.x, pos.y + 110}, 260, col.orilla));
        // Flattens the circle of 260 to 91 units high, which makes it read as ground under the
        // building.
        sombra->scale = {1, 0.35f};
        Node* boton = ui::Empty(raiz, "casinoButton" + sp, pos, {240, 260});
        // An image without a shape draws nothing itself, while the button still covers the full
        // 240 by 260 box around the building.
        boton->Image().shape = lm::Shape::None;
        boton->Button();
        // Both looks exist side by side under the same button, so changing a casino's state means
        // showing one and hiding the other.
        Edificio(boton, "abierto", numero, kCuerpos[p - 1], false);
        Edificio(boton, "apagado", numero, kCuerpos[p - 1], true)->SetActive(false);

        // Cost pill under the building (casino 1 of the first island has none).
        Node* coste = SinToques(
            ui::Box(raiz, "costePill" + sp, {pos.x, pos.y + 165}, {210, 60}, Color::Hex(0x2A1A4A, 0.8f), 30));
        ui::IconLabel(coste, "moneda", {-76, 0}, 42, lm::Icon::Coin, pal::kGold);
        Node* texto = SinToques(ui::Label(coste, "coste" + sp + "Text", {18, 0}, {150, 50}, "", 34,
                                          pal::kTextGold, lm::HAlign::Centre));
        texto->name = "coste" + sp + "Text";
        // Hidden instead of left out, so the pill and its text can still be found by name like the
        // other four.
        if (isla == 1 && p == 1) coste->SetActive(false);
        if (animada && isla == 1 && p >= 2) {
            Node* barra = SinToques(ui::Box(raiz, "progressBarCasino" + sp, {pos.x, pos.y + 210}, {200, 20},
                                            Color::Hex(0x2A1A4A, 0.7f), 10));
            Node* relleno = SinToques(ui::Box(barra, "relleno", {}, {196, 16}, pal::kGold, 8));
            relleno->image->fillMethod = lm::FillMethod::Horizontal;
            // The fill goes from 0 to 1 of the bar's 196 units, so 0.5 would show 98; it starts
            // empty.
            relleno->image->fillAmount = 0;
        }
    }
    for (int p = 1; p <= 5; ++p) {
        const Vec2 pos = PosicionCasino(p);
        Node* niebla =
            SinToques(ui::Circle(raiz, "niebla" + std::to_string(p), pos, 330, Color::Hex(0xDDE3F0, 0.72f)));
        // Stretches the fog to 363 by 264, enough to cover the 230 by 250 building under it.
        niebla->scale = {1.1f, 0.8f};
        niebla->SetActive(false);
    }
    static constexpr Vec2 kNubes[] = {{-330, -300}, {300, 40},    {-80, -640},
                                      {360, -520},  {-390, -170}, {120, -260}};
    for (int i = 0; i < 6; ++i) {
        // The three circles hang from one empty node, so moving or fading the cloud takes one
        // node. The clouds stand at fixed points and do not belong to a particular casino.
        Node* nube = SinToques(ui::Empty(raiz, "nube" + std::to_string(i + 1), kNubes[i], {300, 140}));
        SinToques(ui::Circle(nube, "a", {-70, 20}, 130, Color::Hex(0xFFFFFF, 0.92f)));
        SinToques(ui::Circle(nube, "b", {10, -15}, 160, Color::Hex(0xFFFFFF, 0.95f)));
        SinToques(ui::Circle(nube, "c", {90, 25}, 120, Color::Hex(0xFFFFFF, 0.92f)));
        nube->SetActive(false);
    }
    // Locks go above fog and clouds: they are what the player taps to unlock.
    for (int p = 1; p <= 5; ++p) {
        const Vec2 pos = PosicionCasino(p);
        // A sibling of casinoButton, not its child, with a button of its own. While visible it
        // lies over the middle of the building; once hidden, it leaves the casino's button clear.
        Node* candado = ui::Empty(raiz, "candado" + std::to_string(p), {pos.x + 4, pos.y + 10}, {150, 170});
        candado->Image().shape = lm::Shape::None;
        candado->Button();
        SinToques(ui::Ring(candado, "arco", {0, -40}, 96, 18, Color::Hex(0xC9CED8)));
        Node* cuerpo = SinToques(ui::Box(candado, "cuerpo", {0, 22}, {130, 104}, pal::kGold, 22));
        cuerpo->image->outlineWidth = 6;
        cuerpo->image->outlineColor = pal::kBingoGoldRim;
        cuerpo->image->shadowSize = 12;
        SinToques(ui::Circle(cuerpo, "cerradura", {0, -8}, 30, pal::kBingoLabel));
        SinToques(ui::Box(cuerpo, "ranura", {0, 16}, {12, 30}, pal::kBingoLabel, 6));
        Node* brillo = SinToques(ui::Empty(candado, "brillo", {}, {10, 10}));
        // The node owns the component through a unique_ptr, so it is freed along with the lock.
        brillo->particles = std::make_unique<lm::ParticleBurstComponent>();
        brillo->particles->shape = lm::Shape::Ellipse;
        candado->SetActive(false);
    }
}

void Mano(Node* raiz) {
    // The parent sits at the centre of the root, so the markers' positions can be used directly as
    // positions for the hand, which hangs from the root.
    Node* posiciones = ui::Empty(raiz, "Handposition", {}, {10, 10});
    for (int i = 0; i < 5; ++i)
        ui::Empty(posiciones, std::to_string(i), kMarcadores[i], {10, 10});
    // Palm and finger are children of this node, so the hand moves as one piece. They overlap by
    // 20 units, which leaves no gap between them.
    Node* mano = SinToques(ui::Empty(raiz, "mano", kManoInicial, {130, 150}));
    Node* palma = SinToques(ui::Box(mano, "palma", {0, 30}, {96, 90}, Color::Hex(0xFFE0C2), 36));
    palma->image->outlineWidth = 5;
    palma->image->outlineColor = Color::Hex(0x8A5A3C);
    Node* dedo = SinToques(ui::Box(mano, "dedo", {-26, -40}, {34, 90}, Color::Hex(0xFFE0C2), 17));
    dedo->image->outlineWidth = 5;
    dedo->image->outlineColor = Color::Hex(0x8A5A3C);
    mano->SetActive(false);
}

// Returns the dim full-screen layer, not the window, because the layer is what gets shown or
// hidden; contents go into its "panel" child. The layer is not passed through SinToques, unlike
// the decoration, so it keeps touches from the map beneath.
Node* Panel(Node* raiz, const std::string& nombre, Vec2 tam) {
    Node* capa = ui::Box(raiz, nombre, {}, {1080, 1920}, pal::kOverlayDim);
    Node* panel = ui::Box(capa, "panel", {0, 0}, tam, pal::kPanel, 40);
    panel->image->outlineWidth = 8;
    panel->image->outlineColor = pal::kPanelEdge;
    panel->image->shadowSize = 30;
    capa->SetActive(false);
    return capa;
}

// The contents are placed from the panel's centre, whose lower edge is at 310; the shop button
// ends at 265.
void PopUpSinCoins(Node* raiz) {
    Node* capa = Panel(raiz, "PopUpNoTienesCoins", {820, 620});
    Node* panel = capa->Child("panel");
    SinToques(ui::Label(panel, "titulo", {0, -210}, {720, 90}, I18NDictionary::GetText("noTienesCoins"), 60,
                        pal::kTextDark));
    ui::IconLabel(panel, "moneda", {0, -70}, 130, lm::Icon::Coin, pal::kGold);
    SinToques(ui::Label(panel, "texto", {0, 60}, {700, 140}, I18NDictionary::GetText("noTienesCoinsDesc"), 38,
                        pal::kTextMuted, lm::HAlign::Centre, lm::FontFace::Text));
    ui::AddIcon(ui::Button(panel, "tiendaButton", {0, 210}, {460, 110}, pal::kButtonPrimary,
                           I18NDictionary::GetText("conseguirCoins"), nullptr),
                lm::Icon::Shop);
    progression_layout::BotonCerrar(panel, {820, 620});
}

void PopUpsCasinos(Node* raiz, int isla, bool animada) {
    for (int p = 1; p <= 5; ++p) {
        const int n = 5 * (isla - 1) + p;
        // Popups carry the running number and map buttons the position: on island 2, casinoButton1
        // goes with PopUpCasino6. Code that pairs them must convert.
        const std::string sn = std::to_string(n);
        Node* capa = ui::Box(raiz, "PopUpCasino" + sn, {}, {1080, 1920}, pal::kOverlayDim);
        capa->SetActive(false);
        if (animada) {
            // The unlock sequence takes the whole screen, over the home overlay too.
            capa->image->color = pal::kSkyTop;
            capa->image->gradient = lm::GradientDir::Vertical;
            capa->image->color2 = pal::kSkyBottom;
            // An empty place for the video, made before the building and the text so that both lie
            // over it.
            ui::Empty(capa, "VidCasino" + sn, {0, -200}, {1080, 1200});
        }
        Node* nuevo = SinToques(ui::Empty(capa, "CasinoNuevo" + sn, {0, -200}, {400, 400}));
        // The building is reused at one and a half times its size, 345 by 375, which fits the 400
        // by 400 holder. The scale goes on the building and leaves the holder at 1.
        Edificio(nuevo, "edificio", n, kCuerpos[p - 1], false)->scale = {1.5f, 1.5f};
        Node* texto =
            SinToques(ui::Label(capa, "enhorabuenaText", {0, 350}, {900, 160}, "", 60, pal::kTextLight));
        texto->text->outlineWidth = 4;
        texto->text->outlineColor = pal::kTextOutline;
        if (animada) {
            // The animated popup begins with its building hidden and has no close button of its
            // own; the plain one shows the building at once and needs the button to be dismissed.
            nuevo->SetActive(false);
        } else {
            ui::AddIcon(ui::Button(capa, "cerrar", {0, 600}, {420, 120}, pal::kButtonPrimary,
                                   I18NDictionary::GetText("continuar"), nullptr),
                        lm::Icon::Right);
        }
    }
}

// Shared by the popups of the animated map: the reward panel, its buttons and the play offer.
void PanelTransicion(Node* raiz) {
    // Hidden at two levels: showing this node alone reveals nothing, because the reward panel, the
    // reward kinds, the question and the buttons are hidden separately. Each step of the sequence
    // must activate its own piece too.
    Node* t = ui::Empty(raiz, "PanelTransicion", {}, {1080, 1920});
    t->SetActive(false);
    Node* rec = ui::Box(t, "Recompensas", {0, 120}, {720, 520}, pal::kPanel, 40);
    rec->image->outlineWidth = 8;
    rec->image->outlineColor = pal::kPanelEdge;
    rec->SetActive(false);
    SinToques(ui::Label(rec, "titulo", {0, -200}, {640, 80}, I18NDictionary::GetText("recompensa"), 56,
                        pal::kTextDark));
    // An empty holder between the title and the amount, with no picture of its own yet.
    ui::Empty(rec, "recompensaImage", {0, -20}, {200, 200});
    SinToques(ui::Label(rec, "CantidadRecompensa", {0, 160}, {600, 100}, "", 72, pal::kTextGold))
        ->text->outlineWidth = 4;
    Node* tipos = ui::Empty(t, "tipoRecompensas", {}, {200, 200});
    tipos->SetActive(false);
    for (int i = 0; i < 3; ++i)
        ui::Empty(tipos, std::to_string(i), {}, {200, 200});

    SinToques(ui::Label(t, "QuieresJugar", {0, 380}, {900, 120}, I18NDictionary::GetText("quieresJugar"), 64,
                        pal::kTextLight))
        ->SetActive(false);
    struct Boton {
        const char* nombre;
        const char* clave;
        lm::Color color;
        lm::Icon icono;
    };
    static constexpr Boton kBotones[] = {
        {"ContinuarButton", "continuar", pal::kButtonSecondary, lm::Icon::Right},
        {"RecogerButton", "recoger", pal::kButtonPrimary, lm::Icon::Gift},
        {"JugarButton", "jugar", pal::kButtonPrimary, lm::Icon::Play}};
    // The three buttons share one spot, so no more than one should be visible at a time. AddIcon
    // returns the icon, and going up to its parent hides the whole button; hiding the icon would
    // leave the caption and background in view.
    for (const Boton& b : kBotones)
        ui::AddIcon(
            ui::Button(t, b.nombre, {0, 620}, {460, 130}, b.color, I18NDictionary::GetText(b.clave), nullptr),
            b.icono)
            ->Parent()
            ->SetActive(false);
    Node* cerrar =
        ui::Button(t, "CerrarTransicionButton", {400, -700}, {100, 100}, pal::kButtonDanger, "", nullptr, 50);
    ui::AddIcon(cerrar, lm::Icon::Close);
    cerrar->SetActive(false);
}

}  // namespace

// Wraps round every five, so it takes a position or a running number: 1 and 6 both give the first
// place, and 8 gives (8 - 1 + 5) % 5 = 2, the third. The added 5 makes 0 give the last place;
// below -4 the remainder would be negative, so smaller values must not be passed.
Vec2 PosicionCasino(int posicion) {
    static constexpr Vec2 kPos[] = {{-240, 470}, {250, 250}, {-230, 20}, {260, -220}, {-70, -500}};
    return kPos[(posicion - 1 + 5) % 5];
}

void Construye(Node* raiz, int isla, bool animada) {
    const ColoresIsla col = Colores(isla);
    raiz->size = {1080, 1920};
    SinToques(ui::Gradient(raiz, "fondoIsla", {}, {1080, 1920}, col.marTop, col.marBottom));
    // An empty place for a video, over the sea gradient but under the land and whatever is built
    // later.
    ui::Empty(raiz, "fondoVideo", {}, {1080, 1920});
    Node* trans =
        SinToques(ui::Gradient(raiz, "fondoTransicion", {}, {1080, 1920}, pal::kSkyTop, pal::kSkyBottom));
    // Covers the sea when shown, though not the island, which is added after it.
    trans->SetActive(false);
    Node* orilla = SinToques(ui::Circle(raiz, "orilla", {0, 0}, 1040, col.orilla));
    // Shore and land are stretched by the same factor, so the shore shows as a rim: 40 units at
    // the sides and about 57 at the top and bottom. Changing one scale alone would make the rim
    // uneven.
    orilla->scale = {1, 1.42f};
    Node* tierra = SinToques(ui::Circle(raiz, "tierra", {0, 0}, 960, col.tierra));
    tierra->scale = {1, 1.42f};
    // A path of stepping stones joins the casinos in unlock order.
    for (int p = 1; p < 5; ++p) {
        Vec2 a = PosicionCasino(p), b = PosicionCasino(p + 1);
        // Four stones per stretch, at fifths of the way; 0 and 1 are left out because the
        // buildings stand there. The 60 added to y lowers the path to their feet: the first stone
        // from casino 1 to casino 2 lands at (-142, 486).
        for (int i = 1; i < 5; ++i) {
            float f = i / 5.0f;
            SinToques(ui::Circle(raiz, "camino" + std::to_string(p) + "_" + std::to_string(i),
                                 {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f + 60}, 36, col.orilla));
        }
    }
    Casinos(raiz, isla, animada, col);
    Mano(raiz);

    Node* focus = ui::Box(raiz, "focusCasino", {}, {1080, 1920}, Color::Hex(0x0B0618, 0.45f));
    // Lets taps through the dim layer, so the casino inside the ring can still be pressed.
    focus->image->raycastTarget = false;
    // The ring starts around casino 1; pointing at another one means moving it to that casino's
    // position.
    SinToques(ui::Ring(focus, "aro", PosicionCasino(1), 360, 14, pal::kGold));
    focus->SetActive(false);
    // Reaches from y -750 to 750, enough to hide the casinos and their cost pills while strips of
    // 210 stay free above and below.
    Node* oculta = ui::Box(raiz, "ocultaCasinos", {}, {1080, 1500}, Color::Hex(0xDDE3F0, 0.96f));
    oculta->SetActive(false);

    PopUpsCasinos(raiz, isla, animada);
    if (animada) PanelTransicion(raiz);
    // Made at the end so that it opens over the map, the unlock popups and the transition panel.
    PopUpSinCoins(raiz);
}

}  // namespace isla_layout
