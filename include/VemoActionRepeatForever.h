#pragma once

#include "VemoExport.h"

#include "VemoAction.h"

namespace vemo {

// Restarts an action each time it finishes, until stopped or removed. Owns it.
class VEMO_API Action_Repeat_Forever : public Action {
public:
    explicit Action_Repeat_Forever(Action* action);
    Action_Repeat_Forever(const Action_Repeat_Forever&) = delete;
    Action_Repeat_Forever& operator=(const Action_Repeat_Forever&) = delete;
    virtual ~Action_Repeat_Forever();

    virtual void start_with_target(Entity* target) override;
    virtual bool is_done() override;
    virtual void stop() override;
    virtual void step(float dt) override;

    Action* inner() const { return inner_; }

protected:
    bool done_;
    Action* inner_;
};

}  // namespace vemo
