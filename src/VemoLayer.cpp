/*
 * Keeps the entities attached to a scene node and passes frame steps, drawing and input down the
 * tree. Entities sit in two collections that must change together: a map by name, which serves
 * lookups, indexes and the enter, exit and update walks, and a list in attachment order, which
 * serves drawing. Input goes to visible child layers and is not acted on here. A child layer is
 * destroyed through the scene that created it, after its own children have gone.
 */
#include "VemoLayer.h"

#include <algorithm>

#include "VemoEntity.h"
#include "VemoException.h"
#include "VemoScene.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoLayer";

// Child layers receive input; a plain node below a layer has no input hooks.
inline Layer* as_layer(Node* node) { return dynamic_cast<Layer*>(node); }

// Hands an event to each visible child layer in the order added. Indexed, so a
// handler that adds or removes children (a button changing screens) cannot
// invalidate the walk.
template <class Handler>
void tell_visible_children(const Node::Child_List& children, Handler handler) {
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Visibility is tested at the moment of the visit, so a handler that hides a later sibling
        // also keeps the event from it.
        Layer* layer = as_layer(children[i]);
        if (layer != nullptr && layer->visible()) handler(layer);
    }
}
}  // namespace

Layer::Layer(const std::string& name, const std::string& type, Scene* creator)
    : Node(name), creator_(creator), show_center_point_(false), type_(type), name_order_stale_(false) {}

// Entities and children are held as plain pointers; nothing is destroyed or notified here.
Layer::~Layer() {}

const std::string& Layer::get_type() const { return type_; }

void Layer::attach_entity(Entity* entity) {
    // Tested before anything changes, so a refused entity leaves this layer as it was.
    if (entity->is_attached()) {
        throw scene_error(entity->get_name() + " Entity already attached to a Layer", __LINE__, source_file);
    }
    entity->notify_attached(this);
    // A second entity of the same name is drawn but not filed.
    entities_by_name_.emplace(entity->get_name(), entity);
    entities_.push_back(entity);
    entities_by_name_changed();
}

// Counts the filed names, which is also the range the index overloads accept.
unsigned int Layer::num_attached_entity() const { return static_cast<unsigned int>(entities_by_name_.size()); }

Entity* Layer::get_attached_entity(const std::string& name) {
    auto it = entities_by_name_.find(name);
    if (it == entities_by_name_.end()) {
        throw scene_error(name + " Attached entity not found.", __LINE__, source_file);
    }
    return it->second;
}

Entity* Layer::get_attached_entity(int index) {
    // The cast turns a negative index into a very large one, so this single test refuses both ends
    // of the range.
    if (static_cast<unsigned int>(index) >= entities_by_name_.size()) {
        throw scene_error("Entity index out of bounds.", __LINE__, source_file);
    }
    // The kept name order, so that a walk by index is not quadratic.
    return entities_in_name_order()[static_cast<std::size_t>(index)];
}

// Removes an entity from both collections. The pointer is copied out first, because erasing the
// map entry ends the life of the iterator it came from.
Entity* Layer::unlink_entity(Entity_Map::iterator entry) {
    Entity* entity = entry->second;
    auto pos = std::find(entities_.begin(), entities_.end(), entity);
    if (pos != entities_.end()) entities_.erase(pos);
    entities_by_name_.erase(entry);
    entities_by_name_changed();
    entity->notify_attached(nullptr);
    return entity;
}

Entity* Layer::detach_entity(const std::string& name) {
    auto it = entities_by_name_.find(name);
    if (it == entities_by_name_.end()) {
        throw scene_error(name + " is not attached to this node.", __LINE__, source_file);
    }
    return unlink_entity(it);
}

Entity* Layer::detach_entity(int index) {
    if (static_cast<unsigned int>(index) >= entities_by_name_.size()) {
        throw scene_error("Entity index out of bounds.", __LINE__, source_file);
    }
    // Steps along the map itself, since unlinking needs its iterator; the order is the one the
    // index getter uses.
    auto it = entities_by_name_.begin();
    std::advance(it, index);
    return unlink_entity(it);
}

void Layer::detach_entity(Entity* entity) {
    // Searches by pointer rather than by name, at the cost of a walk through the map. The loop
    // must stop after the erase, which invalidates its iterator.
    for (auto it = entities_by_name_.begin(); it != entities_by_name_.end(); ++it) {
        if (it->second == entity) {
            auto pos = std::find(entities_.begin(), entities_.end(), entity);
            if (pos != entities_.end()) entities_.erase(pos);
            entities_by_name_.erase(it);
            entities_by_name_changed();
            break;
        }
    }
    // Even an entity this layer never held loses its attachment.
    entity->notify_attached(nullptr);
}

void Layer::detach_all_entitys() {
    // The entities are told first, while the map still lists them.
    for (auto& entry : entities_by_name_) entry.second->notify_attached(nullptr);
    entities_by_name_.clear();
    entities_.clear();
    entities_by_name_changed();
}

