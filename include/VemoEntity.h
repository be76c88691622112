#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoColorRect.h"
#include "VemoPoint.h"
#include "VemoPrerequisites.h"
#include "VemoRect.h"
#include "VemoRenderBlend.h"
#include "VemoSize.h"

namespace vemo {

class Extend;

// The base of everything drawn inside a layer. Holds the visual attributes that
// actions animate and drawing reads; draws and updates nothing itself.
class VEMO_API Entity {
public:
    Entity(const std::string& name, const std::string& type, Scene* creator);
    Entity(const Entity&) = default;
    Entity& operator=(const Entity&) = default;
    // Neither detaches the entity nor removes its actions.
    virtual ~Entity();

    const std::string& get_name() const { return name_; }
    // The scene and the layer keep the entity filed under its old name.
    void set_name(const std::string& name) { name_ = name; }
    const std::string& get_type() const { return type_; }

    virtual bool is_attached() const;
    virtual Node* get_parent_node() const;
    virtual bool visible() const;
    virtual void set_visible(bool visible);
    virtual bool disable() const;
    virtual void set_disable(bool disable);
    virtual bool running() const;
    virtual void set_running(bool running);
    virtual Point position() const;
    // The position in scene coordinates, through every layer above.
    virtual Point get_absolute_position();
    virtual void set_position(const Point& position);
    virtual Size size() const;
    virtual void set_size(const Size& size);
    virtual float rotation() const;
    virtual void set_rotation(float rotation);
    virtual Size scale() const;
    virtual void set_scale(const Size& scale);
    virtual Size flip() const;
    virtual void set_flip(const Size& flip);
    virtual Point hot() const;
    virtual void set_hot(const Point& hot);
    virtual Color_Rect color() const;
    virtual void set_color(const Color_Rect& color);
    virtual Render_Blend blend() const;
    virtual void set_blend(Render_Blend blend);
    virtual int zorder() const;
    virtual void set_zorder(int zorder);
    // Position and size only: hot spot, scale, rotation and layer are not applied.
    virtual Rect get_boundbox();
    virtual Scene* get_creator() const;
    // Called by the layer that attaches (or, with null, detaches) the entity.
    virtual void notify_attached(Node* node);
    virtual void show_boundbox();
    virtual void hide_boundbox();
    virtual void enter();
    virtual void exit();
    virtual void update(float seconds);
    virtual void draw();

    unsigned int get_data() const { return data_; }
    void set_data(unsigned int data) { data_ = data; }
    Extend* get_extend() { return extend_; }
    // Stores the record and points it back at this entity; must not be null.
    void set_extend(Extend* extend);

    // Hands the action to the creator's action manager; it starts paused when
    // the entity is not running.
    void run_action(Action* action);
    void remove_action(Action* action);
    void remove_action(int tag);
    void remove_all_action();
    int number_of_action();
    Action* get_action(int tag);

protected:
    std::string name_;
    std::string type_;
    bool visible_;
    bool disable_;
    bool running_;
    int zorder_;
    float rotation_;
    Size scale_;
    Point hot_;
    Point position_;
    Size flip_;
    Size size_;
    Color_Rect color_;
    Render_Blend blend_;
    Node* parent_node_;
    Scene* creator_;
    bool show_boundbox_;
    unsigned int data_;
    Extend* extend_;
};

}  // namespace vemo
