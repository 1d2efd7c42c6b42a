/*
 * Builds the nodes of the daily prizes by hand, from small pieces up to whole windows, and leaves
 * their behaviour to the controllers added at the end. Amounts start as empty texts, countdowns at
 * "00:00:00" and the parts of the after-screen inactive, so what the player sees depends on what
 * is filled in and switched on later. Nodes are identified by the name strings given here, some
 * with a number from 1 to 4 at the end, so renaming one affects whoever looks it up. Later
 * children lie over earlier ones, which makes the order of the calls part of the drawing.
 */
#include "economy/PremiosDiariosLayout.h"

#include <array>

#include "economy/DailyChest.h"
#include "economy/DailyReward.h"
#include "economy/ShopLayout.h"
#include "platform/Icons.h"
#include "platform/Palette.h"
#include "platform/Ui.h"
#include "progression/ProgressionLayout.h"
#include "services/I18NDictionary.h"

namespace premios_diarios_layout {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;
namespace pal = lm::palette;
namespace pl = progression_layout;
using pl::SinToques;

namespace {

std::string T(const std::string& clave) {
    return I18NDictionary::GetText(clave);
}

Node* Texto(Node* padre, const std::string& nombre, Vec2 pos, Vec2 tam, const std::string& texto, float letra,
            Color color, lm::FontFace cara = lm::FontFace::Display) {
    // Each text of these screens goes through here and so has autoFit on; the letter size passed
    // in is a starting point for the given box.
    Node* n = SinToques(ui::Label(padre, nombre, pos, tam, texto, letra, color, lm::HAlign::Centre, cara));
    n->text->autoFit = true;
    return n;
}

// A coloured disc with an icon of the icon font.
Node* Disco(Node* padre, const std::string& nombre, Vec2 pos, float d, Color color, lm::Icon icono) {
    // Outline and glyph follow the diameter, while the shadow and the glyph's outline are fixed: a
    // disc of 150 gets an outline of 7.5 and an icon of 87.
    Node* disco = SinToques(ui::Circle(padre, nombre, pos, d, color));
    disco->image->outlineWidth = d * 0.05f;
    disco->image->outlineColor = Color::Hex(0xFFFFFF, 0.85f);
    disco->image->shadowSize = 10;
    Node* glifo = ui::IconLabel(disco, "icono", {}, d * 0.58f, icono, pal::kTextLight);
    glifo->text->outlineWidth = 3;
    glifo->text->outlineColor = pal::kTextOutline;
    return disco;
}

// A padlock: the shackle over a gold body with its keyhole.
Node* Candado(Node* padre, const std::string& nombre, Vec2 pos, float tam) {
    // All measures are fractions of `tam`, with y growing downwards. For 70, the shackle is
    // centred at -15.4 and the body runs from -10.5 to 31.5, so the body, added second, covers the
    // lower part of the ring.
    Node* c = SinToques(ui::Empty(padre, nombre, pos, {tam, tam}));
    SinToques(ui::Ring(c, "arco", {0, -tam * 0.22f}, tam * 0.62f, tam * 0.12f, pal::kBingoGoldRim));
    Node* cuerpo = SinToques(
        ui::Box(c, "cuerpo", {0, tam * 0.15f}, {tam * 0.8f, tam * 0.6f}, pal::kBingoGoldBottom, tam * 0.12f));
    cuerpo->image->outlineWidth = tam * 0.05f;
    cuerpo->image->outlineColor = pal::kBingoGoldRim;
    // A child of the body, so its offset counts from the body's centre and not from the padlock's.
    SinToques(ui::Circle(cuerpo, "ojo", {0, -tam * 0.03f}, tam * 0.18f, pal::kBingoLabel));
    return c;
}

// `nombre` keeps the dictionary key and not the text, so the table can be constexpr while the
// translation is looked up when a screen is built. The screens pick rewards by position in the
// table, so its order must not change alone.
struct Premio {
    lm::Icon icono;
    Color color;
    const char* nombre;  // its name's key
};
// The four rewards in order: coins, gems, booster uses, and the series' big prize.
constexpr std::array<Premio, 4> kPremios{{
    {lm::Icon::Coin, pal::kBingoGoldBottom, "monedas"},
    {lm::Icon::Gem, pal::kGem, "gemasTitulo"},
    {lm::Icon::Booster, pal::kButtonSecondary, "boosters"},
    {lm::Icon::Gift, pal::kButtonDanger, "granPremio"},
}};

void BotonCofre(Node* home) {
    // A plain disc turned into a button by the call to Button() below, unlike the other buttons
    // here, which come from ui::Button.
    Node* b = ui::Circle(home, "dailyChestButton", {-420, 230}, 130, pal::kPanelDark);
    b->Button();
    b->image->outlineWidth = 6;
    b->image->outlineColor = pal::kBingoGoldTop;
    b->image->shadowSize = 12;
    SinToques(ui::Circle(b, "brillo", {0, -4}, 100, Color::Hex(0xFFE27A, 0.3f)));
    shop_layout::Cofre(b, "cofre", {0, 0}, 84, 3);
    // Spans y 60 to 104 under a disc of radius 65, so it overlaps the disc's lower edge by 5.
    Node* pill = SinToques(ui::Box(b, "pill", {0, 82}, {170, 44}, Color::Hex(0x1A0F36, 0.85f), 22));
    pill->image->outlineWidth = 3;
    pill->image->outlineColor = pal::kBingoGoldBottom;
    // Hangs from the button itself and not from the pill, at the pill's position, so it is a
    // direct child of "dailyChestButton".
    Texto(b, "buttonChronoText", {0, 82}, {150, 36}, "00:00:00", 28, pal::kTextGold);
}

void PanelCofre(Node* home) {
    const Vec2 tam{940, 1200};
    Node* capa = pl::Ventana(home, "dailyChestScreen", tam, T("cofreDiario"));
    // Ventana returns the whole layer; the contents go into its child "panel", whose centre is the
    // origin of the positions below. The other windows here are filled in the same way.
    Node* panel = capa->Child("panel");
    pl::BotonCerrar(panel, tam);
    // While a reward waits, the row says how the chest works; once used up, when it opens again.
    Node* desc = Texto(panel, "desc", {0, -440}, {800, 70}, T("cofreDiarioDesc"), 34, pal::kTextMuted,
                       lm::FontFace::Text);
    desc->text->wrap = true;
    // Takes the same place as "desc" and both are built active, so whoever shows one has to hide
    // the other.
    Node* cuenta = SinToques(ui::Box(panel, "cuenta", {0, -440}, {720, 80}, pal::kPanelDark, 40));
    ui::IconLabel(cuenta, "icono", {-310, 0}, 46, lm::Icon::Timer, pal::kTextGold);
    Texto(cuenta, "rotulo", {-90, 0}, {360, 60}, T("proximoCofreEn"), 34, pal::kTextLight,
          lm::FontFace::Text);
    Texto(cuenta, "chronoText", {220, 0}, {220, 64}, "00:00:00", 44, pal::kTextGold);
    // Cards fill two columns and two rows: index 0 is top left, 1 top right, 2 bottom left, 3
    // bottom right. Centres 430 apart with cards 400 wide leave 30 between columns; 465 apart with
    // 450 high leave 15 between rows. Names count from 1, so index 0 makes "premio1" and
    // "rewardButton1".
    for (int i = 0; i < 4; ++i) {
        const std::string k = std::to_string(i + 1);
        const Premio& p = kPremios[static_cast<size_t>(i)];
        const Vec2 pos{i % 2 ? 215.f : -215.f, i < 2 ? -155.f : 310.f};
        Node* tarjeta = SinToques(ui::Box(panel, "premio" + k, pos, {400, 450}, Color::Hex(0xEFE7FF), 32));
        tarjeta->image->outlineWidth = 5;
        tarjeta->image->outlineColor = pal::kPanelEdge;
        Texto(tarjeta, "numero", {-150, -185}, {60, 50}, k, 36, pal::kTextMuted);
        Disco(tarjeta, "rewardImage" + k, {0, -110}, 150, p.color, p.icono);
        Texto(tarjeta, "rewardAmountText" + k, {0, 5}, {340, 64}, "", 50, pal::kTextDark);
        Texto(tarjeta, "rewardName" + k, {0, 58}, {340, 44}, T(p.nombre), 32, pal::kTextMuted,
              lm::FontFace::Text);
        // The button's own caption is empty because its text is the separate child "button1Text"
        // (to 4), which can then be found and changed by name along with the padlock.
        Node* boton = ui::Button(tarjeta, "rewardButton" + k, {0, 155}, {330, 100}, pal::kButtonPrimary, "",
                                 nullptr, 50);
        boton->image->shadowSize = 8;
        Node* caption =
            Texto(boton, "button" + k + "Text", {0, 0}, {230, 64}, T("unlocked"), 38, pal::kTextLight);
        caption->text->outlineWidth = 3;
        caption->text->outlineColor = pal::kTextOutline;
        // Sits on the button's top left corner and sticks out of it: the button's corner is at
        // (-165, -50), the padlock's at (-175, -75). All four padlocks start active.
        Candado(boton, "button" + k + "Lock", {-140, -40}, 70);
    }
}

// One part of the after-screen: a disc with the reward's icon and its amount "cantidad" beside it.
Node* Parte(Node* padre, const std::string& nombre, Vec2 pos, float d, const Premio& p, Color colorTexto) {
    // The amount starts exactly where the disc ends, at -0.1 d. With d = 200 the disc covers x
    // from -220 to -20 and the text from -20 to 300.
    Node* parte = SinToques(ui::Empty(padre, nombre, pos, {d * 3, d}));
    Disco(parte, "disco", {-d * 0.6f, 0}, d, p.color, p.icono);
    Node* cantidad = Texto(parte, "cantidad", {d * 0.7f, 0}, {d * 1.6f, d * 0.6f}, "", d * 0.42f, colorTexto);
    cantidad->text->bold = true;
    // Parts are stacked on one spot by their callers, so each starts hidden and has to be
    // activated by name.
    parte->SetActive(false);
    return parte;
}

void PantallaTrasVideo(Node* home) {
    const Vec2 tam{820, 940};
    Node* capa = pl::Ventana(home, "afterAdScreen", tam, T("hasGanado"));
    Node* panel = capa->Child("panel");
    pl::BotonCerrar(panel, tam);
    // Centred on the disc and not on the part: a part of 200 at x 0 has its disc at -0.6 * 200 =
    // -120. Moving the parts or changing their size means moving this too.
    SinToques(ui::Circle(panel, "brillo", {-120, -170}, 320, Color::Hex(0xFFE27A, 0.35f)));
    // These three share one position; only the one that was won should be active, or they are
    // drawn over each other.
    Parte(panel, "coinsReward", {0, -170}, 200, kPremios[0], pal::kTextDark);
    Parte(panel, "gemsReward", {0, -170}, 200, kPremios[1], pal::kTextDark);
    Parte(panel, "boosterReward", {0, -170}, 200, kPremios[2], pal::kTextDark);
    Node* siguiente = SinToques(ui::Box(panel, "siguiente", {0, 110}, {680, 190}, pal::kPanelDark, 36));
    Texto(siguiente, "rotulo", {0, -55}, {600, 50}, T("proximoPremio"), 34, pal::kTextGold,
          lm::FontFace::Text);
    // The same stacking for the coming prize, at half the size. Here the big prize has a part too,
    // "noAds", and coins have none.
    Parte(siguiente, "gems", {0, 30}, 100, kPremios[1], pal::kTextLight);
    Parte(siguiente, "booster", {0, 30}, 100, kPremios[2], pal::kTextLight);
    Parte(siguiente, "noAds", {0, 30}, 100, kPremios[3], pal::kTextLight);
    Node* continuar = ui::Button(panel, "continuar", {0, 330}, {440, 120}, pal::kButtonPrimary,
                                 T("continuar"), nullptr, 60);
    continuar->image->shadowSize = 12;
}

// One way to collect the bonus: its coins and its button.
Node* Opcion(Node* panel, const std::string& nombre, float x, bool video) {
    // The `video` flag decides everything that differs: colours, height of the pile, button and
    // the names of the amount and button nodes. Those names stay distinct, so both options can
    // live in one window and still be told apart.
    Node* o = SinToques(
        ui::Box(panel, nombre, {x, 75}, {380, 560}, video ? Color::Hex(0xFFF1C2) : Color::Hex(0xEFE7FF), 32));
    o->image->outlineWidth = video ? 8 : 5;
    o->image->outlineColor = video ? pal::kBingoGoldBottom : pal::kPanelEdge;
    // A pile of coins, higher for the video.
    const int monedas = video ? 5 : 3;
    // Each coin is 44 high and rises only 26, so it covers 18 of the one below and the pile looks
    // stacked.
    for (int i = 0; i < monedas; ++i) {
        Node* m = SinToques(ui::Box(o, "moneda" + std::to_string(i), {0, -70.f - 26.f * i}, {170, 44},
                                    i % 2 ? pal::kBingoGoldTop : pal::kBingoGoldBottom, 22));
        m->image->outlineWidth = 4;
        m->image->outlineColor = pal::kBingoGoldRim;
    }
    // Stands on the pile, so it rises with it: y is -168 for three coins and -220 for five. With
    // five its top reaches -275, just inside the box's edge at -280; a sixth coin would push it
    // out.
    Disco(o, "moneda", {0, -90.f - 26.f * monedas}, 110, pal::kBingoGoldBottom, lm::Icon::Coin);
    Node* cantidad =
        Texto(o, video ? "coinsMultiplicadas" : "coins", {0, 60}, {330, 90}, "", 72, pal::kTextDark);
    cantidad->text->bold = true;
    Texto(o, "rotulo", {0, 120}, {330, 40}, T("monedas"), 30, pal::kTextMuted, lm::FontFace::Text);
    Node* b = ui::Button(o, video ? "recogerBotonVideo" : "recogerBoton", {0, 210}, {320, 110},
                         video ? pal::kButtonSecondary : pal::kButtonPrimary,
                         T(video ? "verVideo" : "recoger"), nullptr, 55);
    b->image->shadowSize = 10;
    ui::AddIcon(b, video ? lm::Icon::Video : lm::Icon::Check);
    return o;
}

// Shared by the island and the home layout screen, so a change here shows on both.
void VentanaDaily(Node* home) {
    const Vec2 tam{900, 900};
    Node* capa = pl::Ventana(home, "ventanaDaily", tam, T("bonoDiario"));
    Node* panel = capa->Child("panel");
    pl::BotonCerrar(panel, tam);
    Node* desc = Texto(panel, "desc", {0, -290}, {780, 90}, T("bonoDiarioDesc"), 34, pal::kTextMuted,
                       lm::FontFace::Text);
    desc->text->wrap = true;
    Opcion(panel, "normal", -205, false);
    Opcion(panel, "video", 205, true);
}

}  // namespace

void AgregaAIsla(lm::Scene& escena, Node* overlay, HomeIslandManager&) {
    // The button comes first so that the windows cover it, and the after-screen follows the
    // chest's panel so that it can open on top of it. The controllers are added last, when all
    // their nodes exist.
    BotonCofre(overlay);
    PanelCofre(overlay);
    PantallaTrasVideo(overlay);
    VentanaDaily(overlay);
    escena.AddController<DailyChest>();
    escena.AddController<DailyReward>();
}

void AgregaAHomeLayout(lm::Scene& escena) {
    // Only the pop-up is built on this screen, so DailyChest, whose nodes are absent, is not
    // added.
    VentanaDaily(escena.Root());
    escena.AddController<DailyReward>("");
}

// Changes the colour alone; caption and padlock are left to the caller. A missing button or one
// without a picture is ignored, and a value outside 0 to 2, such as -1 or 3, gets the locked grey.
void PonAspecto(Node* boton, int aspecto) {
    if (!boton || !boton->image) return;
    static constexpr std::array<Color, 3> kAspectos{pal::kButtonPrimary, pal::kPanelDarkEdge,
                                                    pal::kDisabledGrey};
    boton->image->color = kAspectos[static_cast<size_t>(aspecto >= 0 && aspecto < 3 ? aspecto : 2)];
}

// A null part, or one without a child "cantidad", is silently left as it is.
void PonCantidad(Node* parte, const std::string& texto) {
    if (Node* c = parte ? parte->Child("cantidad") : nullptr) c->SetText(texto);
}

}  // namespace premios_diarios_layout
