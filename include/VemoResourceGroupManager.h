#pragma once

#include "VemoExport.h"

#include <map>
#include <string>

#include "VemoPrerequisites.h"
#include "VemoSingleton.h"
#include "VemoUtility.h"

namespace vemo {

// Applies every group operation to all registered resource managers, visiting
// them in the order of their registered names (shorter names first, then
// bytewise): with the engine's names, music, sound, figure, imageset, font.
// The first error a manager throws ends the operation; the managers before it
// keep what they did.
class VEMO_API Resource_Group_Manager : public Singleton<Resource_Group_Manager> {
public:
    using Manager_Map = std::map<std::string, Resource_Manager*, vemo_utility::fast_less_compare>;

    Resource_Group_Manager();
    // A copy refers to the same managers and becomes the singleton.
    Resource_Group_Manager(const Resource_Group_Manager& other);
    Resource_Group_Manager& operator=(const Resource_Group_Manager& other);
    // Deletes no manager.
    virtual ~Resource_Group_Manager();

    static Resource_Group_Manager* singleton() { return Singleton<Resource_Group_Manager>::singleton(); }

    // Replaces a manager registered under the same name. Not owned.
    void register_resource_manager(const std::string& name, Resource_Manager* manager);
    void unregister_resource_manager(const std::string& name);

    // Sets the group's directory in Root's resource provider, then declares the
    // group in every manager.
    void declare_resource_group(const std::string& group, const std::string& directory);
    void undeclare_resource_group(const std::string& group);
    void initialise_resource_group(const std::string& group);
    void destroy_resource_group(const std::string& group);
    void unload_resource_group(const std::string& group);
    void load_resource_group(const std::string& group);

    // Loading screens: number_resource(group) gives N; after
    // start_load_resources(group), load_next_resource returns true N + M times
    // (M managers: one extra step as each finishes), then false. Before any
    // start it returns false.
    void start_load_resources(const std::string& group);
    bool load_next_resource();

    int number_resource(const std::string& group);
    // True only when every manager answers true.
    bool is_declared_resource_group(const std::string& group);
    bool is_initialise_resource_group(const std::string& group);
    bool is_loaded_resource_group(const std::string& group);

private:
    // Moves the cursor to the first manager named after name (or the first of
    // all) and starts it loading.
    void advance_cursor(const std::string* after);

    std::string loading_group_;
    Manager_Map managers_;
    // The cursor is the registered name of the manager loading now, so that
    // unregistering managers between steps cannot leave it dangling.
    bool cursor_valid_;
    std::string cursor_name_;
};

}  // namespace vemo
