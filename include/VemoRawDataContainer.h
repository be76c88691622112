#pragma once

#include "VemoExport.h"

namespace vemo {

// An owned byte buffer. Ownership is single: the container can be moved, never
// copied, so no two containers ever free one buffer.
class VEMO_API Raw_Data_Container {
public:
    Raw_Data_Container() = default;
    ~Raw_Data_Container();
    Raw_Data_Container(const Raw_Data_Container&) = delete;
    Raw_Data_Container& operator=(const Raw_Data_Container&) = delete;
    Raw_Data_Container(Raw_Data_Container&& other) noexcept;
    Raw_Data_Container& operator=(Raw_Data_Container&& other) noexcept;

    unsigned char* get_data_ptr() { return data_; }
    const unsigned char* get_data_ptr() const { return data_; }
    // Takes the buffer (allocated with new[]); a previous buffer is not freed.
    void set_data(unsigned char* data) { data_ = data; }
    int get_size() const { return static_cast<int>(size_); }
    void set_size(unsigned int size) { size_ = size; }
    // Frees the buffer; the size keeps its value.
    void release();

private:
    unsigned char* data_ = nullptr;
    unsigned int size_ = 0;
};

}  // namespace vemo
