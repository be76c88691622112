/*
 * Checks how the Render_System base class turns option text into state, using a subclass whose
 * abstract operations are stubs or recorders. Text given to set_config_options is stored under its
 * name, and for some names it is also interpreted: as a rectangle, as a flag kept in the base, or
 * as a call to a virtual setter that leaves an entry in calls. The tests therefore look at the
 * getters, the config_options map and that log. The last test covers the default contents and
 * memory layout of the drawing records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VemoException.h"
#include "VemoRenderSystem.h"

namespace vemo {
namespace {

// A renderer whose abstract operations only record what reached them.
class Recording_Render_System : public Render_System {
public:
    Render_Window* initialise(const std::string&) override { return nullptr; }
    void shutdown() override {}
    bool zbuffer() const override { return zbuffer_; }
    // Logs on each call, even when the value stays the same, so a test can tell a setter that was
    // reached from a field that kept its default.
    void set_zbuffer(bool z) override { zbuffer_ = z; calls.push_back("zbuffer"); }
    bool texture_filter() const override { return filter_; }
    void set_texture_filter(bool f) override { filter_ = f; calls.push_back("filter"); }
    void set_world_matrix(const float*) override {}
    void set_view_matrix(const float*) override {}
    void set_projection_matrix(const float*) override {}
    bool begin_scene() override { return true; }
    void end_scene() override {}
    void clear(unsigned long) override {}
    void draw_line(const Render_Line*) override {}
    void draw_reserved(const void*) override {}
    void draw_quad(const Render_Quad*) override {}
    Render_Texture* create_texture(const std::string&, const std::string&) override { return nullptr; }
    Render_Texture* create_texture() override { return nullptr; }
    void destroy_texture(Render_Texture*) override {}
    void destroy_all_textures() override {}
    vemo_platform::IDirect3DDevice9* device() override { return nullptr; }

    std::vector<std::string> calls;
    bool zbuffer_ = false;
    bool filter_ = false;
};

TEST(RenderSystem, FreshRendererHasDefaultsAndAppliesNoOption) {
    Recording_Render_System rs;
    // The stored Caption text is already "{0,0,0,30}", yet the rectangle is still empty: defaults
    // are held as text and not applied on construction.
    EXPECT_EQ(rs.caption_rect(), Rect(0, 0, 0, 0));
    EXPECT_FALSE(rs.hide_mouse());
    EXPECT_FALSE(rs.deactivated_on_focus_change());
    EXPECT_EQ(rs.get_rect(), Rect(0, 0, 800, 600));
    EXPECT_TRUE(rs.calls.empty());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Caption", "{0,0,0,30}"}, {"Deactivated", "false"}, {"FullScreen", "false"},
        {"Height", "600"},         {"Hidemouse", "false"},   {"TextureFilter", "false"},
        {"Width", "800"},          {"Zbuffer", "false"}};
    std::vector<std::pair<std::string, std::string>> actual;
    for (const auto& [key, option] : rs.config_options()) {
        EXPECT_EQ(key, option.name);
        actual.emplace_back(option.name, option.value);
    }
    // The comparison includes order, so walking the options must yield them sorted by name.
    EXPECT_EQ(actual, expected);
}

TEST(RenderSystem, CaptionPatternBecomesRectangle) {
    Recording_Render_System rs;
    rs.set_config_options("Caption", "{0,0,0,30}");
    // A right edge of 0 in the pattern comes back as 65535, while the 200 in the next pattern is
    // kept as written.
    EXPECT_EQ(rs.caption_rect(), Rect(0, 0, 65535, 30));
    rs.set_config_options("Caption", "{10,5,200,40}");
    EXPECT_EQ(rs.caption_rect(), Rect(10, 5, 200, 40));
}

TEST(RenderSystem, FlagsAreExactTextTrueOnly) {
    Recording_Render_System rs;
    rs.set_config_options("Hidemouse", "true");
    EXPECT_TRUE(rs.hide_mouse());
    rs.set_config_options("Hidemouse", "TRUE");
    EXPECT_FALSE(rs.hide_mouse());
    // The text is stored as given even though it did not count as true.
    EXPECT_EQ(rs.config_options()["Hidemouse"].value, "TRUE");

    rs.set_config_options("Deactivated", "true");
    EXPECT_TRUE(rs.deactivated_on_focus_change());

    rs.set_config_options("Zbuffer", "true");
    EXPECT_TRUE(rs.zbuffer());
    // Text other than "true" still reaches the setter, with false, which is why the log below
    // holds "zbuffer" twice.
    rs.set_config_options("Zbuffer", "yes");
    EXPECT_FALSE(rs.zbuffer());
    rs.set_config_options("TextureFilter", "true");
    EXPECT_TRUE(rs.texture_filter());
    EXPECT_EQ(rs.calls, (std::vector<std::string>{"zbuffer", "zbuffer", "filter"}));

    // Size and mode options are only stored.
    rs.set_config_options("FullScreen", "yes");
    rs.set_config_options("Width", "1024");
    EXPECT_EQ(rs.config_options()["FullScreen"].value, "yes");
    // get_rect follows the stored Width, while the untouched Height still supplies 600.
    EXPECT_EQ(rs.get_rect(), Rect(0, 0, 1024, 600));
    EXPECT_EQ(rs.calls.size(), 3u);
}

TEST(RenderSystem, UnknownOptionThrowsAndChangesNothing) {
    Recording_Render_System rs;
    // A copy by value, so it keeps the state from before the failed call.
    const Config_Option_Map before = rs.config_options();
    try {
        rs.set_config_options("Depth", "32");
        FAIL() << "no error";
    } catch (const render_error& e) {
        EXPECT_STREQ(e.what(), "set_config_option -- name not exsit");
        EXPECT_STREQ(e.get_file(), "src/VemoRenderSystem");
    }
    ASSERT_EQ(rs.config_options().size(), before.size());
    for (const auto& [key, option] : before) EXPECT_EQ(rs.config_options()[key].value, option.value);
}

TEST(RenderSystem, CopyTakesSettingsAndOptions) {
    Recording_Render_System a;
    a.set_config_options("Caption", "{1,2,3,4}");
    a.set_config_options("Hidemouse", "true");
    a.set_config_options("Width", "640");
    Recording_Render_System b;
    // Assigning through the base reference selects Render_System's own operator=, not the derived
    // one, which would also copy calls, zbuffer_ and filter_.
    static_cast<Render_System&>(b) = a;
    EXPECT_EQ(b.caption_rect(), Rect(1, 2, 3, 4));
    EXPECT_TRUE(b.hide_mouse());
    EXPECT_EQ(b.get_rect(), Rect(0, 0, 640, 600));
}

TEST(RenderSystem, FreshQuadAndLineRecords) {
    Render_Quad q;
    EXPECT_EQ(q.blend, BLEND_MULTIPLY_ALPHA);
    EXPECT_EQ(q.texture, nullptr);
    for (const Render_Vertex& v : q.vertices) {
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.u, 0.0f);
        EXPECT_EQ(v.v, 0.0f);
        EXPECT_EQ(v.color, 0xFFFFFFFFu);
    }
    Render_Line l;
    EXPECT_EQ(l.blend, BLEND_MULTIPLY_ALPHA);
    // Three 4-byte floats x, y and z put color at byte 12, and its own 4 bytes put u at 16. Code
    // that reads vertices as raw memory depends on these offsets.
    EXPECT_EQ(offsetof(Render_Vertex, color), 12u);
    EXPECT_EQ(offsetof(Render_Vertex, u), 16u);
}

}  // namespace
}  // namespace vemo
