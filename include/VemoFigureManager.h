#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPrerequisites.h"
#include "VemoResourceManager.h"
#include "VemoSingleton.h"

namespace vemo {

// Creates the figures of a resource group from its "*.figure" files.
class VEMO_API Figure_Manager : public Resource_Manager, public Singleton<Figure_Manager> {
public:
    Figure_Manager();
    virtual ~Figure_Manager();

    static Figure_Manager* singleton() { return Singleton<Figure_Manager>::singleton(); }

    // An absent name throws the manager's resource_error.
    Figure* get_figure(const std::string& name);

protected:
    virtual Resource* create_resource_impl(const std::string& filename,
                                           const std::string& resource_group) override;
};

}  // namespace vemo
