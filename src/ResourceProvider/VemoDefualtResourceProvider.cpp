#include "VemoDefualtResourceProvider.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <memory>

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

struct Fd_Closer {
    int fd;
    ~Fd_Closer() {
        if (fd >= 0) ::close(fd);
    }
};

struct Dir_Closer {
    DIR* dir;
    ~Dir_Closer() {
        if (dir) ::closedir(dir);
    }
};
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
    Fd_Closer file{-1};
    struct stat info {};
    if (final_filename.find('\0') == std::string::npos) {
        file.fd = ::open(native_path(final_filename).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        throw resource_error(final_filename + " does not exist", __LINE__, source_file);
    }

    const off_t length = info.st_size;
    if (length < 0 || static_cast<unsigned long long>(length) > std::numeric_limits<unsigned int>::max() ||
        static_cast<unsigned long long>(length) > static_cast<unsigned long long>(std::numeric_limits<int>::max())) {
        throw resource_error(final_filename + "A problem occurred while reading file", __LINE__, source_file);
    }
    const std::size_t size = static_cast<std::size_t>(length);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(file.fd, buffer.get() + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    if (done < size) {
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

    Dir_Closer dir{::opendir(search_dir.c_str())};
    if (!dir.dir) return 0;
    const int dir_fd = ::dirfd(dir.dir);

    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir.dir)) {
        const std::string name = entry->d_name;
        if (!wildcard_match(name_pattern, name)) continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            regular = ::fstatat(dir_fd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (regular) found.push_back(name);
    }
    // Directory order is arbitrary; byte order makes every machine create a
    // group's resources in the same order.
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
    return static_cast<unsigned>(found.size());
}

}  // namespace vemo
