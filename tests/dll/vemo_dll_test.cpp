// A game's program linked against the engine library as games link it
// (libvemo.so, or vemo.dll through its import library): it copies, moves and
// destroys every class a game may hold by value and calls into every exported
// class. A class whose code the library does not export fails to link here;
// one that misbehaves across the boundary fails a check.
#include <Vemo.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace vemo;

namespace {

// Total over all sections. A failed check doesn't stop the run; main turns any non-zero total into
// exit code 1.
int failures = 0;

// Only reports and counts, so the code after a failed check still runs. That is why several
// callers test a pointer again before they use it.
void check(bool ok, const char* what) {
    if (ok) return;
    ++failures;
    std::printf("vemo_dll_test: FAILED %s\n", what);
}

// Copy construction, copy assignment where the class has it, moves, destruction.
template <class T>
T round_trip(const T& value) {
    // The source is const, so this has to be a copy and the caller's object stays as it was.
    T copy(value);
    // Decided at compile time: for a class without copy assignment the block is discarded, so
    // round_trip still compiles for it.
    if constexpr (std::is_copy_assignable_v<T>) {
        T assigned(value);
        // The target already holds a live value, so the assignment has to replace state rather
        // than fill an empty object. Assigning back on the next line means the value returned has
        // itself passed through an assignment.
        assigned = copy;
        copy = assigned;
    }
    // A class without a move constructor falls back to its copy constructor here. The copy is not
    // read again after this.
    T moved(std::move(copy));
    return moved;
}

// Binary mode keeps the bytes unchanged on every platform, which the picture file needs. An
// existing file is replaced, and the stream closes on return, so a reader called next finds the
// whole text.
void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// A 16 x 16 picture of one colour, as a 24-bit BMP file.
std::vector<unsigned char> bmp_of(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // A row is 16 * 3 = 48 bytes, already a multiple of four, so BMP's row padding is not needed.
    // That gives 768 bytes of pixels and a file of 54 + 768 = 822 bytes.
    const int side = 16, pixels = side * side * 3, size = 54 + pixels;
    std::vector<unsigned char> file(size, 0);
    // Writes a number lowest byte first, as BMP stores it: put(2, 822, 4) stores 0x36, 0x03, 0, 0
    // at offsets 2 to 5.
    auto put = [&](int at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, size, 4);
    // The pixels start after the 14-byte file header and the 40-byte info header, hence 54.
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, side, 4);
    // A positive height means the rows run from bottom to top; with a single colour the order
    // makes no difference.
    put(22, side, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixels, 4);
    for (int i = 54; i < size; i += 3) {
        // BMP keeps each pixel as blue, green, red, the reverse of the parameter order.
        file[i] = b;
        file[i + 1] = g;
        file[i + 2] = r;
    }
    return file;
}

// Draws one image into each frame and keeps the pixels of the latest frame for imageset_copy to
// inspect. It has to be registered with Root before rendering starts.
struct Listener : Frame_Listener {
    bool frame_render_targets(const Frame_Event&) override {
        // The image goes to the top left corner at 16 x 16, so it covers the pixel at (8, 8) that
        // imageset_copy reads. With no image set, nothing is drawn.
        if (image) image->draw(Point(0, 0), Size(16, 16));
        return true;
    }
    bool frame_ended(const Frame_Event&) override {
        unsigned int width = 0, height = 0;
        // Each frame overwrites the one before. The width is kept because it is needed to find a
        // row in the flat pixel array.
        frame = testing::read_frame(&width, &height);
        frame_width = width;
        // Returns true after the first frame and false after the second. The count is not reset,
        // so a second run with the same listener would get false after its first frame.
        return ++frames < 2;
    }
    // Not owned: it points into an imageset that has to live until rendering ends, and
    // imageset_copy sets it back to null afterwards.
    const Image* image = nullptr;
    std::vector<std::uint32_t> frame;
    unsigned int frame_width = 0;
    int frames = 0;
};

// A listener defined by the program on top of a base class of the engine. main registers it around
// one message pump and removes it while it is still alive.
struct Window_Listener : Window_Event_Listener {
    void window_resized(Render_Window*) override { ++resized; }
    int resized = 0;
};

// Joins the names of the elements in the order they start, so a file with the single element Vemo
// gives exactly "Vemo", and any further element would break the comparison in resources.
struct Handler : Xml_Handler {
    void element_start(const std::string& element, const Xml_Attributes&) override { seen += element; }
    std::string seen;
};

