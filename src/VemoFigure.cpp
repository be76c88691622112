/*
 * Keeps the plates and animations of one figure under their names. A plate is a text reference to
 * an image, resolved on first request and then cached with the image generation it was resolved
 * under. Animations are owned by the figure, so pointers handed out end with the entry or the
 * figure. The load calls only switch the state; the content comes from define_plate and
 * create_animation.
 */
#include "VemoFigure.h"

#include "VemoAnimation.h"
#include "VemoException.h"
#include "VemoImageset.h"
#include "VemoImagesetManager.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoFigure";
}

Figure::Figure(const std::string& name, float width, float height) : width_(width), height_(height) {
    name_ = name;
    size_ = 0;
    load_state_ = unloaded;
}

Figure::~Figure() { destroy_all_animations(); }

void Figure::prepare() {}

void Figure::unprepare() {}

void Figure::load() {
    if (load_state_ != loaded) load_state_ = loaded;
}

void Figure::unload() { load_state_ = unloaded; }

void Figure::define_plate(const std::string& name, const std::string& image) {
    if (plates_.count(name)) throw scene_error(name + " plate is defined ", __LINE__, source_file);
    plates_.emplace(name, image);
}

// Both maps must be cleared together: get_plate_image looks in the cache first, so an image left
// there would still be served for a removed or redefined plate.
void Figure::undefine_plate(const std::string& name) {
    plates_.erase(name);
    plate_images_.erase(name);
}

void Figure::undefine_all_plates() {
    plates_.clear();
    plate_images_.clear();
}

bool Figure::is_plate_defined(const std::string& name) const { return plates_.count(name) != 0; }

const std::string& Figure::get_plate(const std::string& name) {
    auto it = plates_.find(name);
    if (it == plates_.end()) throw scene_error(name + " plate not exisit", __LINE__, source_file);
    return it->second;
}

Image* Figure::get_plate_image(const std::string& name) {
    // A sprite looks its plate up whenever the plate changes: resolving the
    // reference costs far more than this lookup.
    const std::uint64_t generation = Imageset::images_generation();
    // An entry stored under generation 7 is served while the counter stays 7; at 8 the plate is
    // resolved again and the entry overwritten. An undefined plate throws in get_plate before
    // anything is cached.
    auto it = plate_images_.find(name);
    if (it != plate_images_.end() && it->second.generation == generation) return it->second.image;
    Image* image = Imageset_Manager::singleton()->string_to_image(get_plate(name));
    // Kept under the generation read before resolving: should resolving change
    // it, the next call resolves again.
    plate_images_[name] = Plate_Image{generation, image};
    return image;
}

// A known name replaces its animation, and earlier pointers to the old one become invalid. For a
// new name the map slot starts as null, which delete ignores.
Animation* Figure::create_animation(const std::string& name, float duration, int count) {
    Animation* animation = new Animation(name, duration, count);
    Animation*& entry = animations_[name];
    delete entry;
    entry = animation;
    return animation;
}

Animation* Figure::get_animation(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) throw scene_error(name + " animation not exisit", __LINE__, source_file);
    return it->second;
}

bool Figure::has_animation(const std::string& name) const { return animations_.count(name) != 0; }

// Unlike undefine_plate, an unknown name is an error here.
void Figure::destroy_animation(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) throw scene_error(name + " animation not exists.", __LINE__, source_file);
    delete it->second;
    animations_.erase(it);
}

void Figure::destroy_all_animations() {
    for (auto& entry : animations_) delete entry.second;
    animations_.clear();
}

}  // namespace vemo
