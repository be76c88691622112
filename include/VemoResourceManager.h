#pragma once

#include "VemoExport.h"

#include <map>
#include <string>
#include <unordered_set>

#include "VemoPrerequisites.h"
#include "VemoUtility.h"

namespace vemo {

// Resources by name, in the engine's name order.
using Resource_Map = std::map<std::string, Resource*, vemo_utility::fast_less_compare>;
// The resource table of each declared group, by group name.
using Resource_Group_Map = std::map<std::string, Resource_Map, vemo_utility::fast_less_compare>;

// Base of the per-type resource managers. A subclass sets its type name and
// definition-file pattern and implements create_resource_impl; the base finds
// a group's files through the resource provider, creates one resource per file
// and loads, unloads and destroys them group by group.
//
// The manager owns every resource it created: destroy_resource_group deletes a
// group's resources, and the destructor deletes whatever is left (resources of
// undeclared groups and resources replaced by initialising a group again
// included). Subclasses must not delete them.
class VEMO_API Resource_Manager {
public:
    Resource_Manager();
    // A copy refers to the same resources but owns none of them: only the
    // original deletes them.
    Resource_Manager(const Resource_Manager& other);
    Resource_Manager& operator=(const Resource_Manager& other);
    // Unloads every resource in name order, then deletes them.
    virtual ~Resource_Manager();

    // Throws resource_error when the group is already declared.
    virtual void declare_resource_group(const std::string& group);
    // Forgets the group's table; its resources stay, by name. Absent group ignored.
    virtual void undeclare_resource_group(const std::string& group);
    // Creates one resource per definition file of the group, in the byte order
    // of the file names. If a file fails, the tables are left as they were
    // before the call and the error passes on, so the group can be initialised
    // again once the file is mended.
    virtual void initialise_resource_group(const std::string& group);
    // Unprepares and deletes the group's resources; the group stays declared.
    virtual void destroy_resource_group(const std::string& group);
    // Loads every resource of the group (declaring the group if it is not).
    virtual void load_resource_group(const std::string& group);
    virtual void unload_resource_group(const std::string& group);
    // Step-by-step loading: start, then one resource per load_next_resource
    // call until it returns false. Destroying or undeclaring the group being
    // loaded ends the steps (load_next_resource then returns false).
    virtual void start_load_resources(const std::string& group);
    virtual bool load_next_resource();
    virtual bool is_declared_resource_group(const std::string& group);
    // Keep no record: true for any name.
    virtual bool is_initialise_resource_group(const std::string& group);
    virtual bool is_loaded_resource_group(const std::string& group);
    virtual int number_resource(const std::string& group);
    // Creates a resource through create_resource_impl without entering it anywhere.
    virtual Resource* create_resource(const std::string& filename, const std::string& group);
    // Throws resource_error for an unknown name.
    virtual Resource* get_resource(const std::string& name);
    virtual bool is_loaded_resource(const std::string& name);
    // Unknown names are ignored.
    virtual void load_resource(const std::string& name);
    virtual void unload_resource(const std::string& name);
    virtual void unload_all_resource();
    // destroy_resource_group for every declared group.
    virtual void destroy_all_resource();

    const std::string& get_resource_type() const { return resource_type_; }
    const std::string& get_file_pattern() const { return file_pattern_; }

protected:
    // Parses the definition file and returns the new resource, or null if the
    // file defined none.
    virtual Resource* create_resource_impl(const std::string& filename, const std::string& group) = 0;

    // Set by the subclass constructor, e.g. "imageset" and "*.imageset".
    std::string resource_type_;
    std::string file_pattern_;
    std::string loading_group_;
    Resource_Map resources_;
    Resource_Group_Map groups_;

private:
    // Unprepares and deletes r if this manager owns it.
    void delete_resource(Resource* r);
    // Deletes owned resources that no table refers to any more.
    void delete_unreferenced(const std::unordered_set<Resource*>& candidates);

    // The step-by-step position, kept by name so it stays valid whatever
    // happens to the tables between steps.
    bool loading_started_;
    bool loading_at_end_;
    std::string loading_next_;
    // Every resource this manager created and has not deleted yet.
    std::unordered_set<Resource*> owned_;
};

}  // namespace vemo
