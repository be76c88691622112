#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoEntity.h"
#include "VemoPrerequisites.h"
#include "VemoRect.h"

namespace vemo {

// An entity that shows one plate of a figure at a time and plays the figure's
// animations as actions. Drawn as one quad, scaled, turned and flipped about
// its hot point.
class VEMO_API Sprite : public Entity {
public:
    Sprite(const std::string& name, Scene* creator);
    virtual ~Sprite();

    // The bound box recorded by set_figure; it does not follow later moves.
    virtual Rect get_boundbox() override;
    virtual void enter() override;
    virtual void exit() override;
    virtual void update(float seconds) override;
    virtual void draw() override;

    virtual Figure* get_figure() const;
    // Takes the figure's size; the displayed plate stays as it was.
    virtual void set_figure(Figure* figure);
    virtual bool is_plate_displayed(const std::string& plate) const;
    virtual const std::string& get_displayed_plate() const;
    virtual void set_displayed_plate(const std::string& plate);
    // A new instance owned by the caller.
    virtual Animation_Instance* animation_instance(const std::string& animation, bool restore);
    virtual bool is_animation_played(const std::string& animation) const;
    virtual const std::string& get_play_animation() const;
    // Stops the animation before, then runs this one (looped: forever).
    virtual void play_animation(const std::string& animation, bool restore, bool loop);
    // Asks the action manager to remove the animation; the plate shown stays.
    virtual void stop_animation();
    virtual Image* get_displayed_image() const;

protected:
    Image* displayed_image_;
    // Owned by the action manager, which may have deleted it already: only its
    // id is used to remove it.
    Action* animation_action_;
    int animation_tag_;
    std::string displayed_plate_;
    std::string play_animation_;
    Figure* figure_;
    Rect boundbox_;
};

}  // namespace vemo
