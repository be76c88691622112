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
#include <VemoTesting.h>  // --autoplay plays as a user would

#include <algorithm>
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
    // Escape (or a pad's Back) leaves; the input manager forwards the key here.
    void on_key_down(Key_Code key) override {
        if (key == KC_ESCAPE) Director::singleton()->replace_scene(title_);
    }
    // One point for every half second of walking.
    void update(float seconds) override {
        Scene::update(seconds);
        // The held arrows, or the first pad's left stick, walk the hero.
        const Input_Manager* input = Input_Manager::singleton();
        float dx = (input->key_down(KC_RIGHT) ? 1.0f : 0.0f) - (input->key_down(KC_LEFT) ? 1.0f : 0.0f);
        float dy = (input->key_down(KC_DOWN) ? 1.0f : 0.0f) - (input->key_down(KC_UP) ? 1.0f : 0.0f);
        if (input->gamepad_connected(0)) {
            dx = std::clamp(dx + input->gamepad_axis(0, GA_LEFT_X), -1.0f, 1.0f);
            dy = std::clamp(dy + input->gamepad_axis(0, GA_LEFT_Y), -1.0f, 1.0f);
            if (input->gamepad_button_pressed(0, GB_BACK)) Director::singleton()->replace_scene(title_);
        }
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
    void show_score() { score_label_->set_text("Score: " + std::to_string(score)); }

    Sprite* hero_;
    Label* score_label_;
    Title_Scene* title_ = nullptr;
    float walked_ = 0.0f;
};

void Title_Scene::start_game() {
    play_click();
    ++starts;
    Director::singleton()->replace_scene(game_);
}

struct Quit_On_Close : Window_Event_Listener {
    void window_closed(Render_Window*) override { Root::singleton()->queue_end_rendering(); }
};

// ---- Each frame: music fades, and the self-playing session -----------------

class Every_Frame : public Frame_Listener {
public:
    Every_Frame(Render_Window* window, bool autoplay) : window_(window), autoplay_(autoplay) {}
    bool frame_started(const Frame_Event&) override {
        // Fades move one step per call: the engine never calls it itself.
        static_cast<Fmod_Music_Manager*>(Root::singleton()->music_manager())->update();
        return !autoplay_ || play_along(frame_++);
    }

private:
    // What a player would do, through the testing API: the window gets it as
    // the window system would deliver it.
    bool play_along(int frame) {
        namespace t = vemo::testing;
        switch (frame) {
            case 20: t::move_pointer(window_, 320, 268); break;  // over the button
            case 25: t::press_button(window_, MB_Left, true, 320, 268); break;
            case 26: t::press_button(window_, MB_Left, false, 320, 268); break;
            case 60: t::press_key(window_, KC_RIGHT, true); break;
            case 150: t::press_key(window_, KC_RIGHT, false); break;
            case 160: t::press_key(window_, KC_DOWN, true); break;
            case 200: t::press_key(window_, KC_DOWN, false); break;
            case 240: t::press_key(window_, KC_ESCAPE, true); break;
            case 241: t::press_key(window_, KC_ESCAPE, false); break;
            case 330: t::press_button(window_, MB_Left, true, 320, 268); break;
            case 331: t::press_button(window_, MB_Left, false, 320, 268); break;
            case 400: return false;  // the player closes the game
            default: break;
        }
        return true;
    }

    Render_Window* window_;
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
        // Keys and the mouse go to the running scene: the button clicks by itself.
        Input_Manager::singleton()->set_forward_to_scene(true);

        Resource_Group_Manager* groups = Resource_Group_Manager::singleton();
        groups->declare_resource_group("common", folder + "data/common");
        groups->initialise_resource_group("common");
        groups->load_resource_group("common");

        Title_Scene title;
        Game_Scene game;
        title.set_game(&game);
        game.set_title(&title);
        Director::singleton()->push_scene(&title);
        Every_Frame every_frame(window, autoplay);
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
