/*
 * Exercises the node tree and the pointer input that runs on it: paths, transforms, cloning,
 * deferred destruction, hit testing and the interactive components. Tests of the tree alone build
 * nodes on the stack, while those that need frames show a scene. Input::TapNode acts at once and
 * returns whether the tap reached the node, but pointer events wait in a queue until the next
 * Frame. Positions are offsets from the parent's centre, so a node at {0, 0} under the root sits
 * at {540, 960}.
 */
#include <vector>

#include "RuntimeFixture.h"
#include "platform/Node.h"
#include "platform/Ui.h"

using namespace lm;

class NodeTest : public RuntimeTest {};

TEST_F(NodeTest, PathsFindNodesAndRoundTrip) {
    Node root("Game1Carton");
    Node* card = root.AddChild("Carton1");
    Node* column = card->AddChild("B");
    Node* cell = column->AddChild("2");
    EXPECT_EQ(root.Find("Carton1/B/2"), cell);
    // The root's own name is left out, so a path can be passed back to the root's Find.
    EXPECT_EQ(cell->Path(), "Carton1/B/2");
    EXPECT_EQ(root.Find(cell->Path()), cell);
    EXPECT_EQ(root.Find("Carton1/X/2"), nullptr);
    EXPECT_EQ(card->Find("B"), column);
    EXPECT_EQ(root.Find(""), &root);
}

TEST_F(NodeTest, WorldTransformsComposeScaleRotationAndPosition) {
    Node root("Root");
    root.position = {540, 960};
    Node* panel = root.AddChild("Panel");
    panel->position = {100, 0};
    panel->scale = {2, 2};
    panel->rotation = 90;
    Node* dot = panel->AddChild("Dot");
    dot->position = {10, 0};
    // Scale, then rotation, then position: {10, 0} doubles to {20, 0}, turns to {0, 20}, and
    // adding {100, 0} and {540, 960} gives {640, 980}.
    Vec2 w = dot->WorldPosition();
    EXPECT_NEAR(w.x, 640, 1e-3);
    EXPECT_NEAR(w.y, 980, 1e-3);  // rotated clockwise: +x becomes +y (down)
    // The inverse has to undo the panel too: {60, 0} from the panel's centre becomes {0, -30} in
    // its own space.
    dot->SetWorldPosition({700, 960});
    EXPECT_NEAR(dot->WorldPosition().x, 700, 1e-3);
    EXPECT_NEAR(dot->WorldPosition().y, 960, 1e-3);
}

TEST_F(NodeTest, CloneCopiesComponentsAndPointsThemAtTheCopies) {
    Node root("Root");
    Node* toggle = ui::Toggle(&root, "Sound", {0, 0}, {80, 80}, true, nullptr);
    std::unique_ptr<Node> copy = toggle->Clone();
    ASSERT_TRUE(copy->toggle);
    // The component holds a pointer to a child node. Had the clone kept the old pointer, switching
    // the copy would hide the original's checkmark.
    EXPECT_EQ(copy->toggle->checkmark, copy->Child("Checkmark"));
    copy->toggle->Set(false);
    EXPECT_FALSE(copy->Child("Checkmark")->ActiveSelf());
    EXPECT_TRUE(toggle->Child("Checkmark")->ActiveSelf());
}

TEST_F(NodeTest, DestroyIsDeferredToTheEndOfTheFrameAndSafeInsideCallbacks) {
    Scene* scene = Show("S", [](Scene& s) {
        Node* b = ui::Button(s.Root(), "Close", {0, 0}, {200, 100}, Color(), "x", nullptr);
        Node* self = b;
        // The node owns the callback that is running, so deleting it on the spot would free the
        // lambda in mid-call.
        b->button->onClick = [self] { self->Destroy(); };
        b->AddChild("Inner")->Destroy();  // marked along with its parent
    });
    Node* close = scene->Find("Close");
    ASSERT_TRUE(Input::TapNode(*close));
    EXPECT_EQ(scene->Find("Close"), close);  // still there until the frame ends
    Frame();
    EXPECT_EQ(scene->Find("Close"), nullptr);
}

