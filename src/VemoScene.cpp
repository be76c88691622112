/*
 * Keeps everything one scene shows and passes frame work and input on to it. Entities, layers and
 * cameras are filed by name in separate maps; the create calls file what they make, and the scene
 * owns it until a destroy call, clear_scene or the destructor deletes it. A root layer, made on
 * first use and kept outside the layer map, is where enter, exit, update, draw and input go into
 * the layer tree. A name already filed makes a create call throw a scene_error, and so does an
 * unknown name in a lookup or a destroy by name.
 */
#include "VemoScene.h"

#include "VemoActionManager.h"
#include "VemoButton.h"
#include "VemoCheckButton.h"
#include "VemoDefaultLayer.h"
#include "VemoEntity.h"
#include "VemoException.h"
#include "VemoFigureManager.h"
#include "VemoLabel.h"
#include "VemoLayer.h"
#include "VemoSprite.h"

// Cameras come with the renderer; until their class is there a scene can hold none.
#if __has_include("VemoCamera.h")
#include "VemoCamera.h"
#define VEMO_SCENE_HAS_CAMERA 1
#else
#define VEMO_SCENE_HAS_CAMERA 0
#endif

namespace vemo {

namespace {
const char* const source_file = "src/VemoScene";
const char* const root_layer_name = "Vemo/LayerRoot";
}  // namespace

Scene::Scene(const std::string& name)
    : name_(name), root_layer_(nullptr), action_manager_(nullptr), in_director_(false) {}

Scene::~Scene() {
    // This has to come before the root layer is deleted: clear_scene works through get_root_layer,
    // which makes a new root when the pointer is null. For the same reason a scene that never used
    // its root layer gets one here, and it is deleted below.
    clear_scene();
    destroy_all_cameras();
    delete action_manager_;
    action_manager_ = nullptr;
    delete root_layer_;
    root_layer_ = nullptr;
}

const std::string& Scene::get_name() const { return name_; }
void Scene::set_name(const std::string& name) { name_ = name; }

// --- cameras ---

Camera* Scene::create_camera(const std::string& name) {
    // Tested before anything is allocated, so a refused name neither leaks a camera nor overwrites
    // the pointer of the one on file.
    if (cameras_.count(name) != 0) throw scene_error(name + " camera already exists.", __LINE__, source_file);
#if VEMO_SCENE_HAS_CAMERA
    Camera* camera = new Camera(name, this);
    cameras_[name] = camera;
    return camera;
#else
    throw scene_error(name + " camera not supported.", __LINE__, source_file);
#endif
}

Camera* Scene::get_camera(const std::string& name) const {
    auto it = cameras_.find(name);
    if (it == cameras_.end()) throw scene_error(name + " camera not found.", __LINE__, source_file);
    return it->second;
}

bool Scene::has_camera(const std::string& name) const { return cameras_.count(name) != 0; }

// In a build without the camera class create_camera always throws, so there is no camera to
// destroy and the pointer is ignored.
void Scene::destroy_camera(Camera* camera) {
#if VEMO_SCENE_HAS_CAMERA
    destroy_camera(camera->get_name());
#else
    (void)camera;
#endif
}

void Scene::destroy_camera(const std::string& name) {
    auto it = cameras_.find(name);
    if (it == cameras_.end()) throw scene_error(name + " camera does not exist.", __LINE__, source_file);
#if VEMO_SCENE_HAS_CAMERA
    delete it->second;
#endif
    cameras_.erase(it);
}

void Scene::destroy_all_cameras() {
#if VEMO_SCENE_HAS_CAMERA
    // Deleting needs the complete class, so the loop is built only where the camera header exists;
    // elsewhere create_camera files nothing and the map has nothing to free.
    for (auto& entry : cameras_) delete entry.second;
#endif
    cameras_.clear();
}

// --- entities ---

Sprite* Scene::create_sprite(const std::string& name, Figure* figure) {
    // The cast relies on create_entity_impl making a Sprite for exactly this type string; the two
    // must change together. The figure must not be null, as Sprite::set_figure reads its size at
    // once.
    Sprite* sprite = static_cast<Sprite*>(create_entity(name, "Sprite_Entity"));
    sprite->set_figure(figure);
    return sprite;
}

// The figure is found first, so an unknown figure leaves no half-made sprite behind.
Sprite* Scene::create_sprite(const std::string& name, const std::string& figure) {
    return create_sprite(name, Figure_Manager::singleton()->get_figure(figure));
}

Label* Scene::create_label(const std::string& name, const Size& size) {
    Label* label = static_cast<Label*>(create_entity(name, "Label_Entity"));
    label->set_size(size);
    return label;
}

// The type string selects the class in create_entity_impl. The new entity is filed here but not
// attached to a layer, which is left to the caller.
Entity* Scene::create_entity(const std::string& name, const std::string& type) {
    if (entities_.count(name) != 0) throw scene_error(name + " entity already exists.", __LINE__, source_file);
    Entity* entity = create_entity_impl(name, type);
    // Filing a null entity would only crash later, far from the cause.
    if (entity == nullptr) throw scene_error(type + " entity type unknown.", __LINE__, source_file);
    entities_[name] = entity;
    return entity;
}

void Scene::destroy_entity(Entity* entity) { destroy_entity(entity->get_name()); }

void Scene::destroy_entity(const std::string& name) {
    auto it = entities_.find(name);
    if (it == entities_.end()) throw scene_error(name + " does not exist.", __LINE__, source_file);
    delete it->second;
    // Erased through the iterator and not by name: the overload taking a pointer passes the
    // entity's own get_name(), which may refer to storage that went with the entity.
    entities_.erase(it);
}

void Scene::destroy_all_entity() {
    for (auto& entry : entities_) delete entry.second;
    entities_.clear();
}

Entity* Scene::get_entity(const std::string& name) const {
    auto it = entities_.find(name);
    if (it == entities_.end()) throw scene_error(name + " entity not found.", __LINE__, source_file);
    return it->second;
}

bool Scene::has_entity(const std::string& name) const { return entities_.count(name) != 0; }

// --- layers ---

Layer* Scene::get_root_layer() {
    // The root never enters layers_, so get_layer and has_layer do not find it under its name, and
    // clear_scene can delete every filed layer while the root lives on.
    if (root_layer_ == nullptr) root_layer_ = create_layer_impl(root_layer_name, "Root_Layer");
    return root_layer_;
}

Layer* Scene::create_default_layer(const std::string& name) { return create_layer(name, "Default_Layer"); }

Button* Scene::create_button(const std::string& name, const Size& size) {
    Button* button = static_cast<Button*>(create_layer(name, "Button_Layer"));
    button->set_size(size);
    return button;
}

CheckButton* Scene::create_check_button(const std::string& name, const Size& size) {
    CheckButton* button = static_cast<CheckButton*>(create_layer(name, "CheckButton_Layer"));
    button->set_size(size);
    return button;
}

// Covers the default layers and both kinds of button. The layer is filed but given no parent here;
// until it is attached below the root, the scene's calls into the tree do not reach it.
Layer* Scene::create_layer(const std::string& name, const std::string& type) {
    if (layers_.count(name) != 0) throw scene_error(name + " layer already exists.", __LINE__, source_file);
    Layer* layer = create_layer_impl(name, type);
    if (layer == nullptr) throw scene_error(type + " layer type unknown.", __LINE__, source_file);
    layers_[name] = layer;
    return layer;
}

void Scene::destroy_layer(Layer* layer) { destroy_layer(layer->get_name()); }

void Scene::destroy_layer(const std::string& name) {
    auto it = layers_.find(name);
    if (it == layers_.end()) throw scene_error(name + " layer not exists.", __LINE__, source_file);
    Layer* layer = it->second;
    Node* parent = layer->get_parent();
    // The parent lets go of the layer first, or it would keep a pointer to a deleted child and
    // follow it at the next update or draw.
    if (parent != nullptr) parent->remove_child(layer);
    delete layer;
    layers_.erase(it);
}

Layer* Scene::get_layer(const std::string& name) const {
    auto it = layers_.find(name);
    if (it == layers_.end()) throw scene_error(name + " layer not found.", __LINE__, source_file);
    return it->second;
}

bool Scene::has_layer(const std::string& name) const { return layers_.count(name) != 0; }

Layer* Scene::create_layer_impl(const std::string& name, const std::string& type) {
    if (type == "Root_Layer" || type == "Default_Layer") return new Default_Layer(name, this);
    if (type == "Button_Layer") return new Button(name, this);
    if (type == "CheckButton_Layer") return new CheckButton(name, this);
    // Null stands for an unknown type; create_layer turns it into a scene_error before anything is
    // filed.
    return nullptr;
}

Entity* Scene::create_entity_impl(const std::string& name, const std::string& type) {
    if (type == "Sprite_Entity") return new Sprite(name, this);
    if (type == "Label_Entity") return new Label(name, this);
    return nullptr;
}

// --- frame work, director link ---

Action_Manager* Scene::action_manager() {
    // Made on first use, which is at the latest the first update; the destructor deletes it.
    if (action_manager_ == nullptr) action_manager_ = new Action_Manager;
    return action_manager_;
}

bool Scene::is_in_director() const { return in_director_; }
void Scene::event_director(bool in_director) { in_director_ = in_director; }

void Scene::clear_scene() {
    Layer* root = get_root_layer();
    // The root drops its children and entities before they are deleted, so it is not left holding
    // dead pointers. The root itself, the cameras and the action manager with its actions are not
    // touched.
    root->remove_all_children();
    root->detach_all_entitys();
    destroy_all_entity();
    for (auto& entry : layers_) delete entry.second;
    layers_.clear();
}

void Scene::enter() { get_root_layer()->enter(); }
void Scene::exit() { get_root_layer()->exit(); }

void Scene::update(float seconds) {
    // Actions run before the layers, so the layers are updated with what the actions changed in
    // this same frame.
    action_manager()->update(seconds);
    get_root_layer()->update(seconds);
}

void Scene::draw() { get_root_layer()->draw(); }

// --- input ---

void Scene::handle_key_char(char c) {
    // The scene's own hook runs before the root layer gets the event. Nothing it does stops the
    // event from going on; the other handle functions keep the same order.
    on_key_char(c);
    get_root_layer()->on_key_char(c);
}

void Scene::handle_key_down(Key_Code key) {
    on_key_down(key);
    get_root_layer()->on_key_down(key);
}

void Scene::handle_key_up(Key_Code key) {
    on_key_up(key);
    get_root_layer()->on_key_up(key);
}

void Scene::handle_mouse_move(float x, float y) {
    const Point point(x, y);
    on_mouse_move(point);
    get_root_layer()->on_mouse_move(point);
}

void Scene::handle_mouse_down(float x, float y, Mouse_ButtonID button) {
    const Point point(x, y);
    on_mouse_down(point, button);
    get_root_layer()->on_mouse_down(point, button);
}

void Scene::handle_mouse_up(float x, float y, Mouse_ButtonID button) {
    const Point point(x, y);
    on_mouse_up(point, button);
    get_root_layer()->on_mouse_up(point, button);
}

// The handle functions call their hooks without any test, so a scene that wants no input still
// needs these empty bodies.
void Scene::on_key_char(char) {}
void Scene::on_key_down(Key_Code) {}
void Scene::on_key_up(Key_Code) {}
void Scene::on_mouse_move(const Point&) {}
void Scene::on_mouse_down(const Point&, Mouse_ButtonID) {}
void Scene::on_mouse_up(const Point&, Mouse_ButtonID) {}
void Scene::on_mouse_drag(const Point&, Mouse_ButtonID) {}

}  // namespace vemo
