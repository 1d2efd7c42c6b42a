#include "progression/HomeIslandLayout.h"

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

// A currency pill: icon on the left, amount text, optional "+" button on the right.
Node* Pastilla(Node* barra, const std::string& nombre, const std::string& texto, Vec2 pos, Color icono,
               bool circulo) {
    Node* p = ui::Box(barra, nombre + "Pill", pos, {230, 76}, Color::Hex(0x1A0F36, 0.75f), 38);
    p->image->outlineWidth = 4;
    p->image->outlineColor = pal::kPanelDarkEdge;
    Node* i = circulo ? ui::Circle(p, "icono", {-88, 0}, 62, icono)
                      : ui::Box(p, "icono", {-88, 0}, {50, 50}, icono, 10);
    SinToques(i);
    if (!circulo) i->rotation = 45;
    SinToques(ui::Label(p, nombre, {18, 0}, {150, 60}, texto, 38, pal::kTextLight, lm::HAlign::Centre));
    return p;
}

Node* Redondo(Node* padre, const std::string& nombre, Vec2 pos, Color color, const std::string& texto,
              float d = 150) {
    Node* b = ui::Circle(padre, nombre, pos, d, color);
    b->Button();
    b->image->outlineWidth = 6;
    b->image->outlineColor = Color::Hex(0xFFFFFF, 0.8f);
    b->image->shadowSize = 12;
    Node* l = SinToques(ui::Label(b, "Text", {0, d * 0.62f}, {d * 1.4f, 44}, texto, 30, pal::kTextLight));
    l->text->outlineWidth = 3;
    l->text->outlineColor = pal::kTextOutline;
    return b;
}

// The shared window with a close button; the title leaves room for it.
Node* Ventana(Node* raiz, const std::string& nombre, Vec2 tam, const std::string& titulo) {
    Node* panel = progression_layout::Ventana(raiz, nombre, tam, titulo)->Child("panel");
    panel->Child("titulo")->size.x = tam.x - 200;
    ui::Button(panel, "cerrar", {tam.x / 2 - 50, -tam.y / 2 + 50}, {90, 90}, pal::kButtonDanger, "X", nullptr,
               45);
    return panel;
}

void BarraSuperior(Node* raiz) {
    Node* barra = ui::Gradient(raiz, "barraSuperior", {0, -880}, {1080, 160}, Color::Hex(0x2A1858, 0.92f),
                               Color::Hex(0x3B2474, 0.8f));
    Node* avatar = ui::Circle(barra, "avatarButton", {-470, 0}, 120, pal::kButtonSecondary);
    avatar->Button();
    avatar->image->outlineWidth = 6;
    avatar->image->outlineColor = pal::kGold;
    Node* foto = SinToques(ui::Circle(avatar, "imagenUsuario", {}, 104, Color::Hex(0xB79CF0)));
    foto->image->preserveAspect = true;
    Pastilla(barra, "coinsUsuario", "0", {-270, -30}, pal::kGold, true);
    Pastilla(barra, "gemasUsuario", "0", {-20, -30}, pal::kGem, false);
    Pastilla(barra, "usosBooster", "0", {230, -30}, pal::kButtonSecondary, true);
    Pastilla(barra, "copasUsuario", "0", {420, 40}, pal::kBingoGoldBottom, true)->scale = {0.8f, 0.8f};
    SinToques(ui::Label(barra, "nombreUsuarioMenu", {-160, 48}, {420, 44}, "", 32, pal::kTextLight,
                        lm::HAlign::Left, lm::FontFace::Text));
    // The coins and gems pills open the shop.
    ui::Button(barra->Child("coinsUsuarioPill"), "mas", {100, 0}, {44, 44}, pal::kButtonPrimary, "+", nullptr,
               22);
    ui::Button(barra->Child("gemasUsuarioPill"), "mas", {100, 0}, {44, 44}, pal::kButtonPrimary, "+", nullptr,
               22);
}

void BotonesLaterales(Node* raiz) {
    Node* daily = Redondo(raiz, "dailyButton", {-440, -620}, pal::kBingoGoldBottom, T("premioDiario"));
    Node* badge = ui::Circle(daily, "notifDaily", {55, -55}, 56, pal::kButtonDanger);
    SinToques(badge);
    SinToques(ui::Label(badge, "Text", {}, {50, 50}, "1", 34, pal::kTextLight));
    badge->SetActive(false);
    SinToques(ui::Label(daily, "textoDelTemporizador", {0, 122}, {240, 40}, "", 26, pal::kTextGold));
    Redondo(raiz, "videoButton", {-440, -400}, pal::kButtonDanger, T("coinsGratis"))->SetActive(false);
    Node* free = Redondo(raiz, "freeCoins", {-440, -190}, pal::kGold, T("gratis"), 120);
    free->SetActive(false);
    Redondo(raiz, "rankingButton", {440, -620}, pal::kButtonSecondary, T("ranking"));
    Redondo(raiz, "tiendaButton", {440, -400}, pal::kButtonPrimary, T("tienda"));
    Redondo(raiz, "botonInventarioBoosters", {440, -190}, Color::Hex(0x9B51E0), T("inventario"), 120);
    Node* cuenta = Redondo(raiz, "BoosterCountButton", {440, 10}, Color::Hex(0x2F80ED), T("boosters"), 120);
    cuenta->SetActive(false);
}