// Two buttons on top of each other: which one a tap at the centre reaches.
TEST_F(NodeTest, HitTestingSkipsInactiveTransparentNonRaycastAndNonInteractableNodes) {
    struct Case {
        const char* name;
        void (*change)(Node* top, Node* topParent);
        const char* expected;
    };
    const Case cases[] = {
        {"plain", [](Node*, Node*) {}, "Top"},
        {"inactive", [](Node* t, Node*) { t->SetActive(false); }, "Bottom"},
        {"parent inactive", [](Node*, Node* p) { p->SetActive(false); }, "Bottom"},
        {"group opacity 0", [](Node*, Node* p) { p->opacity = 0; }, "Bottom"},
        {"faint but visible", [](Node*, Node* p) { p->opacity = 0.05f; }, "Top"},
        {"not interactable", [](Node* t, Node*) { t->button->interactable = false; }, "Bottom"},
        {"image not a raycast target",
         [](Node* t, Node*) {
             // The button goes as well, which leaves just an image that declines raycasts.
             t->button.reset();
             t->image->raycastTarget = false;
         },
         "Bottom"},
        {"outside a clipping parent",
         [](Node* t, Node* p) {
             // The two offsets cancel out, so Top still lies under the tap at x 540, but its
             // parent now covers only x 835 to 845 and clips it away.
             p->clipChildren = true;
             p->size = {10, 10};
             p->position = {300, 0};
             t->position = {-300, 0};
         },
         "Bottom"},
    };
    for (const Case& c : cases) {
        // A new tree for each case keeps one change from leaking into the next.
        Node root("Root");
        root.position = {540, 960};
        root.size = {1080, 1920};
        ui::Button(&root, "Bottom", {0, 0}, {300, 300}, Color(), "", nullptr);
        // The layer fills the screen above Bottom, yet must not take the tap itself.
        Node* parent = ui::Empty(&root, "Layer", {0, 0}, {1080, 1920});
        Node* top = ui::Button(parent, "Top", {0, 0}, {200, 200}, Color(), "", nullptr);
        c.change(top, parent);
        Node* hit = HitTest(root, {540, 960});
        ASSERT_NE(hit, nullptr) << c.name;
        EXPECT_EQ(hit->name, c.expected) << c.name;
    }
}

TEST_F(NodeTest, TapsClickButtonsThroughTheirLabelsButNotOthersOnTop) {
    int clicks = 0;
    Scene* scene = Show("S", [&clicks](Scene& s) {
        ui::Button(s.Root(), "Play", {0, 0}, {300, 120}, Color(), "Play", [&clicks] { ++clicks; });
        // The icon covers the button's centre, so the tap lands on it first and has to pass up to
        // the button.
        Node* icon = ui::Box(s.Root()->Find("Play"), "Icon", {0, 0}, {40, 40}, Color());
        icon->image->raycastTarget = true;  // an icon inside the button still clicks it
    });
    EXPECT_TRUE(Input::TapNode(*scene->Find("Play")));
    EXPECT_EQ(clicks, 1);
    // Pointer events go through the same path, delivered at the start of a frame.
    Input::PointerDown({540, 960});
    Input::PointerUp({540, 960});
    // Still 1: the events are queued and no frame has run yet.
    EXPECT_EQ(clicks, 1);
    Frame();
    EXPECT_EQ(clicks, 2);
    // A press that slides off the button is no click.
    Input::PointerDown({540, 960});
    // The button spans x 390 to 690 and y 900 to 1020, so the release is well outside it.
    Input::PointerUp({100, 100});
    Frame();
    EXPECT_EQ(clicks, 2);
    // Added last, the curtain lies over the button and takes the tap, although it is half
    // transparent.
    ui::Box(scene->Root(), "Curtain", {0, 0}, {1080, 1920}, Color(0, 0, 0, 0.5f));
    EXPECT_FALSE(Input::TapNode(*scene->Find("Play")));
    EXPECT_EQ(clicks, 2);
}

