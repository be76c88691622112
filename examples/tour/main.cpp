// examples/tour: a first game, the one docs/getting-started.md builds step by
// step. A title scene with a button that clicks and starts the game; a game
// scene with a sprite walked by the arrow keys and a score in a baked font;
// music that fades from one piece to the other as the scenes change; Escape
// goes back to the title, closing the window ends it.
//
// It finds vemo.cfg and data/ beside its program (the build makes
// build/examples/tour/), from whatever folder it is started. With --autoplay it plays itself: it clicks the
// button, walks, goes back and forth, checks what happened and closes.
#include <Vemo.h>
// The engine's window is a Win32 window: input comes the Win32 way, from
// Windows' own headers or the engine's platform layer elsewhere.
#if defined(_WIN32)
#include <windows.h>
#include <windowsx.h>  // GET_X_LPARAM
#else
#include <win32/WinUser.h>
using namespace vemo_platform;
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using namespace vemo;

namespace {

// ---- Music: one piece at a time, fading into the next --------------------

std::string playing;

void fade_music_to(const std::string& name) {
    Music_Manager* music = Root::singleton()->music_manager();
    if (!playing.empty()) music->get_music(playing)->fade_out(true, 0.02);  // stop once silent
    Music* next = music->get_music(name);
    next->set_volume(0.0);  // a fade-in starts from the current volume
    next->fade_in(0, 0.02, true);
    playing = name;
}

void play_click() { Root::singleton()->sound_manager()->sound_instance("click")->play(false, true); }

// ---- The two scenes -------------------------------------------------------

class Game_Scene;

class Title_Scene : public Scene {
public:
    Title_Scene() : Scene("title"), on_play_([this](Button*) { start_game(); }) {
        Layer* words = create_layer("words", "Default_Layer");
        get_root_layer()->add_child(words);
        Label* title = create_label("title", Size(640, 40));
        title->set_font("Score");
        title->set_text("Press Play");
        title->set_align(1);  // centred in its box
        title->set_position(Point(0, 150));
        words->attach_entity(title);
        // A run-time font (data/common/greeting.font) draws UTF-8 in any script.
        Label* greeting = create_label("greeting", Size(640, 30));
        greeting->set_font("Greeting");
        greeting->set_text("Hello \xC2\xB7 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xC2\xB7 "
                           "\xCE\x93\xCE\xB5\xCE\xB9\xCE\xAC \xCF\x83\xCE\xBF\xCF\x85");  // Привет, Γειά σου
        greeting->set_align(1);
        greeting->set_position(Point(0, 200));
        words->attach_entity(greeting);

        Imageset_Manager* images = Imageset_Manager::singleton();
        play_ = create_button("play", Size(120, 36));
        play_->set_image(images->string_to_image("set:UI image:ButtonNormal"),
                         images->string_to_image("set:UI image:ButtonHover"),
                         images->string_to_image("set:UI image:ButtonPushed"), nullptr,
                         images->string_to_image("set:UI image:ButtonDisabled"));
        play_->set_position(Point(260, 250));
        play_->set_slot(&on_play_);  // a lambda where the engine takes a function object
        get_root_layer()->add_child(play_);
    }
    void set_game(Game_Scene* game) { game_ = game; }
    void enter() override {
        Scene::enter();
        fade_music_to("calm");
    }
    int starts = 0;

private:
    void start_game();

    Button* play_;
    Callback<Button::Slot> on_play_;
    Game_Scene* game_ = nullptr;
};

class Game_Scene : public Scene {
public:
    Game_Scene() : Scene("game") {
        Layer* sprites = create_layer("sprites", "Default_Layer");
        get_root_layer()->add_child(sprites);
        hero_ = create_sprite("hero", "hero");
        hero_->set_position(Point(320, 240));
        hero_->set_displayed_plate("walk1");
        sprites->attach_entity(hero_);
        score_label_ = create_label("score", Size(200, 30));
        score_label_->set_font("Score");
        score_label_->set_position(Point(10, 40));
        sprites->attach_entity(score_label_);
        show_score();
    }
    void set_title(Title_Scene* title) { title_ = title; }
    void enter() override {
        Scene::enter();
        fade_music_to("lively");
    }
    // Keys arrive from the window hook below; the arrows are held, Escape leaves.
    void on_key_down(Key_Code key) override {
        if (key == KC_ESCAPE) {
            Director::singleton()->replace_scene(title_);
            return;
        }
        set_arrow(key, true);
    }
    void on_key_up(Key_Code key) override { set_arrow(key, false); }
    // One point for every half second of walking.
    void update(float seconds) override {
        Scene::update(seconds);
        const float dx = (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f);
        const float dy = (down_ ? 1.0f : 0.0f) - (up_ ? 1.0f : 0.0f);
        const bool moving = dx != 0.0f || dy != 0.0f;
        if (moving) {
            const Point p = hero_->position();
            hero_->set_position(Point(p.x + dx * speed * seconds, p.y + dy * speed * seconds));
            hero_->set_flip(Size(dx < 0.0f ? 1.0f : 0.0f, 0.0f));  // face the way it walks
            walked_ += seconds;
            if (walked_ >= 0.5f) {
                walked_ -= 0.5f;
                ++score;
                show_score();
            }
        }
        if (moving && hero_->get_play_animation().empty()) hero_->play_animation("walk", false, true);
        if (!moving && !hero_->get_play_animation().empty()) hero_->stop_animation();
    }
    Sprite* hero() { return hero_; }
    int score = 0;
    static constexpr float speed = 120.0f;  // pixels a second

private:
    void set_arrow(Key_Code key, bool down) {
        if (key == KC_LEFT) left_ = down;
        if (key == KC_RIGHT) right_ = down;
        if (key == KC_UP) up_ = down;
        if (key == KC_DOWN) down_ = down;
    }
    void show_score() { score_label_->set_text("Score: " + std::to_string(score)); }