// Runs when Root exists but is not yet initialised, so nothing here may depend on a window or on
// loaded resources.
void values() {
    check(round_trip(Point(1, 2)).y == 2, "Point");
    check(round_trip(Size(3, 4)).height == 4, "Size");
    // The third and fourth arguments are edges, not a size: the width is 5 - 1 = 4.
    check(round_trip(Rect(1, 2, 5, 8)).get_size().width == 4, "Rect");
    // The fourth argument, alpha, lands in the top byte, followed by red, green and blue.
    check(round_trip(Color(1, 2, 3, 4)).toint() == 0x04010203u, "Color");
    Color_Rect colours(Color(1, 1, 1));
    colours.set_alpha(7);
    // Reads a corner that was not set by itself, to see that set_alpha reached it. The shift binds
    // tighter than the comparison, so this compares the top byte, alpha, with 7.
    check(round_trip(colours).bottom_right.toint() >> 24 == 7, "Color_Rect");
    check(round_trip(Config_Option("Fps", "60")).value == "60", "Config_Option");
    Frame_Event event{};
    event.time_since_last_frame = 16;
    check(round_trip(event).time_since_last_frame == 16, "Frame_Event");
    Render_Vertex vertex{};
    vertex.u = 0.5f;
    check(round_trip(vertex).u == 0.5f, "Render_Vertex");
    Render_Line line;
    // Nothing is set on the line, so this checks that the default blend mode survives the copies.
    check(round_trip(line).blend == BLEND_MULTIPLY_ALPHA, "Render_Line");
    Render_Quad quad;
    check(round_trip(quad).texture == nullptr, "Render_Quad");
    // Alphabetical order would put "aa" first. The expected result is the other way round: here
    // the shorter string sorts before the longer one.
    check(vemo_utility::fast_less_compare()("b", "aa"), "fast_less_compare");

    Xml_Attributes attributes;
    attributes.insert("Name", "x");
    check(round_trip(attributes).exists("Name"), "Xml_Attributes");

    Animation animation("walk", 1.0f, 0);
    // 0.5 has an exact float value, so looking the frame up again with the same number can rely on
    // equality.
    animation.define_frame(0.5f, "a");
    Animation animation_copy = round_trip(animation);
    check(animation_copy.is_frame_defined(0.5f), "Animation");
    check(round_trip(animation_copy.get_frame(0.5f)).get_value() == "a", "Animation_Key_Frame");

    // Errors cross the boundary as the game's catch clauses expect.
    try {
        // Thrown as the derived class and caught as its base, which works only if program and
        // library agree on the type information. If they did not, the exception would leave this
        // try block uncaught.
        throw round_trip(scene_error("x scene", 1, "f"));
    } catch (const base_error& e) {
        check(std::string(e.what()) == "x scene" && e.get_line() == 1, "scene_error");
    }
    check(round_trip(render_error("r", 2, "f")).get_line() == 2, "render_error");
    check(round_trip(resource_error("r", 3, "f")).get_line() == 3, "resource_error");
    check(round_trip(root_error("r", 4, "f")).get_line() == 4, "root_error");
    check(round_trip(sound_error("r", 5, "f")).get_line() == 5, "sound_error");
    check(round_trip(xml_error("r", 6, "f")).get_line() == 6, "xml_error");
    check(round_trip(testing_error("t", 7, "f")).get_line() == 7, "testing_error");

    Timer timer;
    timer.reset();
    // The elapsed time differs from run to run, so the call is made without checking its result.
    Timer timer_copy = round_trip(timer);
    (void)timer_copy.get_milli_seconds();
    check(Clock::current() != nullptr, "Clock");

    Frame_Rate_Meter meter;
    meter.frame(0);
    meter.frame(10);
    // Two frames are recorded first so that the copy is made from a meter already in use.
    Frame_Rate_Meter meter_copy = round_trip(meter);
    meter_copy.reset();

    Extend extend;
    extend.set_group(3);
    check(round_trip(extend).get_group() == 3, "Extend");

    Raw_Data_Container data;
    data.set_size(0);
    // Moved directly, since round_trip would begin with a copy.
    Raw_Data_Container taken(std::move(data));
    Container_File cursor(&taken);
    // The cursor stores the container's address, so its copies must still point at taken. The
    // release comes after the last use of the cursor.
    check(round_trip(cursor).container == &taken, "Container_File");
    taken.release();
}

