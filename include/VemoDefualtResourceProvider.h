#pragma once

#include "VemoExport.h"

#include "VemoResourceProvider.h"

namespace vemo {

// Reads from the local file system. A group's files are its directory followed
// directly by the file name; with an empty group (or a group without a
// directory) the file name is used as it is, relative to the working
// directory. Backslashes count as directory separators.
class VEMO_API Default_Resource_Provider : public Resource_Provider {
public:
    Default_Resource_Provider() = default;
    Default_Resource_Provider(const Default_Resource_Provider&) = default;
    Default_Resource_Provider& operator=(const Default_Resource_Provider&) = default;
    ~Default_Resource_Provider() override;

    // Throws resource_error for an empty name, a path that is not a readable
    // regular file, or a short read; the container is then unchanged.
    void load_raw_data_container(const std::string& filename, Raw_Data_Container& container,
                                 const std::string& resource_group) override;
    // Frees the data; the container is left empty with size 0.
    void unload_raw_data_container(Raw_Data_Container& container) override;
    // Regular files only, not searched in subdirectories, returned in the byte
    // order of their names; a group without a directory lists "./".
    unsigned get_resource_group_file_names(std::vector<std::string>& out, const std::string& pattern,
                                           const std::string& resource_group) override;

private:
    std::string get_final_filename(const std::string& filename, const std::string& resource_group);
};

}  // namespace vemo