void BarraInferior(Node* raiz) {
    Node* barra = ui::Gradient(raiz, "barraInferior", {0, 870}, {1080, 180}, Color::Hex(0x3B2474, 0.8f),
                               Color::Hex(0x2A1858, 0.95f));
    Node* islas = ui::Empty(barra, "islandButtons", {-110, 0}, {640, 170});
    static constexpr Color kIslas[] = {Color::Hex(0x5CC46A), Color::Hex(0xB77BE8), Color::Hex(0x7FD6FF)};
    static constexpr const char* kNombres[] = {"isla1", "isla2", "isla3"};
    for (int i = 0; i < 3; ++i) {
        Node* b = Redondo(islas, "botonIsla" + std::to_string(i + 1), {-210.f + i * 210, -20}, kIslas[i],
                          T(kNombres[i]), 120);
        SinToques(ui::Label(b, "numero", {}, {100, 100}, std::to_string(i + 1), 56, pal::kTextLight));
    }
    Node* home = ui::Empty(barra, "homeButtons", {-110, 0}, {640, 170});
    Redondo(home, "GoBackHome", {-210, -20}, pal::kButtonSecondary, T("inicio"), 120);
    Redondo(home, "BingoMiniGames", {0, -20}, pal::kBingoLilacBottom, T("miniJuego"), 120);
    home->SetActive(false);
    Node* amigos = Redondo(barra, "amigosButton", {290, -20}, Color::Hex(0xEB3B5A), T("amigos"), 120);
    Node* bocadillo = ui::Box(amigos, "bocadilloSocial", {-10, -105}, {170, 60}, pal::kPanel, 30);
    SinToques(bocadillo);
    SinToques(ui::Label(bocadillo, "Text", {}, {150, 50}, T("retar"), 28, pal::kTextDark));
    bocadillo->SetActive(false);
    Node* badge = SinToques(ui::Circle(amigos, "badgeAmigos", {48, -48}, 44, pal::kButtonDanger));
    SinToques(ui::Label(badge, "Text", {}, {40, 40}, "!", 30, pal::kTextLight));
    badge->SetActive(false);
    Node* menuBoton = ui::Box(barra, "menuButton", {460, -20}, {120, 120}, pal::kPanelDark, 30);
    menuBoton->Button();
    for (int i = 0; i < 3; ++i)
        SinToques(ui::Box(menuBoton, "raya" + std::to_string(i), {0, -28.f + i * 28}, {70, 12},
                          pal::kTextLight, 6));
    // The second menu unfolds upwards from its button.
    Node* mas = ui::Circle(barra, "segundoMenuButton", {460, -170}, 90, pal::kButtonSecondary);
    mas->Button();
    SinToques(ui::Label(mas, "Text", {}, {80, 80}, "+", 56, pal::kTextLight));
    Node* segundo = ui::Empty(barra, "SecondMenu", {460, -170}, {100, 100});
    static constexpr const char* kItems[] = {"siguenos", "otrosJuegos", "miniJuego"};
    static constexpr Color kColores[] = {Color::Hex(0x2F80ED), Color::Hex(0x27AE60), Color::Hex(0xF2994A)};
    for (int i = 0; i < 3; ++i) {
        Node* item =
            Redondo(segundo, std::to_string(i), {0, -130.f - i * 150}, kColores[i], T(kItems[i]), 110);
        item->SetActive(false);
    }
}

void Menu(Node* raiz) {
    Node* panel = Ventana(raiz, "menu", {820, 1200}, T("menu"));
    SinToques(ui::Label(panel, "idUsuario", {0, -430}, {700, 50}, "", 34, pal::kTextMuted, lm::HAlign::Centre,
                        lm::FontFace::Text));
    struct Entrada {
        const char* nombre;
        const char* clave;
        Color color;
    };
    static constexpr Entrada kEntradas[] = {{"ajustesButton", "ajustes", pal::kButtonSecondary},
                                            {"redesButton", "siguenos", Color::Hex(0x2F80ED)},
                                            {"privacidadButton", "privacidad", pal::kPanelDark},
                                            {"terminosButton", "terminos", pal::kPanelDark},
                                            {"licenciasButton", "licencias", pal::kPanelDark},
                                            {"otrosJuegosButton", "otrosJuegos", pal::kButtonPrimary},
                                            {"salirButton", "salir", pal::kButtonDanger}};
    for (int i = 0; i < 7; ++i)
        ui::Button(panel, kEntradas[i].nombre, {0, -320.f + i * 130}, {600, 104}, kEntradas[i].color,
                   T(kEntradas[i].clave), nullptr);
}

