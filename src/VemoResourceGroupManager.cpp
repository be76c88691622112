/*
 * Passes each operation on a named resource group to the registered managers, in key order.
 * Loading runs in one blocking call or in steps: start_load_resources puts a cursor on the first
 * manager, and load_next_resource is then called until it returns false. The cursor is a manager's
 * name, not an iterator, so managers can come and go between steps. Managers are held as plain
 * pointers and are not deleted here.
 */
#include "VemoResourceGroupManager.h"

#include "VemoDiagnostics.h"

#include "VemoResourceManager.h"
#include "VemoResourceProvider.h"
#include "VemoRoot.h"

namespace vemo {

Resource_Group_Manager::Resource_Group_Manager() : cursor_valid_(false) {}

Resource_Group_Manager::Resource_Group_Manager(const Resource_Group_Manager& other)
    : Singleton<Resource_Group_Manager>(),
      loading_group_(other.loading_group_),
      managers_(other.managers_),
      cursor_valid_(other.cursor_valid_),
      cursor_name_(other.cursor_name_) {}

Resource_Group_Manager& Resource_Group_Manager::operator=(const Resource_Group_Manager& other) {
    loading_group_ = other.loading_group_;
    managers_ = other.managers_;
    cursor_valid_ = other.cursor_valid_;
    cursor_name_ = other.cursor_name_;
    return *this;
}

Resource_Group_Manager::~Resource_Group_Manager() {
    managers_.clear();
    loading_group_.clear();
}

void Resource_Group_Manager::register_resource_manager(const std::string& name, Resource_Manager* manager) {
    // A name registered twice keeps the later manager. The pointer has to stay valid until it is
    // unregistered.
    managers_[name] = manager;
}

void Resource_Group_Manager::unregister_resource_manager(const std::string& name) { managers_.erase(name); }

void Resource_Group_Manager::declare_resource_group(const std::string& group, const std::string& directory) {
    Root::singleton()->resource_provider()->set_resource_group_directory(group, directory);
    Diagnostics::group_declared(group, directory);
    // Reaches the managers registered by now; one added later does not get the group from this
    // call.
    for (auto& entry : managers_) entry.second->declare_resource_group(group);
}

void Resource_Group_Manager::undeclare_resource_group(const std::string& group) {
    for (auto& entry : managers_) entry.second->undeclare_resource_group(group);
}

void Resource_Group_Manager::initialise_resource_group(const std::string& group) {
    for (auto& entry : managers_) entry.second->initialise_resource_group(group);
}

void Resource_Group_Manager::destroy_resource_group(const std::string& group) {
    for (auto& entry : managers_) entry.second->destroy_resource_group(group);
}

void Resource_Group_Manager::unload_resource_group(const std::string& group) {
    for (auto& entry : managers_) entry.second->unload_resource_group(group);
}

void Resource_Group_Manager::load_resource_group(const std::string& group) {
    start_load_resources(group);
    while (load_next_resource()) {
    }
}

void Resource_Group_Manager::advance_cursor(const std::string* after) {
    // upper_bound works even if the name in after has been unregistered: with A and C left,
    // advancing from B lands on C.
    auto it = after ? managers_.upper_bound(*after) : managers_.begin();
    if (it == managers_.end()) {
        cursor_valid_ = false;
        return;
    }
    cursor_valid_ = true;
    cursor_name_ = it->first;
    // Each manager must be started before its first load step, because
    // Resource_Manager::load_next_resource throws otherwise.
    it->second->start_load_resources(loading_group_);
}

void Resource_Group_Manager::start_load_resources(const std::string& group) {
    loading_group_ = group;
    advance_cursor(nullptr);
}

bool Resource_Group_Manager::load_next_resource() {
    if (!cursor_valid_) return false;
    auto it = managers_.find(cursor_name_);
    // A manager unregistered while it was loading counts as finished.
    if (it != managers_.end() && it->second->load_next_resource()) return true;
    // A copy, because advance_cursor assigns cursor_name_ while it still holds the pointer it was
    // given.
    const std::string finished = cursor_name_;
    advance_cursor(&finished);
    // True although this step loaded nothing; the next call reports the end. Two managers with one
    // resource each take five calls: load, move on, load, move on, false.
    return true;
}

int Resource_Group_Manager::number_resource(const std::string& group) {
    int total = 0;
    for (auto& entry : managers_) total += entry.second->number_resource(group);
    return total;
}

bool Resource_Group_Manager::is_declared_resource_group(const std::string& group) {
    // One manager without the group makes the answer false; with no managers the loop is skipped
    // and the answer is true. The two checks below work the same way.
    for (auto& entry : managers_) {
        if (!entry.second->is_declared_resource_group(group)) return false;
    }
    return true;
}

bool Resource_Group_Manager::is_initialise_resource_group(const std::string& group) {
    for (auto& entry : managers_) {
        if (!entry.second->is_initialise_resource_group(group)) return false;
    }
    return true;
}

bool Resource_Group_Manager::is_loaded_resource_group(const std::string& group) {
    for (auto& entry : managers_) {
        if (!entry.second->is_loaded_resource_group(group)) return false;
    }
    return true;
}

}  // namespace vemo
