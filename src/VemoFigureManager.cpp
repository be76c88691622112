/*
 * Supplies figures read from files matching *.figure, where constructing the handler parses the
 * whole file and the figure it built is passed on.
 */
#include "VemoFigureManager.h"

#include "VemoFigure.h"
#include "VemoFigureXmlHandler.h"

namespace vemo {

Figure_Manager::Figure_Manager() {
    resource_type_ = "figure";
    file_pattern_ = "*.figure";
}

Figure_Manager::~Figure_Manager() {}

Figure* Figure_Manager::get_figure(const std::string& name) {
    // The cast is unchecked and relies on create_resource_impl making nothing but figures.
    return static_cast<Figure*>(get_resource(name));
}

Resource* Figure_Manager::create_resource_impl(const std::string& filename,
                                               const std::string& resource_group) {
    Figure_Xml_Handler handler(filename, resource_group);
    // The handler's destructor leaves the figure alive, so the pointer outlives the local handler.
    return handler.has_object() ? &handler.get_object() : nullptr;
}

}  // namespace vemo
