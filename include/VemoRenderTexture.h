#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoSize.h"

namespace vemo {

// A texture made by the render system. u = 1 and v = 1 address the right and
// bottom edges of get_size().
class VEMO_API Render_Texture {
public:
    virtual ~Render_Texture() = default;

    virtual const Size& get_size() const = 0;
    // Width and height of the source image.
    virtual const Size& get_original_data_size() const = 0;
    // Makes the device texture from the file data read earlier, if not yet done.
    virtual void ckeck_loaded() = 0;
    virtual void load_from_file(const std::string& filename, const std::string& resource_group) = 0;
    virtual void load_from_memory(const void* data, unsigned int size) = 0;
    virtual void save_to_memory(void* buffer) = 0;
};

}  // namespace vemo
