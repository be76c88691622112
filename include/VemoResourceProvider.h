#pragma once

#include "VemoExport.h"

#include <map>
#include <string>
#include <vector>

#include "VemoPrerequisites.h"
#include "VemoUtility.h"

namespace vemo {


// The source of every file the engine reads: maps resource groups to
// directories, reads whole files and lists a group's files by pattern.
class VEMO_API Resource_Provider {
public:
    using Directory_Map = std::map<std::string, std::string, vemo_utility::fast_less_compare>;

    Resource_Provider() = default;
    Resource_Provider(const Resource_Provider&) = default;
    Resource_Provider& operator=(const Resource_Provider&) = default;
    virtual ~Resource_Provider();

    // Reads the whole file (relative to the group's directory) into container.
    virtual void load_raw_data_container(const std::string& filename, Raw_Data_Container& container,
                                         const std::string& resource_group) = 0;
    // Releases what load_raw_data_container filled. The base does nothing.
    virtual void unload_raw_data_container(Raw_Data_Container& container);

    // An empty directory is ignored; a slash is appended unless the directory
    // already ends in a slash or a backslash.
    virtual void set_resource_group_directory(const std::string& group, const std::string& directory);
    // The group's directory; a group without one gets an empty entry.
    virtual const std::string& get_resource_group_directory(const std::string& group);
    virtual void clear_resource_group_directory(const std::string& group);

    // Appends the bare names of the group directory's files matching pattern
    // (`*` and `?`) to out; returns how many were appended.
    virtual unsigned get_resource_group_file_names(std::vector<std::string>& out, const std::string& pattern,
                                                   const std::string& resource_group) = 0;

protected:
    Directory_Map group_directories_;
};

}  // namespace vemo
