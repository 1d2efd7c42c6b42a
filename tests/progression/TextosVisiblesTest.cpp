// Every text of the island, its menus and windows, the card choice, the results and the match, in each
// of the six languages, measured with the fonts the game draws with: no text runs out of its own box, off
// the screen or out of the panel or pill it sits on. Buttons carry an icon the icon font really has.
#include <SDL_ttf.h>

#include <algorithm>
#include <sstream>

#include "ProgressionFixture.h"
#include "backends/sdl/SdlFontMetrics.h"
#include "backends/sdl/SdlFonts.h"
#include "economy/EconomyScreens.h"
#include "economy/PremiosDiariosLayout.h"
#include "economy/SlotMachineModel.h"
#include "match/MatchScreens.h"
#include "platform/Icons.h"
#include "platform/Renderer.h"

namespace {

constexpr const char* kIdiomas[] = {"English", "French", "Spanish", "German", "Italian", "Portuguese"};

class TextosVisiblesTest : public ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        std::string error;
        ASSERT_TRUE(fonts.Load(error)) << error;
        metrics = std::make_unique<lm::sdl::SdlFontMetrics>(fonts);
        lm::Engine::Get().SetFontMetrics(metrics.get());
        services->StateForTests().ranking.copasRanking = "1250";
        services->StateForTests().wallet.userCoins = 123456;
        services->StateForTests().wallet.usergems = 9999;
        services->StateForTests().boosters.usosBooster = 999;
    }
    void TearDown() override {
        lm::Engine::Get().SetFontMetrics(nullptr);
        ProgressionTest::TearDown();
    }

    // Shows `n` and everything under it, as every window and state of the screen would be at some point.
    static void MuestraTodo(lm::Node* n) {
        n->SetActive(true);
        for (auto& hijo : n->Children())
            MuestraTodo(hijo.get());
    }

    static lm::Rect Union(lm::Rect a, lm::Rect b) {
        const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
        return {x0, y0, x1 - x0, y1 - y0};
    }
    static bool Dentro(lm::Rect dentro, lm::Rect fuera, float tolerancia = 1.5f) {
        return dentro.x >= fuera.x - tolerancia && dentro.y >= fuera.y - tolerancia &&
               dentro.x + dentro.w <= fuera.x + fuera.w + tolerancia &&
               dentro.y + dentro.h <= fuera.y + fuera.h + tolerancia;
    }
    static bool Cruza(lm::Rect a, lm::Rect b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }
    // The canvas rectangle of a local rectangle of `n` (box coordinates from its top-left corner).
    static lm::Rect EnLienzo(const lm::Node& n, lm::Rect local) {
        const lm::Affine t = n.WorldTransform();
        const lm::Vec2 o{-n.size.x / 2, -n.size.y / 2};
        lm::Rect r{};
        bool primero = true;
        for (lm::Vec2 p :
             {lm::Vec2{local.x, local.y}, lm::Vec2{local.x + local.w, local.y},
              lm::Vec2{local.x, local.y + local.h}, lm::Vec2{local.x + local.w, local.y + local.h}}) {
            const lm::Vec2 q = t.Apply({o.x + p.x, o.y + p.y});
            r = primero ? lm::Rect{q.x, q.y, 0, 0} : Union(r, {q.x, q.y, 0, 0});
            primero = false;
        }
        return r;
    }
    // A panel or pill a text sits on: a visible rectangle (round buttons carry their names beneath).
    static bool EsPanel(const lm::Node* n) {
        return n && n->image && n->image->shape == lm::Shape::Rect && n->image->color.a > 0.05f &&
               n->image->picture.empty();
    }

    // Every drawn text of the active screen that runs out of its box, the screen or its panel.
    std::vector<std::string> Recortados(const std::string& que) {
        std::vector<std::string> fallos;
        lm::Scene* escena = lm::SceneManager::Get().Active();
        if (!escena) return {que + ": no screen"};
        const lm::Rect lienzo = escena->Root()->WorldBounds();
        std::vector<const lm::Node*> pila{escena->Root()};
        while (!pila.empty()) {
            const lm::Node* n = pila.back();
            pila.pop_back();
            if (!n->ActiveSelf()) continue;
            for (auto& h : n->Children())
                pila.push_back(h.get());
            if (!n->text || n->text->text.empty() || n->WorldOpacity() <= 0.01f) continue;
            const lm::TextLayout l = lm::LayoutText(*n->text, n->size, *metrics);
            if (l.lines.empty()) continue;
            lm::Rect tinta{l.lines[0].origin.x, l.lines[0].origin.y, l.lines[0].width, l.lines[0].height};
            for (const lm::TextLine& linea : l.lines)
                tinta = Union(tinta, {linea.origin.x, linea.origin.y, linea.width, linea.height});
            const lm::Rect enLienzo = EnLienzo(*n, tinta);
            if (!Cruza(enLienzo, lienzo)) continue;  // parked off screen until it slides in
            std::ostringstream quien;
            quien << que << ": " << n->Path() << " \"" << n->text->text << "\"";
            if (!Dentro(tinta, {0, 0, n->size.x, n->size.y}))
                fallos.push_back(quien.str() + " runs out of its box");
            else if (!Dentro(enLienzo, lienzo))
                fallos.push_back(quien.str() + " runs off the screen");
            else if (EsPanel(n->Parent()) && !Dentro(enLienzo, n->Parent()->WorldBounds()))
                fallos.push_back(quien.str() + " runs out of " + n->Parent()->name);
        }
        return fallos;
    }

    lm::sdl::SdlFonts fonts;
    std::unique_ptr<lm::sdl::SdlFontMetrics> metrics;
};

