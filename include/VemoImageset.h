#pragma once

#include "VemoExport.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "VemoColorRect.h"
#include "VemoImage.h"
#include "VemoPoint.h"
#include "VemoPrerequisites.h"
#include "VemoRect.h"
#include "VemoRenderBlend.h"
#include "VemoRenderQuad.h"
#include "VemoResource.h"
#include "VemoSize.h"
#include "VemoUtility.h"

namespace vemo {

// One texture and the named images cut from it. Loading creates the texture,
// unloading gives it back; the images stay defined throughout.
// Copies share the texture: it goes back to the render system when the last
// imageset holding it unloads or is destroyed, so a copy may outlive its
// original. A copy's images name the copy.
class VEMO_API Imageset : public Resource {
public:
    typedef std::map<std::string, Image, vemo_utility::fast_less_compare> Image_Map;

    // Unloaded; defines "full_image" over the whole native size.
    Imageset(const std::string& name, const std::string& image_file,
             const std::string& resource_group, const Size& native_size);
    // Around an existing texture; no image defined.
    Imageset(const std::string& name, Render_Texture* texture);
    Imageset(const Imageset& other);
    Imageset& operator=(const Imageset& other);
    // Gives the texture back to the render system unless a copy still holds it.
    virtual ~Imageset();

    virtual void prepare() override;
    virtual void unprepare() override;
    virtual void load() override;
    virtual void unload() override;

    // A name already defined throws scene_error.
    void define_image(const std::string& name, const Rect& area);
    void define_image(const std::string& name, const Point& position, const Size& size);
    void undefine_image(const std::string& name);
    void undefine_all_images();
    // An absent name throws scene_error.
    Image& get_image(const std::string& name);
    bool is_image_defined(const std::string& name) const;
    unsigned int get_image_count() const { return static_cast<unsigned int>(images_.size()); }
    Size get_image_size(const std::string& name);
    float get_image_width(const std::string& name);
    float get_image_height(const std::string& name);

    Size get_native_size() const { return native_size_; }
    // Affects the texture coordinates of later draws only.
    void set_native_size(const Size& size) { native_size_ = size; }
    Render_Texture* get_texture() const { return texture_; }

    // Changes whenever an imageset is made, copied or destroyed, or loses an
    // image: an image looked up before may since have gone.
    static std::uint64_t images_generation();

    // Fills the shared quad and hands it to the render system at once.
    void draw(const Point positions[4], const Point texture_coordinates[4],
              const Color_Rect& colours, Render_Blend blend);

private:
    // Lets go of the texture; the last holder gives it back.
    void release_texture();
    // The images name this imageset.
    void adopt_images();

    // Moves the generation on as the imageset is made, copied, assigned and
    // destroyed, whatever of it the compiler writes.
    struct VEMO_API Generation_Mark {
        Generation_Mark();
        Generation_Mark(const Generation_Mark&);
        Generation_Mark& operator=(const Generation_Mark&);
        ~Generation_Mark();
    };

    Generation_Mark mark_;
    Render_Quad quad_;
    Size native_size_;
    Image_Map images_;
    Render_Texture* texture_;
    // Shared by the imagesets that hold texture_; none while no texture is held.
    std::shared_ptr<void> texture_share_;
    std::string image_file_;
    std::string resource_group_;
};

}  // namespace vemo