// Needs a live scene. Actions are tested in three ways: copied without being started, started
// directly on an entity, and run through the scene's manager.
void actions(Scene& scene) {
    Entity* target = scene.create_entity("target", "Sprite_Entity");
    // These actions are never started, so the check covers only the duration they were constructed
    // with.
    check(round_trip(Action_Delay(1.0f)).duration() == 1.0f, "Action_Delay");
    check(round_trip(Action_Fade_In(1.0f)).duration() == 1.0f, "Action_Fade_In");
    check(round_trip(Action_Fade_Out(1.0f)).duration() == 1.0f, "Action_Fade_Out");
    check(round_trip(Action_Move_By(1.0f, Point(1, 1))).duration() == 1.0f, "Action_Move_By");
    check(round_trip(Action_Move_To(1.0f, Point(1, 1))).duration() == 1.0f, "Action_Move_To");
    check(round_trip(Action_Rorate_By(1.0f, 1.0f)).duration() == 1.0f, "Action_Rorate_By");
    check(round_trip(Action_Rorate_To(1.0f, 1.0f)).duration() == 1.0f, "Action_Rorate_To");
    check(round_trip(Action_Scale_By(1.0f, 2.0f, 2.0f)).duration() == 1.0f, "Action_Scale_By");
    check(round_trip(Action_Scale_To(1.0f, 2.0f)).duration() == 1.0f, "Action_Scale_To");
    check(round_trip(Action_Interval(2.0f)).duration() == 2.0f, "Action_Interval");

    Action_Place place(Point(5, 6));
    Action_Place place_copy = round_trip(place);
    // Started by hand, without the manager, so the effect can be read from the target straight
    // away.
    place_copy.start_with_target(target);
    check(target->position().x == 5, "Action_Place");
    Action_Hide hide = round_trip(Action_Hide());
    hide.start_with_target(target);
    check(!target->visible(), "Action_Hide");
    Action_Show show = round_trip(Action_Show());
    show.start_with_target(target);
    check(target->visible(), "Action_Show");
    // The steps build on each other: hide, show, then toggle, which must find the target visible
    // and leave it hidden.
    Action_Toggle_Visibility toggle = round_trip(Action_Toggle_Visibility());
    toggle.start_with_target(target);
    check(!target->visible(), "Action_Toggle_Visibility");
    Action_Instant instant = round_trip(Action_Instant());
    check(instant.is_done(), "Action_Instant");

    unsigned int called = 0;
    // The action is given this object's address and the lambda refers to a local variable, so both
    // have to outlive the start of func. The 9 given to Action_Func arrives as the lambda's data
    // argument.
    Callback<function_base2<bool, Entity*, unsigned int>> callback([&](Entity*, unsigned int data) {
        called = data;
        return true;
    });
    Action_Func func = round_trip(Action_Func(&callback, 9));
    func.start_with_target(target);
    check(called == 9, "Action_Func");

    Action_Manager& manager = *scene.action_manager();
    // The three actions are created on the heap and handed over with run_action. The pointers are
    // last used before remove_all_action below.
    Action* sequence = new Action_Sequence(new Action_Delay(0.1f), new Action_Move_By(0.1f, Point(1, 0)), nullptr);
    Action* spawn = new Action_Spawn(new Action_Delay(0.1f), new Action_Fade_In(0.1f), nullptr);
    Action* forever = new Action_Repeat_Forever(new Action_Delay(0.1f));
    target->run_action(sequence);
    target->run_action(spawn);
    target->run_action(forever);
    // Half of the shortest duration, 0.1, so no action can have finished and all three must still
    // be counted.
    manager.update(0.05f);
    check(manager.number_of_actions(target) == 3, "Action_Manager, Action_Sequence, Action_Spawn, Action_Repeat_Forever");
    check(static_cast<Action_Sequence*>(sequence)->inner() != nullptr, "Action_Sequence");
    check(static_cast<Action_Spawn*>(spawn)->inner() != nullptr, "Action_Spawn");
    check(static_cast<Action_Repeat_Forever*>(forever)->inner() != nullptr, "Action_Repeat_Forever");
    sequence->set_tag(4);
    check(sequence->get_tag() == 4, "Action");
    // Leaves the target without running actions before the same scene is used by the later
    // sections.
    manager.remove_all_action(target);
}

