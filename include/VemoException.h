/*
 * Gives the engine's errors one base holding a message, a line and a file, then stamps out a
 * derived class per kind with a macro. A handler for base_error catches them all, while one for a
 * derived type lets its siblings pass.
 */
#pragma once

#include "VemoExport.h"

#include <exception>
#include <string>

namespace vemo {

// The common base of every error the engine throws. what() is the message alone.
class VEMO_API base_error : public std::exception {
public:
    // Only the file pointer is kept, so pass __FILE__ or another literal.
    base_error(const std::string& message, int line, const char* file)
        : message_(message), line_(line), file_(file) {}
    base_error(const base_error&) = default;
    virtual ~base_error() = default;

    // The pointer reaches into message_, so it dies with the exception object.
    virtual const char* what() const noexcept override { return message_.c_str(); }
    virtual int get_line() const { return line_; }
    virtual const char* get_file() const { return file_; }

private:
    std::string message_;
    int line_;
    const char* file_;  // a string with static lifetime, not owned
};

#define VEMO_DECLARE_ERROR(name)                                         \
    class VEMO_API name : public base_error {                                     \
    public:                                                              \
        name(const std::string& message, int line, const char* file)     \
            : base_error(message, line, file) {}                         \
    }

VEMO_DECLARE_ERROR(render_error);
VEMO_DECLARE_ERROR(resource_error);
VEMO_DECLARE_ERROR(root_error);
VEMO_DECLARE_ERROR(scene_error);
VEMO_DECLARE_ERROR(sound_error);
VEMO_DECLARE_ERROR(xml_error);

#undef VEMO_DECLARE_ERROR

}  // namespace vemo
