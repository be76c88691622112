#include "VemoDefualtResourceProvider.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

#include "VemoException.h"
#include "VemoRawDataContainer.h"

namespace vemo {

namespace {
const char* const source_file = "src/ResourceProvider/VemoDefualtResourceProvider";

// Games written for Windows name paths with backslashes; here they separate
// directories as slashes do.
std::string native_path(const std::string& path) {
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

// `*` matches any run of characters, `?` exactly one; everything else itself.
// Greedy with one backtrack point, so no pattern can take exponential time.
bool wildcard_match(const std::string& pattern, const std::string& name) {
    std::size_t p = 0, n = 0;
    std::size_t star = std::string::npos, star_n = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_n = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

Default_Resource_Provider::~Default_Resource_Provider() = default;

std::string Default_Resource_Provider::get_final_filename(const std::string& filename,
                                                          const std::string& resource_group) {
    if (resource_group.empty()) return filename;
    auto it = group_directories_.find(resource_group);
    if (it == group_directories_.end()) return filename;
    return it->second + filename;
}

void Default_Resource_Provider::load_raw_data_container(const std::string& filename, Raw_Data_Container& container,
                                                        const std::string& resource_group) {
    if (filename.empty()) {
        throw resource_error("File name supplied for data loading must be valid", __LINE__, source_file);
    }
    const std::string final_filename = get_final_filename(filename, resource_group);

    // Only a regular file counts as openable: a directory would "open" and a
    // FIFO would block. A name with a zero byte in it names no file.
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path;
    bool regular = false;
    if (final_filename.find('\0') == std::string::npos) {
        path = fs::path(native_path(final_filename));
        regular = fs::is_regular_file(path, error);
    }
    std::ifstream file;
    if (regular) file.open(path, std::ios::binary);  // text mode would alter the bytes on Windows
    if (!regular || !file) {
        throw resource_error(final_filename + " does not exist", __LINE__, source_file);
    }

    const std::uintmax_t length = fs::file_size(path, error);
    if (error || length > std::numeric_limits<unsigned int>::max() ||
        length > static_cast<std::uintmax_t>(std::numeric_limits<int>::max())) {
        throw resource_error(final_filename + "A problem occurred while reading file", __LINE__, source_file);
    }
    const std::size_t size = static_cast<std::size_t>(length);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    file.read(reinterpret_cast<char*>(buffer.get()), static_cast<std::streamsize>(size));
    if (static_cast<std::size_t>(file.gcount()) < size) {
        throw resource_error(final_filename + "A problem occurred while reading file", __LINE__, source_file);
    }

    // A container filled before owns that buffer too: free it rather than leak it.
    container.release();
    container.set_data(buffer.release());
    container.set_size(static_cast<unsigned int>(size));
}

void Default_Resource_Provider::unload_raw_data_container(Raw_Data_Container& container) {
    container.release();
    container.set_size(0);
}

unsigned Default_Resource_Provider::get_resource_group_file_names(std::vector<std::string>& out,
                                                                  const std::string& pattern,
                                                                  const std::string& resource_group) {
    auto it = group_directories_.find(resource_group);
    const std::string directory = it != group_directories_.end() ? it->second : std::string("./");

    // Like a Windows search of directory + pattern: a separator inside the
    // pattern moves the search to that directory.
    const std::string search = native_path(directory + pattern);
    if (search.find('\0') != std::string::npos) return 0;
    const std::size_t slash = search.rfind('/');
    const std::string search_dir = slash == std::string::npos ? std::string(".") : search.substr(0, slash + 1);
    const std::string name_pattern = slash == std::string::npos ? search : search.substr(slash + 1);

    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entries(fs::path(search_dir), error);
    if (error) return 0;

    std::vector<std::string> found;
    // Stepped with an error code: a directory that vanishes midway ends the listing, never throws.
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        const std::string name = entry.path().filename().string();
        if (!wildcard_match(name_pattern, name)) continue;
        std::error_code status_error;
        if (entry.is_regular_file(status_error)) found.push_back(name);  // links count as their targets
    }
    // Directory order is arbitrary; byte order makes every machine create a
    // group's resources in the same order.
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
    return static_cast<unsigned>(found.size());
}

}  // namespace vemo