void scene_graph(Scene& scene) {
    Node node("n");
    node.set_visible(false);
    check(!round_trip(node).visible(), "Node");
    // These objects live on the stack but refer to the scene, which is safe to do only because
    // main deletes the scene after this function has returned.
    Entity entity("e", "Sprite_Entity", &scene);
    check(round_trip(entity).get_name() == "e", "Entity");
    Layer layer("l", "Default_Layer", &scene);
    check(round_trip(layer).get_type() == "Default_Layer", "Layer");
    Camera camera("c", &scene);
    (void)round_trip(camera).switch_viewport_to_world(1, 2);

    Layer* root_layer = scene.get_root_layer();
    check(root_layer != nullptr, "Scene");
    // The second argument selects the class the scene creates. A dynamic_cast gives null both for
    // a wrong class and for a null result, so one check covers both cases.
    check(dynamic_cast<Default_Layer*>(scene.create_layer("plain", "Default_Layer")) != nullptr, "Default_Layer");
    Button* button = dynamic_cast<Button*>(scene.create_layer("ok", "Button_Layer"));
    check(button != nullptr, "Button");
    if (button) button->set_image(nullptr, nullptr, nullptr, nullptr, nullptr);
    CheckButton* box = dynamic_cast<CheckButton*>(scene.create_layer("box", "CheckButton_Layer"));
    check(box != nullptr, "CheckButton");
    if (box) {
        box->set_checked(true);
        check(box->get_checked(), "CheckButton");
    }
    Label* label = dynamic_cast<Label*>(scene.create_entity("label", "Label_Entity"));
    check(label != nullptr, "Label");
    if (label) {
        label->set_text("hi");
        check(label->get_text() == "hi", "Label");
    }
    Sprite* sprite = dynamic_cast<Sprite*>(scene.create_entity("sprite", "Sprite_Entity"));
    // A sprite created without naming a figure must have none; the first test keeps a null sprite
    // from being dereferenced.
    check(sprite != nullptr && sprite->get_figure() == nullptr, "Sprite");
    check(Director::singleton() != nullptr, "Director");
    Mouse_Cursor::singleton()->set_position(Point(3, 4));
}

