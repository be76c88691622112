#pragma once

#include "VemoExport.h"

#include <cstdint>
#include <map>
#include <string>

#include "VemoPrerequisites.h"
#include "VemoResource.h"
#include "VemoSize.h"
#include "VemoUtility.h"

namespace vemo {

// How a sprite may look: a size, named plates (image references) and the
// key-framed animations that switch between them. Loading only flips its state.
class VEMO_API Figure : public Resource {
public:
    typedef std::map<std::string, std::string, vemo_utility::fast_less_compare> Plate_Map;
    typedef std::map<std::string, Animation*, vemo_utility::fast_less_compare> Animation_Map;

    Figure(const std::string& name, float width, float height);
    // Deletes the animations.
    virtual ~Figure();
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;

    virtual void prepare() override;
    virtual void unprepare() override;
    virtual void load() override;
    virtual void unload() override;

    Size get_figure_size() const { return Size(width_, height_); }

    // A name already defined throws scene_error.
    void define_plate(const std::string& name, const std::string& image);
    void undefine_plate(const std::string& name);
    void undefine_all_plates();
    bool is_plate_defined(const std::string& name) const;
    // The plate's image reference; an absent name throws scene_error.
    const std::string& get_plate(const std::string& name);
    // The image the plate's reference names, as Imageset_Manager's
    // string_to_image finds it (and with its errors), kept from one call to
    // the next until an imageset or the plate changes.
    Image* get_plate_image(const std::string& name);
    int get_plate_count() const { return static_cast<int>(plates_.size()); }

    // A name already in use is taken over by the new animation; the earlier one
    // is deleted.
    Animation* create_animation(const std::string& name, float duration, int count);
    Animation* get_animation(const std::string& name);
    bool has_animation(const std::string& name) const;
    void destroy_animation(const std::string& name);
    void destroy_all_animations();
    int get_animation_count() const { return static_cast<int>(animations_.size()); }

private:
    float width_;
    float height_;
    Plate_Map plates_;
    struct Plate_Image {
        std::uint64_t generation;  // Imageset::images_generation() when found
        Image* image;
    };
    std::map<std::string, Plate_Image, vemo_utility::fast_less_compare> plate_images_;
    Animation_Map animations_;
};

}  // namespace vemo
