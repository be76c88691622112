/*
 * Holds the placement, look and state of one object in a scene, with update and draw left empty at
 * this level. The setters only store their value, and nothing is recomputed or passed on.
 * Positions are relative to the parent node, and get_absolute_position adds up the chain of nodes.
 * Actions are not kept here: those calls go to the action manager of the creator scene, so they
 * need a creator that is not null.
 */
#include "VemoEntity.h"

#include "VemoAction.h"
#include "VemoActionManager.h"
#include "VemoExtend.h"
#include "VemoNode.h"
#include "VemoScene.h"

namespace vemo {

// A new entity already counts as running before any enter call, and it belongs to no node until
// notify_attached is called.
Entity::Entity(const std::string& name, const std::string& type, Scene* creator)
    : name_(name),
      type_(type),
      visible_(true),
      disable_(false),
      running_(true),
      zorder_(0),
      rotation_(0.0f),
      scale_(1.0f, 1.0f),
      hot_(0.5f, 0.5f),
      position_(0.0f, 0.0f),
      flip_(0.0f, 0.0f),
      size_(0.0f, 0.0f),
      color_(Color(255, 255, 255, 255)),
      blend_(BLEND_MULTIPLY_ALPHA),
      parent_node_(nullptr),
      creator_(creator),
      show_boundbox_(false),
      data_(0),
      extend_(nullptr) {}

Entity::~Entity() {}

bool Entity::is_attached() const { return parent_node_ != nullptr; }
Node* Entity::get_parent_node() const { return parent_node_; }
bool Entity::visible() const { return visible_; }
void Entity::set_visible(bool visible) { visible_ = visible; }
bool Entity::disable() const { return disable_; }
void Entity::set_disable(bool disable) { disable_ = disable; }
bool Entity::running() const { return running_; }
void Entity::set_running(bool running) { running_ = running; }
Point Entity::position() const { return position_; }
void Entity::set_position(const Point& position) { position_ = position; }
Size Entity::size() const { return size_; }
void Entity::set_size(const Size& size) { size_ = size; }
float Entity::rotation() const { return rotation_; }
void Entity::set_rotation(float rotation) { rotation_ = rotation; }
Size Entity::scale() const { return scale_; }
void Entity::set_scale(const Size& scale) { scale_ = scale; }
Size Entity::flip() const { return flip_; }
void Entity::set_flip(const Size& flip) { flip_ = flip; }
Point Entity::hot() const { return hot_; }
void Entity::set_hot(const Point& hot) { hot_ = hot; }
Color_Rect Entity::color() const { return color_; }
void Entity::set_color(const Color_Rect& color) { color_ = color; }
Render_Blend Entity::blend() const { return blend_; }
void Entity::set_blend(Render_Blend blend) { blend_ = blend; }
int Entity::zorder() const { return zorder_; }
void Entity::set_zorder(int zorder) { zorder_ = zorder; }
Scene* Entity::get_creator() const { return creator_; }
// Only records the node, and a null node makes the entity count as detached. The node's own list
// is not touched here.
void Entity::notify_attached(Node* node) { parent_node_ = node; }
void Entity::show_boundbox() { show_boundbox_ = true; }
void Entity::hide_boundbox() { show_boundbox_ = false; }
void Entity::enter() { running_ = true; }
void Entity::exit() { running_ = false; }
void Entity::update(float) {}
void Entity::draw() {}

// Adds the position of every node up to the root. An entity at (10, 5) in a node at (100, 50),
// whose own parent is at (1, 2), gives (111, 57). Only offsets are added, not rotation or scale,
// and an unattached entity gives its own position.
Point Entity::get_absolute_position() {
    Point result = position_;
    for (Node* node = parent_node_; node != nullptr; node = node->get_parent()) {
        const Point p = node->get_position();
        result.x += p.x;
        result.y += p.y;
    }
    return result;
}

Rect Entity::get_boundbox() { return Rect(position_, size_); }

// Links both sides, so the extend must not be null. The entity does not delete it in its
// destructor.
void Entity::set_extend(Extend* extend) {
    extend_ = extend;
    extend->set_entity(this);
}

// The last argument is true while the entity is not running, so the manager learns the state at
// the moment of adding; a later set_running only changes the flag here.
void Entity::run_action(Action* action) { get_creator()->action_manager()->add_action(action, this, !running_); }

void Entity::remove_action(Action* action) { get_creator()->action_manager()->remove_action(action->get_tag()); }

void Entity::remove_action(int tag) { get_creator()->action_manager()->remove_action(tag); }

void Entity::remove_all_action() { get_creator()->action_manager()->remove_all_action(this); }

int Entity::number_of_action() { return get_creator()->action_manager()->number_of_actions(this); }

Action* Entity::get_action(int tag) { return get_creator()->action_manager()->get_action(tag); }

}  // namespace vemo
