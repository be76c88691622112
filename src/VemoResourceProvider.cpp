/*
 * Maps group names to directories, stored with a trailing separator so that a file name can be
 * appended directly.
 */
#include "VemoResourceProvider.h"

namespace vemo {

Resource_Provider::~Resource_Provider() = default;

void Resource_Provider::unload_raw_data_container(Raw_Data_Container& /*container*/) {}

void Resource_Provider::set_resource_group_directory(const std::string& group, const std::string& directory) {
    // An empty directory leaves an earlier entry as it was.
    if (directory.empty()) return;
    const char last = directory.back();
    // "data" becomes "data/", while "data/" is kept unchanged.
    group_directories_[group] = (last == '/' || last == '\\') ? directory : directory + '/';
}

const std::string& Resource_Provider::get_resource_group_directory(const std::string& group) {
    // An unknown group gains an empty entry, whose reference is returned.
    return group_directories_[group];
}

void Resource_Provider::clear_resource_group_directory(const std::string& group) {
    group_directories_.erase(group);
}

}  // namespace vemo
