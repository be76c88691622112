#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPrerequisites.h"
#include "VemoResourceManager.h"
#include "VemoSingleton.h"

namespace vemo {

// Creates the fonts of a resource group from its "*.font" files.
class VEMO_API Font_Manager : public Resource_Manager, public Singleton<Font_Manager> {
public:
    Font_Manager();
    virtual ~Font_Manager();

    static Font_Manager* singleton() { return Singleton<Font_Manager>::singleton(); }

    // An absent name throws the manager's resource_error.
    Font* get_font(const std::string& name);

protected:
    virtual Resource* create_resource_impl(const std::string& filename,
                                           const std::string& resource_group) override;
};

}  // namespace vemo
