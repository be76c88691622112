#pragma once

#include "VemoActionInterval.h"

namespace vemo {

// Two interval actions side by side; the shorter is padded with a delay so both
// see their time run from 0 to 1.
class Action_Spawn_Pair : public Action_Interval {
public:
    Action_Spawn_Pair(Action_Interval* first, Action_Interval* second);
    Action_Spawn_Pair(const Action_Spawn_Pair&) = delete;
    Action_Spawn_Pair& operator=(const Action_Spawn_Pair&) = delete;
    virtual ~Action_Spawn_Pair();

    virtual void start_with_target(Entity* target) override;
    virtual void stop() override;
    virtual void update(float t) override;

    Action_Interval* first() const { return first_; }
    Action_Interval* second() const { return second_; }

private:
    Action_Interval* first_;
    Action_Interval* second_;
};

}  // namespace vemo
