// The island home's invite window on a real island screen: where it opens from, what it shares and
// what a sent code does.
#include "ProgressionFixture.h"
#include "platform/ShareSheet.h"
#include "progression/PantallaPendiente.h"
#include "social/InvitarAmigosHome.h"
#include "social/SocialScreens.h"

namespace {

// Stands in for the system share sheet and keeps the last text and files. It must exist before a
// share button is tapped.
class HojaGrabada : public lm::ShareSheet {
public:
    HojaGrabada() { lm::ShareSheet::Set(this); }
    ~HojaGrabada() override { lm::ShareSheet::Set(nullptr); }
    void Clear() override { text.clear(), files.clear(); }
    void SetSubject(const std::string&) override {}
    void SetText(const std::string& t) override { text = t; }
    // Files add up until Clear, whereas SetText replaces. A share without a picture therefore ends
    // with an empty list only if the sheet was cleared beforehand.
    void AddFile(const std::string& name, const std::string&) override { files.push_back(name); }
    void Share() override {}
    std::string text;
    std::vector<std::string> files;
};

class InvitarAmigosHomeTest : public ProgressionTest {
protected:
    // The friend code is set before the scene opens, so the window finds it when it is built.
    // Flags that affect arrival must likewise be set before this call. The callback adds the
    // social windows to the island's overlay.
    lm::Scene* AbreIsla() {
        services->StateForTests().profile.friend_code = "ANA123";
        return Open("Isla1_3D", [](lm::Scene& escena, lm::Node* overlay, HomeIslandManager& home) {
            AgregaVentanasSocialesIsla(escena, overlay, home);
        });
    }
    // Calls the click handler directly without hit testing, so it says nothing about whether the
    // node is covered. A failed ASSERT leaves only this helper, and the test carries on.
    static void Tap(const std::string& ruta) {
        lm::Node* n = Node(ruta);
        ASSERT_NE(n, nullptr) << ruta;
        ASSERT_TRUE(n->button && n->button->onClick) << ruta;
        n->button->onClick();
    }
    // A tap at the node's centre lands on the banner.
    static bool TapadoPorElAviso(const std::string& ruta) {
        lm::Node* n = Node(ruta);
        if (!n) return false;
        // The topmost node hit may be a child of the banner, such as its text, so the search
        // climbs through the parents. Hitting nothing ends the loop at once.
        for (lm::Node* h = lm::HitTest(*lm::SceneManager::Get().Active()->Root(), n->WorldPosition()); h;
             h = h->Parent())
            if (h->name == InvitarAmigosHome::kAviso) return true;
        return false;
    }
    static constexpr const char* kVentana = "HomeIsland/ventanaInvitarAmigos";
};

TEST_F(InvitarAmigosHomeTest, HiddenOnArrivalAndOpenedFromTheMenu) {
    AbreIsla();
    EXPECT_FALSE(Shown(kVentana));
    Tap("HomeIsland/barraInferior/menuButton");
    ASSERT_TRUE(Shown("HomeIsland/menu"));
    Tap(std::string("HomeIsland/") + InvitarAmigosHome::kBotonMenu);
    // Choosing the invite entry closes the menu as it opens the window, so the two are never shown
    // together here.
    EXPECT_FALSE(Shown("HomeIsland/menu"));
    EXPECT_TRUE(Shown(kVentana));
    EXPECT_EQ(Node(std::string(kVentana) + "/panel/codigoPill/codigo")->GetText(), "ANA123");
    Tap(std::string(kVentana) + "/panel/cerrar");
    EXPECT_FALSE(Shown(kVentana));
}

TEST_F(InvitarAmigosHomeTest, TheDailyInvitationIsABannerThatOpensTheWindowAndLeavesTheMapFree) {
    // Must be raised before the island opens, because the banner is decided on arrival.
    services->StateForTests().flags.sacarAmigo = true;
    AbreIsla();
    const std::string aviso = std::string("HomeIsland/") + InvitarAmigosHome::kAviso;
    EXPECT_TRUE(Shown(aviso));
    EXPECT_FALSE(Shown(kVentana));
    // Showing the banner uses up the invitation: the preference is set to 1 and the flag is
    // lowered, before the player has tapped anything.
    EXPECT_EQ(pref::InvitarYaSacado.Get(), 1);
    EXPECT_FALSE(services->Flags().sacarAmigo);
    // Confirms that the helper does detect the banner at its own centre, which gives meaning to
    // the negative checks that follow.
    ASSERT_TRUE(TapadoPorElAviso(aviso));
    for (int casino = 1; casino <= 5; ++casino)
        EXPECT_FALSE(TapadoPorElAviso("casinoButton" + std::to_string(casino))) << casino;
    for (const char* boton : {"Vallas/Valla1", "HomeIsland/rankingButton", "HomeIsland/dailyButton",
                              "HomeIsland/tiendaButton", "HomeIsland/barraSuperior/avatarButton"})
        EXPECT_FALSE(TapadoPorElAviso(boton)) << boton;
    // One tap swaps the banner for the window.
    Tap(aviso);
    EXPECT_TRUE(Shown(kVentana));
    EXPECT_FALSE(Shown(aviso));
}

// One second before the limit the banner is still there, and half a second after it the banner is
// gone. Running out of time must not open the window.
TEST_F(InvitarAmigosHomeTest, TheBannerGoesByItself) {
    services->StateForTests().flags.sacarAmigo = true;
    AbreIsla();
    const std::string aviso = std::string("HomeIsland/") + InvitarAmigosHome::kAviso;
    // Measured from the constant, so the test still fits if the banner's time is changed.
    Seconds(InvitarAmigosHome::kSegundosAviso - 1);
    EXPECT_TRUE(Shown(aviso));
    Seconds(1.5f);
    EXPECT_FALSE(Shown(aviso));
    EXPECT_FALSE(Shown(kVentana));
}

TEST_F(InvitarAmigosHomeTest, SharesTheShortTextsAndTheSocialNetworkGetsNoPicture) {
    // Declared in the test, so it replaces the share sheet for this test only and is removed when
    // the test ends.
    HojaGrabada hoja;
    AbreIsla();
    const std::string panel = std::string(kVentana) + "/panel/";
    Tap(panel + "Compartir");
    EXPECT_EQ(hoja.text, "Use my friend code!: ANA123");
    // Comparing the whole list also proves that the picture is attached just once.
    EXPECT_EQ(hoja.files, std::vector<std::string>{"Image.png"});
    Tap(panel + "CompartirWhatsapp");
    EXPECT_EQ(hoja.text, "Use my friend code!: ANA123");
    Tap(panel + "CompartirFacebook");
    // The social network's text starts with the game's name, and the picture from the earlier
    // shares must no longer be in the list.
    EXPECT_EQ(hoja.text, "Bingo Lumora! Use my friend code!: ANA123");
    EXPECT_TRUE(hoja.files.empty());
}

TEST_F(InvitarAmigosHomeTest, ASentCodeClosesTheWindowAndOnlyItsOwnAnswerIsShown) {
    AbreIsla();
    Tap("HomeIsland/barraInferior/menuButton");
    Tap(std::string("HomeIsland/") + InvitarAmigosHome::kBotonMenu);
    const std::string panel = std::string(kVentana) + "/panel/";
    Tap(panel + "BotonInvitar");
    EXPECT_EQ(http->Count("use-code"), 0) << "an empty field sends nothing";
    EXPECT_TRUE(Shown(kVentana));
    // The spaces around the code are removed before sending. The & in the check below marks the
    // end of the value, so a trailing space would fail it.
    Node(panel + "codigoInput")->input->SetText(" bob77 ");
    Tap(panel + "BotonInvitar");
    EXPECT_EQ(http->Count("friend_code=bob77&"), 1);
    // The window closes on sending, before any answer has arrived.
    EXPECT_FALSE(Shown(kVentana));
    // The test delivers the server's answer by hand. Error code 1 has to produce the wrong-code
    // message in a pop-up.
    services->PostFriendCodeCB({{"error_code", "1"}});
    lm::Node* aviso = Node(PantallaPendiente::kNodo);
    ASSERT_NE(aviso, nullptr);
    EXPECT_NE(aviso->Child("Text")->GetText().find("codigoIncorrecto"), std::string::npos);
    // The answer is taken once: a later reply is no answer to this window's code.
    aviso->Destroy();
    // Lets a frame pass after Destroy, so that the old pop-up can't be mistaken for a new one in
    // the last check.
    Frame();
    services->PostFriendCodeCB({{"error_code", "2"}});
    EXPECT_EQ(Node(PantallaPendiente::kNodo), nullptr);
}

}  // namespace
