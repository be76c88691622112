#include "VemoActionManager.h"

#include <algorithm>

#include "VemoAction.h"
#include "VemoException.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoActionManager";

// Ids for every manager of the process, so they never repeat across scenes.
unsigned int id_counter = 0;

inline void prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}
}  // namespace

Action_Manager::Action_Manager() {}

Action_Manager::~Action_Manager() {
    // The removals are all among the filed actions.
    for (Filed& entry : actions_) delete entry.action;
    for (Action* action : additions_) delete action;
}

unsigned int Action_Manager::tag_factory() { return ++id_counter; }

Action_Manager::Filed* Action_Manager::find(unsigned int id) {
    auto it = std::lower_bound(actions_.begin(), actions_.end(), id,
                               [](const Filed& entry, unsigned int key) { return entry.id < key; });
    if (it == actions_.end() || it->id != id) return nullptr;
    return &*it;
}

void Action_Manager::add_action(Action* action, Entity* target, bool paused) {
    const unsigned int id = tag_factory();
    if (find(id) != nullptr) throw scene_error("action id is in manager !", __LINE__, source_file);
    action->set_tag(static_cast<int>(id));
    action->set_pause(paused);
    // Started at once: an instant action has its whole effect here.
    action->start_with_target(target);
    additions_.push_back(action);
}

Action* Action_Manager::get_action(int id) {
    Filed* entry = find(static_cast<unsigned int>(id));
    if (entry == nullptr) throw scene_error("action not find", __LINE__, source_file);
    return entry->action;
}

void Action_Manager::remove_action(int id) {
    // An action added since the last update is not filed yet and so not removed.
    Filed* entry = find(static_cast<unsigned int>(id));
    if (entry != nullptr && !entry->queued) {
        entry->queued = true;
        removals_.push_back(entry->action);
    }
}

// A filed action's target only ever changes to null (when it stops), so the
// ids filed under the target are the candidates; each is checked again. Null
// is every stopped action's target: those take the whole walk.
template <class F>
void Action_Manager::for_each_of(Entity* target, F f) {
    if (target == nullptr) {
        for (Filed& entry : actions_) {
            if (entry.action->target() == nullptr) f(entry);
        }
        return;
    }
    const auto it = by_target_.find(target);
    if (it == by_target_.end()) return;
    for (unsigned int id : it->second) {
        Filed* entry = find(id);
        if (entry != nullptr && entry->action->target() == target) f(*entry);
    }
}

void Action_Manager::remove_all_action(Entity* target) {
    for_each_of(target, [this](Filed& entry) {
        if (!entry.queued) {
            entry.queued = true;
            removals_.push_back(entry.action);
        }
    });
}

void Action_Manager::pause_target(Entity* target) {
    for_each_of(target, [](Filed& entry) { entry.action->pause(); });
}

void Action_Manager::resume_targer(Entity* target) {
    for_each_of(target, [](Filed& entry) { entry.action->resume(); });
}

int Action_Manager::number_of_actions(Entity* target) {
    int count = 0;
    for_each_of(target, [&count](Filed&) { ++count; });
    return count;
}

void Action_Manager::prepare() {
    if (!removals_.empty()) {
        for (std::size_t i = 0; i < removals_.size(); ++i) delete removals_[i];
        removals_.clear();
        for (const Filed& entry : actions_) {
            if (!entry.queued) continue;
            const auto it = by_target_.find(entry.filed_for);
            if (it == by_target_.end()) continue;
            std::vector<unsigned int>& ids = it->second;
            const auto id = std::lower_bound(ids.begin(), ids.end(), entry.id);
            if (id != ids.end() && *id == entry.id) ids.erase(id);
            if (ids.empty()) by_target_.erase(it);
        }
        actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [](const Filed& entry) { return entry.queued; }),
                       actions_.end());
    }
    for (std::size_t i = 0; i < additions_.size(); ++i) {
        Action* action = additions_[i];
        const Filed entry = {static_cast<unsigned int>(action->get_tag()), action, false, action->target()};
        // Ids grow, so filing is almost always an append.
        if (actions_.empty() || actions_.back().id < entry.id) {
            actions_.push_back(entry);
        } else {
            auto it = std::lower_bound(actions_.begin(), actions_.end(), entry.id,
                                       [](const Filed& e, unsigned int key) { return e.id < key; });
            if (it != actions_.end() && it->id == entry.id) {
                // The filed action keeps the id; the newcomer is still ours to free.
                delete action;
                continue;
            }
            actions_.insert(it, entry);
        }
        std::vector<unsigned int>& ids = by_target_[entry.filed_for];
        ids.insert(std::upper_bound(ids.begin(), ids.end(), entry.id), entry.id);
    }
    additions_.clear();
}

void Action_Manager::update(float dt) {
    prepare();
    // Nothing called from a step can change the filed list: additions and
    // removals only queue. Indexing keeps the walk valid regardless.
    const std::size_t count = actions_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Large sets are bound by memory: fetch the actions and their targets
        // a few steps ahead.
        if (i + 8 < count) prefetch(actions_[i + 8].action);
        if (i + 4 < count) prefetch(actions_[i + 4].action->target());
        Filed& entry = actions_[i];
        Action* action = entry.action;
        if (action->is_done()) {
            if (!entry.queued) {
                entry.queued = true;
                removals_.push_back(action);
            }
        } else if (!action->is_pause()) {
            action->step(dt);
        }
    }
}

}  // namespace vemo
