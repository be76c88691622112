/*
 * Owns a heap array: moving hands the pointer over and leaves the source null with size 0, so one
 * container deletes it.
 */
#include "VemoRawDataContainer.h"

#include <utility>

namespace vemo {

Raw_Data_Container::~Raw_Data_Container() { release(); }

Raw_Data_Container::Raw_Data_Container(Raw_Data_Container&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0u)) {}

Raw_Data_Container& Raw_Data_Container::operator=(Raw_Data_Container&& other) noexcept {
    if (this != &other) {
        // The old array goes first, since the next line overwrites this object's pointer to it.
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0u);
    }
    return *this;
}

void Raw_Data_Container::release() {
    if (data_) {
        delete[] data_;
        data_ = nullptr;
    }
}

}  // namespace vemo
