#pragma once

#include "VemoActionInterval.h"

namespace vemo {

// Two interval actions one after the other; sequences nest these on the left.
// Each half starts only when its time comes, so it reads its start values from
// the entity as the first half left it.
class Action_Sequence_Pair : public Action_Interval {
public:
    Action_Sequence_Pair(Action_Interval* first, Action_Interval* second);
    Action_Sequence_Pair(const Action_Sequence_Pair&) = delete;
    Action_Sequence_Pair& operator=(const Action_Sequence_Pair&) = delete;
    virtual ~Action_Sequence_Pair();

    virtual void start_with_target(Entity* target) override;
    virtual void stop() override;
    virtual void update(float t) override;

    float split() const { return split_; }
    Action_Interval* first() const { return first_; }
    Action_Interval* second() const { return second_; }

private:
    float split_;
    int last_;  // -1 no half run since the start, 0 first half, 1 second half
    Action_Interval* first_;
    Action_Interval* second_;
};

// Stops both halves of a pair and then the pair itself.
void stop_pair(Action_Interval* first, Action_Interval* second);

}  // namespace vemo