TEST_F(TextosVisiblesTest, NoTextIsClippedInAnyLanguage) {
    RegisterMatchScreens();
    std::vector<std::string> fallos;
    auto anota = [&](const std::string& que) {
        for (std::string& f : Recortados(que))
            fallos.push_back(std::move(f));
    };
    for (const char* idioma : kIdiomas) {
        I18NDictionary::ChangeLanguage(idioma);
        ASSERT_EQ(I18NDictionary::GetText("nombreIdioma").rfind("TranslationKey", 0), std::string::npos);
        const std::string i = idioma;
        SetCasinos(7);
        for (const char* isla : {"Isla1_3D", "Isla2", "Isla3"}) {
            // With the daily bonus pop-up and the daily chest the game adds to the overlay.
            Open(isla, [](lm::Scene& escena, lm::Node* overlay, HomeIslandManager& home) {
                premios_diarios_layout::AgregaAIsla(escena, overlay, home);
            });
            anota(i + " " + isla);
            MuestraTodo(Node("HomeIsland"));
            for (const char* ventana : {"PopUpNoTienesCoins", "PanelTransicion", "Vallas"})
                if (lm::Node* v = Node(ventana)) MuestraTodo(v);
            anota(i + " " + isla + " windows");
        }
        pref::casinoElegido.Set(1);
        Open("Modalidad");
        anota(i + " card choice");
        // the refused score's notices carry their text too
        services->StateForTests().match.puntuacionRechazada = 403;
        MuestraTodo(lm::SceneManager::Get().Active()->Root());
        anota(i + " card choice, mode panel, single card and tutorials");
        // The social home with every card, the rival's name at its longest, and its windows.
        Open("HomeLayout");
        MuestraTodo(lm::SceneManager::Get().Active()->Root());
        Node("yourTurn/yourTurnName")->SetText("Maximiliana Quintanilla");
        anota(i + " social home");
        for (const char* resultados : {"ResultadosNew", "Resultados"}) {
            Open(resultados);
            MuestraTodo(lm::SceneManager::Get().Active()->Root());
            anota(i + " " + resultados);
        }
        // The prize wheel with its prize shown and its mascot's bubbles.
        services->StateForTests().remote.ruletaF.assign(12, {2000, "CoinRoulette"});
        services->StateForTests().remote.ruletaS.assign(12, {50, "Gema"});
        RegisterEconomyScreens();
        Open("Ruleta");
        anota(i + " prize wheel");
        MuestraTodo(lm::SceneManager::Get().Active()->Root());
        Node("quantity")->SetText("2000");
        Node("chatbox2/cantidad")->SetText("2000");
        anota(i + " prize wheel, prize shown");
        // The shop with a chest's reveal cards showing what it gave.
        Open("TiendaBoosters");
        MuestraTodo(lm::SceneManager::Get().Active()->Root());
        Node("revelacion/tarjetaCoins/coinsDadasText")->SetText("10000 coins");
        Node("revelacion/tarjetaBoosters/boostersDadosText")->SetText("20 boosters");
        anota(i + " shop, every window and card shown");
        // The slot machine with its win panel, under every caption; the classic home with every window.
        Open("Tragaperras");
        MuestraTodo(lm::SceneManager::Get().Active()->Root());
        for (int simbolo = 0; simbolo < tragaperras::kSimbolos; ++simbolo) {
            Node("enhorabuena/panel/descripcicon")
                ->SetText(I18NDictionary::GetText(tragaperras::ClaveDeTitulo(simbolo)));
            anota(i + " slot machine, caption " + std::to_string(simbolo));
        }
        Open("Home");
        MuestraTodo(lm::SceneManager::Get().Active()->Root());
        anota(i + " classic home, every window shown");
        // The bingo mini-game with every panel shown and each of the host's captions in its bubble.
        Open("BingoMiniGame");
        anota(i + " mini-game");
        MuestraTodo(lm::SceneManager::Get().Active()->Root());
        for (const char* caption :
             {"rondaSuperada", "esperaPuntuaciones", "jugadoresEliminados", "proximaRonda"}) {
            Node("bocadillo/birdText")->SetText(I18NDictionary::GetText(caption));
            Node("scorePanel/panel/mensaje")->SetText(I18NDictionary::GetText(caption));
            anota(i + " mini-game, caption " + caption);
        }
        for (int cartones : {1, 3}) {
            pref::numeroCartones.Set(cartones);
            services->StateForTests().match.seed = 4242;
            lm::SceneManager::Get().Load(cartones == 1 ? "Game1Carton" : "GameMulticarton");
            Frame();
            ASSERT_EQ(Active(), cartones == 1 ? "Game1Carton" : "GameMulticarton");
            for (float t : {1.0f, 2.0f, 4.0f}) {
                Seconds(t == 1.0f ? 1.0f : t / 2);
                anota(i + " match " + std::to_string(cartones) + " cards at " + std::to_string(t) + " s");
            }
            if (lm::Node* pausa = Node("pauseManager")) {  // the pause menu, every button of it
                MuestraTodo(pausa);
                pausa->opacity = 1;
                anota(i + " pause menu on " + std::to_string(cartones) + " cards");
            }
        }
    }
    EXPECT_TRUE(fallos.empty()) << [&] {
        std::string todo;
        for (size_t k = 0; k < fallos.size() && k < 60; ++k)
            todo += fallos[k] + "\n";
        return todo + std::to_string(fallos.size()) + " in all";
    }();
}

