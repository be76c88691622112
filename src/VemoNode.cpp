/*
 * Links nodes into a tree and works out their positions in it. Children are kept in a map by name,
 * which serves lookup, index and count, and in a list in the order added; each child points back
 * to its parent. Adding and unlinking update all three together. Nodes are held as plain pointers
 * and are not destroyed here.
 */
#include "VemoNode.h"

#include <algorithm>

#include "VemoException.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoNode";
}

Node::Node(const std::string& name)
    : name_(name), position_(0.0f, 0.0f), visible_(true), zorder_(0), parent_(nullptr) {}

Node::~Node() {}

bool Node::visible() const { return visible_; }
void Node::set_visible(bool visible) { visible_ = visible; }
Point Node::get_position() { return position_; }
void Node::set_position(const Point& position) { position_ = position; }
int Node::get_zorder() const { return zorder_; }
void Node::set_zorder(int zorder) { zorder_ = zorder; }
Node* Node::get_parent() const { return parent_; }
// Sets the back pointer alone; the parent's collections are changed by add_child and the removal
// methods.
void Node::set_parent(Node* parent) { parent_ = parent; }

// Sums positions up to the root: a node at (5, 5) under (20, 10) under (100, 50) is at (125, 65).
Point Node::get_absolute_position() {
    Point result = get_position();
    for (Node* ancestor = get_parent(); ancestor != nullptr; ancestor = ancestor->get_parent()) {
        const Point p = ancestor->get_position();
        result.x += p.x;
        result.y += p.y;
    }
    return result;
}

void Node::add_child(Node* child) {
    // A node has one parent at a time, so moving it means removing it from the old one first. The
    // child must not be null.
    Node* current = child->get_parent();
    if (current != nullptr) {
        throw scene_error(child->get_name() + " already was a child of " + current->get_name(), __LINE__,
                          source_file);
    }
    // A second child of the same name is not filed: lookups keep finding the first.
    children_by_name_.emplace(child->get_name(), child);
    children_.push_back(child);
    child->set_parent(this);
}

Node* Node::get_child(const std::string& name) const {
    auto it = children_by_name_.find(name);
    if (it == children_by_name_.end()) throw scene_error(name + " does not exist.", __LINE__, source_file);
    return it->second;
}

Node* Node::get_child(int index) const {
    // A negative index turns into a large unsigned one and fails too. Null is the answer here,
    // while remove_child throws for the same index.
    if (static_cast<unsigned int>(index) >= children_by_name_.size()) return nullptr;
    auto it = children_by_name_.begin();
    std::advance(it, index);
    return it->second;
}

int Node::num_children() const { return static_cast<int>(children_by_name_.size()); }

// The child is read first, as the iterator is dead once the entry is erased.
void Node::unlink_child(Child_Map::iterator entry) {
    Node* child = entry->second;
    auto pos = std::find(children_.begin(), children_.end(), child);
    if (pos != children_.end()) children_.erase(pos);
    children_by_name_.erase(entry);
    child->set_parent(nullptr);
}

Node* Node::remove_child(int index) {
    if (static_cast<unsigned int>(index) >= children_by_name_.size()) {
        throw scene_error("child index out of bounds.", __LINE__, source_file);
    }
    auto it = children_by_name_.begin();
    std::advance(it, index);
    // Saved before unlinking, which erases the entry; the caller gets the node back without a
    // parent.
    Node* child = it->second;
    unlink_child(it);
    return child;
}

Node* Node::remove_child(const std::string& name) {
    auto it = children_by_name_.find(name);
    if (it == children_by_name_.end()) throw scene_error(name + " does not exist.", __LINE__, source_file);
    Node* child = it->second;
    unlink_child(it);
    return child;
}

Node* Node::remove_child(Node* child) {
    if (child == nullptr) return nullptr;
    auto it = children_by_name_.find(child->get_name());
    // Only the very node filed under that name is unlinked; anything else is
    // handed back untouched.
    if (it != children_by_name_.end() && it->second == child) unlink_child(it);
    return child;
}

void Node::remove_all_children() {
    // Parents are cleared while the map still lists the children.
    for (auto& entry : children_by_name_) entry.second->set_parent(nullptr);
    children_by_name_.clear();
    children_.clear();
}

void Node::enter() {}
void Node::exit() {}
void Node::update(float) {}
void Node::draw() {}

}  // namespace vemo
