#pragma once

#include "VemoExport.h"

#include "VemoActionInterval.h"

namespace vemo {

// Runs interval actions side by side; shorter ones are padded with a delay so
// all of them see their time run from 0 to 1. The list is ended by a null
// pointer and holds at least one action; the spawn owns them all.
class VEMO_API Action_Spawn : public Action_Interval {
public:
    Action_Spawn(Action* first, ...);
    Action_Spawn(const Action_Spawn&) = delete;
    Action_Spawn& operator=(const Action_Spawn&) = delete;
    virtual ~Action_Spawn();

    virtual void start_with_target(Entity* target) override;
    virtual void stop() override;
    virtual void update(float t) override;

    Action_Interval* inner() const { return inner_; }

protected:
    Action_Interval* inner_;
};

}  // namespace vemo
