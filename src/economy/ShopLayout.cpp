/*
 * Builds the shop screen as a tree of named nodes on a 1080 by 1920 canvas: sky, currency bar,
 * chest cards, gem offers, the no-gems pop-up and the reveal layer. Construye runs the section
 * builders in turn and adds ShopManager last. That controller looks nodes up by their joined
 * names, such as cofres/cofre1/comprarCofre1, so renaming or re-parenting a node here can break a
 * lookup there. Positions are offsets from the parent's centre, with y growing downwards. Price,
 * amount and balance labels start as placeholders that ShopManager fills in.
 */
#include "economy/ShopLayout.h"

#include <array>

#include "economy/ShopManager.h"
#include "platform/Icons.h"
#include "platform/Palette.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"
#include "progression/ProgressionLayout.h"
#include "services/I18NDictionary.h"

namespace shop_layout {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;
namespace pal = lm::palette;
using progression_layout::SinToques;

namespace {

std::string T(const std::string& clave) {
    return I18NDictionary::GetText(clave);
}

struct Colores {
    Color madera, maderaOscura, metal, metalOscuro;
};

// Wood and brass, silver and purple, gold and red: the bigger the chest, the richer.
Colores ColoresDe(int cofre) {
    static const std::array<Colores, 3> tabla{{
        {Color::Hex(0xB8743A), Color::Hex(0x7A4520), Color::Hex(0xE0B458), Color::Hex(0x9C7424)},
        {Color::Hex(0x7B61FF), Color::Hex(0x4B34B8), Color::Hex(0xDDE3F0), Color::Hex(0x8C94AA)},
        {Color::Hex(0xE5484D), Color::Hex(0x9A1F2C), Color::Hex(0xFFD54A), Color::Hex(0xB8740A)},
    }};
    // Chest n sits at index n - 1, so chest 3 reads entry 2. A number outside 1..3, such as 0 or
    // 4, falls back to entry 0 instead of reading past the table.
    return tabla[static_cast<size_t>(cofre >= 1 && cofre <= 3 ? cofre - 1 : 0)];
}

// Shared maker of the screen's plain labels. With autoFit on, `letra` is the size asked for, and a
// long translation or a large balance has to fit the box `tam`.
Node* Texto(Node* padre, const std::string& nombre, Vec2 pos, Vec2 tam, const std::string& texto, float letra,
            Color color, lm::HAlign alinea = lm::HAlign::Centre, lm::FontFace cara = lm::FontFace::Display) {
    Node* n = SinToques(ui::Label(padre, nombre, pos, tam, texto, letra, color, alinea, cara));
    n->text->autoFit = true;
    return n;
}

// Works through n->text, so the node must carry a text component. Icons qualify as well, because
// IconLabel draws them as text. It returns the same node so that a call can wrap the one that
// creates the label.
Node* Contorno(Node* n, Color color, float ancho) {
    n->text->outlineWidth = ancho;
    n->text->outlineColor = color;
    return n;
}

// A rounded panel with a soft edge, dark or light.
Node* Panel(Node* padre, const std::string& nombre, Vec2 pos, Vec2 tam, bool oscuro) {
    Node* p = SinToques(ui::Box(padre, nombre, pos, tam, oscuro ? pal::kPanelDark : pal::kPanel, 36));
    p->image->outlineWidth = 6;
    p->image->outlineColor = oscuro ? pal::kPanelDarkEdge : pal::kPanelEdge;
    p->image->shadowSize = 18;
    return p;
}

// A green button with an icon and a label named `etiqueta`.
Node* BotonConIcono(Node* padre, const std::string& nombre, Vec2 pos, Vec2 tam, lm::Icon icono,
                    Color colorIcono, const std::string& etiqueta, const std::string& texto) {
    // Half the height as corner radius gives the button fully round ends. The click is left empty
    // here and is set later by ShopManager::BindButtons.
    Node* b = ui::Button(padre, nombre, pos, tam, pal::kButtonPrimary, "", nullptr, tam.y / 2);
    b->image->shadowSize = 10;
    // Icon and label are both laid out from the button's size. For a 260 by 100 button the icon is
    // 55 in size and centred at x = -130 + 55 = -75, while the label is centred at x = 30 and is
    // 260 - 120 = 140 wide. The label therefore starts at x = -40, to the right of the icon.
    Node* glifo =
        ui::IconLabel(b, "icono", {-tam.x / 2 + tam.y * 0.55f, 0}, tam.y * 0.55f, icono, colorIcono);
    Contorno(glifo, pal::kTextOutline, 3);
    Node* l = Texto(b, etiqueta, {tam.y * 0.3f, 0}, {tam.x - tam.y * 1.2f, tam.y * 0.7f}, texto,
                    tam.y * 0.45f, pal::kTextLight);
    Contorno(l, pal::kTextOutline, 3);
    return b;
}

// One chest of the shop: its name, its drawing, its content and its price button.
void TarjetaCofre(Node* fila, int n, float x) {
    // The chest number is part of several node names and also the translation key of the chest's
    // name. ShopManager rebuilds the same names from the same number.
    const std::string k = std::to_string(n);
    Node* tarjeta = Panel(fila, "cofre" + k, {x, 0}, {320, 560}, false);
    Texto(tarjeta, "nombre", {0, -225}, {280, 60}, T("cofre" + k), 38, pal::kTextDark);
    Node* brillo = SinToques(ui::Circle(tarjeta, "brillo", {0, -70}, 250, Color::Hex(0xFFE27A, 0.35f)));
    brillo->image->shadowSize = 30;
    brillo->image->shadowColor = Color::Hex(0xFFE27A, 0.5f);
    // The drawing grows with the chest number: 195 wide for chest 1, 220 for chest 2 and 245 for
    // chest 3.
    Cofre(tarjeta, "dibujo", {0, -70}, 170.0f + 25.0f * static_cast<float>(n), n);
    Node* contenido = SinToques(ui::Box(tarjeta, "contenido", {0, 100}, {250, 70}, Color::Hex(0xEFE7FF), 35));
    Node* glifo = ui::IconLabel(contenido, "icono", {-80, 0}, 44, lm::Icon::Booster, pal::kButtonSecondary);
    Contorno(glifo, pal::kTextOutline, 2);
    // Without boosters counted as uses the label keeps this text.
    Texto(contenido, "cantidadCofre" + k, {25, 0}, {160, 56}, T("boosters"), 36, pal::kTextDark);
    // The price label precioCaja<n> stays empty until ShopManager::RellenaPrecios writes the
    // configured price into it.
    BotonConIcono(tarjeta, "comprarCofre" + k, {0, 210}, {260, 100}, lm::Icon::Gem, pal::kGem,
                  "precioCaja" + k, "");
}

void SeccionCofres(Node* raiz) {
    // The section is 700 high around y = -250, so it covers -600 to 100. The offers panel covers
    // 170 to 770, which leaves 70 between the two.
    Node* seccion = SinToques(ui::Empty(raiz, "cofres", {0, -250}, {1080, 700}));
    Contorno(
        Texto(seccion, "titulo", {-220, -340}, {560, 70}, T("cofres"), 52, pal::kTextLight, lm::HAlign::Left),
        pal::kTextOutline, 4);
    // The player's booster uses, beside the title.
    Node* usos =
        SinToques(ui::Box(seccion, "usosPill", {330, -340}, {300, 70}, Color::Hex(0x1A0F36, 0.75f), 35));
    ui::IconLabel(usos, "icono", {-110, 0}, 44, lm::Icon::Booster, pal::kButtonSecondary);
    // The zero is a placeholder. RellenaCabecera writes the same number here and in the top bar,
    // through two separate paths.
    Texto(usos, "usosBooster", {20, 0}, {200, 56}, "0", 38, pal::kTextLight);
    // The cards are centred at x = -345, 0 and 345. Each is 320 wide, so 25 remains between
    // neighbours and the outer edges reach 505 of the canvas's 540.
    for (int n = 1; n <= 3; ++n)
        TarjetaCofre(seccion, n, -345.0f + 345.0f * static_cast<float>(n - 1));
}

void SeccionGemas(Node* raiz) {
    Node* seccion = Panel(raiz, "ofertas", {0, 470}, {1000, 600}, true);
    Contorno(Texto(seccion, "titulo", {-200, -240}, {520, 70}, T("gemasTitulo"), 52, pal::kTextLight,
                   lm::HAlign::Left),
             pal::kTextOutline, 4);
    Node* tus =
        SinToques(ui::Box(seccion, "gemasPill", {300, -240}, {300, 70}, Color::Hex(0x1A0F36, 0.75f), 35));
    ui::IconLabel(tus, "icono", {-110, 0}, 44, lm::Icon::Gem, pal::kGem);
    // A second gem balance besides the one in the top bar. RellenaCabecera has to write both, or
    // the two would disagree.
    Texto(tus, "gemasUsuario", {20, 0}, {200, 56}, "0", 38, pal::kTextLight);

    // Gems for coins.
    Node* coins = Panel(seccion, "ofertaCoins", {-235, 60}, {440, 400}, false);
    Node* moneda = SinToques(ui::Circle(coins, "moneda", {0, -95}, 150, pal::kBingoGoldBottom));
    moneda->image->outlineWidth = 8;
    moneda->image->outlineColor = pal::kBingoGoldRim;
    Contorno(ui::IconLabel(moneda, "icono", {}, 90, lm::Icon::Coin, pal::kGold), pal::kTextOutline, 3);
    // The amount and the price below start empty because both come from the configuration, through
    // ShopManager::RellenaOfertaCoins. The caption between them is translated text and stays as
    // built.
    Texto(coins, "coinsOferta", {0, 25}, {380, 70}, "", 52, pal::kTextDark);
    Texto(coins, "coinsRotulo", {0, 75}, {380, 40}, T("monedas"), 30, pal::kTextMuted, lm::HAlign::Centre,
          lm::FontFace::Text);
    BotonConIcono(coins, "compraCoins", {0, 150}, {300, 90}, lm::Icon::Gem, pal::kGem, "precioOferta", "");

    // Free gems for a video.
    Node* video = Panel(seccion, "ofertaVideo", {235, 60}, {440, 400}, false);
    Node* disco = SinToques(ui::Circle(video, "disco", {0, -95}, 150, pal::kGem));
    disco->image->outlineWidth = 8;
    disco->image->outlineColor = Color::Hex(0x1E9C8A);
    Contorno(ui::IconLabel(disco, "icono", {}, 90, lm::Icon::Gem, pal::kTextLight), pal::kTextOutline, 3);
    Texto(video, "gemasGratis", {0, 25}, {380, 60}, T("gemasGratis"), 44, pal::kTextDark);
    Node* desc = Texto(video, "gemasGratisDesc", {0, 78}, {380, 50}, T("gemasGratisDesc"), 28,
                       pal::kTextMuted, lm::HAlign::Centre, lm::FontFace::Text);
    // The description is a sentence, so it may break over lines in its box, while autoFit from
    // Texto still applies.
    desc->text->wrap = true;
    BotonConIcono(video, "verVideo", {0, 150}, {300, 90}, lm::Icon::Video, pal::kTextLight, "Text",
                  T("verVideo"));
}

void PopUpSinGemas(Node* raiz) {
    const Vec2 tam{820, 640};
    Node* capa = progression_layout::Ventana(raiz, "popUpSinGemas", tam, T("noTienesGemas"));
    // The contents go on the window's child "panel", not on the layer itself. The bindings in
    // ShopManager spell out that extra level, as in popUpSinGemas/panel/verVideo.
    Node* panel = capa->Child("panel");
    progression_layout::BotonCerrar(panel, tam);
    Node* gema = SinToques(ui::Circle(panel, "gema", {0, -80}, 170, pal::kGem));
    Contorno(ui::IconLabel(gema, "icono", {}, 100, lm::Icon::Gem, pal::kTextLight), pal::kTextOutline, 3);
    Node* texto = Texto(panel, "Text", {0, 70}, {700, 100}, T("gemasGratisDesc"), 38, pal::kTextDark,
                        lm::HAlign::Centre, lm::FontFace::Text);
    texto->text->wrap = true;
    // Shares its name with the button in the free-gems offer. The two stay distinct because they
    // are looked up by their full paths.
    BotonConIcono(panel, "verVideo", {0, 210}, {420, 110}, lm::Icon::Video, pal::kTextLight, "Text",
                  T("verVideo"));
}

// The layer a chest opens on: per chest its still drawing ("RawImageCofre<n>") and its animation
// ("VideoPlayerCofre<n>": glow, rays, the lid's flight and the bursts of coins, gems and boosters), the
// two reveal cards and their buttons.
void Revelacion(Node* raiz) {
    // The backdrop covers the whole canvas and, unlike the decoration, is not passed through
    // SinToques. It starts inactive, and ShopManager::MuestraFase switches it on while the model
    // holds an open chest.
    Node* capa = ui::Box(raiz, "revelacion", {}, {1080, 1920}, Color::Hex(0x0B0618, 0.9f));
    capa->SetActive(false);
    for (int n = 1; n <= 3; ++n) {
        const std::string k = std::to_string(n);
        // The picture: rays and glow behind the chest.
        Node* still = SinToques(ui::Empty(capa, "RawImageCofre" + k, {0, kCofreReveladoY}, {900, 900}));
        Node* rayos = SinToques(ui::Empty(still, "rayos", {0, -20}, {900, 900}));
        // Each ray is a bar through the centre, so it shows on both sides. Twelve bars at steps of
        // 15 degrees span 180 degrees and look like 24 evenly spaced spokes.
        for (int i = 0; i < 12; ++i) {
            Node* rayo = SinToques(
                ui::Box(rayos, "rayo" + std::to_string(i), {}, {80, 820}, Color::Hex(0xFFE27A, 0.12f), 40));
            rayo->rotation = 15.0f * static_cast<float>(i);
        }
        Node* brillo = SinToques(ui::Circle(still, "brillo", {0, -40}, 500, Color::Hex(0xFFE9A0, 0.5f)));
        brillo->image->shadowSize = 80;
        brillo->image->shadowColor = Color::Hex(0xFFE27A, 0.6f);
        // All three chests are drawn 420 wide here, which gives their lids the same resting
        // position. ShopManager::Apertura relies on that: it saves one lid position and reuses it
        // for whichever chest opens. The names "cofre", "brillo" and "rayos" are the ones it looks
        // for.
        Cofre(still, "cofre", {0, 40}, 420, n);
        still->SetActive(false);

        // The animation's bursts fly out over the chest.
        Node* video = SinToques(ui::Empty(capa, "VideoPlayerCofre" + k, {0, kCofreReveladoY}, {900, 900}));
        video->SetActive(false);
        // Settings of one burst. The emitter's name must match the one ShopManager::Apertura looks
        // up before it emits.
        struct Chispa {
            const char* nombre;
            std::vector<Color> colores;
            lm::Shape forma;
            float tamMin, tamMax;
        };
        const Chispa chispas[] = {
            {"chispasCoins",
             {pal::kGold, pal::kBingoGoldBottom, pal::kBingoGoldTop},
             lm::Shape::Ellipse,
             18,
             34},
            {"chispasGemas",
             {pal::kGem, Color::Hex(0x9FF5E8), Color::Hex(0x1E9C8A)},
             lm::Shape::Rect,
             14,
             26},
            {"chispasBoosters",
             {pal::kButtonSecondary, Color::Hex(0xC6A4FF), pal::kButtonDanger},
             lm::Shape::Rect,
             14,
             28},
        };
        for (const Chispa& c : chispas) {
            Node* emisor = SinToques(ui::Empty(video, c.nombre, {0, -20}, {10, 10}));
            // The node owns its particle component. These lines only configure it; the number of
            // particles and the moment they fly come from the Emit calls in ShopManager::Apertura.
            emisor->particles = std::make_unique<lm::ParticleBurstComponent>();
            emisor->particles->colors = c.colores;
            emisor->particles->shape = c.forma;
            emisor->particles->sizeMin = c.tamMin;
            emisor->particles->sizeMax = c.tamMax;
            emisor->particles->speedMin = 500;
            emisor->particles->speedMax = 1300;
            emisor->particles->lifetime = 1.6f;
        }
    }

    // Both cards occupy the same place because the model never shows them together: the coins card
    // comes first when there are coins, and the boosters card replaces it.
    Node* coins = Panel(capa, "tarjetaCoins", {0, 420}, {760, 300}, false);
    Node* moneda = SinToques(ui::Circle(coins, "moneda", {-250, -50}, 110, pal::kBingoGoldBottom));
    Contorno(ui::IconLabel(moneda, "icono", {}, 66, lm::Icon::Coin, pal::kGold), pal::kTextOutline, 3);
    Texto(coins, "coinsDadasText", {70, -50}, {480, 90}, "", 60, pal::kTextDark, lm::HAlign::Left);
    Node* gema = SinToques(ui::Circle(coins, "gema", {-250, 75}, 90, pal::kGem));
    Contorno(ui::IconLabel(gema, "icono", {}, 54, lm::Icon::Gem, pal::kTextLight), pal::kTextOutline, 3);
    Texto(coins, "gemasDadasText", {70, 75}, {480, 80}, "", 52, pal::kTextDark, lm::HAlign::Left);
    coins->SetActive(false);

    Node* boosters = Panel(capa, "tarjetaBoosters", {0, 420}, {760, 300}, false);
    Node* rayo = SinToques(ui::Circle(boosters, "booster", {-250, 0}, 130, pal::kButtonSecondary));
    Contorno(ui::IconLabel(rayo, "icono", {}, 78, lm::Icon::Booster, pal::kTextLight), pal::kTextOutline, 3);
    Texto(boosters, "boostersDadosText", {70, 0}, {480, 100}, "", 60, pal::kTextDark, lm::HAlign::Left);
    boosters->SetActive(false);

    // Both buttons share one slot too and start hidden. MuestraFase switches each one from the
    // model's state.
    for (const char* nombre : {"botonSiguiente", "botonCerrar"}) {
        // The comparison goes through std::string because comparing two char pointers would
        // compare addresses, not text.
        const bool siguiente = std::string(nombre) == "botonSiguiente";
        Node* b = ui::Button(capa, nombre, {0, 700}, {460, 120},
                             siguiente ? pal::kButtonSecondary : pal::kButtonPrimary,
                             T(siguiente ? "siguiente" : "continuar"), nullptr, 60);
        b->image->shadowSize = 14;
        ui::AddIcon(b, siguiente ? lm::Icon::Right : lm::Icon::Check);
        b->SetActive(false);
    }
}

}  // namespace

Node* Cofre(Node* padre, const std::string& nombre, Vec2 pos, float ancho, int cofre) {
    const Colores c = ColoresDe(cofre);
    // Everything is a fraction of the width, so one drawing serves the small shop cards and the
    // large reveal. At 420 wide, `alto` is 260.4.
    const float alto = ancho * 0.62f;
    Node* n = SinToques(ui::Empty(padre, nombre, pos, {ancho, ancho}));
    Node* sombra = SinToques(ui::Circle(n, "sombra", {0, alto * 0.55f}, ancho * 1.05f, pal::kShadow));
    // Squashing the circle to 0.22 of its height turns it into a flat shadow under the chest: 441
    // wide and about 97 high at a width of 420.
    sombra->scale = {1, 0.22f};
    Node* cuerpo = SinToques(
        ui::Gradient(n, "cuerpo", {0, alto * 0.12f}, {ancho, alto * 0.78f}, c.madera, c.maderaOscura));
    cuerpo->image->cornerRadius = ancho * 0.06f;
    cuerpo->image->outlineWidth = ancho * 0.025f;
    cuerpo->image->outlineColor = c.metalOscuro;
    for (int lado : {-1, 1})
        SinToques(ui::Box(cuerpo, lado < 0 ? "esquinaI" : "esquinaD",
                          {static_cast<float>(lado) * ancho * 0.42f, 0}, {ancho * 0.1f, alto * 0.78f},
                          c.metal, ancho * 0.02f));
    Node* banda = SinToques(
        ui::Box(cuerpo, "banda", {0, -alto * 0.2f}, {ancho * 0.98f, alto * 0.1f}, c.metal, ancho * 0.02f));
    banda->image->outlineWidth = ancho * 0.012f;
    banda->image->outlineColor = c.metalOscuro;
    // The lid is a sibling of the body, not its child, so the opening can lift, turn and fade it
    // alone; its band and corners are its own children and travel with it. Closed, it overlaps the
    // body slightly: at 420 wide the body's top is at about -70 and the lid's lower edge at about
    // -55.
    Node* tapa = SinToques(
        ui::Gradient(n, "tapa", {0, -alto * 0.42f}, {ancho * 1.04f, alto * 0.42f}, c.madera, c.maderaOscura));
    tapa->image->cornerRadius = ancho * 0.16f;
    tapa->image->outlineWidth = ancho * 0.025f;
    tapa->image->outlineColor = c.metalOscuro;
    SinToques(ui::Box(tapa, "banda", {0, alto * 0.1f}, {ancho * 1.0f, alto * 0.09f}, c.metal, ancho * 0.02f));
    for (int lado : {-1, 1})
        SinToques(ui::Box(tapa, lado < 0 ? "esquinaI" : "esquinaD",
                          {static_cast<float>(lado) * ancho * 0.43f, 0}, {ancho * 0.1f, alto * 0.42f},
                          c.metal, ancho * 0.02f));
    // Added after the lid so that it lies over the seam, and attached to the chest itself so that
    // it stays behind when the lid flies off.
    Node* cerradura = SinToques(ui::Circle(n, "cerradura", {0, -alto * 0.2f}, ancho * 0.2f, c.metal));
    cerradura->image->outlineWidth = ancho * 0.015f;
    cerradura->image->outlineColor = c.metalOscuro;
    SinToques(ui::Box(cerradura, "ojo", {0, ancho * 0.015f}, {ancho * 0.04f, ancho * 0.08f}, c.metalOscuro,
                      ancho * 0.02f));
    return n;
}

void Construye(lm::Scene& escena) {
    Node* raiz = escena.Root();
    // The sky goes in first so that everything added later lies over it. The same order puts the
    // pop-up and the reveal layer after the sections they cover.
    SinToques(ui::Gradient(raiz, "cielo", {}, {1080, 1920}, pal::kSkyTop, pal::kSkyBottom));
    progression_layout::BarraMonedas(raiz);
    Node* titulo = progression_layout::Titulo(raiz, "titulo", {0, -700}, {620, 100}, T("tienda"), 64);
    titulo->text->autoFit = true;
    Node* cerrar = ui::Button(raiz, "cerrar", {440, -700}, {110, 110}, pal::kButtonDanger, "", nullptr, 55);
    ui::AddIcon(cerrar, lm::Icon::Close);
    SeccionCofres(raiz);
    SeccionGemas(raiz);
    PopUpSinGemas(raiz);
    Revelacion(raiz);
    // Added last, so the nodes already exist whenever ShopManager::Open looks them up.
    escena.AddController<ShopManager>();
}

}  // namespace shop_layout
