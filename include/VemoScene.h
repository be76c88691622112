#pragma once

#include "VemoExport.h"

#include <map>
#include <string>

#include "VemoKeyCode.h"
#include "VemoMouseButtonID.h"
#include "VemoPoint.h"
#include "VemoSize.h"
#include "VemoPrerequisites.h"
#include "VemoUtility.h"

namespace vemo {

// One screen of a game: creates, names, finds and destroys its layers, entities
// and cameras, owns the root layer and the action manager, and is the entry
// point for input. The game derives from it and overrides the hooks and the
// factories as it needs.
class VEMO_API Scene {
public:
    typedef std::map<std::string, Layer*, vemo_utility::fast_less_compare> Layer_Map;
    typedef std::map<std::string, Entity*, vemo_utility::fast_less_compare> Entity_Map;
    typedef std::map<std::string, Camera*, vemo_utility::fast_less_compare> Camera_Map;

    explicit Scene(const std::string& name);
    // A scene owns its layers, entities, cameras and action manager: a copy
    // would delete them twice.
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    virtual ~Scene();

    virtual const std::string& get_name() const;
    virtual void set_name(const std::string& name);

    virtual Camera* create_camera(const std::string& name);
    virtual Camera* get_camera(const std::string& name) const;
    virtual bool has_camera(const std::string& name) const;
    virtual void destroy_camera(Camera* camera);
    virtual void destroy_camera(const std::string& name);
    virtual void destroy_all_cameras();

    // A sprite showing the figure (by name: through the figure manager).
    virtual Sprite* create_sprite(const std::string& name, Figure* figure);
    virtual Sprite* create_sprite(const std::string& name, const std::string& figure);
    virtual Label* create_label(const std::string& name, const Size& size);
    // Sprites and labels are made through create_entity with the types
    // "Sprite_Entity" and "Label_Entity".
    virtual Entity* create_entity(const std::string& name, const std::string& type);
    virtual void destroy_entity(Entity* entity);
    virtual void destroy_entity(const std::string& name);
    virtual void destroy_all_entity();
    virtual Entity* get_entity(const std::string& name) const;
    virtual bool has_entity(const std::string& name) const;

    // Made on first call; not filed among the named layers.
    virtual Layer* get_root_layer();
    virtual Layer* create_default_layer(const std::string& name);
    virtual Button* create_button(const std::string& name, const Size& size);
    virtual CheckButton* create_check_button(const std::string& name, const Size& size);
    // Buttons are made through create_layer with "Button_Layer" and
    // "CheckButton_Layer".
    virtual Layer* create_layer(const std::string& name, const std::string& type);
    virtual void destroy_layer(Layer* layer);
    virtual void destroy_layer(const std::string& name);
    virtual Layer* get_layer(const std::string& name) const;
    virtual bool has_layer(const std::string& name) const;

    // Made on first call.
    virtual Action_Manager* action_manager();
    virtual bool is_in_director() const;
    virtual void event_director(bool in_director);
    // Unlinks and destroys every layer and entity; cameras, the root layer and
    // the action manager stay.
    virtual void clear_scene();

    // Input from the game: the scene's own hook first, then the root layer's.
    virtual void handle_key_char(char c);
    virtual void handle_key_down(Key_Code key);
    virtual void handle_key_up(Key_Code key);
    virtual void handle_mouse_move(float x, float y);
    virtual void handle_mouse_down(float x, float y, Mouse_ButtonID button);
    virtual void handle_mouse_up(float x, float y, Mouse_ButtonID button);
    virtual void on_key_char(char c);
    virtual void on_key_down(Key_Code key);
    virtual void on_key_up(Key_Code key);
    virtual void on_mouse_move(const Point& point);
    virtual void on_mouse_down(const Point& point, Mouse_ButtonID button);
    virtual void on_mouse_up(const Point& point, Mouse_ButtonID button);
    virtual void on_mouse_drag(const Point& point, Mouse_ButtonID button);

    virtual void enter();
    virtual void exit();
    // Steps the actions, then updates the layer tree.
    virtual void update(float seconds);
    virtual void draw();

protected:
    // Factories: map a type name to a new object, or null for a type they do
    // not know. Derived scenes extend them with their own types.
    virtual Layer* create_layer_impl(const std::string& name, const std::string& type);
    virtual Entity* create_entity_impl(const std::string& name, const std::string& type);

    std::string name_;
    Layer_Map layers_;
    Layer* root_layer_;
    Entity_Map entities_;
    Camera_Map cameras_;
    Action_Manager* action_manager_;
    bool in_director_;
};

}  // namespace vemo