// The definition files of one group, read by the handlers and the managers.
void resources(Root& root, const std::filesystem::path& dir) {
    // The definitions depend on each other: the figure and the font below name image A of set
    // Pics, and the set names the picture written as pics.bmp.
    write(dir / "a.imageset",
          "<Imageset Name=\"Pics\" Imagefile=\"pics.bmp\" NativeHorzRes=\"16\" NativeVertRes=\"16\">"
          "<Image Name=\"A\" XPos=\"0\" YPos=\"0\" Width=\"8\" Height=\"8\"/></Imageset>");
    write(dir / "a.figure",
          "<Figure Name=\"Hero\" Width=\"8\" Height=\"8\"><Plate Name=\"a\" Value=\"set:Pics image:A\"/>"
          "<Animation Name=\"walk\" Duration=\"1\"><KeyFrame Time=\"0\" Value=\"a\"/></Animation></Figure>");
    // Codepoint 65 is the letter 'A', which is looked up later through is_letter_defined.
    write(dir / "a.font", "<Font Name=\"Small\" Type=\"Pixmap\" Width=\"8\" Height=\"8\"><Letter Codepoint=\"65\" Value=\"set:Pics image:A\"/></Font>");
    write(dir / "a.sound", "<Sound Name=\"beep\" Soundfile=\"beep.ogg\"/>");
    write(dir / "a.music", "<Music Name=\"tune\" Musicfile=\"tune.ogg\"/>");
    write(dir / "a.cfg", "<Vemo/>");
    const std::vector<unsigned char> bmp = bmp_of(0x10, 0x20, 0x30);
    // Built from iterators, so the zero bytes in the picture do not cut the string short.
    write(dir / "pics.bmp", std::string(bmp.begin(), bmp.end()));
    // Both names get the same sound file. Overwriting lets the run reuse a directory that still
    // holds files from before.
    for (const char* name : {"beep.ogg", "tune.ogg"})
        std::filesystem::copy_file(VEMO_DLL_TEST_SOUND, dir / name, std::filesystem::copy_options::overwrite_existing);
    const std::string group = "DllGroup";
    Resource_Group_Manager& groups = *Resource_Group_Manager::singleton();
    // The directory is declared with its trailing slash, and the provider is expected to return
    // exactly the same string.
    groups.declare_resource_group(group, dir.string() + "/");
    check(root.resource_provider()->get_resource_group_directory(group) == dir.string() + "/", "Resource_Provider");

    {
        Imageset_Xml_Handler handler("a.imageset", group);
        // The handler returns a reference to an object it created, and the caller takes ownership.
        // It is destroyed at the end of the block, before the group creates its own set called
        // Pics.
        std::unique_ptr<Imageset> set(&handler.get_object());
        check(handler.get_object_name() == "Pics" && set->is_image_defined("A"), "Imageset_Xml_Handler");
    }
    {
        Figure_Xml_Handler handler("a.figure", group);
        std::unique_ptr<Figure> figure(&handler.get_object());
        check(handler.get_object_name() == "Hero", "Figure_Xml_Handler");
    }
    DSound_Manager* sounds = dynamic_cast<DSound_Manager*>(root.sound_manager());
    check(sounds != nullptr, "DSound_Manager");
    if (sounds) {
        DSound_Xml_Handler handler("a.sound", group, sounds);
        std::unique_ptr<DSound> sound(&handler.get_object());
        check(handler.get_object_name() == "beep", "DSound_Xml_Handler");
        // No own.ogg is written to the directory: constructing a sound and setting its volume must
        // work without the file.
        DSound own("own", "own.ogg", group, sounds);
        own.set_volume(0.5);
        check(own.get_volume() == 0.5, "DSound");
    }
    Fmod_Music_Manager* music = dynamic_cast<Fmod_Music_Manager*>(root.music_manager());
    check(music != nullptr, "Fmod_Music_Manager");
    if (music) {
        Fmod_Music_Xml_Handler handler("a.music", group, music);
        check(handler.has_object(), "Fmod_Music_Xml_Handler");
        // An empty pointer deletes nothing, so a handler without an object fails its check and the
        // run goes on.
        std::unique_ptr<Fmod_Music> tune(handler.has_object() ? &handler.get_object() : nullptr);
        Fmod_Music own("own", "own.ogg", group, 99, music);
        own.stop_music();
    }
    Config_Xml_Handler config;
    config.element_end("Vemo");

    // From here the same files are read through the group, which gives the managers the objects
    // looked up by name below.
    groups.initialise_resource_group(group);
    groups.load_resource_group(group);
    {  // its letters name images of imagesets already read
        Font_Xml_Handler handler("a.font", group);
        std::unique_ptr<Font> font(&handler.get_object());
        check(handler.get_object_name() == "Small", "Font_Xml_Handler");
    }
    check(Imageset_Manager::singleton()->string_to_image("set:Pics image:A") != nullptr, "Imageset_Manager");
    Figure* hero = Figure_Manager::singleton()->get_figure("Hero");
    check(hero != nullptr, "Figure_Manager");
    Font* small = Font_Manager::singleton()->get_font("Small");
    check(small != nullptr, "Font_Manager");
    Image_Font* letters = dynamic_cast<Image_Font*>(small);
    check(letters != nullptr && letters->is_letter_defined('A'), "Image_Font, Font");
    // Used through the base class pointers on purpose, so that the calls go to the engine's base
    // classes.
    Resource_Manager* imagesets = Imageset_Manager::singleton();
    Resource* pics = imagesets->get_resource("Pics");
    check(pics != nullptr && pics->get_name() == "Pics", "Resource_Manager, Resource");
    Sound_Manager* sound_manager = root.sound_manager();
    check(sound_manager->get_volume() >= 0.0, "Sound_Manager");
    Sound_Instance* voice = sound_manager->sound_instance("beep");
    check(voice != nullptr && !voice->is_playing(), "Sound_Instance");
    check(dynamic_cast<DSound_Instance*>(voice) != nullptr, "DSound_Instance");
    // The instance goes back before the group with its sound is destroyed, and is not touched
    // again.
    if (voice) voice->release();
    Music_Manager* music_manager = root.music_manager();
    Music* tune = music_manager->get_music("tune");
    check(tune != nullptr, "Music_Manager");
    Sound* beep = dynamic_cast<Sound*>(root.sound_manager()->get_resource("beep"));
    check(beep != nullptr && beep->get_pan() == 0, "Sound");
    // The resource pointers found above are not used after this. The group stays declared, because
    // parse_xml_file below still needs its directory to find a.cfg.
    groups.destroy_resource_group(group);

    std::ostringstream xml;
    Xml_Serializer serializer(xml, 0);
    serializer.open_tag("A").attribute("b", "c").close_tag();
    check(xml.str().find("<A") != std::string::npos, "Xml_Serializer");
    Handler handler;
    root.xml_parser()->parse_xml_file(handler, "a.cfg", group);
    check(handler.seen == "Vemo", "Xml_Handler");
    check(dynamic_cast<TinyXml_Parser*>(root.xml_parser()) != nullptr, "Xml_Parser, TinyXml_Parser");
    Default_Resource_Provider provider;
    std::vector<std::string> names;
    // This provider is separate from Root's and knows no groups until told. Its copy must carry
    // the mapping along to find a.font, the one file that matches.
    provider.set_resource_group_directory(group, dir.string() + "/");
    check(round_trip(provider).get_resource_group_file_names(names, "*.font", group) == 1, "Default_Resource_Provider");
    groups.undeclare_resource_group(group);
}

