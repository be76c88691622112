#pragma once

#include "VemoExport.h"

#include <optional>
#include <string>
#include <vector>

#include "VemoConfigOption.h"
#include "VemoFrameListener.h"
#include "VemoFrameRateMeter.h"
#include "VemoPrerequisites.h"
#include "VemoSingleton.h"
#include "VemoWindowSettings.h"

namespace vemo {

class Input_Manager;

// The engine's top object: owns every manager and runs the paced frame loop.
class VEMO_API Root : public Singleton<Root> {
public:
    enum Frame_Event_Time_Type { FRAME_ANY = 0, FRAME_STARTED = 1, FRAME_RENDER_TARGETS = 2, FRAME_ENDED = 3 };

    explicit Root(const std::string& config_file = "vemo.cfg");
    virtual ~Root();
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    static Root* singleton() { return Singleton<Root>::singleton(); }

    // Creates the window and the device; frame times restart from here.
    Render_Window* initialise(const std::string& title);
    bool initialised() const { return initialised_; }

    // Pumps messages and renders paced frames until asked to stop.
    void start_rendering();
    // One pacing step: renders a frame when one is due, otherwise waits a little.
    void render_one_frame();
    void queue_end_rendering() { queue_end_rendering_ = true; }
    // Deletes every manager, in the engine's tear-down order.
    void destroy();

    void add_frame_listener(Frame_Listener* listener);
    void remove_frame_listener(Frame_Listener* listener);

    int fps();
    void set_fps(int fps);
    // Counts rendered frames: the number the next frame will have.
    unsigned long get_next_frame_number() const { return next_frame_number_; }
    // Frames per second the loop actually reaches, measured over the last half
    // second of rendered frames; 0 until half a second of frames has passed.
    float measured_fps() const { return frame_rate_.fps(); }
    // Writes the last presented frame as a PNG file; false when there is no
    // device or the file cannot be written. Called while a frame is being
    // drawn (from an action or a render-targets listener), it writes that
    // frame once it is presented and returns true.
    bool save_screenshot(const std::string& png_path);

    Config_Option_Map& config_options() { return config_options_; }
    void set_config_options(const std::string& name, const std::string& value);
    // Writes config_file(): Fps, the render options, and the window settings
    // (docs/windows.md) that differ from the default, as last asked for on
    // window_settings() or on the running window.
    void save_config();
    void restore_config();

    Render_Window* render_window() { return render_window_; }
    Render_System* render_system() { return render_system_; }
    Xml_Parser* xml_parser() { return xml_parser_; }
    Resource_Provider* resource_provider() { return resource_provider_; }
    Sound_Manager* sound_manager() { return sound_manager_; }
    Music_Manager* music_manager() { return music_manager_; }

    void set_render_system(Render_System* rs) { render_system_ = rs; }
    void set_xml_parser(Xml_Parser* parser) { xml_parser_ = parser; }
    void set_resource_provider(Resource_Provider* provider) { resource_provider_ = provider; }
    void set_sound_manager(Sound_Manager* manager) { sound_manager_ = manager; }
    void set_music_manager(Music_Manager* manager) { music_manager_ = manager; }

    // What the render window is made with beyond its size (docs/windows.md):
    // set before initialise, or by vemo.cfg's Render element.
    Window_Settings& window_settings() { return window_settings_; }
    // The file restore_config reads and save_config writes; a game installed
    // read-only points it into Game_Folders::user_config_folder after reading.
    const std::string& config_file() const { return config_file_; }
    void set_config_file(const std::string& file) { config_file_ = file; }

private:
    void fire_frame_started();
    void fire_frame_render_targets();
    void fire_frame_ended();
    unsigned long calculate_event_time(unsigned long now, Frame_Event_Time_Type kind);
    void populate_frame_event(Frame_Event_Time_Type kind, Frame_Event& event);
    // Milliseconds since start_time_.
    unsigned long now() const;
    void set_frame_interval_from_fps(int fps);
    // The window settings save_config writes.
    Window_Settings settings_to_save() const;

    bool initialised_;
    bool queue_end_rendering_;
    unsigned long next_frame_number_;
    unsigned long frame_interval_;
    unsigned long start_time_;
    Render_Window* render_window_;
    Render_System* render_system_;
    Xml_Parser* xml_parser_;
    Resource_Provider* resource_provider_;
    Sound_Manager* sound_manager_;
    Music_Manager* music_manager_;
    Imageset_Manager* imageset_manager_;
    Figure_Manager* figure_manager_;
    Font_Manager* font_manager_;
    Director* director_;
    Mouse_Cursor* mouse_cursor_;
    Resource_Group_Manager* resource_group_manager_;
    std::string config_file_;
    Config_Option_Map config_options_;
    std::vector<Frame_Listener*> frame_listeners_;
    std::optional<unsigned long> event_time_history_[4];
    unsigned long last_frame_time_;
    Frame_Rate_Meter frame_rate_;
    bool drawing_frame_ = false;
    std::string pending_screenshot_;
    Window_Settings window_settings_;
    // window_settings_ as the running window was made with them.
    std::optional<Window_Settings> window_settings_made_;
    Input_Manager* input_manager_ = nullptr;  // reached through Input_Manager::singleton()
};

}  // namespace vemo
