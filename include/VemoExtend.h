#pragma once

#include "VemoExport.h"

#include "VemoPrerequisites.h"

namespace vemo {

// A tag a game hangs on an entity: a group, a mask and the entity it tags.
// The engine attaches no meaning to group and mask.
class VEMO_API Extend {
public:
    Extend() : group_(-1), mask_(0), entity_(nullptr) {}
    Extend(const Extend&) = default;
    Extend& operator=(const Extend&) = default;
    virtual ~Extend() {}

    virtual int get_group() const { return group_; }
    virtual void set_group(int group) { group_ = group; }
    virtual int get_mask() const { return mask_; }
    virtual void set_mask(int mask) { mask_ = mask; }
    virtual Entity* get_entity() const { return entity_; }
    virtual void set_entity(Entity* entity) { entity_ = entity; }

protected:
    int group_;
    int mask_;
    Entity* entity_;
};

}  // namespace vemo
