/*
 * Creates resources from the files of a group, owns them and finds them by name. groups_ holds a
 * name table per group, resources_ one table across groups, and owned_ the objects this manager
 * has to delete. initialise_resource_group fills all three and destroy_resource_group takes a
 * group's entries out again; both need the group to be declared. Loading in steps uses a cursor
 * made of a group name and a resource name, which start_load_resources sets and load_next_resource
 * moves on.
 */
#include "VemoResourceManager.h"

#include <vector>

#include "VemoException.h"
#include "VemoResource.h"
#include "VemoResourceProvider.h"
#include "VemoRoot.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoResourceManager";

[[noreturn]] void throw_not_declared(const std::string& group, int line) {
    throw resource_error(group + ": is not declared.", line, source_file);
}
}  // namespace

Resource_Manager::Resource_Manager() : loading_started_(false), loading_at_end_(false) {}

// owned_ is not copied: both managers see the same resources but only the source deletes them. The
// source must outlive the copy, whose destructor still calls unload() on them.
Resource_Manager::Resource_Manager(const Resource_Manager& other)
    : resource_type_(other.resource_type_),
      file_pattern_(other.file_pattern_),
      loading_group_(other.loading_group_),
      resources_(other.resources_),
      groups_(other.groups_),
      loading_started_(other.loading_started_),
      loading_at_end_(other.loading_at_end_),
      loading_next_(other.loading_next_) {}

Resource_Manager& Resource_Manager::operator=(const Resource_Manager& other) {
    if (this != &other) {
        resource_type_ = other.resource_type_;
        file_pattern_ = other.file_pattern_;
        loading_group_ = other.loading_group_;
        resources_ = other.resources_;
        groups_ = other.groups_;
        loading_started_ = other.loading_started_;
        loading_at_end_ = other.loading_at_end_;
        loading_next_ = other.loading_next_;
        // What this manager owned stays owned and is deleted with it.
    }
    return *this;
}

Resource_Manager::~Resource_Manager() {
    // Unloading must come before the deletes, as the tables hold plain pointers to the same
    // objects. The delete loop walks owned_, so resources shared by a copied manager are left
    // alone.
    for (auto& entry : resources_) entry.second->unload();
    resources_.clear();
    groups_.clear();
    for (Resource* r : owned_) {
        r->unprepare();
        delete r;
    }
    owned_.clear();
}

void Resource_Manager::delete_resource(Resource* r) {
    r->unprepare();
    // erase returns 0 for a resource that this manager does not own; such a resource is unprepared
    // but not deleted.
    if (owned_.erase(r) != 0) delete r;
}

// Works by elimination: starts from the candidates this manager owns, strikes out those that
// resources_ or a group table still points to, and deletes the rest.
void Resource_Manager::delete_unreferenced(const std::unordered_set<Resource*>& candidates) {
    if (candidates.empty()) return;
    std::unordered_set<Resource*> doomed;
    for (Resource* r : candidates) {
        if (owned_.count(r) != 0) doomed.insert(r);
    }
    for (auto& entry : resources_) doomed.erase(entry.second);
    for (auto& group : groups_) {
        for (auto& entry : group.second) doomed.erase(entry.second);
    }
    for (Resource* r : doomed) delete_resource(r);
}

void Resource_Manager::declare_resource_group(const std::string& group) {
    if (groups_.find(group) != groups_.end()) {
        throw resource_error(group + ": Could not declare this resource group for exist. ", __LINE__, source_file);
    }
    groups_.emplace(group, Resource_Map());
}

void Resource_Manager::undeclare_resource_group(const std::string& group) {
    auto it = groups_.find(group);
    if (it == groups_.end()) return;
    // Only the group's table goes. Its resources stay in resources_ and owned_, so they can still
    // be found by name.
    groups_.erase(it);
    // Ends a load in progress, so declaring the same group again does not revive the old cursor.
    if (loading_started_ && group == loading_group_) loading_at_end_ = true;
}

// Works as all or nothing: if creating or preparing one resource throws, both tables are put back,
// the new objects are deleted and the exception goes on to the caller.
void Resource_Manager::initialise_resource_group(const std::string& group) {
    auto group_it = groups_.find(group);
    if (group_it == groups_.end()) throw_not_declared(group, __LINE__);

    std::vector<std::string> names;
    Root::singleton()->resource_provider()->get_resource_group_file_names(names, file_pattern_, group);

    // Every table entry this call overwrites, so a failure can put it back.
    struct Undo {
        std::string name;
        Resource* created;
        Resource* previous_in_group;
        Resource* previous_in_resources;
    };
    std::vector<Undo> undo;
    // Room for every name up front, so push_back need not grow the vector once the tables hold new
    // entries.
    undo.reserve(names.size());
    Resource_Map& table = group_it->second;

    try {
        for (const std::string& filename : names) {
            Resource* r = create_resource(filename, group);
            owned_.insert(r);
            const std::string& name = r->get_name();
            // These are references into the tables. A name not seen before yields null, which is
            // how the undo pass tells an added entry from a replaced one.
            Resource*& in_group = table[name];
            Resource*& in_resources = resources_[name];
            // Recorded before the tables are written and before prepare() runs, so a throw from
            // prepare() is undone for this resource too.
            undo.push_back(Undo{name, r, in_group, in_resources});
            in_group = r;
            in_resources = r;
            r->prepare();
        }
    } catch (...) {
        // Runs backwards because a name can occur twice in one call. If A was replaced by B and
        // then by C, undoing C restores B and undoing B restores A; forwards, the table would end
        // with B.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            if (it->previous_in_group) table[it->name] = it->previous_in_group;
            else table.erase(it->name);
            if (it->previous_in_resources) resources_[it->name] = it->previous_in_resources;
            else resources_.erase(it->name);
        }
        // A second pass, so that no table entry still points to an object when it is deleted.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) delete_resource(it->created);
        throw;
    }

    // Objects that a new one replaced and that no table refers to any more.
    std::unordered_set<Resource*> replaced;
    for (const Undo& u : undo) {
        if (u.previous_in_group) replaced.insert(u.previous_in_group);
        if (u.previous_in_resources) replaced.insert(u.previous_in_resources);
    }
    // A replaced object may still be in use: a resource of the same name in another group loses
    // its place in resources_ but stays in its own group's table.
    delete_unreferenced(replaced);
}

