#include "VemoRoot.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "VemoClock.h"
#include "VemoConfigXmlHandler.h"
#include "VemoDefualtResourceProvider.h"
#include "VemoDiagnostics.h"
#include "VemoDirector.h"
#include "VemoDsoundManager.h"
#include "VemoException.h"
#include "VemoFigureManager.h"
#include "VemoFmodMusicManager.h"
#include "VemoFontManager.h"
#include "VemoImagesetManager.h"
#include "VemoInputManager.h"
#include "VemoLog.h"
#include "VemoMouseCursor.h"
#include "VemoRenderSystem.h"
#include "VemoRenderSystemD3d9.h"
#include "VemoRenderWindow.h"
#include "VemoResourceGroupManager.h"
#include "VemoTinyXMLParser.h"
#include "VemoWindowEventUtilities.h"
#include "VemoXmlParser.h"
#include "VemoXmlSerializer.h"

#include "Platform.h"
#include "d3d9/D3D9Readback.h"

namespace vemo {

using namespace vemo_platform;

namespace {
const char* const source_file = "src/VemoRoot";

template <class T>
void delete_and_clear(T*& p) {
    delete p;
    p = nullptr;
}
}  // namespace

Root::Root(const std::string& config_file)
    : initialised_(false),
      queue_end_rendering_(false),
      next_frame_number_(0),
      frame_interval_(0),
      start_time_(Clock::current()->milliseconds()),
      render_window_(nullptr),
      render_system_(nullptr),
      xml_parser_(nullptr),
      resource_provider_(nullptr),
      sound_manager_(nullptr),
      music_manager_(nullptr),
      imageset_manager_(nullptr),
      figure_manager_(nullptr),
      font_manager_(nullptr),
      director_(nullptr),
      mouse_cursor_(nullptr),
      resource_group_manager_(nullptr),
      config_file_(config_file),
      last_frame_time_(0) {
    // "Fps" reads "30" but does not limit frames until it is set.
    config_options_["Fps"] = Config_Option("Fps", "30");

    // A manager that fails to construct must not leak the ones made before it.
    try {
        // Managers, in construction order.
        xml_parser_ = new TinyXml_Parser();
        resource_provider_ = new Default_Resource_Provider();
        render_system_ = new Render_System_D3d9();
        sound_manager_ = new DSound_Manager();
        music_manager_ = new Fmod_Music_Manager();
        imageset_manager_ = new Imageset_Manager();
        figure_manager_ = new Figure_Manager();
        font_manager_ = new Font_Manager();
        resource_group_manager_ = new Resource_Group_Manager();
        director_ = new Director();
        mouse_cursor_ = new Mouse_Cursor();
        input_manager_ = new Input_Manager();

        // Resource managers, registered with the group manager in this order.
        resource_group_manager_->register_resource_manager("ImagesetManager", imageset_manager_);
        resource_group_manager_->register_resource_manager("FigureManager", figure_manager_);
        resource_group_manager_->register_resource_manager("FontManagerManager", font_manager_);
        resource_group_manager_->register_resource_manager("SoundManager", sound_manager_);
        resource_group_manager_->register_resource_manager("MusicManager", music_manager_);
    } catch (...) {
        destroy();
        throw;
    }
}

Root::~Root() {
    destroy();
    for (auto& entry : event_time_history_) entry.reset();
    frame_listeners_.clear();
    config_options_.clear();
    config_file_.clear();
}

Render_Window* Root::initialise(const std::string& title) {
    start_time_ = Clock::current()->milliseconds();
    render_window_ = render_system_->initialise(title);
    window_settings_made_ = window_settings_;
    const Rect area = render_system_->get_rect();
    mouse_cursor_->set_constraint_area(&area);
    initialised_ = true;
    return render_window_;
}

void Root::destroy() {
    // Tear-down order.
    delete_and_clear(director_);
    delete_and_clear(mouse_cursor_);
    delete_and_clear(imageset_manager_);
    delete_and_clear(figure_manager_);
    delete_and_clear(font_manager_);
    delete_and_clear(resource_group_manager_);
    delete_and_clear(render_system_);
    delete_and_clear(render_window_);
    delete_and_clear(sound_manager_);
    delete_and_clear(music_manager_);
    delete_and_clear(xml_parser_);
    delete_and_clear(resource_provider_);
    delete_and_clear(input_manager_);
}

void Root::add_frame_listener(Frame_Listener* listener) { frame_listeners_.push_back(listener); }

void Root::remove_frame_listener(Frame_Listener* listener) {
    auto it = std::find(frame_listeners_.begin(), frame_listeners_.end(), listener);
    if (it != frame_listeners_.end()) frame_listeners_.erase(it);
}

int Root::fps() {
    if (frame_interval_ == 0) return 0;
    return static_cast<int>(1000.0 / frame_interval_);
}

void Root::set_fps(int fps) { set_frame_interval_from_fps(fps); }

void Root::set_frame_interval_from_fps(int fps) {
    frame_interval_ = fps > 0 ? static_cast<unsigned long>(1000.0 / fps) : 0;
}

void Root::set_config_options(const std::string& name, const std::string& value) {
    auto it = config_options_.find(name);
    if (it == config_options_.end()) {
        throw root_error(name + " " + value + ": name not exsit", __LINE__, source_file);
    }
    it->second.value = value;
    if (name == "Fps") {
        // A value that does not begin with an integer means no frame limit.
        int n = 0;
        if (std::sscanf(value.c_str(), "%d", &n) != 1) n = 0;
        set_frame_interval_from_fps(n);
        Diagnostics::fps_value(value);
    }
}

namespace {
// Only what differs from the default is written: the file of a game that asks
// for nothing new stays as it always was, and older versions read it unchanged.
void write_window_settings(Xml_Serializer& xml, const Window_Settings& s) {
    const Window_Settings d;
    if (s.kind != d.kind) {
        xml.attribute(Config_Xml_Handler::window_attribute_, Window_Settings::window_kind_name(s.kind));
    }
    if (s.resizable != d.resizable) {
        xml.attribute(Config_Xml_Handler::resizable_attribute_, s.resizable ? "true" : "false");
    }
    if (s.min_width != d.min_width) {
        xml.attribute(Config_Xml_Handler::min_width_attribute_, std::to_string(s.min_width));
    }
    if (s.min_height != d.min_height) {
        xml.attribute(Config_Xml_Handler::min_height_attribute_, std::to_string(s.min_height));
    }
    if (s.scale_mode != d.scale_mode) {
        xml.attribute(Config_Xml_Handler::scale_attribute_, Window_Settings::scale_mode_name(s.scale_mode));
    }
    // Alpha is ignored: it is written opaque, as it is read.
    const unsigned long bar = (s.bar_color | 0xFF000000ul) & 0xFFFFFFFFul;
    if (bar != d.bar_color) {
        char text[24];
        std::snprintf(text, sizeof text, "%08lX", bar);
        xml.attribute(Config_Xml_Handler::bar_color_attribute_, text);
    }
    if (s.alt_enter_toggles_fullscreen != d.alt_enter_toggles_fullscreen) {
        xml.attribute(Config_Xml_Handler::alt_enter_attribute_, s.alt_enter_toggles_fullscreen ? "true" : "false");
    }
}
}  // namespace

// What the game asked for last, field by field: a change made through
// window_settings() since initialise is for the next window and wins; otherwise
// the running window's own, which set_scale_mode and the like change.
Window_Settings Root::settings_to_save() const {
    if (render_window_ == nullptr || !window_settings_made_) return window_settings_;
    const Window_Settings& made = *window_settings_made_;
    const Window_Settings& now = render_window_->settings();
    Window_Settings s = window_settings_;
    const auto pick = [&](auto Window_Settings::*field) {
        if (window_settings_.*field == made.*field) s.*field = now.*field;
    };
    pick(&Window_Settings::kind);
    pick(&Window_Settings::resizable);
    pick(&Window_Settings::min_width);
    pick(&Window_Settings::min_height);
    pick(&Window_Settings::scale_mode);
    pick(&Window_Settings::bar_color);
    pick(&Window_Settings::alt_enter_toggles_fullscreen);
    return s;
}

// Writes the options in the layout restore_config reads, through a temporary
// file, so a failed write never leaves a half-written configuration behind.
void Root::save_config() {
    const std::string temp_file = config_file_ + ".tmp";
    bool ok = false;
    {
        std::ofstream file(temp_file, std::ios::binary | std::ios::trunc);
        if (file) {
            {
                Xml_Serializer xml(file, 4);
                xml.open_tag(Config_Xml_Handler::vemo_config_element_);
                xml.open_tag(Config_Xml_Handler::vemo_root_element_);
                auto fps = config_options_.find(Config_Xml_Handler::fps_attribute_);
                if (fps != config_options_.end()) xml.attribute(fps->first, fps->second.value);
                xml.close_tag();
                if (render_system_ != nullptr) {
                    // The options the configuration file can set ("FullScreen" cannot).
                    const std::string* names[] = {
                        &Config_Xml_Handler::width_attribute_,         &Config_Xml_Handler::height_attribute_,
                        &Config_Xml_Handler::deactivated_attribute_,   &Config_Xml_Handler::hidemouse_attribute_,
                        &Config_Xml_Handler::zbuffer_attribute_,       &Config_Xml_Handler::texturefilter_attribute_,
                        &Config_Xml_Handler::caption_attribute_,
                    };
                    auto& render_options = render_system_->config_options();
                    xml.open_tag(Config_Xml_Handler::vemo_render_element_);
                    for (const std::string* name : names) {
                        auto option = render_options.find(*name);
                        if (option != render_options.end()) xml.attribute(*name, option->second.value);
                    }
                    write_window_settings(xml, settings_to_save());
                    xml.close_tag();
                }
                xml.close_tag();
                ok = static_cast<bool>(xml);
            }
            file.close();
            ok = ok && !file.fail();
        }
    }
    // Replaces the old file in one step, also where it exists (a plain rename
    // refuses that on Windows).
    if (!ok || !MoveFileEx(temp_file.c_str(), config_file_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        std::remove(temp_file.c_str());
        throw root_error(config_file_ + ": could not write the configuration file", __LINE__, source_file);
    }
}

void Root::restore_config() {
    Config_Xml_Handler handler;
    xml_parser_->parse_xml_file(handler, config_file_, "");
}

unsigned long Root::now() const {
    return static_cast<std::uint32_t>(Clock::current()->milliseconds() - start_time_);
}

void Root::start_rendering() {
    queue_end_rendering_ = false;
    for (;;) {
        // A frame is rendered only on a pass that found no message waiting.
        if (!Window_Event_Utilities::message_pump()) {
            render_one_frame();
            if (render_window_ != nullptr && render_window_->drag_caption()) {
                // Follow the pointer, keeping the offset where the caption was grabbed.
                HWND hwnd = window_from_handle(render_window_->window_handle());
                POINT cursor{0, 0};
                RECT rect{0, 0, 0, 0};
                GetCursorPos(&cursor);
                GetWindowRect(hwnd, &rect);
                const int x = static_cast<int>(cursor.x - Window_Event_Utilities::drag_caption_delta_.x);
                const int y = static_cast<int>(cursor.y - Window_Event_Utilities::drag_caption_delta_.y);
                SetWindowPos(hwnd, HWND_NOTOPMOST, x, y, rect.right - rect.left, rect.bottom - rect.top, SWP_NOSIZE);
            }
        }
        if (queue_end_rendering_) return;
    }
}

void Root::render_one_frame() {
    Clock* clock = Clock::current();
    // No frame ever starts in the same millisecond as the previous one.
    unsigned long current = now();
    while (static_cast<std::uint32_t>(current - last_frame_time_) < 1) current = now();

    const unsigned long elapsed = static_cast<std::uint32_t>(current - last_frame_time_);
    if (elapsed >= frame_interval_) {
        last_frame_time_ = now();
        frame_rate_.frame(last_frame_time_);
        ++next_frame_number_;
        // The input that arrived since the previous frame becomes this frame's.
        if (input_manager_ != nullptr) input_manager_->update();
        fire_frame_started();
        fire_frame_render_targets();
        fire_frame_ended();
        return;
    }
    // Sleep while more than 3 ms remain; spin through the last 3 ms for accuracy.
    if (frame_interval_ != 0 && elapsed + 3 < frame_interval_) clock->sleep(1);
}

unsigned long Root::calculate_event_time(unsigned long now_ms, Frame_Event_Time_Type kind) {
    std::optional<unsigned long>& last = event_time_history_[kind];
    if (!last) {
        last = now_ms;
        return 0;
    }
    const unsigned long result = static_cast<std::uint32_t>(now_ms - *last);
    last = now_ms;
    return result;
}

void Root::populate_frame_event(Frame_Event_Time_Type kind, Frame_Event& event) {
    const unsigned long now_ms = now();
    event.time_since_last_event = calculate_event_time(now_ms, FRAME_ANY);
    event.time_since_last_frame = calculate_event_time(now_ms, kind);
}

// Listeners are walked over a copy, so a listener may add or remove listeners.
void Root::fire_frame_started() {
    Frame_Event event;
    populate_frame_event(FRAME_STARTED, event);
    const std::vector<Frame_Listener*> listeners = frame_listeners_;
    for (Frame_Listener* l : listeners) {
        if (!l->frame_started(event)) queue_end_rendering_ = true;
    }
}

void Root::fire_frame_render_targets() {
    Frame_Event event;
    populate_frame_event(FRAME_RENDER_TARGETS, event);
    // An inactive window is not drawn, and the scene's time stands still.
    if (render_window_ != nullptr && !render_window_->active()) {
        Clock::current()->sleep(1);
        return;
    }
    // Before initialise there is no device to draw with.
    Render_System* renderer = render_window_ != nullptr ? render_system_ : nullptr;
    if (renderer != nullptr && !renderer->begin_scene()) return;
    // From the clear to the present the back buffer holds a frame in the making.
    struct Drawing {
        bool& flag;
        explicit Drawing(bool& f) : flag(f) { flag = true; }
        ~Drawing() { flag = false; }
    } drawing(drawing_frame_);
    if (renderer != nullptr) renderer->clear(0);
    if (director_ != nullptr) director_->draw_scene(event.time_since_last_frame * 0.001f);
    const std::vector<Frame_Listener*> listeners = frame_listeners_;
    for (Frame_Listener* l : listeners) {
        if (!l->frame_render_targets(event)) queue_end_rendering_ = true;
    }
    // The mouse cursor goes on top of the scene and of whatever the listeners drew.
    if (renderer != nullptr && mouse_cursor_ != nullptr) mouse_cursor_->draw();
    if (renderer != nullptr) renderer->end_scene();
    drawing_frame_ = false;
    if (!pending_screenshot_.empty()) {
        const std::string path = pending_screenshot_;
        pending_screenshot_.clear();
        save_screenshot(path);
    }
}

bool Root::save_screenshot(const std::string& png_path) {
    if (drawing_frame_) {
        pending_screenshot_ = png_path;
        return true;
    }
    vemo_platform::IDirect3DDevice9* device = render_system_ != nullptr ? render_system_->device() : nullptr;
    if (device != nullptr && vemo_platform::D3D9_SaveBackBufferPng(device, png_path)) return true;
    Log::warn("save_screenshot: could not write \"" + png_path + "\"" +
              (device == nullptr ? " (there is no device: call initialise first)" : ""));
    return false;
}

void Root::fire_frame_ended() {
    Frame_Event event;
    populate_frame_event(FRAME_ENDED, event);
    const std::vector<Frame_Listener*> listeners = frame_listeners_;
    for (Frame_Listener* l : listeners) {
        if (!l->frame_ended(event)) queue_end_rendering_ = true;
    }
}

}  // namespace vemo
