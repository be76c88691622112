#pragma once

#include "VemoExport.h"

#include "VemoPrerequisites.h"

namespace vemo {

// A timed operation on one entity, its target. Protocol: start_with_target once
// with a valid entity, then step once per frame while not done; stop may end it
// early and a new start runs it anew.
class VEMO_API Action {
public:
    Action() : tag_(0), pause_(false), data_(0), target_(nullptr) {}
    Action(const Action&) = default;
    Action& operator=(const Action&) = default;
    virtual ~Action() {}

    virtual void start_with_target(Entity* target);
    virtual bool is_done();
    virtual void stop();
    virtual void step(float dt);
    virtual void update(float t);
    virtual float get_speed() const;
    virtual void set_speed(float speed);

    int get_tag() const { return tag_; }
    void set_tag(int tag) { tag_ = tag; }
    unsigned int get_data() const { return data_; }
    void set_data(unsigned int data) { data_ = data; }
    bool is_pause() const { return pause_; }
    void set_pause(bool pause) { pause_ = pause; }
    void pause() { pause_ = true; }
    void resume() { pause_ = false; }
    Entity* target() const { return target_; }

protected:
    int tag_;
    bool pause_;
    unsigned int data_;
    Entity* target_;
};

}  // namespace vemo
