#pragma once

#include "VemoExport.h"

#include <string>
#include <unordered_set>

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

    // A font made in code (an Outline_Font, say), found by its name like the
    // fonts of definition files: labels can name it. The game keeps it and
    // removes it again before deleting it, or before the group is destroyed.
    // An undeclared group or a name already taken throws resource_error.
    void add_font(Font& font, const std::string& resource_group);
    // Forgets a font added by add_font; other names are left alone.
    void remove_font(Font& font);

protected:
    virtual Resource* create_resource_impl(const std::string& filename,
                                           const std::string& resource_group) override;

private:
    std::unordered_set<Font*> added_;
};

}  // namespace vemo
