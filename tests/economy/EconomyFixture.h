#pragma once
// The economy's screens on the real runtime: the progression fixture (user state, flags, dictionary,
// recorded requests) with taps and texts by node path.
#include <string>

#include "../progression/ProgressionFixture.h"

class EconomyTest : public ProgressionTest {
protected:
    static void Tap(const std::string& path) {
        lm::Node* n = Node(path);
        ASSERT_TRUE(n && n->button && n->button->onClick) << path;
        n->button->onClick();
    }
    static std::string Text(const std::string& path) {
        lm::Node* n = Node(path);
        return n ? n->GetText() : "<missing>";
    }
};
