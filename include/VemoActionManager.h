#pragma once

#include "VemoExport.h"

#include <unordered_map>
#include <vector>

#include "VemoPrerequisites.h"

namespace vemo {

// Owns the running actions of one scene and steps them once per frame, in the
// order they were added. Every change is deferred to the start of the next
// update, so actions and their callbacks may add and remove actions while the
// manager is stepping.
class VEMO_API Action_Manager {
public:
    Action_Manager();
    Action_Manager(const Action_Manager&) = delete;
    Action_Manager& operator=(const Action_Manager&) = delete;
    virtual ~Action_Manager();

    // Gives the action its id, starts it on the target at once and files it at
    // the next update. The manager owns it from then on.
    void add_action(Action* action, Entity* target, bool paused);
    Action* get_action(int id);
    void remove_action(int id);
    void remove_all_action(Entity* target);
    void pause_target(Entity* target);
    void resume_targer(Entity* target);
    int number_of_actions(Entity* target);
    void update(float dt);

protected:
    // The next id; one counter for the whole process.
    unsigned int tag_factory();
    void prepare();

private:
    struct Filed {
        unsigned int id;
        Action* action;
        bool queued;  // already among the removals
        Entity* filed_for;  // its target when filed: its key in by_target_
    };
    // The filed entry of an id, or null.
    Filed* find(unsigned int id);
    // Calls f with each filed entry whose action's target is target, in id order.
    template <class F>
    void for_each_of(Entity* target, F f);

    std::vector<Action*> removals_;
    std::vector<Action*> additions_;
    // The filed actions, in ascending id order.
    std::vector<Filed> actions_;
    // The ids filed per target, ascending: the per-entity calls stay cheap
    // when every entity of a large scene removes its actions.
    std::unordered_map<Entity*, std::vector<unsigned int>> by_target_;
};

}  // namespace vemo
