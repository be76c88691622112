#pragma once

#include "VemoExport.h"

#include <cstdint>
#include <string>

namespace vemo {

// A named object created from a definition file, whose heavy data can be
// loaded and unloaded again. Its manager creates, owns and deletes it.
class VEMO_API Resource {
public:
    enum Loading_State { unloaded = 0, loading = 1, loaded = 2, prepared = 4 };

    Resource();
    Resource(const Resource&) = default;
    Resource& operator=(const Resource&) = default;
    virtual ~Resource();

    // Called by the manager right after creation and right before deletion.
    virtual void prepare() = 0;
    virtual void unprepare() = 0;
    // load returns at once when already loaded, else sets loaded;
    // unload always ends in unloaded.
    virtual void load() = 0;
    virtual void unload() = 0;

    const std::string& get_name() const { return name_; }
    void set_name(const std::string& name) { name_ = name; }
    unsigned get_size() const { return size_; }
    Loading_State get_load_state() const { return load_state_; }
    bool is_loaded() const { return load_state_ == loaded; }
    bool is_loading() const { return load_state_ == loading; }
    bool is_prepared() const { return load_state_ == prepared; }

protected:
    std::string name_;
    std::uint32_t size_;
    Loading_State load_state_;
};

}  // namespace vemo
