/*
 * Assembles the classic home screen as one node tree on a 1080 by 1920 canvas whose origin is the
 * centre, with y growing downwards. Construye runs the builders from backdrop to tutorial and adds
 * the two controllers last, once the nodes exist. The buttons built here get null callbacks and no
 * node pointers are passed to the controllers, so node names are the handle they leave behind;
 * rename them with care. Seasonal looks, the daily reward, the drop-down and the tutorial are
 * built up front but left inactive.
 */
#include "progression/HomeClasicoLayout.h"

#include <string>

#include "economy/DibujoTemporada.h"
#include "match/PauseManager.h"
#include "platform/Palette.h"
#include "platform/Ui.h"
#include "progression/HomeManager.h"
#include "progression/ProgressionLayout.h"
#include "progression/TutorialHome.h"
#include "services/I18NDictionary.h"

namespace home_clasico_layout {

using lm::Color;
using lm::Icon;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;
namespace pal = lm::palette;
namespace dibujo = dibujo_temporada;
using dibujo::Temporada;
using progression_layout::Redondo;
using progression_layout::SinToques;

namespace {

// The lookup happens while a node is being built, so the label holds the text of that moment;
// nothing here refreshes it later.
std::string T(const char* clave) {
    return I18NDictionary::GetText(clave);
}

Node* Texto(Node* padre, const std::string& nombre, Vec2 pos, Vec2 tam, const std::string& texto, float letra,
            Color color, lm::FontFace cara = lm::FontFace::Display) {
    Node* n = SinToques(ui::Label(padre, nombre, pos, tam, texto, letra, color, lm::HAlign::Centre, cara));
    n->text->autoFit = true;
    // Only the Text face wraps; Display text stays on one line and relies on autoFit to stay
    // inside its box.
    n->text->wrap = cara == lm::FontFace::Text;
    return n;
}

void Escenario(Node* raiz) {
    // The sky fills the whole canvas, so it has to be built before the scenery that stands in
    // front of it.
    SinToques(ui::Gradient(raiz, "cielo", {}, {1080, 1920}, pal::kSkyTop, pal::kSkyBottom));
    // The variants of a figure share one position and would cover each other, so only the normal
    // look is left on. The title has no summer variant.
    dibujo::Ciudad(raiz, "city", Temporada::Normal, {0, 150});
    dibujo::Ciudad(raiz, "cityNavidad", Temporada::Navidad, {0, 150})->SetActive(false);
    dibujo::Ciudad(raiz, "citySummer", Temporada::Verano, {0, 150})->SetActive(false);
    dibujo::Titulo(raiz, "titulo", Temporada::Normal, {0, -620});
    dibujo::Titulo(raiz, "tituloNavidad", Temporada::Navidad, {0, -620})->SetActive(false);
    dibujo::Anfitriona(raiz, "girl", Temporada::Normal, {-300, 520});
    dibujo::Anfitriona(raiz, "girlNavidad", Temporada::Navidad, {-300, 520})->SetActive(false);
    dibujo::Anfitriona(raiz, "girlSummer", Temporada::Verano, {-300, 520})->SetActive(false);
    // Stands by the city until Christmas puts it at the host's side.
    dibujo::MunecoDeNieve(raiz, "snowman", {420, 700})->SetActive(false);
}

void Barra(Node* raiz) {
    Node* barra = SinToques(ui::Box(raiz, "barra", {0, -870}, {1060, 150}, Color::Hex(0x1A0F36, 0.8f), 40));
    Node* nombre = Texto(barra, "nombreUsuario", {-250, -22}, {440, 60}, "", 42, pal::kTextLight);
    nombre->text->align = lm::HAlign::Left;
    Node* id = Texto(barra, "idUsuario", {-250, 34}, {440, 40}, "", 28, pal::kTextMuted, lm::FontFace::Text);
    id->text->align = lm::HAlign::Left;
    // Texto turned wrapping on for this face, but the id has to stay on one line.
    id->text->wrap = false;
    progression_layout::Pastilla(barra, "coinsUsuario", {170, 0}, Icon::Coin, pal::kGold);
    Redondo(barra, "desplegableButton", {440, 0}, pal::kButtonSecondary, Icon::Menu, "", 110);
}

void Jugar(Node* raiz) {
    Redondo(raiz, "videoButton", {-420, -370}, pal::kButtonPrimary, Icon::Video, T("coinsGratis"), 130);
    Node* daily =
        Redondo(raiz, "dailyReward", {420, -370}, Color::Hex(0xEB3B5A), Icon::Gift, T("recompensa"), 130);
    daily->SetActive(false);
    Node* jugar = ui::Button(raiz, "playButton", {200, 250}, {560, 180}, pal::kBingoGoldBottom, T("jugar"),
                             nullptr, 90);
    // The gradient and its two colours take the place of the flat colour given to the button
    // above.
    jugar->image->gradient = lm::GradientDir::Vertical;
    jugar->image->color = pal::kBingoGoldTop;
    jugar->image->color2 = pal::kBingoGoldBottom;
    jugar->image->outlineWidth = 10;
    jugar->image->outlineColor = pal::kBingoGoldRim;
    jugar->image->shadowSize = 20;
    // The label is reached by the name "Text"; the check skips the styling when the button has no
    // such child.
    if (Node* t = jugar->Child("Text")) {
        t->text->fontSize = 72;
        t->text->color = pal::kBingoLabel;
        t->text->bold = true;
        t->text->autoFit = true;
    }
    ui::AddIcon(jugar, Icon::Play, pal::kBingoLabel);

    // The quick card choice for the player's casino: each count with its entry cost.
    Node* cartones = SinToques(ui::Box(raiz, "cartones", {200, 480}, {600, 230}, pal::kPanel, 36));
    cartones->image->outlineWidth = 6;
    cartones->image->outlineColor = pal::kPanelEdge;
    Texto(cartones, "titulo", {0, -80}, {560, 50}, T("eligeCartones"), 36, pal::kTextDark);
    // Columns sit at x -190, 0 and 190; at 170 wide that leaves gaps of 20. The names carton1 to
    // carton3 carry the card count.
    for (int k = 1; k <= 3; ++k) {
        Node* b = ui::Button(cartones, "carton" + std::to_string(k), {-190.f + (k - 1) * 190, 30}, {170, 130},
                             pal::ColumnColour(k), "", nullptr, 24);
        ui::IconLabel(b, "icono", {-40, -22}, 44, Icon::Cards, pal::kTextLight);
        Texto(b, "numero", {28, -22}, {70, 56}, std::to_string(k), 48, pal::kTextLight);
        ui::IconLabel(b, "moneda", {-44, 34}, 30, Icon::Coin, pal::kGold);
        // The cost begins at "0", as no price is read while building.
        Texto(b, "coste", {20, 34}, {100, 40}, "0", 32, pal::kTextLight);
    }
}

void Desplegable(Node* raiz) {
    Node* capa = ui::Box(raiz, "desplegable", {}, {1080, 1920}, Color::Hex(0x0B0618, 0.35f));
    Node* panel = ui::Box(capa, "panel", {260, -330}, {520, 860}, pal::kPanel, 36);
    panel->image->outlineWidth = 6;
    panel->image->outlineColor = pal::kPanelEdge;
    panel->image->shadowSize = 24;
    struct Entrada {
        const char* nombre;
        const char* clave;
        Color color;
        Icon icono;
    };
    static constexpr Entrada kEntradas[] = {
        {"rankingButton", "ranking", pal::kButtonSecondary, Icon::Ranking},
        {"tiendaButton", "tienda", pal::kButtonPrimary, Icon::Shop},
        {"tragaperrasButton", "tragaperras", pal::kBingoGoldBottom, Icon::Star},
        {"marcadoresButton", "marcadores", pal::kButtonSecondary, Icon::Ranking},
        {"ajustesButton", "ajustes", pal::kPanelDark, Icon::Settings},
    };
    // Advances once per entry inside the button's position, giving y -350, -238, -126, -14 and 98.
    // A sixth entry would fall at 210, right on the language label.
    int i = 0;
    for (const Entrada& e : kEntradas)
        ui::AddIcon(
            ui::Button(panel, e.nombre, {0, -350.f + 112 * i++}, {440, 100}, e.color, T(e.clave), nullptr),
            e.icono);
    Texto(panel, "idioma", {0, 210}, {440, 50}, T("idioma"), 36, pal::kTextDark);
    static constexpr const char* kCodigos[] = {"es", "en", "fr"};
    for (int k = 0; k < 3; ++k) {
        std::string texto = kCodigos[k];
        // Shifting by the distance between the cases works because the codes are lowercase ASCII.
        // The string is a copy, so the node name stays idioma_es while the caption reads ES.
        for (char& c : texto)
            c = static_cast<char>(c - 'a' + 'A');
        ui::AddIcon(ui::Button(panel, std::string("idioma_") + kCodigos[k], {-145.f + 145 * k, 300},
                               {130, 90}, pal::kPanelDark, texto, nullptr, 24),
                    Icon::Language);
    }
    capa->Button();  // a tap beside the panel closes the drop-down
    capa->SetActive(false);
}

void PopUpVideo(Node* raiz) {
    Node* capa = progression_layout::Ventana(raiz, "popUpVideo", {820, 760}, T("coinsGratis"));
    // Ventana returns the whole layer, while the contents belong in its panel child. The size
    // given to BotonCerrar has to match the one given to the window.
    Node* panel = capa->Child("panel");
    progression_layout::BotonCerrar(panel, {820, 760});
    ui::IconLabel(panel, "icono", {0, -120}, 150, Icon::Coin, pal::kGold);
    Texto(panel, "Text", {0, 60}, {700, 150}, T("coinsGratisDesc"), 42, pal::kTextDark, lm::FontFace::Text);
    ui::AddIcon(
        ui::Button(panel, "verVideo", {0, 250}, {520, 120}, pal::kButtonPrimary, T("verVideo"), nullptr, 60),
        Icon::Video);
}

void Tutorial(Node* raiz) {
    Node* capa = ui::Box(raiz, "tutorial", {}, {1080, 1920}, pal::kOverlayDim);
    Node* paginas = SinToques(ui::Empty(capa, "paginas", {}, {1080, 1920}));
    // One icon per page, read at p - 1. If kPaginas grew without a new icon here, the extra pages
    // would silently get the enumerator with value 0.
    static constexpr Icon kIconos[TutorialHome::kPaginas] = {Icon::Island,  Icon::Timer, Icon::Check,
                                                             Icon::Close,   Icon::Cards, Icon::Star,
                                                             Icon::Booster, Icon::Coin,  Icon::Trophy};
    for (int p = 1; p <= TutorialHome::kPaginas; ++p) {
        Node* pagina = SinToques(
            ui::Box(paginas, "pagina" + std::to_string(p), kInicioTutorial, {860, 1040}, pal::kPanel, 50));
        pagina->image->outlineWidth = 8;
        pagina->image->outlineColor = pal::kPanelEdge;
        pagina->image->shadowSize = 30;
        Texto(pagina, "titulo", {0, -410}, {760, 90}, T("comoJugar"), 60, pal::kTextDark);
        // The remainder keeps the colour index within 0 to 4: page 4 uses 4, page 5 uses 0 and
        // page 6 starts again at 1.
        SinToques(ui::Circle(pagina, "disco", {0, -150}, 320, pal::ColumnColour(p % 5)));
        ui::IconLabel(pagina, "icono", {0, -150}, 180, kIconos[p - 1], pal::kTextLight);
        Texto(pagina, "Text", {0, 180}, {740, 260}, T(("tutorialHome" + std::to_string(p)).c_str()), 48,
              pal::kTextDark, lm::FontFace::Text);
        // The total is written out as 9 rather than taken from kPaginas, so the two have to change
        // together.
        Texto(pagina, "numero", {0, 400}, {300, 50}, std::to_string(p) + " / 9", 36, pal::kTextMuted);
        pagina->SetActive(false);
    }
    // Starting at -80 in steps of 80 centres a row of three dots.
    for (int d = 1; d <= TutorialHome::kPuntos; ++d)
        SinToques(
            ui::Circle(capa, "punto" + std::to_string(d), {-80.f + 80 * (d - 1), 560}, 44, pal::kTextMuted));
    ui::AddIcon(
        ui::Button(capa, "siguiente", {0, 720}, {520, 130}, pal::kButtonPrimary, T("siguiente"), nullptr, 65),
        Icon::Right);
    capa->SetActive(false);
}

}  // namespace

void Construye(lm::Scene& escena) {
    Node* raiz = escena.Root();
    Escenario(raiz);
    Barra(raiz);
    Jugar(raiz);
    PopUpVideo(raiz);
    Desplegable(raiz);
    PauseManager::Construye(raiz);
    Tutorial(raiz);
    escena.AddController<PauseManager>();
    escena.AddController<HomeManager>();
}

}  // namespace home_clasico_layout
