/*
 * Defines a resource whose whole life can be observed, with the handler and manager that create it
 * from a file. The manager's create step runs a handler, which parses the file in its constructor
 * and then gives up the finished thing. Things report to one event log and one live counter shared
 * by the whole process. Nothing here resets either, so a test must clear the log or compare with
 * an earlier state.
 */
#pragma once

// A small resource type for testing the resource managers: a "thing" defined
// by a file holding <Thing Name="..." Fail="..."/>, read through the engine's
// parser module like every definition file.

#include <string>
#include <vector>

#include "VemoException.h"
#include "VemoResource.h"
#include "VemoResourceManager.h"
#include "VemoRoot.h"
#include "VemoXmlAttributes.h"
#include "VemoXmlHandler.h"
#include "VemoXmlParser.h"

namespace vemo_test {

// Every resource event, in order: "load a", "unload a", "prepare a", ...
inline std::vector<std::string>& thing_log() {
    static std::vector<std::string> log;
    return log;
}

inline int& things_alive() {
    static int alive = 0;
    return alive;
}

class Thing : public vemo::Resource {
public:
    Thing(const std::string& name, bool fail_load) : fail_load_(fail_load) {
        name_ = name;
        ++things_alive();
    }
    ~Thing() override { --things_alive(); }
    void prepare() override { thing_log().push_back("prepare " + name_); }
    void unprepare() override { thing_log().push_back("unprepare " + name_); }
    void load() override {
        // A repeated load of a loaded thing leaves no second log entry.
        if (load_state_ == loaded) return;
        thing_log().push_back("load " + name_);
        // Thrown after logging but before the state changes, so the attempt is visible in the log
        // and the thing does not count as loaded.
        if (fail_load_) throw vemo::resource_error(name_ + " failed to load", __LINE__, "test");
        load_state_ = loaded;
    }
    void unload() override {
        thing_log().push_back("unload " + name_);
        load_state_ = unloaded;
    }

private:
    bool fail_load_;
};

class Thing_Xml_Handler : public vemo::Xml_Handler {
public:
    Thing_Xml_Handler(const std::string& filename, const std::string& group) {
        // Parsing calls element_start before the constructor returns; object_ is already null by
        // then through its member initializer.
        vemo::Root::singleton()->xml_parser()->parse_xml_file(*this, filename, group);
    }
    // Deletes a thing nobody fetched; after get_object() the pointer is null and this does
    // nothing.
    ~Thing_Xml_Handler() override { delete object_; }
    void element_start(const std::string& element, const vemo::Xml_Attributes& attributes) override {
        if (element == "Thing") {
            if (attributes.get_value_as_string("Name", "").empty()) return;  // defines nothing
            // With several named things in one file the last one wins, and the earlier ones are
            // deleted.
            delete object_;
            object_ = new Thing(attributes.value("Name"), attributes.get_value_as_bool("Fail", false));
        } else {
            throw vemo::xml_error(element + " is not a thing element.", __LINE__, "test");
        }
    }
    // Hands the thing over to the caller.
    Thing* get_object() {
        Thing* t = object_;
        object_ = nullptr;
        return t;
    }

private:
    Thing* object_ = nullptr;
};

class Thing_Manager : public vemo::Resource_Manager {
public:
    explicit Thing_Manager(const std::string& type = "thing") {
        resource_type_ = type;
        // The type "thing" gives the pattern "*.thing", so managers of different types pick up
        // different files.
        file_pattern_ = "*." + type;
    }

protected:
    vemo::Resource* create_resource_impl(const std::string& filename, const std::string& group) override {
        Thing_Xml_Handler handler(filename, group);
        // Null when the file named no thing; otherwise the caller now owns the object.
        return handler.get_object();
    }
};

}  // namespace vemo_test
