/*
 * Builds the card-choice screen's node tree and attaches its controllers. Construye lays out
 * backdrop, bar, card choice, mode panel, spinner and tutorials, using the local helpers for
 * repeated pieces. The pieces start with sample texts and no tap handlers; ModalidadManager and
 * Modalidad find them by path and supply both. Node names and nesting are thus a contract with
 * those two classes: renaming or moving a node here leaves their pointer null.
 */
#include "progression/ModalidadLayout.h"

#include <string>

#include "backend/PreferenceKeys.h"
#include "platform/Palette.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "progression/AdministradorDeFondos.h"
#include "progression/Modalidad.h"
#include "progression/ModalidadManager.h"
#include "progression/ProgressionLayout.h"
#include "progression/TipoValla.h"
#include "services/I18NDictionary.h"

namespace modalidad_layout {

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

// A coin and an amount: the cost written on a card button.
Node* CosteConMoneda(Node* boton, const std::string& nombre) {
    // The coin sits left of centre and the amount right of it. The "0" stays until
    // PreparaModalidades writes the cost, and the label goes through SinToques so that it does not
    // take the taps meant for the button.
    ui::IconLabel(boton, "moneda", {-80, 0}, 54, lm::Icon::Coin, pal::kGold);
    return pl::SinToques(ui::Label(boton, nombre, {30, 0}, {180, 70}, "0", 46, pal::kTextLight));
}

// Builds the option for k cards, with k from 1 to 3. The number is part of every node name, and
// ModalidadManager::Open rebuilds the same names to find the drawing, the button and the cost.
void OpcionCartones(Node* panel, int k, Vec2 pos) {
    const std::string sk = std::to_string(k);
    Node* c = ui::Empty(panel, "carton" + sk, pos, {300, 620});
    Node* dibujo = ui::Empty(c, "botonCarton" + sk, {0, -80}, {280, 380});
    // The drawing has no shape of its own but gets a button, so a tap on the cards works like one
    // on the button below.
    dibujo->Image().shape = lm::Shape::None;
    dibujo->Button();
    // Fans the cards out around the centre. With k = 3 the offsets are (-36, 30), (0, 0) and (36,
    // -30); with k = 2 they are (-18, 15) and (18, -15); a single card stays in the middle.
    for (int i = 0; i < k; ++i)
        pl::CartonDibujado(dibujo, "carton" + std::to_string(i),
                           {(i - (k - 1) / 2.0f) * 36.f, (i - (k - 1) / 2.0f) * -30.f}, 200);
    static constexpr const char* kNombres[] = {"unCarton", "dosCartones", "tresCartones"};
    pl::Titulo(c, "titulo", {0, 150}, {300, 60}, T(kNombres[k - 1]), 44);
    Node* boton =
        ui::Button(c, "cartonBoton" + sk, {0, 240}, {260, 100}, pal::kButtonPrimary, "", nullptr, 50);
    CosteConMoneda(boton, "coste" + sk);
}

void CartonUnico(Node* panel, lm::Scene& escena) {
    Node* c = ui::Empty(panel, "cartonUnico", {0, 0}, {900, 1100});
    // Hidden until PreparaCartones finds a casino that offers exactly one card count. Construye
    // later adds the mode entry "modalidadUnica" inside this node, so both appear and disappear
    // together.
    c->SetActive(false);
    Node* dibujo = ui::Empty(c, "botonCartonUnico", {0, -300}, {300, 380});
    dibujo->Image().shape = lm::Shape::None;
    dibujo->Button();
    pl::CartonDibujado(dibujo, "carton", {}, 260);
    Node* boton =
        ui::Button(c, "cartonUnicoBoton", {0, -30}, {300, 100}, pal::kButtonPrimary, "", nullptr, 50);
    CosteConMoneda(boton, "costeUnico");
    (void)escena;
}

// A mode entry: name, the three entry costs, the prize and play.
Node* EntradaModo(Node* padre, const std::string& nombre, Vec2 pos) {
    // Modalidad looks up "cinta/nombre", "costes/...", "premio/..." and "botonPlay" from this
    // node, so those children must keep their names and parents.
    Node* e = ui::Box(padre, nombre, pos, {860, 620}, pal::kPanelDark, 40);
    e->image->outlineWidth = 8;
    e->image->outlineColor = pal::kBingoGoldTop;
    e->image->shadowSize = 24;
    // The ribbon straddles the panel's top edge and carries the mode's name.
    Node* cinta = pl::SinToques(
        ui::Gradient(e, "cinta", {0, -300}, {520, 110}, pal::kBingoLilacTop, pal::kBingoLilacBottom, 55));
    // Sample name only; Init replaces it with the name for the identifier it receives.
    pl::Titulo(cinta, "nombre", {}, {480, 90}, "EPIC", 64);
    pl::SinToques(ui::Label(e, "entradaLabel", {0, -190}, {700, 56}, T("entrada"), 40, pal::kTextMuted));
    Node* costes = pl::SinToques(ui::Empty(e, "costes", {0, -110}, {800, 100}));
    static constexpr const char* kCostes[] = {"entryCost", "entryCost2", "entryCost3"};
    // Pills are centred at x = -260, 0 and 260. Each amount is a child of costes, not of its pill,
    // because Modalidad searches for it there; the extra 44 moves it right of the coin, so the
    // third one lies at 304.
    for (int i = 0; i < 3; ++i) {
        Node* pill = pl::SinToques(ui::Box(costes, std::string(kCostes[i]) + "Pill", {-260.f + i * 260, 0},
                                           {230, 84}, Color::Hex(0x1A0F36, 0.8f), 42));
        pl::SinToques(ui::Label(pill, "cartones", {-72, 0}, {70, 60}, std::to_string(i + 1) + "x", 34,
                                pal::kTextMuted));
        ui::IconLabel(pill, "moneda", {-20, 0}, 40, lm::Icon::Coin, pal::kGold);
        pl::SinToques(
            ui::Label(costes, kCostes[i], {-260.f + i * 260 + 44, 0}, {120, 60}, "0", 38, pal::kTextLight));
    }
    pl::SinToques(ui::Label(e, "premioLabel", {0, -10}, {700, 56}, T("premio"), 40, pal::kTextGold));
    Node* premio = pl::SinToques(ui::Empty(e, "premio", {0, 70}, {800, 100}));
    // The two prize icons are plain decoration; only coinsReward and copasReward are filled in by
    // Init.
    ui::IconLabel(premio, "moneda", {-260, 0}, 70, lm::Icon::Coin, pal::kGold);
    pl::SinToques(ui::Label(premio, "coinsReward", {-130, 0}, {200, 80}, "0", 56, pal::kTextGold));
    ui::IconLabel(premio, "copa", {80, 0}, 70, lm::Icon::Trophy, pal::kBingoGoldTop);
    pl::SinToques(ui::Label(premio, "copasReward", {210, 0}, {200, 80}, "0", 56, pal::kTextGold));
    Node* play =
        ui::Gradient(e, "botonPlay", {0, 220}, {460, 130}, pal::kButtonPrimary, pal::kButtonPrimaryDark, 65);
    // Gives the gradient a button; the Modalidad constructor sets what a tap does.
    play->Button();
    pl::Titulo(play, "Text", {}, {420, 110}, T("jugar"), 60);
    ui::AddIcon(play, lm::Icon::Play);
    return e;
}

// Makes one tutorial window. Its accept button gets no handler here: Open finds it as
// "panel/entendido" and makes it close the window it belongs to.
void Tutorial(Node* raiz, const std::string& nombre, const std::string& titulo, const std::string& texto) {
    Node* capa = pl::Ventana(raiz, nombre, {820, 560}, titulo);
    Node* panel = capa->Child("panel");
    pl::SinToques(ui::Label(panel, "texto", {0, -40}, {720, 260}, texto, 42, pal::kTextDark,
                            lm::HAlign::Centre, lm::FontFace::Text));
    ui::AddIcon(
        ui::Button(panel, "entendido", {0, 180}, {420, 110}, pal::kButtonPrimary, T("aceptar"), nullptr),
        lm::Icon::Check);
}

void Valla(Node* raiz, lm::Scene& escena) {
    Node* marco = ui::Empty(raiz, "valla", {0, 760}, {1080, 90});
    Node* tira = pl::SinToques(ui::Empty(marco, "tira", {}, {1080, 90}));
    // Nine balls, 120 apart, run from x = -480 to 480 across the strip. Colours repeat after five,
    // so ball 5 has the colour of ball 0.
    for (int i = 0; i < 9; ++i)
        pl::SinToques(ui::Circle(tira, "bola" + std::to_string(i), {-480.f + i * 120, 0}, 70,
                                 pal::ColumnColour(i % 5)));
    escena.AddController<TipoValla>(marco);
}

}  // namespace