const Layer::Entity_List& Layer::entities_in_name_order() {
    // Rebuilt from the map on demand, so several attachments in a row cost one rebuild at the next
    // walk or indexed lookup.
    if (name_order_stale_) {
        name_order_.clear();
        for (auto& entry : entities_by_name_) name_order_.push_back(entry.second);
        name_order_stale_ = false;
    }
    return name_order_;
}

// The order matters: the child's own children go first, then the child leaves this node's
// collections, and last its creator destroys it, so no link to a destroyed layer stays here.
void Layer::destroy_child_layer(Node* child) {
    Layer* layer = as_layer(child);
    if (layer != nullptr) layer->remove_and_destroy_all_child();
    remove_child(child);
    // A plain node has no creator to destroy it; it is only unlinked.
    if (layer != nullptr) layer->get_creator()->destroy_layer(layer);
}

void Layer::remove_and_destroy_child(const std::string& name) { destroy_child_layer(get_child(name)); }

void Layer::remove_and_destroy_child(int index) {
    Node* child = get_child(index);
    // The lookup by index answers null when out of range, whereas the lookup by name throws by
    // itself.
    if (child == nullptr) throw scene_error("child index out of bounds.", __LINE__, source_file);
    destroy_child_layer(child);
}

void Layer::remove_and_destroy_all_child() {
    for (auto it = children_by_name_.begin(); it != children_by_name_.end();) {
        // Step on first: destroying the child unlinks it from this layer.
        Node* child = (it++)->second;
        Layer* layer = as_layer(child);
        if (layer != nullptr) {
            // Depth first, so that grandchildren are gone before the layer holding them is
            // destroyed.
            layer->remove_and_destroy_all_child();
            layer->get_creator()->destroy_layer(layer->get_name());
        }
    }
    children_by_name_.clear();
}

void Layer::enter() {
    const Entity_List& entities = entities_in_name_order();
    // Walks by index, because an entity's handler may attach or detach others and cause this same
    // list to be rebuilt.
    for (std::size_t i = 0; i < entities.size(); ++i) entities[i]->enter();
    for (auto& entry : children_by_name_) entry.second->enter();
}

void Layer::exit() {
    const Entity_List& entities = entities_in_name_order();
    for (std::size_t i = 0; i < entities.size(); ++i) entities[i]->exit();
    for (auto& entry : children_by_name_) entry.second->exit();
}

// Visibility is not consulted: a hidden layer goes on updating, and only its drawing and input
// stop.
void Layer::update(float seconds) {
    const Entity_List& entities = entities_in_name_order();
    for (std::size_t i = 0; i < entities.size(); ++i) entities[i]->update(seconds);
    for (auto& entry : children_by_name_) entry.second->update(seconds);
}

void Layer::draw() {
    // Returning here hides the whole subtree, since children are drawn from this method. Entities
    // come before children, so child layers cover them.
    if (!visible()) return;
    // Later attachments and later children are drawn over earlier ones.
    for (Entity* entity : entities_) entity->draw();
    for (Node* child : children_) child->draw();
}

void Layer::on_key_char(char c) {
    tell_visible_children(children_, [&](Layer* layer) { layer->on_key_char(c); });
}

void Layer::on_key_down(Key_Code key) {
    tell_visible_children(children_, [&](Layer* layer) { layer->on_key_down(key); });
}

void Layer::on_key_up(Key_Code key) {
    tell_visible_children(children_, [&](Layer* layer) { layer->on_key_up(key); });
}

void Layer::on_mouse_move(const Point& point) {
    // The point is handed on unchanged at each level; a layer that wants its own coordinates
    // converts it with pt_scene_to_layer.
    tell_visible_children(children_, [&](Layer* layer) { layer->on_mouse_move(point); });
}

void Layer::on_mouse_down(const Point& point, Mouse_ButtonID button) {
    tell_visible_children(children_, [&](Layer* layer) { layer->on_mouse_down(point, button); });
}

void Layer::on_mouse_up(const Point& point, Mouse_ButtonID button) {
    tell_visible_children(children_, [&](Layer* layer) { layer->on_mouse_up(point, button); });
}

// Unlike the other mouse events, a drag is not handed on to child layers.
void Layer::on_mouse_drag(const Point&, Mouse_ButtonID) {}

// Subtracts the summed positions of this layer and its ancestors. With an absolute position of
// (120, 60), scene point (130, 65) becomes (10, 5), and pt_layer_to_scene turns that back.
Point Layer::pt_scene_to_layer(const Point& point) {
    const Point origin = get_absolute_position();
    return Point(point.x - origin.x, point.y - origin.y);
}

Point Layer::pt_layer_to_scene(const Point& point) {
    const Point origin = get_absolute_position();
    return Point(point.x + origin.x, point.y + origin.y);
}

}  // namespace vemo
