/*
 * Checks how a node tree becomes a flat list of draw commands, and how text is laid out inside a
 * box. The tests build small trees under a root the size of the screen, call Draw and compare the
 * commands by index, because their order is the painting order. Text tests call LayoutText
 * directly with approximate metrics of fixed character widths, so every expected position can be
 * worked out by hand.
 */
#include "RuntimeFixture.h"
#include "platform/FontMetrics.h"
#include "platform/Renderer.h"
#include "platform/Ui.h"

using namespace lm;

class RendererTest : public RuntimeTest {
protected:
    RendererTest() : renderer(metrics) {
        // The root's position is its centre, so it covers 0 to 1080 across and 0 to 1920 down.
        // Children are placed relative to that centre.
        root.position = {540, 960};
        root.size = {1080, 1920};
    }
    DrawList Draw() {
        DrawList list;
        renderer.Build(root, list);
        return list;
    }
    static TextComponent Text(std::string text, float size = 20) {
        TextComponent t;
        t.text = std::move(text);
        t.fontSize = size;
        t.font = FontFace::Text;  // 0.5 em a character, 1.2 em a line
        return t;
    }
    // Declared before the renderer, which is constructed from it: members are initialised in the
    // order of declaration.
    ApproximateFontMetrics metrics;
    TreeRenderer renderer;
    Node root{"Root"};
};

TEST_F(RendererTest, GroupOpacityMultipliesDownAndInactiveOrInvisibleSubtreesAreSkipped) {
    Node* panel = ui::Box(&root, "Panel", {0, 0}, {400, 400}, Color());
    panel->opacity = 0.5f;
    Node* inner = ui::Box(panel, "Inner", {50, 0}, {100, 100}, Color());
    inner->opacity = 0.5f;
    ui::Box(panel, "Hidden", {0, 0}, {10, 10}, Color())->SetActive(false);
    Node* gone = ui::Box(&root, "Gone", {0, 0}, {10, 10}, Color());
    gone->opacity = 0;
    ui::Box(gone, "Child", {0, 0}, {10, 10}, Color());
    DrawList list = Draw();
    // Only Panel and Inner remain. Hidden is inactive, and Gone has opacity 0, which removes its
    // child as well, although the child's own opacity was left alone.
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_FLOAT_EQ(list.commands[0].opacity, 0.5f);
    EXPECT_FLOAT_EQ(list.commands[1].opacity, 0.25f);
    // The local origin is the centre of the box: 540 + 0 + 50 = 590 across, with the height
    // unchanged at 960.
    Vec2 centre = list.commands[1].transform.Apply({0, 0});
    EXPECT_FLOAT_EQ(centre.x, 590);
    EXPECT_FLOAT_EQ(centre.y, 960);
}

TEST_F(RendererTest, ClippingScrollingAndButtonStates) {
    Node* list = ui::ScrollList(&root, "List", {0, 0}, {600, 400}, 1000);
    // Without its own image the list draws no background, so the first command is the clip itself.
    list->image.reset();
    ui::Box(list->scroll->content, "Row", {0, -450}, {600, 100}, Color());
    list->scroll->offset = {0, 120};
    Node* buy = ui::Button(&root, "Buy", {0, 500}, {200, 100}, Color(), "", nullptr);
    buy->button->pressed = true;
    Node* off = ui::Button(&root, "Off", {0, 700}, {200, 100}, Color(), "", nullptr);
    off->button->interactable = false;
    DrawList dl = Draw();
    // The clip push, the row, the clip pop, then the two buttons. The pop has to come before the
    // buttons, which lie outside the list's area.
    ASSERT_EQ(dl.Size(), 5u);
    EXPECT_EQ(dl.commands[0].type, DrawCmd::Type::ClipPush);
    // The clip is given by its top left corner, not its centre: 540 - 600 / 2 = 240 and 960 - 400
    // / 2 = 760.
    EXPECT_FLOAT_EQ(dl.commands[0].clip.x, 240);
    EXPECT_FLOAT_EQ(dl.commands[0].clip.y, 760);
    EXPECT_FLOAT_EQ(dl.commands[0].clip.w, 600);
    EXPECT_FLOAT_EQ(dl.commands[0].clip.h, 400);
    // Row top sits at the list top (760) until scrolled: 760 + 50 - 120.
    EXPECT_FLOAT_EQ(dl.commands[1].transform.Apply({0, 0}).y, 690);
    EXPECT_EQ(dl.commands[2].type, DrawCmd::Type::ClipPop);
    EXPECT_TRUE(dl.commands[3].pressed);
    EXPECT_LT(dl.commands[3].transform.ScaleX(), 1);  // a held button shrinks
    EXPECT_TRUE(dl.commands[4].disabled);
    EXPECT_FALSE(dl.commands[4].pressed);
}

