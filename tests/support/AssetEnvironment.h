// An engine with the XML reader, the file provider, the asset managers and a
// recording render system, whether or not Root made them itself.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "FakeRenderSystem.h"
#include "ScratchFiles.h"
#include "VemoDefualtResourceProvider.h"
#include "VemoFigureManager.h"
#include "VemoFontManager.h"
#include "VemoImagesetManager.h"
#include "VemoMouseCursor.h"
#include "VemoResourceProvider.h"
#include "VemoRoot.h"
#include "VemoTinyXMLParser.h"

namespace vemo_test {

class Asset_Environment {
public:
    Asset_Environment() {
        original_render_system_ = root.render_system();
        root.set_render_system(&render);
        if (!root.xml_parser()) {
            parser_.reset(new vemo::TinyXml_Parser());
            root.set_xml_parser(parser_.get());
        }
        if (!root.resource_provider()) {
            provider_.reset(new vemo::Default_Resource_Provider());
            root.set_resource_provider(provider_.get());
        }
        if (!vemo::Imageset_Manager::singleton()) imagesets_.reset(new vemo::Imageset_Manager());
        if (!vemo::Figure_Manager::singleton()) figures_.reset(new vemo::Figure_Manager());
        if (!vemo::Font_Manager::singleton()) fonts_.reset(new vemo::Font_Manager());
    }

    ~Asset_Environment() {
        // Textures go back to the render system that made them.
        vemo::Imageset_Manager::singleton()->unload_all_resource();
        fonts_.reset();
        figures_.reset();
        imagesets_.reset();
        root.set_render_system(original_render_system_);
        if (provider_) root.set_resource_provider(nullptr);
        if (parser_) root.set_xml_parser(nullptr);
    }

    vemo::Imageset_Manager& imagesets() { return *vemo::Imageset_Manager::singleton(); }
    vemo::Figure_Manager& figures() { return *vemo::Figure_Manager::singleton(); }
    vemo::Font_Manager& fonts() { return *vemo::Font_Manager::singleton(); }

    // Declares the group in the provider and in the three managers, writes no file.
    void declare(const std::string& group, const std::filesystem::path& dir) {
        root.resource_provider()->set_resource_group_directory(group, dir.string() + "/");
        imagesets().declare_resource_group(group);
        figures().declare_resource_group(group);
        fonts().declare_resource_group(group);
    }
    // Initialises the group in the order the group manager uses for these three.
    void initialise(const std::string& group) {
        figures().initialise_resource_group(group);
        imagesets().initialise_resource_group(group);
        fonts().initialise_resource_group(group);
    }

    vemo::Root root;
    Fake_Render_System render;

private:
    vemo::Render_System* original_render_system_ = nullptr;
    std::unique_ptr<vemo::Xml_Parser> parser_;
    std::unique_ptr<vemo::Resource_Provider> provider_;
    std::unique_ptr<vemo::Imageset_Manager> imagesets_;
    std::unique_ptr<vemo::Figure_Manager> figures_;
    std::unique_ptr<vemo::Font_Manager> fonts_;
};

}  // namespace vemo_test
