#include "Loading_Scene.h"

#include <cstdio>

#include "Screens.h"

namespace demo {

using namespace vemo;

namespace {
// Each group takes one step per resource and one more per resource manager.
const int resource_managers = 5;
}  // namespace

Loading_Scene::Loading_Scene(Screens& screens, const std::vector<std::string>& groups)
    : Scene("Loading"), screens_(screens), groups_(groups), on_finished_(this, &Loading_Scene::finished) {
    Resource_Group_Manager* resources = Resource_Group_Manager::singleton();
    for (const std::string& group : groups_) {
        resources->initialise_resource_group(group);
        steps_total_ += resources->number_resource(group) + resource_managers;
    }

    Layer* layer = create_default_layer("Loading");
    get_root_layer()->add_child(layer);
    add_sprite(this, layer, "Sky", "Sky", "Sky", Point(-1, -1), Point(0, 0));
    add_title_bar(this, layer, "Comet Catcher - a vemo demo");
    status_ = add_label(this, layer, "Status", "Small", "Loading...", Rect(0, 230, screen_width, 254), align_center);
    add_sprite(this, layer, "BarFrame", "ProgressFrame", "ProgressFrame", Point(200, 260), Point(0, 0));
    // The fill grows from its left edge: its horizontal scale is the progress.
    fill_ = add_sprite(this, layer, "BarFill", "ProgressFill", "ProgressFill", Point(204, 264), Point(0, 0));
    percent_ = add_label(this, layer, "Percent", "Small", "0%", Rect(0, 286, screen_width, 310), align_center,
                         Color(160, 220, 255));
    show_progress();

    Resource_Group_Manager::singleton()->start_load_resources(groups_[group_]);
}

void Loading_Scene::update(float seconds) {
    if (loading_) {
        // One resource per frame, so the screen keeps drawing while it loads.
        if (Resource_Group_Manager::singleton()->load_next_resource()) {
            ++steps_done_;
        } else if (++group_ < groups_.size()) {
            Resource_Group_Manager::singleton()->start_load_resources(groups_[group_]);
        } else {
            loading_ = false;
            steps_done_ = steps_total_;
            status_->set_text("Ready!");
            // Hold the full bar a moment, then go on to the menu.
            fill_->run_action(new Action_Sequence(new Action_Delay(0.5f), new Action_Func(&on_finished_, 0), nullptr));
        }
        show_progress();
    }
    Scene::update(seconds);
}

void Loading_Scene::show_progress() {
    const float progress = steps_total_ > 0 ? static_cast<float>(steps_done_) / steps_total_ : 1.0f;
    fill_->set_scale(Size(progress, 1.0f));
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(progress * 100 + 0.5f));
    percent_->set_text(text);
}

void Loading_Scene::finished(Entity*, unsigned int) { screens_.loading_finished(); }

}  // namespace demo
