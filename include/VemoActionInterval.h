#pragma once

#include "VemoExport.h"

#include "VemoAction.h"

namespace vemo {

// An action with a length in seconds. Each step adds dt times the speed to the
// elapsed time and updates with elapsed / duration, held at 1 from the end on.
class VEMO_API Action_Interval : public Action {
public:
    explicit Action_Interval(float duration);
    Action_Interval(const Action_Interval&) = default;
    Action_Interval& operator=(const Action_Interval&) = default;

    virtual void start_with_target(Entity* target) override;
    virtual bool is_done() override;
    virtual void stop() override;
    virtual void step(float dt) override;
    virtual void set_speed(float speed) override;
    virtual float duration() const;
    virtual void set_duration(float duration);
    // The factor set by set_speed (get_speed stays 1).
    virtual float speed() const;

protected:
    // The time keeping shared by every start: elapsed 0, not stopped, target set.
    void start_interval(Entity* target) {
        elapsed_ = 0.0f;
        stopped_ = false;
        target_ = target;
    }

    float duration_;
    float elapsed_;
    bool stopped_;
    float speed_;
};

}  // namespace vemo
