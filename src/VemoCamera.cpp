/*
 * Builds a view matrix that looks straight at the centre of the window, and hands it to the render
 * system on the first update. The root and its render window must exist before a camera is
 * constructed.
 */
#include "VemoCamera.h"

#include <cstring>

#include "VemoRenderSystem.h"
#include "VemoRenderWindow.h"
#include "VemoRoot.h"
#include "Platform.h"

namespace vemo {

using namespace vemo_platform;

Camera::Camera(const std::string& name, Scene* creator) : Entity(name, "Camera_Entity", creator), view_dirty_(true) {
    const Size size = Root::singleton()->render_window()->size();
    const float W = size.width, H = size.height;
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    const float w = W * 0.5f;
    const float h = H * 0.5f;
    // The width cancels out, leaving H / 2 / 0.2679492 + 1: about 1120.6 for a height of 600.
    const float d = w / ((W / H) * 0.2679492f) + 1.0f;
    // The up vector points to negative y, so y grows downwards on the screen.
    const D3DXVECTOR3 eye{w, h, -d}, target{w, h, 1.0f}, up{0.0f, -1.0f, 0.0f};
    D3DXMatrixLookAtRH(&m, &eye, &target, &up);
    std::memcpy(view_matrix_, &m, sizeof view_matrix_);
}

Camera::Camera(const Camera& other) : Entity(other), view_dirty_(other.view_dirty_) {
    std::memcpy(view_matrix_, other.view_matrix_, sizeof view_matrix_);
}

Camera& Camera::operator=(const Camera& other) {
    Entity::operator=(other);
    view_dirty_ = other.view_dirty_;
    std::memcpy(view_matrix_, other.view_matrix_, sizeof view_matrix_);
    return *this;
}

Camera::~Camera() = default;

void Camera::update(float) {
    if (!view_dirty_) return;
    // Cleared so that later updates do not send the same matrix again.
    view_dirty_ = false;
    Root::singleton()->render_system()->set_view_matrix(view_matrix_);
}

void Camera::draw() {}

Point Camera::switch_viewport_to_world(float x, float y) { return Point(x, y); }

}  // namespace vemo
