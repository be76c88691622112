/*
 * Lets a header use the engine's classes through pointers and references without including their
 * definitions, so headers that refer to one another need not include each other in a circle.
 */
#pragma once

// Forward declarations of the engine's classes, so headers can name each other.
namespace vemo {

// Each name is an incomplete type here: deriving from it, holding it by value or calling its
// methods needs its own header. Label, for example, includes VemoEntity.h for its base but names
// Font only by pointer.
class Action;
class Action_Delay;
class Action_Fade_In;
class Action_Fade_Out;
class Action_Func;
class Action_Hide;
class Action_Instant;
class Action_Interval;
class Action_Manager;
class Action_Move_By;
class Action_Move_To;
class Action_Place;
class Action_Repeat_Forever;
class Action_Rorate_By;
class Action_Rorate_To;
class Action_Scale_By;
class Action_Scale_To;
class Action_Sequence;
class Action_Show;
class Action_Spawn;
class Action_Toggle_Visibility;
class Animation;
class Animation_Instance;
class Button;
class Camera;
class CheckButton;
class Config_Xml_Handler;
class Default_Layer;
class Director;
class Entity;
class Extend;
class Figure;
class Figure_Manager;
class Font;
class Font_Manager;
class Image;
class Imageset;
class Imageset_Manager;
class Label;
class Layer;
class Mouse_Cursor;
class Music;
class Music_Manager;
class Node;
class Render_System;
class Render_Texture;
class Render_Window;
class Resource;
class Resource_Group_Manager;
class Resource_Manager;
class Resource_Provider;
class Scene;
class Sound;
class Sound_Instance;
class Sound_Manager;
class Sprite;
class Window_Event_Listener;
class Xml_Attributes;
class Xml_Handler;
class Xml_Parser;

}  // namespace vemo