// Order matters in places: children are looked up right after their parent is built, and the
// manager is added once the tree it searches is complete.
void Construye(lm::Scene& escena) {
    Node* raiz = escena.Root();
    raiz->size = {1080, 1920};
    Node* bg = pl::SinToques(ui::Gradient(raiz, "BG", {}, {1080, 1920}, pal::kSkyTop, pal::kSkyBottom));
    auto* fondos = escena.AddController<AdministradorDeFondos>();
    fondos->BG = bg;
    fondos->fondos = AdministradorDeFondos::FondosCasinos();
    Valla(raiz, escena);

    // Has to come before the ranking and shop buttons, which are attached to the "barra" node
    // fetched from the root.
    pl::BarraMonedas(raiz);
    ui::AddIcon(ui::Button(raiz->Child("barra"), "rankingButton", {420, 52}, {200, 56}, pal::kButtonSecondary,
                           T("ranking"), nullptr, 28),
                lm::Icon::Ranking);
    ui::AddIcon(ui::Button(raiz->Child("barra"), "tiendaButton", {-420, 52}, {200, 56}, pal::kButtonPrimary,
                           T("tienda"), nullptr, 28),
                lm::Icon::Shop);
    Node* atras = ui::Circle(raiz, "flechaAtras", {-450, -720}, 110, pal::kButtonSecondary);
    atras->Button();
    ui::AddIcon(atras, lm::Icon::Back);
    pl::Titulo(raiz, "casinoTitulo", {0, -720}, {600, 100}, T("casino"), 72);

    Node* cartones = ui::Empty(raiz, "cartonesObject", {0, 60}, {1080, 1300});
    pl::Titulo(cartones, "titulo", {0, -540}, {900, 100}, T("eligeCartones"), 64);
    OpcionCartones(cartones, 1, {-340, -120});
    OpcionCartones(cartones, 2, {0, -120});
    OpcionCartones(cartones, 3, {340, -120});
    CartonUnico(cartones, escena);
    // The name "modalidadUnica" is how Open tells this entry from those of the mode panel.
    escena.AddController<Modalidad>(EntradaModo(cartones->Child("cartonUnico"), "modalidadUnica", {0, 320}));
    Node* sin = pl::SinToques(ui::Box(cartones, "sinCartones", {0, -100}, {820, 300}, pal::kPanel, 40));
    pl::SinToques(ui::Label(sin, "texto", {}, {760, 240}, T("errorServidor"), 44, pal::kTextDark,
                            lm::HAlign::Centre, lm::FontFace::Text));
    // Shown by PreparaCartones only when the casino has no match configuration.
    sin->SetActive(false);

    Node* modos = ui::Empty(raiz, "modalidadObject", {0, 60}, {1080, 1300});
    // Stays hidden until GetMatchCallback shows it for a casino with two or three card counts.
    modos->SetActive(false);
    Node* lista = ui::Empty(modos, "modalidades", {}, {1080, 1300});
    // Four entries at y = -40, 0, 40 and 80, overlapping each other. PreparaModalidades fills the
    // first and hides the rest, so the order in which they are added decides which one the player
    // sees.
    for (int i = 0; i < 4; ++i)
        escena.AddController<Modalidad>(
            EntradaModo(lista, "modalidad" + std::to_string(i), {0, -40.f + i * 40}));

    Node* espera = ui::Empty(raiz, "loadingObject", {0, 0}, {300, 300});
    espera->SetActive(false);
    Node* aro = pl::SinToques(ui::Ring(espera, "aro", {}, 180, 22, pal::kGold));
    // A radial fill of 0.7 leaves a gap in the ring, without which its turning could not be seen.
    // The tween makes one turn a second and repeats without end.
    aro->Image().fillMethod = lm::FillMethod::Radial;
    aro->image->fillAmount = 0.7f;
    lm::Tweens::Rotate(aro, 360, 1.0f).SetEase(lm::Ease::Linear).SetLoops(-1);
    pl::Titulo(espera, "texto", {0, 170}, {600, 70}, T("buscandoRival"), 44);

    // The three names are the ones Open searches for; PreparaCartones decides which window to
    // show.
    Tutorial(raiz, "startTutorial", T("unCarton"), T("tutorialEligeCarton"));
    Tutorial(raiz, "tutorial1", T("dosCartones"), T("tutorialDosCartones"));
    Tutorial(raiz, "tutorialBoosters", T("boosters"), T("tutorialBoostersCasino"));
    // Added last because Open collects the Modalidad controllers already in the scene and finds
    // its nodes by path.
    escena.AddController<ModalidadManager>();
}

}  // namespace modalidad_layout