// An imageset copied from one around a texture outlives its original and still
// draws with the texture.
void imageset_copy(Root& root, Listener& listener) {
    Render_System* render = root.render_system();
    Render_Texture* texture = render->create_texture();
    const std::vector<unsigned char> bmp = bmp_of(0x20, 0x80, 0xE0);
    texture->load_from_memory(bmp.data(), static_cast<unsigned int>(bmp.size()));
    check(texture->get_size().width == 16, "Render_Texture");
    check(dynamic_cast<Render_Texture_D3d9*>(texture) != nullptr, "Render_Texture_D3d9");

    // On the heap so that it can be destroyed in the middle of the test.
    auto original = std::make_unique<Imageset>("Solid", texture);
    original->define_image("all", Rect(0, 0, 16, 16));
    Imageset copy(*original);
    // Starts with another name, no texture and another size, so the assignment has real state to
    // replace.
    Imageset assigned("Other", "", "", Size(1, 1));
    assigned = *original;
    // Destroyed before anything is checked or drawn, so a copy that still leaned on the original
    // would show it.
    original.reset();
    check(copy.get_texture() == texture && assigned.get_texture() == texture, "Imageset copies keep the texture");
    Imageset moved(std::move(copy));
    const Image image = round_trip(moved.get_image("all"));
    // An image points back to its imageset. After the copy and the move that must be the set now
    // holding it, or drawing would follow a pointer to a dead object.
    check(image.get_imageset() == &moved, "Image of a copied imageset names the copy");

    // Takes the image inside moved, not the local copy, and moved stays alive until rendering has
    // returned.
    listener.image = &moved.get_image("all");
    root.start_rendering();
    listener.image = nullptr;
    // Row 8, column 8, inside the drawn square and away from its edges. When no frame was captured
    // the width and size are 0, the test is false and the pixel becomes 0, which fails the check.
    const std::uint32_t pixel = listener.frame.size() > 8 * listener.frame_width + 8
                                    ? listener.frame[8 * listener.frame_width + 8]
                                    : 0;
    if (pixel != 0xFF2080E0u) std::printf("vemo_dll_test: the copy drew 0x%08X\n", static_cast<unsigned>(pixel));
    // Opaque alpha on top, then the red, green and blue given to bmp_of.
    check(pixel == 0xFF2080E0u, "a copied imageset draws after its original is gone");
}

}  // namespace

int main() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vemo_dll_test";
    std::filesystem::create_directories(dir);
    {
        // Root lives in its own block so that the engine is gone before the directory is removed.
        Root root;
        check(Root::singleton() == &root, "Root, Singleton");
        values();
        Render_Window* window = root.initialise("vemo_dll_test");
        check(window != nullptr && window->visible(), "Render_Window");
        check(dynamic_cast<Render_Window_D3d9*>(window) != nullptr, "Render_Window_D3d9");
        Render_System_D3d9* d3d = dynamic_cast<Render_System_D3d9*>(root.render_system());
        check(d3d != nullptr && d3d->device() != nullptr, "Render_System_D3d9, Render_System");
        Window_Listener window_listener;
        Window_Event_Utilities::add_event_listener(&window_listener);
        Window_Event_Utilities::message_pump();
        Window_Event_Utilities::remove_event_listener(&window_listener);
        // Sets the level to its current value, which calls both functions without changing the
        // logging.
        Log::set_level(Log::level());

        Scene* scene = new Scene("main");
        Director::singleton()->push_scene(scene);
        actions(*scene);
        scene_graph(*scene);
        resources(root, dir);

        Listener listener;
        root.add_frame_listener(&listener);
        imageset_copy(root, listener);
        root.remove_frame_listener(&listener);
        // Deleted by hand after the last rendering, while Root still exists.
        delete scene;
    }
    std::filesystem::remove_all(dir);
    if (failures) return 1;
    std::puts("vemo_dll_test ok");
    return 0;
}
