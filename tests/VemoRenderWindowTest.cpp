/*
 * Checks the state that the Render_Window base class keeps by itself, through a minimal subclass:
 * the starting flags, the setters and getters, and the copying of that state by construction and
 * assignment.
 */
#include <gtest/gtest.h>

#include "VemoRenderWindow.h"
#include "support/WindowFixture.h"

namespace {

// The base class's own behaviour: flags stored and read back.
class Plain_Window : public vemo::Render_Window {
public:
    unsigned int window_handle() const override { return 0; }
    // Writes the size fields inherited from the base, which is how size() later reports 320 by
    // 200.
    void create(const std::string&, unsigned int width, unsigned int height, bool) override {
        width_ = width;
        height_ = height;
    }
    void destroy() override {}
};

}  // namespace

TEST(RenderWindowTest, StartsClosedAndInactiveAndStoresItsFlags) {
    Plain_Window w;
    EXPECT_FALSE(w.drag_caption());
    EXPECT_FALSE(w.active());
    EXPECT_TRUE(w.closed());
    EXPECT_FALSE(w.visible());
    EXPECT_FALSE(w.fullscreen());
    EXPECT_EQ(vemo_test::xy(w.size()), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(vemo_test::xy(w.position()), std::make_pair(0.0f, 0.0f));

    w.create("", 320, 200, false);
    w.set_drag_caption(true);
    w.set_active(true);
    w.set_closed(false);
    w.set_visible(true);
    w.set_fullscreen(true);
    // In the base class neither the move nor the notification changes the stored position, so it
    // still reads (0, 0) afterwards.
    w.reposition(5, 6);
    w.window_moved_or_resized();
    EXPECT_EQ(vemo_test::xy(w.position()), std::make_pair(0.0f, 0.0f));

    Plain_Window copy(w);
    Plain_Window assigned;
    assigned = w;
    // One loop over all three objects shows that copy and assignment carry over the same values as
    // the source.
    for (const Plain_Window* p : {&w, &copy, &assigned}) {
        EXPECT_TRUE(p->drag_caption());
        EXPECT_TRUE(p->active());
        EXPECT_FALSE(p->closed());
        EXPECT_TRUE(p->visible());
        EXPECT_TRUE(p->fullscreen());
        EXPECT_EQ(vemo_test::xy(const_cast<Plain_Window*>(p)->size()), std::make_pair(320.0f, 200.0f));
    }
}
