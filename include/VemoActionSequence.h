#pragma once

#include "VemoExport.h"

#include "VemoActionInterval.h"

namespace vemo {

// Runs interval actions one after another. The list is ended by a null pointer
// and holds at least one action; the sequence owns them all.
class VEMO_API Action_Sequence : public Action_Interval {
public:
    Action_Sequence(Action* first, ...);
    // Shares its inner actions: never copied.
    Action_Sequence(const Action_Sequence&) = delete;
    Action_Sequence& operator=(const Action_Sequence&) = delete;
    virtual ~Action_Sequence();

    virtual void start_with_target(Entity* target) override;
    virtual void stop() override;
    virtual void update(float t) override;

    // The action built from the list: the first one alone, or nested pairs.
    Action_Interval* inner() const { return inner_; }

protected:
    Action_Interval* inner_;
};

}  // namespace vemo