TEST_F(RendererTest, TextWrapsAtTheBoxWidthAndAligns) {
    TextComponent t = Text("one two three four");  // each word 10 units a letter
    t.wrap = true;
    t.align = HAlign::Left;
    t.valign = VAlign::Top;
    TextLayout l = LayoutText(t, {80, 200}, metrics);
    // "one two" takes 7 * 10 = 70 of the 80 units. "three four" would need 100, so those words go
    // on separate lines.
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_EQ(l.lines[0].text, "one two");
    EXPECT_EQ(l.lines[1].text, "three");
    EXPECT_EQ(l.lines[2].text, "four");
    EXPECT_FLOAT_EQ(l.lines[1].origin.y, 24);
    EXPECT_FLOAT_EQ(l.height, 72);

    t.align = HAlign::Right;
    t.valign = VAlign::Bottom;
    l = LayoutText(t, {80, 200}, metrics);
    // "three" is 50 wide, so right alignment starts it at 30. At the bottom, the last line begins
    // one line height above the edge, at 176.
    EXPECT_FLOAT_EQ(l.lines[1].origin.x, 80 - 50);
    EXPECT_FLOAT_EQ(l.lines[2].origin.y, 200 - 24);

    t.wrap = false;
    t.text = "first\nsecond";
    t.align = HAlign::Centre;
    l = LayoutText(t, {80, 200}, metrics);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_FLOAT_EQ(l.lines[1].origin.x, (80 - 60) / 2.0f);  // lines may overflow when not wrapping
}

TEST_F(RendererTest, RichTextMarksBoldRunsOnTheSameLine) {
    TextComponent t = Text("Win <b>500</b> coins");
    t.rich = true;
    t.align = HAlign::Left;
    TextLayout l = LayoutText(t, {1000, 100}, metrics);
    // Each run of one weight is an entry of its own, even though all three share a line. The space
    // between two words goes to the start of the run that follows it.
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_EQ(l.lines[0].text, "Win");
    EXPECT_FALSE(l.lines[0].bold);
    EXPECT_EQ(l.lines[1].text, " 500");
    EXPECT_TRUE(l.lines[1].bold);
    EXPECT_EQ(l.lines[2].text, " coins");
    // The runs join without a gap: the second starts where the first ends.
    EXPECT_FLOAT_EQ(l.lines[1].origin.x, l.lines[0].width);
    EXPECT_FLOAT_EQ(l.lines[2].origin.y, l.lines[0].origin.y);
    t.rich = false;
    EXPECT_EQ(LayoutText(t, {1000, 100}, metrics).lines[0].text, "Win <b>500</b> coins");
}

TEST_F(RendererTest, AutoFitShrinksToTheLargestSizeThatFitsButNotBelowTheMinimum) {
    TextComponent t = Text("ABCDEFGHIJ", 40);  // 200 wide at 40
    t.autoFit = true;
    t.minFontSize = 10;
    TextLayout l = LayoutText(t, {100, 100}, metrics);
    // Ten characters at half an em take 5 units per point of size, so a width of 100 allows size
    // 20. The tolerances leave room for a fit that is found approximately.
    EXPECT_NEAR(l.fontSize, 20, 0.2);
    EXPECT_LE(l.lines[0].width, 100.5f);
    l = LayoutText(t, {20, 100}, metrics);
    // A width of 20 would call for size 4, but the minimum of 10 wins and the text overflows.
    EXPECT_FLOAT_EQ(l.fontSize, 10);
    l = LayoutText(t, {400, 100}, metrics);
    // The box has room for size 80, yet the text keeps its 40: fitting only shrinks.
    EXPECT_FLOAT_EQ(l.fontSize, 40);
}

TEST_F(RendererTest, TextParticlesAndPicturesBecomeTheirCommands) {
    Node* title = ui::Label(&root, "Title", {0, 0}, {600, 100}, "Hello", 40, Color::Hex(0xFF0000));
    title->text->outlineWidth = 3;
    Node* burst = ui::Empty(&root, "Burst", {0, 0}, {10, 10});
    burst->particles = std::make_unique<ParticleBurstComponent>();
    burst->particles->Emit(5);
    // Ageing the burst by 0.1 s takes the particles below full opacity without ending them.
    burst->particles->Step(0.1f);
    ui::Picture(&root, "Photo", {0, 0}, {100, 100}, "Background.png");
    DrawList dl = Draw();
    // One text, five particle shapes and one picture, in the order in which the nodes were added.
    // The Burst node draws nothing besides its particles.
    ASSERT_EQ(dl.Size(), 7u);
    EXPECT_EQ(dl.commands[0].type, DrawCmd::Type::Text);
    EXPECT_EQ(dl.commands[0].lines.at(0).text, "Hello");
    EXPECT_FLOAT_EQ(dl.commands[0].fontSize, 40);
    EXPECT_FLOAT_EQ(dl.commands[0].outlineWidthText, 3);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(dl.commands[i].type, DrawCmd::Type::Shape);
        EXPECT_LT(dl.commands[i].color.a, 1);  // fading out
    }
    EXPECT_EQ(dl.commands[6].type, DrawCmd::Type::Picture);
    EXPECT_EQ(dl.commands[6].picture, "Background.png");
    burst->particles->Step(5);
    EXPECT_TRUE(burst->particles->particles.empty());
}

TEST_F(RendererTest, TheEngineDrawsTheScreenThenTheOverlay) {
    Show("S", [](Scene& s) { ui::Box(s.Root(), "Back", {0, 0}, {10, 10}, Color()); });
    // The overlay is not part of the scene's tree. The two box sizes, 10 and 20, are what tells
    // the commands apart below.
    ui::Box(SceneManager::Get().Overlay(), "Notice", {0, 0}, {20, 20}, Color());
    const DrawList& dl = Engine::Get().BuildDrawList();
    ASSERT_EQ(dl.Size(), 2u);
    EXPECT_FLOAT_EQ(dl.commands[0].size.x, 10);
    EXPECT_FLOAT_EQ(dl.commands[1].size.x, 20);
}