TEST_F(NodeTest, TogglesSlidersInputsAndScrollListsRespondToThePointer) {
    bool soundOn = true;
    // Starts outside the slider's range, so a callback that never comes can't pass for a value.
    float volume = -1;
    Scene* scene = Show("S", [&](Scene& s) {
        ui::Toggle(s.Root(), "Sound", {0, -600}, {80, 80}, true, [&](bool on) { soundOn = on; });
        ui::Slider(s.Root(), "Volume", {0, -400}, {400, 40}, 0.5f, [&](float v) { volume = v; });
        ui::TextInput(s.Root(), "Name", {0, -200}, {400, 80}, "Your name", 5);
        Node* list = ui::ScrollList(s.Root(), "List", {0, 400}, {600, 400}, 1000);
        ui::Button(list->scroll->content, "Row", {0, -450}, {600, 100}, Color(), "row", nullptr);
    });
    EXPECT_TRUE(Input::TapNode(*scene->Find("Sound")));
    EXPECT_FALSE(soundOn);
    EXPECT_FALSE(scene->Find("Sound/Checkmark")->ActiveSelf());

    // The track is 400 wide and centred on 540, so it starts at 340, and (640 - 340) / 400 = 0.75.
    Input::PointerDown({540 + 100, 960 - 400});  // three quarters along the track
    Input::PointerUp({540 + 100, 960 - 400});
    Frame();
    EXPECT_NEAR(volume, 0.75f, 1e-3);
    EXPECT_NEAR(scene->Find("Volume/Fill")->image->fillAmount, 0.75f, 1e-3);

    Node* name = scene->Find("Name");
    EXPECT_EQ(scene->Find("Name/Text")->GetText(), "Your name");
    ASSERT_TRUE(Input::TapNode(*name));
    EXPECT_EQ(Input::FocusedInput(), name);
    // The limit of 5 counts characters, not bytes: "Ñandú" fills it with 7 bytes, so "xyz" is
    // dropped whole. Backspace then removes the two-byte ú in one go.
    Input::TextEntered("Ñandú");
    Input::TextEntered("xyz");
    Input::Key("Backspace");
    Frame();
    EXPECT_EQ(name->input->text, "Ñand");
    EXPECT_EQ(scene->Find("Name/Text")->GetText(), "Ñand");

    Node* list = scene->Find("List");
    Input::PointerDown({540, 1360});
    // Dragging up by 200 moves the content with the finger, so the offset grows by 200.
    Input::PointerMove({540, 1160});
    Input::PointerUp({540, 1160});
    Frame();
    EXPECT_FLOAT_EQ(list->scroll->offset.y, 200);
    Input::Wheel({540, 1360}, -10);  // far past the end: stops at the limit
    Frame();
    EXPECT_FLOAT_EQ(list->scroll->offset.y, list->scroll->ScrollLimit());
    // The limit is what doesn't fit in the view: 1000 of content less 400 of height.
    EXPECT_FLOAT_EQ(list->scroll->ScrollLimit(), 600);
}

TEST_F(NodeTest, APagedListTurnsAPageOnASwipeAndSnapsBackOnAShortDrag) {
    int shown = -1;
    Scene* scene = Show("S", [&shown](Scene& s) {
        Node* list = ui::Box(s.Root(), "Pages", {0, 0}, {1080, 600}, Color(1, 1, 1, 0));
        // Three pages of 1080 side by side; page n is shown with the content at x = -1080 * n.
        Node* content = ui::Empty(list, "Content", {0, 0}, {3240, 600});
        list->paged = std::make_unique<PagedListComponent>();
        list->paged->content = content;
        list->paged->pageCount = 3;
        list->paged->onPageChanged = [&shown](int page) { shown = page; };
    });
    Node* pages = scene->Find("Pages");
    Input::PointerDown({800, 960});
    // 300 to the left is enough to turn the page; the 40 to the right further down is not.
    Input::PointerMove({500, 960});
    Input::PointerUp({500, 960});
    Frames(30);
    EXPECT_EQ(shown, 1);
    EXPECT_FLOAT_EQ(pages->paged->content->position.x, -1080);
    Input::PointerDown({500, 960});
    Input::PointerMove({540, 960});
    Input::PointerUp({540, 960});
    Time::SetTimeScale(0);  // pages move in real time
    Frames(30);
    EXPECT_EQ(pages->paged->page, 1);
    EXPECT_FLOAT_EQ(pages->paged->content->position.x, -1080);
    // No frame runs after this call, so without animation both the callback and the new position
    // must be there at once.
    pages->paged->GoTo(7, false);  // clamped to the last page
    EXPECT_EQ(shown, 2);
    EXPECT_FLOAT_EQ(pages->paged->content->position.x, -2160);
}
