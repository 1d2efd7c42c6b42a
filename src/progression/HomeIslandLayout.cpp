/*
 * Builds the island home as a tree of named nodes on a 1080 by 1920 canvas centred on the origin:
 * the bars, the side buttons, then the windows. Construye makes the HomeIsland node and hangs each
 * part under it, so the whole screen can be hidden as one. The rating window is wired on the spot,
 * with its nodes stored in its controller; the other buttons made here get no callback, so their
 * names matter to whoever connects them. BarraSuperior and Ajustes sit outside the unnamed
 * namespace, so other screens can build the same bar and settings.
 */
#include "progression/HomeIslandLayout.h"

#include <iterator>
#include <string>

#include "backend/CambioDeNombre.h"
#include "platform/Palette.h"
#include "platform/Ui.h"
#include "progression/ProgressionLayout.h"
#include "services/I18NDictionary.h"
#include "services/Valoracion.h"

namespace home_island_layout {

namespace {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;
namespace pal = lm::palette;

std::string T(const char* clave) {
    return I18NDictionary::GetText(clave);
}

using progression_layout::SinToques;

using progression_layout::Pastilla;
using progression_layout::Redondo;

// The shared window with a close button; the title leaves room for it.
Node* Ventana(Node* raiz, const std::string& nombre, Vec2 tam, const std::string& titulo) {
    // Qualified because an unqualified Ventana would call this very function again. The result is
    // the inner panel, not the outer layer, so a caller that needs the whole window goes through
    // Parent(), as Valora does.
    Node* panel = progression_layout::Ventana(raiz, nombre, tam, titulo)->Child("panel");
    // A panel 820 wide gets a title 620 wide.
    panel->Child("titulo")->size.x = tam.x - 200;
    progression_layout::BotonCerrar(panel, tam);
    return panel;
}

void BotonesLaterales(Node* raiz) {
    // The badge and the countdown are children of this button, so they move and hide with it. The
    // countdown starts empty and the badge inactive.
    Node* daily =
        Redondo(raiz, "dailyButton", {-420, -620}, pal::kBingoGoldBottom, lm::Icon::Gift, T("premioDiario"));
    Node* badge = ui::Circle(daily, "notifDaily", {55, -55}, 56, pal::kButtonDanger);
    SinToques(badge);
    SinToques(ui::Label(badge, "Text", {}, {50, 50}, "1", 34, pal::kTextLight));
    badge->SetActive(false);
    SinToques(ui::Label(daily, "textoDelTemporizador", {0, 122}, {240, 40}, "", 26, pal::kTextGold));
    // This button, freeCoins and BoosterCountButton start hidden but have fixed places in the
    // columns, so the others don't shift when they appear.
    Redondo(raiz, "videoButton", {-420, -400}, pal::kButtonDanger, lm::Icon::Video, T("coinsGratis"))
        ->SetActive(false);
    Node* free = Redondo(raiz, "freeCoins", {-420, -190}, pal::kGold, lm::Icon::Coin, T("gratis"), 120);
    free->SetActive(false);
    Redondo(raiz, "rankingButton", {420, -620}, pal::kButtonSecondary, lm::Icon::Ranking, T("ranking"));
    Redondo(raiz, "tiendaButton", {420, -400}, pal::kButtonPrimary, lm::Icon::Shop, T("tienda"));
    Redondo(raiz, "botonInventarioBoosters", {420, -190}, Color::Hex(0x9B51E0), lm::Icon::Inventory,
            T("inventario"), 120);
    Node* cuenta = Redondo(raiz, "BoosterCountButton", {420, 10}, Color::Hex(0x2F80ED), lm::Icon::Booster,
                           T("boosters"), 120);
    cuenta->SetActive(false);
}

void BarraInferior(Node* raiz) {
    Node* barra = ui::Gradient(raiz, "barraInferior", {0, 870}, {1080, 180}, Color::Hex(0x3B2474, 0.8f),
                               Color::Hex(0x2A1858, 0.95f));
    // The island and home sets take the same place in the bar and stand in for each other; only
    // the island set is active at first. Showing both would put GoBackHome over botonIsla1, since
    // both sit at x -210.
    Node* islas = ui::Empty(barra, "islandButtons", {-110, 0}, {640, 170});
    static constexpr Color kIslas[] = {Color::Hex(0x5CC46A), Color::Hex(0xB77BE8), Color::Hex(0x7FD6FF)};
    static constexpr const char* kNombres[] = {"isla1", "isla2", "isla3"};
    for (int i = 0; i < 3; ++i) {
        Node* b = Redondo(islas, "botonIsla" + std::to_string(i + 1), {-210.f + i * 210, -20}, kIslas[i],
                          lm::Icon::Island, T(kNombres[i]), 120);
        // The icon moves up to make room for the number at y 32. Redondo has to have made a child
        // named "icono", since the result is used unchecked.
        b->Child("icono")->position.y = -14;
        Node* numero =
            SinToques(ui::Label(b, "numero", {0, 32}, {60, 40}, std::to_string(i + 1), 34, pal::kTextLight));
        numero->text->outlineWidth = 3;
        numero->text->outlineColor = pal::kTextOutline;
    }
    Node* home = ui::Empty(barra, "homeButtons", {-110, 0}, {640, 170});
    Redondo(home, "GoBackHome", {-210, -20}, pal::kButtonSecondary, lm::Icon::Home, T("inicio"), 120);
    Redondo(home, "BingoMiniGames", {0, -20}, pal::kBingoLilacBottom, lm::Icon::MiniGame, T("miniJuego"),
            120);
    home->SetActive(false);
    Node* amigos =
        Redondo(barra, "amigosButton", {290, -20}, Color::Hex(0xEB3B5A), lm::Icon::Friends, T("amigos"), 120);
    // The speech bubble is a button of its own: it leads to the challenges.
    Node* bocadillo = ui::Box(amigos, "bocadilloSocial", {-10, -105}, {200, 60}, pal::kPanel, 30);
    bocadillo->Button();
    ui::IconLabel(bocadillo, "icono", {-72, 0}, 34, lm::Icon::Challenge, pal::kButtonDanger);
    SinToques(ui::Label(bocadillo, "Text", {20, 0}, {140, 50}, T("retar"), 28, pal::kTextDark));
    bocadillo->SetActive(false);
    Node* badge = SinToques(ui::Circle(amigos, "badgeAmigos", {48, -48}, 44, pal::kButtonDanger));
    SinToques(ui::Label(badge, "Text", {}, {40, 40}, "!", 30, pal::kTextLight));
    badge->SetActive(false);
    Node* menuBoton = ui::Box(barra, "menuButton", {460, -20}, {120, 120}, pal::kPanelDark, 30);
    menuBoton->Button();
    ui::AddIcon(menuBoton, lm::Icon::Menu);
    // The second menu unfolds upwards from its button.
    Node* mas = ui::Circle(barra, "segundoMenuButton", {460, -170}, 90, pal::kButtonSecondary);
    mas->Button();
    ui::AddIcon(mas, lm::Icon::More);
    // Shares the position of the button above, so the items are placed relative to it, at y -130,
    // -280 and -430. On the canvas the first one is at 870 - 170 - 130 = 570.
    Node* segundo = ui::Empty(barra, "SecondMenu", {460, -170}, {100, 100});
    static constexpr const char* kItems[] = {"siguenos", "otrosJuegos", "miniJuego"};
    static constexpr lm::Icon kIconos[] = {lm::Icon::Share, lm::Icon::Games, lm::Icon::MiniGame};
    static constexpr Color kColores[] = {Color::Hex(0x2F80ED), Color::Hex(0x27AE60), Color::Hex(0xF2994A)};
    for (int i = 0; i < 3; ++i) {
        // Items are named by index, so "0" is siguenos, "1" otrosJuegos and "2" miniJuego;
        // reordering the arrays changes which item a name stands for.
        Node* item = Redondo(segundo, std::to_string(i), {0, -130.f - i * 150}, kColores[i], kIconos[i],
                             T(kItems[i]), 110);
        item->SetActive(false);
    }
}

void Menu(Node* raiz) {
    Node* panel = Ventana(raiz, "menu", {820, 1320}, T("menu"));
    SinToques(ui::Label(panel, "idUsuario", {0, -490}, {700, 50}, "", 34, pal::kTextMuted, lm::HAlign::Centre,
                        lm::FontFace::Text));
    struct Entrada {
        const char* nombre;
        const char* clave;
        Color color;
        lm::Icon icono;
    };
    static constexpr Entrada kEntradas[] = {
        {"ajustesButton", "ajustes", pal::kButtonSecondary, lm::Icon::Settings},
        {"invitarButton", "invitarAmigos", Color::Hex(0xEB3B5A), lm::Icon::Friends},
        {"redesButton", "siguenos", Color::Hex(0x2F80ED), lm::Icon::Share},
        {"privacidadButton", "privacidad", pal::kPanelDark, lm::Icon::Privacy},
        {"terminosButton", "terminos", pal::kPanelDark, lm::Icon::Terms},
        {"licenciasButton", "licencias", pal::kPanelDark, lm::Icon::Info},
        {"otrosJuegosButton", "otrosJuegos", pal::kButtonPrimary, lm::Icon::Games},
        {"tragaperrasButton", "tragaperras", pal::kBingoGoldBottom, lm::Icon::Star},
        {"salirButton", "salir", pal::kButtonDanger, lm::Icon::Exit}};
    // Array order is screen order, 118 apart: the first entry is at y -400 and the ninth at 544.
    // The panel ends at 660, so a tenth, at 662, would need a taller panel.
    for (size_t i = 0; i < std::size(kEntradas); ++i)
        ui::AddIcon(ui::Button(panel, kEntradas[i].nombre, {0, -400.f + static_cast<float>(i) * 118},
                               {600, 100}, kEntradas[i].color, T(kEntradas[i].clave), nullptr),
                    kEntradas[i].icono);
}

void PopupsRedes(Node* raiz) {
    Node* popups = ui::Box(raiz, "Popups", {}, {1080, 1920}, pal::kOverlayDim);
    // Both this layer and the redes panel inside it start inactive, so both have to be switched on
    // before the links are seen.
    popups->SetActive(false);
    Node* redes = ui::Box(popups, "redes", {}, {760, 640}, pal::kPanel, 40);
    SinToques(ui::Label(redes, "titulo", {0, -230}, {600, 80}, T("siguenos"), 56, pal::kTextDark));
    // The four arrays run in parallel and must keep the same order: node name, caption, icon and
    // colour of one network share an index. The captions are proper names, so they skip T.
    static constexpr const char* kRedes[] = {"facebook", "discord", "instagram"};
    static constexpr const char* kNombres[] = {"Facebook", "Discord", "Instagram"};
    static constexpr lm::Icon kIconos[] = {lm::Icon::Facebook, lm::Icon::Discord, lm::Icon::Instagram};
    static constexpr Color kColores[] = {Color::Hex(0x3B5998), Color::Hex(0x5865F2), Color::Hex(0xC13584)};
    for (int i = 0; i < 3; ++i)
        ui::AddIcon(
            ui::Button(redes, kRedes[i], {0, -90.f + i * 130}, {520, 104}, kColores[i], kNombres[i], nullptr),
            kIconos[i]);
    progression_layout::BotonCerrar(redes, {760, 640});
    redes->SetActive(false);
}

::Valoracion* Valora(lm::Scene& escena, Node* raiz) {
    Node* panel = Ventana(raiz, "valoracion", {820, 760}, T("valoracionTitulo"));
    Node* capa = panel->Parent();
    auto* v = escena.AddController<::Valoracion>();
    v->panel = capa;
    v->subtitulo = SinToques(ui::Label(panel, "subtitulo", {0, -170}, {700, 100}, T("valoracionTitulo"), 40,
                                       pal::kTextMuted, lm::HAlign::Centre, lm::FontFace::Text));
    v->estrellitas = SinToques(ui::Empty(panel, "estrellas", {0, -30}, {600, 120}));
    // Star nodes are named "0" to "4" and run from x -240 to 240 in steps of 120.
    for (int i = 0; i < 5; ++i)
        ui::IconLabel(v->estrellitas, std::to_string(i), {-240.f + i * 120, 0}, 96, lm::Icon::Star,
                      pal::kGold);
    // The callbacks hold the bare controller pointer, so the controller has to live at least as
    // long as these buttons.
    v->ahoraNoButton = ui::Button(panel, "AhoraNo", {-190, 220}, {320, 110}, pal::kDisabledGrey, T("ahoraNo"),
                                  [v] { v->AhoraNo(); });
    ui::AddIcon(v->ahoraNoButton, lm::Icon::Later);
    v->ValoranosButton = ui::Button(panel, "Valorar", {190, 220}, {320, 110}, pal::kButtonPrimary,
                                    T("valorar"), [v] { v->Valorar(); });
    ui::AddIcon(v->ValoranosButton, lm::Icon::Star);
    v->mejorarText = SinToques(ui::Label(panel, "mejorarTexto", {0, -60}, {700, 200}, T("mejorarTexto"), 40,
                                         pal::kTextDark, lm::HAlign::Centre, lm::FontFace::Text));
    v->cerrarButton = panel->Child("cerrar");
    // Sets the click action of the close button that Ventana added, so closing goes through the
    // controller.
    v->cerrarButton->Button().onClick = [v] { v->Cerrar(); };
    v->comentarioButton = ui::Button(panel, "Comentario", {0, 220}, {420, 110}, pal::kButtonSecondary,
                                     T("comentario"), [v] { v->Comentario(); });
    ui::AddIcon(v->comentarioButton, lm::Icon::Comment);
    // The window holds two stages in one panel. The comment button, centred at x 0, would overlap
    // AhoraNo and Valorar at -190 and 190 on the same row, so it stays hidden, with the
    // improvement text and the close button, while the rating choice is shown.
    v->mejorarText->SetActive(false);
    v->cerrarButton->SetActive(false);
    v->comentarioButton->SetActive(false);
    return v;
}

void InventarioBoosters(Node* raiz) {
    // Holds just a tip and a button to accept it; no boosters are listed by this builder.
    Node* panel = Ventana(raiz, "inventarioBoosters", {820, 700}, T("inventario"));
    SinToques(ui::Label(panel, "texto", {0, -20}, {700, 240}, T("primerBoosterTip"), 40, pal::kTextDark,
                        lm::HAlign::Centre, lm::FontFace::Text));
    ui::AddIcon(
        ui::Button(panel, "entendido", {0, 230}, {420, 110}, pal::kButtonPrimary, T("aceptar"), nullptr),
        lm::Icon::Check);
}

}  // namespace

void BarraSuperior(Node* raiz) {
    Node* barra = ui::Gradient(raiz, "barraSuperior", {0, -880}, {1080, 160}, Color::Hex(0x2A1858, 0.92f),
                               Color::Hex(0x3B2474, 0.8f));
    Node* avatar = ui::Circle(barra, "avatarButton", {-470, 0}, 120, pal::kButtonSecondary);
    avatar->Button();
    avatar->image->outlineWidth = 6;
    avatar->image->outlineColor = pal::kGold;
    // At 104 across inside a circle of 120, the picture leaves a ring of 8 around it.
    Node* foto = SinToques(ui::Circle(avatar, "imagenUsuario", {}, 104, Color::Hex(0xB79CF0)));
    foto->image->preserveAspect = true;
    // The loop at the end of this function looks up coinsUsuarioPill and gemasUsuarioPill, names
    // Pastilla has to derive from the ones given here. A name changed here must be changed there
    // too, because the child found is passed on to ui::Button unchecked.
    Pastilla(barra, "coinsUsuario", {-270, -30}, lm::Icon::Coin, pal::kGold);
    Pastilla(barra, "gemasUsuario", {-20, -30}, lm::Icon::Gem, pal::kGem);
    Pastilla(barra, "usosBooster", {230, -30}, lm::Icon::Booster, pal::kButtonSecondary, T("boosters"));
    Pastilla(barra, "copasUsuario", {420, 40}, lm::Icon::Trophy, pal::kBingoGoldBottom, T("copasTitulo"))
        ->scale = {0.8f, 0.8f};
    SinToques(ui::Label(barra, "nombreUsuarioMenu", {-160, 48}, {420, 44}, "", 32, pal::kTextLight,
                        lm::HAlign::Left, lm::FontFace::Text));
    // The coins and gems pills open the shop.
    for (const char* pastilla : {"coinsUsuarioPill", "gemasUsuarioPill"})
        ui::AddIcon(ui::Button(barra->Child(pastilla), "mas", {100, 0}, {44, 44}, pal::kButtonPrimary, "",
                               nullptr, 22),
                    lm::Icon::Plus);
}

void Ajustes(Node* raiz) {
    Node* panel = Ventana(raiz, "ajustes", {820, 880}, T("ajustes"));
    // Makes one settings row: an icon, a label, and an On and an Off button in the same place.
    // They would cover each other if both were active, so On is the one left showing.
    auto fila = [&](const std::string& nombre, const char* clave, float y, lm::Icon icono) {
        ui::IconLabel(panel, nombre + "Icono", {-320, y}, 56, icono, pal::kPanelDark);
        SinToques(ui::Label(panel, nombre + "Label", {-115, y}, {290, 80}, T(clave), 44, pal::kTextDark,
                            lm::HAlign::Left));
        ui::AddIcon(ui::Button(panel, nombre + "On", {200, y}, {260, 90}, pal::kButtonPrimary, T("activado"),
                               nullptr, 45),
                    lm::Icon::Check);
        // ui::AddIcon gives back a node inside the button, not the button, hence the step up
        // through Parent() to hide Off.
        ui::AddIcon(ui::Button(panel, nombre + "Off", {200, y}, {260, 90}, pal::kDisabledGrey,
                               T("desactivado"), nullptr, 45),
                    lm::Icon::Close)
            ->Parent()
            ->SetActive(false);
    };
    fila("musica", "musica", -170, lm::Icon::Music);
    // Node names and text key differ in this row: the buttons are sonidoOn and sonidoOff, while
    // the label text comes from "efectos".
    fila("sonido", "efectos", -40, lm::Icon::Sound);
    SinToques(ui::Label(panel, "idiomaLabel", {0, 90}, {600, 60}, T("idioma"), 40, pal::kTextMuted));
    ui::AddIcon(
        ui::Button(panel, "flechaIzquierda", {-300, 190}, {100, 100}, pal::kButtonSecondary, "", nullptr, 50),
        lm::Icon::Left);
    // Starts empty. At 420 wide between arrows at -300 and 300, it has 40 free on both sides.
    SinToques(ui::Label(panel, "languageText", {0, 190}, {420, 90}, "", 48, pal::kTextDark));
    ui::AddIcon(
        ui::Button(panel, "flechaDerecha", {300, 190}, {100, 100}, pal::kButtonSecondary, "", nullptr, 50),
        lm::Icon::Right);
    ui::AddIcon(
        ui::Button(panel, "aceptar", {0, 340}, {420, 110}, pal::kButtonPrimary, T("aceptar"), nullptr),
        lm::Icon::Check);
}

Node* Construye(lm::Scene& escena, Node* raiz) {
    Node* home = ui::Empty(raiz, "HomeIsland", {}, {1080, 1920});
    BarraSuperior(home);
    BotonesLaterales(home);
    BarraInferior(home);
    Menu(home);
    Ajustes(home);
    PopupsRedes(home);
    InventarioBoosters(home);
    Valora(escena, home);
    Node* nombre = ui::Empty(home, "cambioDeNombre", {}, {1080, 1920});
    CambioDeNombre* ventana = CambioDeNombre::Build(escena, nombre);
    // A null window, or one without a panel, is skipped here; otherwise the name window starts
    // hidden.
    if (ventana && ventana->panel) ventana->panel->SetActive(false);
    return home;
}

}  // namespace home_island_layout
