#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoActionInterval.h"
#include "VemoPrerequisites.h"

namespace vemo {

// Plays an animation on a sprite as an interval action: each update shows the
// plate of the key frame due at that time. Its target must be a Sprite.
class VEMO_API Animation_Instance : public Action_Interval {
public:
    // restore: stop() puts back the plate shown when the instance started.
    Animation_Instance(Animation* animation, bool restore);
    Animation_Instance(const Animation_Instance&) = default;
    Animation_Instance& operator=(const Animation_Instance&) = default;
    virtual ~Animation_Instance();

    virtual void start_with_target(Entity* sprite) override;
    virtual void stop() override;
    virtual void update(float t) override;

    Animation* get_animation() const { return animation_; }

private:
    bool restore_;
    std::string saved_plate_;
    Animation* animation_;
};

}  // namespace vemo
