#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPrerequisites.h"
#include "VemoResourceManager.h"
#include "VemoSingleton.h"

namespace vemo {

// Creates the imagesets of a resource group from its "*.imageset" files and
// resolves image references ("set:NAME image:NAME").
class VEMO_API Imageset_Manager : public Resource_Manager, public Singleton<Imageset_Manager> {
public:
    Imageset_Manager();
    virtual ~Imageset_Manager();

    static Imageset_Manager* singleton() { return Singleton<Imageset_Manager>::singleton(); }

    // An absent name throws the manager's resource_error.
    Imageset* get_imageset(const std::string& name);
    // Empty text gives null; unknown imagesets or images throw.
    Image* string_to_image(const std::string& reference);

protected:
    virtual Resource* create_resource_impl(const std::string& filename,
                                           const std::string& resource_group) override;
};

}  // namespace vemo
