/*
 * Holds a picture's texture and the named areas cut from it, and sends quads of them to the
 * renderer. An imageset made from a file name gets its texture in load(); one made from a texture
 * has it at once. Copies share the texture through texture_share_, whose use count tells
 * release_texture() whether another holder remains. Images point back at their imageset, so
 * copying must rebuild them for the new owner. A global counter rises when imagesets are made,
 * copied, assigned or destroyed and when images are undefined, so code that keeps Image pointers
 * can tell that they may be stale.
 */
#include "VemoImageset.h"

#include "VemoDiagnostics.h"
#include "VemoException.h"
#include "VemoRenderSystem.h"
#include "VemoRenderTexture.h"
#include "VemoRoot.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoImageset";

Render_System* render_system() {
    Root* root = Root::singleton();
    // Null once Root is gone, which lets imagesets be destroyed after it.
    return root ? root->render_system() : nullptr;
}

std::uint64_t g_images_generation = 0;
}  // namespace

std::uint64_t Imageset::images_generation() { return g_images_generation; }

// As a member of Imageset this counts the owner's construction, copying, assignment and
// destruction without code in each of those places.
Imageset::Generation_Mark::Generation_Mark() { ++g_images_generation; }
Imageset::Generation_Mark::Generation_Mark(const Generation_Mark&) { ++g_images_generation; }
Imageset::Generation_Mark& Imageset::Generation_Mark::operator=(const Generation_Mark&) {
    ++g_images_generation;
    return *this;
}
Imageset::Generation_Mark::~Generation_Mark() { ++g_images_generation; }

Imageset::Imageset(const std::string& name, const std::string& image_file,
                   const std::string& resource_group, const Size& native_size)
    : native_size_(native_size),
      texture_(nullptr),
      image_file_(image_file),
      resource_group_(resource_group) {
    name_ = name;
    size_ = 0;
    load_state_ = unloaded;
    // The whole picture is available as an image from the start; with no native size its area is
    // empty.
    define_image("full_image", Rect(0.0f, 0.0f, native_size.width, native_size.height));
}

Imageset::Imageset(const std::string& name, Render_Texture* texture)
    : native_size_(texture->get_size()), texture_(texture) {
    name_ = name;
    size_ = 0;
    load_state_ = unloaded;
    // The share is only a token to count holders. Having one means this imageset takes part in
    // destroying the texture it was given.
    if (texture_) texture_share_ = std::make_shared<char>();
}

Imageset::Imageset(const Imageset& other)
    : Resource(other),
      mark_(other.mark_),
      quad_(other.quad_),
      native_size_(other.native_size_),
      images_(other.images_),
      texture_(other.texture_),
      texture_share_(other.texture_share_),
      image_file_(other.image_file_),
      resource_group_(other.resource_group_) {
    // The copied images still point at the other imageset and would draw through it, even after
    // its destruction.
    adopt_images();
}

Imageset& Imageset::operator=(const Imageset& other) {
    if (this == &other) return *this;
    // Taking the other's share first keeps a texture both hold alive.
    std::shared_ptr<void> share = other.texture_share_;
    Render_Texture* texture = other.texture_;
    // With a texture both hold, the count is 3 here (both imagesets and the local share), so it is
    // not destroyed. A texture held by this imageset alone is destroyed now.
    release_texture();
    Resource::operator=(other);
    mark_ = other.mark_;
    quad_ = other.quad_;
    native_size_ = other.native_size_;
    images_ = other.images_;
    texture_ = texture;
    texture_share_ = std::move(share);
    image_file_ = other.image_file_;
    resource_group_ = other.resource_group_;
    adopt_images();
    return *this;
}

Imageset::~Imageset() { release_texture(); }

void Imageset::release_texture() {
    // The count has to be read before reset() gives up this imageset's own share.
    const bool shared = texture_share_ && texture_share_.use_count() > 1;
    texture_share_.reset();
    // Nothing to give back once the renderer is gone: its textures went with it.
    if (!shared) {
        if (Render_System* rs = render_system()) rs->destroy_texture(texture_);
    }
    texture_ = nullptr;
}

void Imageset::adopt_images() {
    // The map entries are assigned in place; name and area are kept and only the owner changes.
    for (auto& entry : images_) entry.second = Image(this, entry.second.get_name(), entry.second.get_area());
}