TEST_F(TextosVisiblesTest, ThreeCardsKeepClearOfTheScreensEdgesAndOfEachOther) {
    RegisterMatchScreens();
    pref::numeroCartones.Set(3);
    services->StateForTests().match.seed = 4242;
    lm::SceneManager::Get().Load("GameMulticarton");
    Frame();
    const lm::Rect lienzo = lm::SceneManager::Get().Active()->Root()->WorldBounds();
    constexpr float kMargen = 32;  // the cards' outline and shadow stay well inside the screen
    const lm::Rect dentro{lienzo.x + kMargen, lienzo.y, lienzo.w - 2 * kMargen, lienzo.h};
    std::vector<lm::Rect> cartones;
    for (int k = 1; k <= 3; ++k) {
        const lm::Rect r = Node("carton" + std::to_string(k))->WorldBounds();
        EXPECT_TRUE(Dentro(r, dentro, 0)) << "card " << k << " at x " << r.x << " .. " << r.x + r.w;
        for (const lm::Rect& otro : cartones)
            EXPECT_FALSE(Cruza(r, otro)) << "card " << k << " overlaps another";
        cartones.push_back(r);
    }
}

TEST_F(TextosVisiblesTest, EveryIconIsInTheIconFontAndEveryButtonOfTheIslandAndItsScreensShowsOne) {
    TTF_Font* fuente = fonts.Get(lm::FontFace::Icons, false, 48);
    ASSERT_NE(fuente, nullptr);
    for (const lm::IconGlyph& g : lm::IconTable())
        EXPECT_TRUE(TTF_GlyphIsProvided32(fuente, g.codepoint)) << g.name;

    std::vector<std::string> sinIcono;
    auto revisa = [&](const std::string& que, const lm::Node* raiz) {
        std::vector<const lm::Node*> pila{raiz};
        while (!pila.empty()) {
            const lm::Node* n = pila.back();
            pila.pop_back();
            for (auto& h : n->Children())
                pila.push_back(h.get());
            // Pictures that are buttons themselves: the avatar, the drawn cards; the name window is
            // another screen's.
            if (!n->button || n->name == "avatarButton" || n->name.rfind("botonCarton", 0) == 0 ||
                n->Path().find("cambioDeNombre") != std::string::npos)
                continue;
            bool tiene = false;
            for (auto& h : n->Children())
                tiene = tiene || (h->text && h->text->font == lm::FontFace::Icons && !h->text->text.empty());
            if (!tiene) sinIcono.push_back(que + ": " + n->Path());
        }
    };
    SetCasinos(7);
    Open("Isla2");
    revisa("island", Node("HomeIsland"));
    revisa("island", Node("Vallas"));
    revisa("island", Node("PopUpNoTienesCoins"));
    for (const char* pantalla : {"Modalidad", "ResultadosNew", "Resultados"}) {
        Open(pantalla);
        revisa(pantalla, lm::SceneManager::Get().Active()->Root());
    }
    EXPECT_TRUE(sinIcono.empty()) << ::testing::PrintToString(sinIcono);
}

}  // namespace
