/*
 * Starts a resource with size 0 in the unloaded state.
 */
#include "VemoResource.h"

namespace vemo {

Resource::Resource() : size_(0), load_state_(unloaded) {}

Resource::~Resource() = default;

}  // namespace vemo
