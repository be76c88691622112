#pragma once

#include "VemoExport.h"

#include <map>
#include <string>
#include <vector>

#include "VemoKeyCode.h"
#include "VemoMouseButtonID.h"
#include "VemoNode.h"

namespace vemo {

// A node that holds entities and child layers and carries the frame's work
// down the tree. Draws in attach/add order; updates, enters and exits in name
// order; passes input to visible child layers in the order added. Owns nothing.
class VEMO_API Layer : public Node {
public:
    typedef std::map<std::string, Entity*> Entity_Map;
    typedef std::vector<Entity*> Entity_List;

    Layer(const std::string& name, const std::string& type, Scene* creator);
    Layer(const Layer&) = default;
    Layer& operator=(const Layer&) = default;
    virtual ~Layer();

    virtual void enter() override;
    virtual void exit() override;
    virtual void update(float seconds) override;
    virtual void draw() override;

    virtual const std::string& get_type() const;
    virtual void attach_entity(Entity* entity);
    virtual unsigned int num_attached_entity() const;
    virtual Entity* get_attached_entity(const std::string& name);
    virtual Entity* get_attached_entity(int index);
    virtual Entity* detach_entity(const std::string& name);
    virtual void detach_entity(Entity* entity);
    virtual Entity* detach_entity(int index);
    virtual void detach_all_entitys();
    virtual void remove_and_destroy_child(int index);
    virtual void remove_and_destroy_child(const std::string& name);
    virtual void remove_and_destroy_all_child();
    virtual void on_key_char(char c);
    virtual void on_key_down(Key_Code key);
    virtual void on_key_up(Key_Code key);
    virtual void on_mouse_move(const Point& point);
    virtual void on_mouse_down(const Point& point, Mouse_ButtonID button);
    virtual void on_mouse_up(const Point& point, Mouse_ButtonID button);
    virtual void on_mouse_drag(const Point& point, Mouse_ButtonID button);

    Scene* get_creator() const { return creator_; }
    Point pt_scene_to_layer(const Point& point);
    Point pt_layer_to_scene(const Point& point);
    void show_center_point() { show_center_point_ = true; }
    void hide_center_point() { show_center_point_ = false; }

protected:
    // Unfiles the entity at that index entry and clears its attachment.
    Entity* unlink_entity(Entity_Map::iterator entry);
    void destroy_child_layer(Node* child);

    // The name index as a flat list for the per-frame walks; rebuilt when
    // marked stale. Whatever changes entities_by_name_ calls this.
    void entities_by_name_changed() { name_order_stale_ = true; }
    const Entity_List& entities_in_name_order();

    Entity_Map entities_by_name_;
    Entity_List entities_;
    Scene* creator_;
    bool show_center_point_;
    std::string type_;

private:
    Entity_List name_order_;
    bool name_order_stale_;
};

}  // namespace vemo
