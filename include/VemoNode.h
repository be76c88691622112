#pragma once

#include "VemoExport.h"

#include <map>
#include <string>
#include <vector>

#include "VemoPoint.h"
#include "VemoPrerequisites.h"

namespace vemo {

// A named tree node. Children are linked, never owned; they are found by name
// (plain string order) and walked in the order they were added.
class VEMO_API Node {
public:
    typedef std::map<std::string, Node*> Child_Map;
    typedef std::vector<Node*> Child_List;

    explicit Node(const std::string& name);
    Node(const Node&) = default;
    Node& operator=(const Node&) = default;
    virtual ~Node();

    const std::string& get_name() const { return name_; }
    // The parent keeps the child filed under its old name.
    void set_name(const std::string& name) { name_ = name; }

    virtual bool visible() const;
    virtual void set_visible(bool visible);
    virtual Point get_position();
    // The position in the space of the topmost ancestor.
    virtual Point get_absolute_position();
    virtual void set_position(const Point& position);
    virtual int get_zorder() const;
    virtual void set_zorder(int zorder);
    virtual Node* get_parent() const;
    virtual void set_parent(Node* parent);
    virtual Node* get_child(const std::string& name) const;
    // The child at that place in name order; null when out of range.
    virtual Node* get_child(int index) const;
    virtual void add_child(Node* child);
    virtual int num_children() const;
    virtual Node* remove_child(const std::string& name);
    virtual Node* remove_child(Node* child);
    virtual Node* remove_child(int index);
    virtual void remove_all_children();
    virtual void enter();
    virtual void exit();
    virtual void update(float seconds);
    virtual void draw();

protected:
    // Unlinks a filed child from both containers and clears its parent.
    void unlink_child(Child_Map::iterator entry);

    std::string name_;
    Point position_;
    bool visible_;
    int zorder_;
    Node* parent_;
    Child_Map children_by_name_;
    Child_List children_;
};

}  // namespace vemo
