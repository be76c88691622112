/*
 * Runs a timed round of catching stars and dodging meteors. The constructor makes all sprites and
 * labels once; play then only shows, moves and hides them. enter starts a round, and each update
 * steers the ship, runs the spawn timers, tests active fallers against the ship and refreshes the
 * hud, before Scene::update advances the actions. A faller leaves play when it is caught, hits the
 * ship, reaches the end of its motion or is cleared by new_round. When a round ends, the banner's
 * action calls round_over, which shows the menu.
 */
#include "Game_Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Input.h"
#include "Screens.h"

namespace demo {

using namespace vemo;

namespace {

const float ship_y = 388;          // the ship hovers just above the ground
const float ship_max_speed = 520;  // pixels per second
const float key_speed = 420;       // how fast held arrow keys move the aim
// The pool sizes are also the limits on how many can fall at once: ten stars and six meteors.
const int star_pool = 10;
const int meteor_pool = 6;

}  // namespace

Game_Scene::Game_Scene(Screens& screens)
    : Scene("Game"),
      screens_(screens),
      on_fell_out_(this, &Game_Scene::fell_out),
      on_round_over_(this, &Game_Scene::round_over) {
    Layer* back = create_default_layer("Back");
    get_root_layer()->add_child(back);
    add_sprite(this, back, "Sky", "Sky", "Sky", Point(-1, -1), Point(0, 0));

    // The playing field shakes when a meteor hits: it is a layer of its own,
    // moved as a whole.
    field_ = create_default_layer("Field");
    get_root_layer()->add_child(field_);
    add_sprite(this, field_, "Ground", "Ground", "Ground", Point(-1, 320), Point(0, 0));
    // Stars take indices 0 to 9 and meteors 10 to 15.
    for (int i = 0; i < star_pool + meteor_pool; ++i) {
        const bool star = i < star_pool;
        const std::string name = (star ? "Star" : "Meteor") + std::to_string(i);
        Sprite* s = add_sprite(this, field_, name, star ? "Star" : "Meteor", star ? "Star1" : (i % 2 ? "Meteor1" : "Meteor2"),
                               Point(-100, -100));
        s->set_visible(false);
        // The data word is this faller's index in fallers_. fell_out uses it to find the faller
        // again, so the push order must stay in step with i.
        s->set_data(static_cast<unsigned int>(i));
        // Stars spin through their animation, meteors tumble: both forever,
        // whether or not they are falling just now.
        if (star)
            s->play_animation("spin", false, true);
        else
            s->run_action(new Action_Repeat_Forever(new Action_Rorate_By(1.0f, i % 2 ? 2.5f : -2.0f)));
        fallers_.push_back(Faller{s, star, false, 0});
    }
    ship_ = add_sprite(this, field_, "Ship", "Ship", "Ship1", Point(ship_x_, ship_y));
    ship_->play_animation("fly", false, true);
    for (int i = 0; i < 4; ++i) {
        Sprite* b = add_sprite(this, field_, "Burst" + std::to_string(i), "Burst", "Burst1", Point(-100, -100));
        b->set_visible(false);
        bursts_.push_back(b);
        points_.push_back(add_label(this, field_, "Points" + std::to_string(i), "Small", "+10", Rect(0, 0, 60, 24),
                                    align_center, Color(255, 240, 150)));
        points_.back()->set_visible(false);
    }

    Layer* hud = create_default_layer("Hud");
    get_root_layer()->add_child(hud);
    add_title_bar(this, hud, "Comet Catcher - P or Esc pauses");
    score_label_ = add_label(this, hud, "Score", "Small", "", Rect(12, 30, 200, 54), align_left, Color(255, 235, 150));
    time_label_ = add_label(this, hud, "Time", "Small", "", Rect(440, 30, 628, 54), align_right, Color(160, 220, 255));
    // Three hearts land at x 290, 320 and 350, centred in the 640-pixel window.
    for (int i = 0; i < lives; ++i)
        hearts_.push_back(add_sprite(this, hud, "Heart" + std::to_string(i), "Heart", "Heart",
                                     Point(290 + 30.0f * i, 42)));
    banner_ = add_label(this, hud, "Banner", "Big", "", Rect(0, 180, screen_width, 230), align_center,
                        Color(255, 220, 120));
    hud->attach_entity(create_camera("Camera"));
}

void Game_Scene::enter() {
    Scene::enter();
    new_round();
}

// The same objects serve every round, so whatever the last one changed has to be put back here.
// Fallers may still be on their way down when a round ends, and those are retired first.
void Game_Scene::new_round() {
    for (Faller& f : fallers_)
        if (f.active) retire(f);
    score_ = 0;
    lives_left_ = lives;
    time_left_ = round_seconds;
    playing_ = true;
    star_timer_ = 0.3f;
    meteor_timer_ = 1.5f;
    shake_ = 0;
    ship_x_ = target_x_ = screen_width / 2;
    ship_speed_ = 0;
    random_ = 12345;  // every round falls the same way: a fair replay
    ship_->set_position(Point(ship_x_, ship_y));
    tint(ship_, Color(255, 255, 255));
    for (Sprite* heart : hearts_) {
        // Undoes the shrinking that hit_meteor gave the lost hearts.
        heart->set_scale(Size(1, 1));
        tint(heart, Color(255, 255, 255));
    }
    banner_->set_text("Go!");
    banner_->run_action(new Action_Sequence(new Action_Fade_In(0.2f), new Action_Delay(0.8f), new Action_Fade_Out(0.4f),
                                            nullptr));
    show_hud();
}

void Game_Scene::show_hud() {
    char text[32];
    std::snprintf(text, sizeof text, "Score %d", score_);
    score_label_->set_text(text);
    // Rounds up, so 39.2 seconds left shows as 40 and 0 appears only once the time has run out.
    std::snprintf(text, sizeof text, "Time %d", static_cast<int>(std::ceil(time_left_)));
    time_label_->set_text(text);
}

// Starts the first idle faller of the wanted kind. If all of them are falling nothing happens, and
// the next try comes when update's timer runs out again.
void Game_Scene::spawn(bool star) {
    auto random = [this](float lo, float hi) {
        // The 32-bit state wraps on overflow by design. Dropping its low 8 bits leaves 24, and
        // dividing by 16777216 (2 to the 24th) gives a fraction from 0 to just below 1, which is
        // scaled to lo..hi.
        random_ = random_ * 1664525u + 1013904223u;
        return lo + (hi - lo) * ((random_ >> 8) / 16777216.0f);
    };
    for (Faller& f : fallers_) {
        if (f.active || f.star != star) continue;
        const float x = random(30, screen_width - 30);
        // Drifts up to 120 pixels sideways but lands inside the window: from x 600 a drift of 100
        // would reach 700 and is held at 620.
        const float to_x = std::clamp(x + random(-120, 120), 20.0f, screen_width - 20);
        const float fall = star ? random(2.6f, 3.6f) : random(2.0f, 2.8f);
        f.active = true;
        f.sprite->set_visible(true);
        // Appear above the sky, fade in while falling, report the miss at the bottom.
        Action* motion = new Action_Sequence(
            new Action_Place(Point(x, 10)),
            new Action_Spawn(new Action_Move_To(fall, Point(to_x, screen_height + 30)), new Action_Fade_In(0.4f), nullptr),
            new Action_Func(&on_fell_out_, f.sprite->get_data()), nullptr);
        f.sprite->run_action(motion);
        // Kept so that retire can stop this motion alone and leave a meteor's endless tumble
        // running.
        f.motion = motion->get_tag();
        return;
    }
}

// For a faller whose motion is still under way: without removing the action it would go on moving
// the hidden sprite and later report it as fallen out.
void Game_Scene::retire(Faller& f) {
    f.active = false;
    f.sprite->set_visible(false);
    f.sprite->remove_action(f.motion);
}

// Called by the last step of the motion built in spawn.
void Game_Scene::fell_out(Entity* sprite, unsigned int index) {
    (void)sprite;
    Faller& f = fallers_[index];
    // The motion action is finishing by itself: only take the sprite off the field.
    f.active = false;
    f.sprite->set_visible(false);
}

void Game_Scene::catch_star(Faller& f) {
    const Point where = f.sprite->position();
    retire(f);
    score_ += 10;
    screens_.jukebox().play_effect("pickup");

    // Takes the four bursts in turn. The fifth catch gets the first one back, perhaps still
    // popping, so its old actions are removed before it is reused.
    Sprite* burst = bursts_[next_burst_++ % bursts_.size()];
    burst->remove_all_action();
    burst->set_position(where);
    // The last pop left the scale at up to 1.8.
    burst->set_scale(Size(1, 1));
    burst->set_visible(true);
    burst->play_animation("pop", false, false);
    burst->run_action(new Action_Sequence(new Action_Spawn(new Action_Scale_To(0.3f, 1.8f), new Action_Fade_Out(0.3f), nullptr),
                                          new Action_Hide(), nullptr));

    Label* points = points_[next_points_++ % points_.size()];
    points->remove_all_action();
    // The label is 60 wide, so moving it 30 to the left centres it on the star.
    points->set_position(Point(where.x - 30, where.y - 30));
    points->set_visible(true);
    points->run_action(new Action_Sequence(
        new Action_Spawn(new Action_Move_By(0.7f, Point(0, -40)), new Action_Fade_Out(0.7f), nullptr), new Action_Hide(),
        nullptr));
}

void Game_Scene::hit_meteor(Faller& f) {
    retire(f);
    screens_.jukebox().play_effect("hit");
    shake_ = 0.35f;
    // Counting down first makes the new count the index of the heart to lose: from 3 lives to 2,
    // hearts_[2] goes.
    --lives_left_;
    Sprite* heart = hearts_[lives_left_];
    heart->run_action(new Action_Spawn(new Action_Scale_To(0.4f, 0.2f), new Action_Fade_Out(0.4f), nullptr));
    // The ship blinks three times.
    ship_->run_action(new Action_Sequence(new Action_Fade_Out(0.08f), new Action_Fade_In(0.08f), new Action_Fade_Out(0.08f),
                                          new Action_Fade_In(0.08f), new Action_Fade_Out(0.08f), new Action_Fade_In(0.08f),
                                          nullptr));
    if (lives_left_ == 0) end_round("Game over");
}

void Game_Scene::end_round(const char* why) {
    // Stops steering, spawning and hit tests in update, while actions keep running.
    playing_ = false;
    char text[64];
    std::snprintf(text, sizeof text, "%s - %d", why, score_);
    banner_->set_text(text);
    // Drops what may be left of the "Go!" sequence, so its fade-out can't work against the new
    // fade-in.
    banner_->remove_all_action();
    banner_->run_action(new Action_Sequence(new Action_Fade_In(0.3f), new Action_Delay(2.5f),
                                            new Action_Func(&on_round_over_, 0), nullptr));
}

void Game_Scene::round_over(Entity*, unsigned int) { screens_.show_menu(); }

// Input only moves the target; the ship follows it at a limited speed, so a mouse jump doesn't
// teleport it.
void Game_Scene::steer(float seconds) {
    if (left_held_) target_x_ -= key_speed * seconds;
    if (right_held_) target_x_ += key_speed * seconds;
    // A pad steers like the arrows, as far as the stick is pushed.
    const float pad = pad_steering();
    if (pad != 0) target_x_ += key_speed * pad * seconds;
    // The mouse can put the target at the window's edge; this keeps the ship between 32 and 608.
    target_x_ = std::clamp(target_x_, 32.0f, screen_width - 32);
    const float gap = target_x_ - ship_x_;
    // At 0.02 seconds a frame the ship moves at most 10.4 pixels. A smaller gap is closed exactly,
    // so it never overshoots.
    const float step = std::clamp(gap, -ship_max_speed * seconds, ship_max_speed * seconds);
    ship_x_ += step;
    // A frame of zero length would divide by zero. The speed also sets the lean, which reaches
    // 0.25 at full speed.
    ship_speed_ = seconds > 0 ? step / seconds : 0;
    ship_->set_position(Point(ship_x_, ship_y));
    // Lean into the movement.
    ship_->set_rotation(ship_speed_ / ship_max_speed * 0.25f);
}

void Game_Scene::update(float seconds) {
    // Start on a pad pauses, as P does.
    if (playing_ && pad_pressed(GB_START)) screens_.pause_game();
    if (playing_) {
        steer(seconds);
        time_left_ -= seconds;
        star_timer_ -= seconds;
        meteor_timer_ -= seconds;
        // The sky gets busier as the round goes on.
        const float pace = 1.0f + (round_seconds - time_left_) / round_seconds;
        if (star_timer_ <= 0) {
            spawn(true);
            // Adding instead of assigning carries the overshoot into the next interval. Halfway
            // through the round pace is 1.5, so a timer at -0.01 becomes 0.39.
            star_timer_ += 0.6f / pace;
        }
        if (meteor_timer_ <= 0) {
            spawn(false);
            meteor_timer_ += 1.4f / pace;
        }
        for (Faller& f : fallers_) {
            if (!f.active) continue;
            const Point p = f.sprite->position();
            const float reach = f.star ? 14.0f : 15.0f;
            // The test is an ellipse around the ship, 42 by 30 for a star. A star 21 across and 15
            // up gives 0.25 + 0.25 = 0.5, which is below 1 and so a catch.
            const float dx = (p.x - ship_x_) / (28 + reach), dy = (p.y - ship_y) / (16 + reach);
            if (dx * dx + dy * dy < 1) {
                if (f.star)
                    catch_star(f);
                else
                    hit_meteor(f);
                // After the last life, another hit in the same frame would take lives_left_ below
                // zero and index outside hearts_.
                if (!playing_) break;
            }
        }
        // playing_ is tested again because a meteor may just have ended the round.
        if (playing_ && time_left_ <= 0) {
            time_left_ = 0;
            end_round("Time up");
        }
        show_hud();
    }
    // Outside the playing_ block, so the shake from the final hit still dies away.
    if (shake_ > 0) {
        shake_ = std::max(0.0f, shake_ - seconds);
        const float amount = 8 * shake_;
        field_->set_position(Point(amount * std::sin(shake_ * 90), amount * std::cos(shake_ * 70)));
    } else {
        field_->set_position(Point(0, 0));
    }
    // Has to run after the round is over too: the banner's sequence needs it to get to round_over.
    Scene::update(seconds);
}

void Game_Scene::on_key_down(Key_Code key) {
    // Only notes that the key is down; steer turns that into movement scaled by the frame time.
    if (key == KC_LEFT) left_held_ = true;
    if (key == KC_RIGHT) right_held_ = true;
    if ((key == KC_P || key == KC_ESCAPE) && playing_) screens_.pause_game();
}

void Game_Scene::on_key_up(Key_Code key) {
    if (key == KC_LEFT) left_held_ = false;
    if (key == KC_RIGHT) right_held_ = false;
}

void Game_Scene::on_mouse_move(const Point& point) { target_x_ = point.x; }

}  // namespace demo