Resource* Resource_Manager::create_resource(const std::string& filename, const std::string& group) {
    Resource* r = create_resource_impl(filename, group);
    // Turns a null result into an exception, so initialise_resource_group can use the pointer
    // without a check.
    if (r == nullptr) {
        throw resource_error(filename + " " + group + " create_resource_impl is file failed. ", __LINE__,
                             source_file);
    }
    return r;
}

void Resource_Manager::destroy_resource_group(const std::string& group) {
    auto group_it = groups_.find(group);
    if (group_it == groups_.end()) throw_not_declared(group, __LINE__);

    // Take the table first so nothing can reach a resource while it is deleted.
    Resource_Map table;
    table.swap(group_it->second);
    for (auto& entry : table) {
        resources_.erase(entry.first);
        delete_resource(entry.second);
    }
    // The group stays declared but is now empty, so a load in progress has nothing left to do.
    if (loading_started_ && group == loading_group_) loading_at_end_ = true;
}

void Resource_Manager::destroy_all_resource() {
    // Collect the names first: destroying never removes a group, but keep the
    // walk independent of the table being changed.
    std::vector<std::string> names;
    names.reserve(groups_.size());
    for (auto& group : groups_) names.push_back(group.first);
    for (const std::string& name : names) destroy_resource_group(name);
}

void Resource_Manager::load_resource_group(const std::string& group) {
    start_load_resources(group);
    while (load_next_resource()) {
    }
}

void Resource_Manager::unload_resource_group(const std::string& group) {
    auto group_it = groups_.find(group);
    if (group_it == groups_.end()) throw_not_declared(group, __LINE__);
    for (auto& entry : group_it->second) entry.second->unload();
}

void Resource_Manager::start_load_resources(const std::string& group) {
    loading_group_ = group;
    // Declares a group it does not find.
    Resource_Map& table = groups_[group];
    loading_started_ = true;
    // An empty group is at its end at once, and the first load_next_resource() returns false.
    loading_at_end_ = table.empty();
    loading_next_ = table.empty() ? std::string() : table.begin()->first;
}

bool Resource_Manager::load_next_resource() {
    if (!loading_started_) throw resource_error("current resource map is empty", __LINE__, source_file);
    if (loading_at_end_) return false;

    auto group_it = groups_.find(loading_group_);
    if (group_it == groups_.end()) {
        loading_at_end_ = true;
        return false;
    }
    Resource_Map& table = group_it->second;
    // lower_bound copes with a removed entry: with a and c left and the cursor on b, it picks c.
    auto it = table.lower_bound(loading_next_);
    if (it == table.end()) {
        loading_at_end_ = true;
        return false;
    }
    Resource* r = it->second;
    // Move on before loading, so a failed load does not stop the next step.
    ++it;
    // The end is marked while the last resource is still to be loaded. With a and b, the first
    // call loads a, the second loads b and sets the mark, and the third returns false.
    if (it == table.end()) loading_at_end_ = true;
    else loading_next_ = it->first;
    r->load();
    return true;
}

bool Resource_Manager::is_declared_resource_group(const std::string& group) {
    return groups_.find(group) != groups_.end();
}

bool Resource_Manager::is_initialise_resource_group(const std::string& /*group*/) { return true; }

bool Resource_Manager::is_loaded_resource_group(const std::string& /*group*/) { return true; }

int Resource_Manager::number_resource(const std::string& group) {
    auto group_it = groups_.find(group);
    if (group_it == groups_.end()) throw_not_declared(group, __LINE__);
    // Counts the group's table entries, whether they are loaded or not.
    return static_cast<int>(group_it->second.size());
}

// An unknown name throws here, whereas the three by-name methods below report false or do nothing.
// The caller does not own the returned pointer.
Resource* Resource_Manager::get_resource(const std::string& name) {
    auto it = resources_.find(name);
    if (it == resources_.end()) throw resource_error(name + " resoucre is not exsit.", __LINE__, source_file);
    return it->second;
}

bool Resource_Manager::is_loaded_resource(const std::string& name) {
    auto it = resources_.find(name);
    return it != resources_.end() && it->second->is_loaded();
}

void Resource_Manager::load_resource(const std::string& name) {
    auto it = resources_.find(name);
    if (it != resources_.end()) it->second->load();
}

void Resource_Manager::unload_resource(const std::string& name) {
    auto it = resources_.find(name);
    if (it != resources_.end()) it->second->unload();
}

void Resource_Manager::unload_all_resource() {
    // The entries stay in the tables, so a resource can be loaded again by name.
    for (auto& entry : resources_) entry.second->unload();
}

}  // namespace vemo