void Imageset::prepare() {}

void Imageset::unprepare() {}

void Imageset::load() {
    if (load_state_ == loaded) return;
    // If creation throws, the state is still unloaded and load() can be tried again.
    texture_ = Root::singleton()->render_system()->create_texture(image_file_, resource_group_);
    texture_share_ = std::make_shared<char>();
    load_state_ = loaded;
}

void Imageset::unload() {
    release_texture();
    load_state_ = unloaded;
}

void Imageset::define_image(const std::string& name, const Rect& area) {
    if (images_.count(name))
        throw scene_error(name + " Imageset::define_image  image is defined ", __LINE__, source_file);
    images_.emplace(name, Image(this, name, area));
}

void Imageset::define_image(const std::string& name, const Point& position, const Size& size) {
    // Position and size become edges: position (10, 20) with size (30, 40) gives the area 10, 20,
    // 40, 60.
    define_image(name, Rect(position.x, position.y, position.x + size.width, position.y + size.height));
}

void Imageset::undefine_image(const std::string& name) {
    images_.erase(name);
    // Raised even if no image had that name; a needless change only costs holders a fresh lookup.
    ++g_images_generation;
}

void Imageset::undefine_all_images() {
    images_.clear();
    ++g_images_generation;
}

// An unknown name throws, and so do the size queries below that go through here. The reference
// ends with the image's definition.
Image& Imageset::get_image(const std::string& name) {
    auto it = images_.find(name);
    if (it == images_.end()) throw scene_error(name + " image not exisit", __LINE__, source_file);
    return it->second;
}

bool Imageset::is_image_defined(const std::string& name) const { return images_.count(name) != 0; }

Size Imageset::get_image_size(const std::string& name) { return get_image(name).get_size(); }

float Imageset::get_image_width(const std::string& name) { return get_image(name).get_width(); }

float Imageset::get_image_height(const std::string& name) { return get_image(name).get_height(); }

void Imageset::draw(const Point positions[4], const Point texture_coordinates[4],
                    const Color_Rect& colours, Render_Blend blend) {
    // quad_ is a member that every draw fills again, so nothing may rely on its contents from an
    // earlier draw.
    quad_.texture = texture_;
    quad_.blend = blend;
    // The colour rectangle keeps its bottom corners left first; the quad runs clockwise.
    quad_.vertices[0].color = static_cast<std::uint32_t>(colours.top_left.toint());
    quad_.vertices[1].color = static_cast<std::uint32_t>(colours.top_right.toint());
    quad_.vertices[2].color = static_cast<std::uint32_t>(colours.bottom_right.toint());
    quad_.vertices[3].color = static_cast<std::uint32_t>(colours.bottom_left.toint());
    for (int i = 0; i < 4; ++i) {
        quad_.vertices[i].x = positions[i].x;
        quad_.vertices[i].y = positions[i].y;
        quad_.vertices[i].u = texture_coordinates[i].x;
        quad_.vertices[i].v = texture_coordinates[i].y;
    }
    Render_System* renderer = Root::singleton()->render_system();
    // A width above 0 means the picture is already decoded, so later draws skip the reporting
    // below. A null texture is also drawn directly, as there is nothing to decode.
    if (texture_ == nullptr || texture_->get_size().width > 0.0f) {
        renderer->draw_quad(&quad_);
        return;
    }
    // The texture's picture is decoded at its first draw: say so when that
    // fails, or when the texture's size does not match the native size.
    try {
        renderer->draw_quad(&quad_);
    } catch (const render_error& e) {
        // The texture knows only bytes: the file and the imageset are named here.
        const render_error named(std::string(e.what()) + " (picture \"" +
                                     Diagnostics::describe_file(image_file_, resource_group_) + "\" of imageset \"" +
                                     name_ + "\")",
                                 e.get_line(), e.get_file());
        Diagnostics::texture_failed(name_, image_file_, resource_group_, named.what());
        throw named;
    }
    // Reached only after a successful first draw, when the texture knows its real size and it can
    // be compared with native_size_.
    Diagnostics::texture_decoded(name_, image_file_, resource_group_, native_size_, texture_);
}

}  // namespace vemo