    Sprite* hero_;
    Label* score_label_;
    Title_Scene* title_ = nullptr;
    bool left_ = false, right_ = false, up_ = false, down_ = false;
    float walked_ = 0.0f;
};

void Title_Scene::start_game() {
    play_click();
    ++starts;
    Director::singleton()->replace_scene(game_);
}

// ---- Input: a hook in front of the engine's window procedure --------------

WNDPROC engine_procedure = nullptr;

LRESULT window_hook(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Director* director = Director::singleton();
    if (Scene* scene = director ? director->get_run_scene() : nullptr) {
        const float x = static_cast<float>(GET_X_LPARAM(lparam)), y = static_cast<float>(GET_Y_LPARAM(lparam));
        switch (message) {
            case WM_KEYDOWN:
                if (!(lparam & (1L << 30))) scene->handle_key_down(static_cast<Key_Code>(wparam));  // not an auto-repeat
                break;
            case WM_KEYUP: scene->handle_key_up(static_cast<Key_Code>(wparam)); break;
            case WM_MOUSEMOVE: scene->handle_mouse_move(x, y); break;
            case WM_LBUTTONDOWN: scene->handle_mouse_down(x, y, MB_Left); break;
            case WM_LBUTTONUP: scene->handle_mouse_up(x, y, MB_Left); break;
            default: break;
        }
    }
    return CallWindowProc(engine_procedure, hwnd, message, wparam, lparam);  // the engine still drags and closes
}

struct Quit_On_Close : Window_Event_Listener {
    void window_closed(Render_Window*) override { Root::singleton()->queue_end_rendering(); }
};

// ---- Each frame: music fades, and the self-playing session -----------------

class Every_Frame : public Frame_Listener {
public:
    Every_Frame(HWND hwnd, bool autoplay) : hwnd_(hwnd), autoplay_(autoplay) {}
    bool frame_started(const Frame_Event&) override {
        // Fades move one step per call: the engine never calls it itself.
        static_cast<Fmod_Music_Manager*>(Root::singleton()->music_manager())->update();
        if (autoplay_) play_along(frame_++);
        return true;
    }

private:
    // What a player would do, as the window's messages.
    void play_along(int frame) {
        const LPARAM on_button = MAKELPARAM(320, 268);
        const LPARAM right = 0x014D0001, down = 0x01500001, escape = 0x00010001;  // scan codes in lParam
        switch (frame) {
            case 20: PostMessage(hwnd_, WM_MOUSEMOVE, 0, on_button); break;
            case 25: PostMessage(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, on_button); break;
            case 26: PostMessage(hwnd_, WM_LBUTTONUP, 0, on_button); break;
            case 60: PostMessage(hwnd_, WM_KEYDOWN, VK_RIGHT, right); break;
            case 150: PostMessage(hwnd_, WM_KEYUP, VK_RIGHT, right | static_cast<LPARAM>(0xC0000000u)); break;
            case 160: PostMessage(hwnd_, WM_KEYDOWN, VK_DOWN, down); break;
            case 200: PostMessage(hwnd_, WM_KEYUP, VK_DOWN, down | static_cast<LPARAM>(0xC0000000u)); break;
            case 240: PostMessage(hwnd_, WM_KEYDOWN, VK_ESCAPE, escape); break;
            case 330: PostMessage(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, on_button); break;
            case 400: PostMessage(hwnd_, WM_CLOSE, 0, 0); break;
            default: break;
        }
    }

    HWND hwnd_;
    bool autoplay_;
    int frame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const bool autoplay = argc > 1 && std::strcmp(argv[1], "--autoplay") == 0;
    try {
        // vemo.cfg and data/ sit beside the program: it runs from any folder.
        const std::string folder = Game_Folders::executable_folder();
        Root root(folder + "vemo.cfg");
        root.restore_config();
        Render_Window* window = root.initialise("vemo tour");
        Quit_On_Close quit;
        Window_Event_Utilities::add_event_listener(&quit);
        auto hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window->window_handle()));
        engine_procedure = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
            hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&window_hook)));

        Resource_Group_Manager* groups = Resource_Group_Manager::singleton();
        groups->declare_resource_group("common", folder + "data/common");
        groups->initialise_resource_group("common");
        groups->load_resource_group("common");

        Title_Scene title;
        Game_Scene game;
        title.set_game(&game);
        game.set_title(&title);
        Director::singleton()->push_scene(&title);
        Every_Frame every_frame(hwnd, autoplay);
        root.add_frame_listener(&every_frame);

        root.start_rendering();
        std::printf("tour: score %d after %d games, at %.0f frames a second\n", game.score, title.starts,
                    root.measured_fps());

        root.remove_frame_listener(&every_frame);
        Window_Event_Utilities::remove_event_listener(&quit);
        if (autoplay) {
            // Walked right for 90 frames and down for 40 at 60 a second: about 2 seconds, 4 points.
            const Point at = game.hero()->position();
            const bool ok = title.starts == 2 && game.score >= 3 && at.x > 400.0f && at.y > 260.0f;
            if (!ok) std::printf("tour: autoplay went wrong (hero at %.0f,%.0f)\n", at.x, at.y);
            return ok ? 0 : 1;
        }
    } catch (const base_error& e) {
        std::fprintf(stderr, "tour: %s (%s, line %d)\n", e.what(), e.get_file(), e.get_line());
        return 1;
    }
    return 0;
}
