#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoEntity.h"
#include "VemoPoint.h"
#include "VemoPrerequisites.h"

namespace vemo {

// An entity holding a view for the renderer: the same look-at view the
// renderer uses by default, handed to it on the camera's first update.
class VEMO_API Camera : public Entity {
public:
    // Reads the render window's size; made only after Root::initialise.
    Camera(const std::string& name, Scene* creator);
    Camera(const Camera& other);
    Camera& operator=(const Camera& other);
    ~Camera() override;

    // The first call gives the view to the render system; later calls do nothing.
    void update(float seconds) override;
    // A camera draws nothing.
    void draw() override;

    // Window pixels and world units on the plane z = 0 coincide.
    Point switch_viewport_to_world(float x, float y);

    const float* view_matrix() const { return view_matrix_; }

protected:
    bool view_dirty_;
    float view_matrix_[16];
};

}  // namespace vemo
