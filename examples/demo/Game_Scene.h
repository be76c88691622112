// The game: steer the ship along the moon's surface, catch falling stars
// for points and dodge the meteors, against the clock. Everything that
// moves is an animated sprite driven by actions; the scene only spawns,
// steers and checks for catches.
#pragma once

#include <Vemo.h>

#include <cstdint>
#include <vector>

#include "Demo_Kit.h"

namespace demo {

class Screens;

class Game_Scene : public vemo::Scene {
public:
    static constexpr int round_seconds = 40;
    static constexpr int lives = 3;

    explicit Game_Scene(Screens& screens);

    // Each time the game comes on (not when it comes back from the pause
    // screen) a fresh round starts. Actions started on entities that have
    // not entered yet would start paused, so the round starts after entering.
    void enter() override;
    void update(float seconds) override;
    void on_key_down(vemo::Key_Code key) override;
    void on_key_up(vemo::Key_Code key) override;
    void on_mouse_move(const vemo::Point& point) override;

    int score() const { return score_; }

private:
    // Clears the field and starts a fresh round.
    void new_round();

    // A sprite that falls from the sky: a star or a meteor, reused from a pool.
    struct Faller {
        vemo::Sprite* sprite;
        bool star;
        bool active;
        int motion;  // tag of the action moving it
    };

    void spawn(bool star);
    void retire(Faller& faller);
    void catch_star(Faller& faller);
    void hit_meteor(Faller& faller);
    void end_round(const char* why);
    void show_hud();
    void steer(float seconds);

    // Action callbacks.
    void fell_out(vemo::Entity* sprite, unsigned int index);
    void round_over(vemo::Entity*, unsigned int);

    Screens& screens_;
    vemo::Layer* field_;
    vemo::Sprite* ship_;
    std::vector<Faller> fallers_;
    std::vector<vemo::Sprite*> bursts_;
    std::vector<vemo::Label*> points_;
    std::vector<vemo::Sprite*> hearts_;
    vemo::Label* score_label_;
    vemo::Label* time_label_;
    vemo::Label* banner_;

    int score_ = 0;
    int lives_left_ = lives;
    float time_left_ = round_seconds;
    bool playing_ = false;
    float star_timer_ = 0;
    float meteor_timer_ = 0;
    float shake_ = 0;
    float ship_x_ = 320;
    float target_x_ = 320;
    float ship_speed_ = 0;
    bool left_held_ = false;
    bool right_held_ = false;
    unsigned next_burst_ = 0;
    unsigned next_points_ = 0;
    std::uint32_t random_ = 12345;

    Action_Slot<Game_Scene> on_fell_out_;
    Action_Slot<Game_Scene> on_round_over_;
};

}  // namespace demo
