/*
 * Sets one alpha on all four corners; index 3 is alpha.
 */
#include "VemoColorRect.h"

namespace vemo {

void Color_Rect::set_alpha(int alpha) {
    top_left[3] = alpha;
    top_right[3] = alpha;
    bottom_left[3] = alpha;
    bottom_right[3] = alpha;
}

}  // namespace vemo
