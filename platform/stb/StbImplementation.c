/* stb's image reader and writer, compiled into the library where no system
   library provides them (Windows; Debian ships them as libstb). The engine
   decodes no picture with them (libpng, libjpeg-turbo and our own readers do
   that): they serve the tests and tools, on files they made themselves. */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image.h"
#include "stb_image_write.h"