void Ajustes(Node* raiz) {
    Node* panel = Ventana(raiz, "ajustes", {820, 880}, T("ajustes"));
    auto fila = [&](const std::string& nombre, const char* clave, float y) {
        SinToques(ui::Label(panel, nombre + "Label", {-170, y}, {360, 80}, T(clave), 44, pal::kTextDark,
                            lm::HAlign::Left));
        ui::Button(panel, nombre + "On", {200, y}, {220, 90}, pal::kButtonPrimary, T("activado"), nullptr,
                   45);
        ui::Button(panel, nombre + "Off", {200, y}, {220, 90}, pal::kDisabledGrey, T("desactivado"), nullptr,
                   45)
            ->SetActive(false);
    };
    fila("musica", "musica", -170);
    fila("sonido", "efectos", -40);
    SinToques(ui::Label(panel, "idiomaLabel", {0, 90}, {600, 60}, T("idioma"), 40, pal::kTextMuted));
    ui::Button(panel, "flechaIzquierda", {-300, 190}, {100, 100}, pal::kButtonSecondary, "<", nullptr, 50);
    SinToques(ui::Label(panel, "languageText", {0, 190}, {420, 90}, "", 48, pal::kTextDark));
    ui::Button(panel, "flechaDerecha", {300, 190}, {100, 100}, pal::kButtonSecondary, ">", nullptr, 50);
    ui::Button(panel, "aceptar", {0, 340}, {420, 110}, pal::kButtonPrimary, T("aceptar"), nullptr);
}

void PopupsRedes(Node* raiz) {
    Node* popups = ui::Box(raiz, "Popups", {}, {1080, 1920}, pal::kOverlayDim);
    popups->SetActive(false);
    Node* redes = ui::Box(popups, "redes", {}, {760, 640}, pal::kPanel, 40);
    SinToques(ui::Label(redes, "titulo", {0, -230}, {600, 80}, T("siguenos"), 56, pal::kTextDark));
    static constexpr const char* kRedes[] = {"facebook", "discord", "instagram"};
    static constexpr Color kColores[] = {Color::Hex(0x3B5998), Color::Hex(0x5865F2), Color::Hex(0xC13584)};
    for (int i = 0; i < 3; ++i)
        ui::Button(redes, kRedes[i], {0, -90.f + i * 130}, {520, 104}, kColores[i], kRedes[i], nullptr);
    ui::Button(redes, "cerrar", {330, -270}, {90, 90}, pal::kButtonDanger, "X", nullptr, 45);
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
    for (int i = 0; i < 5; ++i)
        SinToques(ui::Circle(v->estrellitas, std::to_string(i), {-240.f + i * 120, 0}, 96, pal::kGold));
    v->ahoraNoButton = ui::Button(panel, "AhoraNo", {-190, 220}, {320, 110}, pal::kDisabledGrey, T("ahoraNo"),
                                  [v] { v->AhoraNo(); });
    v->ValoranosButton = ui::Button(panel, "Valorar", {190, 220}, {320, 110}, pal::kButtonPrimary,
                                    T("valorar"), [v] { v->Valorar(); });
    v->mejorarText = SinToques(ui::Label(panel, "mejorarTexto", {0, -60}, {700, 200}, T("mejorarTexto"), 40,
                                         pal::kTextDark, lm::HAlign::Centre, lm::FontFace::Text));
    v->cerrarButton = panel->Child("cerrar");
    v->cerrarButton->Button().onClick = [v] { v->Cerrar(); };
    v->comentarioButton = ui::Button(panel, "Comentario", {0, 220}, {420, 110}, pal::kButtonSecondary,
                                     T("comentario"), [v] { v->Comentario(); });
    v->mejorarText->SetActive(false);
    v->cerrarButton->SetActive(false);
    v->comentarioButton->SetActive(false);
    return v;
}

void InventarioBoosters(Node* raiz) {
    Node* panel = Ventana(raiz, "inventarioBoosters", {820, 700}, T("inventario"));
    SinToques(ui::Label(panel, "texto", {0, -20}, {700, 240}, T("primerBoosterTip"), 40, pal::kTextDark,
                        lm::HAlign::Centre, lm::FontFace::Text));
    ui::Button(panel, "entendido", {0, 230}, {420, 110}, pal::kButtonPrimary, T("aceptar"), nullptr);
}

}  // namespace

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
    if (ventana && ventana->panel) ventana->panel->SetActive(false);
    return home;
}

}  // namespace home_island_layout
