// The OpenGL executor: the device's screen-space draws on a GPU. Consecutive
// draws with the same state go to the GPU as one draw call; a state change, a
// texture change, a fill, a readback or Present hands the batch over first.
// Where the window's drawable is the back buffer's size, the executor draws
// straight into it and Present swaps: nothing waits for the GPU between
// frames. Otherwise (full screen on a larger display) it draws into a
// framebuffer object of the back buffer's size, whose row 0 is the top row,
// and Present copies it, scaled and letter-boxed, into the window. Either way
// Mesa's fill rule agrees with Direct3D's top-left rule.
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>


#include "d3d9/D3D9Executor.h"
#include "win32/WinPresent.h"
#include "win32/WinUser.h"

namespace vemo_platform {

namespace {

// The OpenGL functions the executor calls, loaded from the context's driver.
#define VEMO_GL_FUNCTIONS(X)                                                 \
    X(PFNGLGETSTRINGPROC, GetString)                                         \
    X(PFNGLGETERRORPROC, GetError)                                           \
    X(PFNGLVIEWPORTPROC, Viewport)                                           \
    X(PFNGLSCISSORPROC, Scissor)                                             \
    X(PFNGLENABLEPROC, Enable)                                               \
    X(PFNGLDISABLEPROC, Disable)                                             \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                       \
    X(PFNGLCLEARPROC, Clear)                                                 \
    X(PFNGLCOLORMASKPROC, ColorMask)                                         \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                         \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                         \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                         \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                 \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                     \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                               \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                     \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                 \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                       \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                 \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                 \
    X(PFNGLTEXPARAMETERFVPROC, TexParameterfv)                               \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                     \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                       \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                             \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                       \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                             \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                   \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)             \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)               \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                           \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                     \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                           \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                     \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                             \
    X(PFNGLCREATESHADERPROC, CreateShader)                                   \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                   \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                 \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                     \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                           \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                   \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                 \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                   \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                       \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                     \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                   \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                         \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                 \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                       \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                       \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                         \
    X(PFNGLUNIFORM3IPROC, Uniform3i)                                         \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                         \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                             \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                       \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                             \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                       \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                 \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                       \
    X(PFNGLBUFFERDATAPROC, BufferData)                                       \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                     \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)             \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                   \
    X(PFNGLGETBOOLEANVPROC, GetBooleanv)                                     \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                       \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, GetFramebufferAttachmentParameteriv) \
    X(PFNGLFLUSHPROC, Flush)

// Turns the device's screen-space triangles, lines and fills into OpenGL calls. create_gl_executor
// makes a context, and start loads the functions and builds shaders and buffers before anything is
// drawn. Primitives then gather in CPU memory until flush brings the context to the batch's state
// through apply and draws them. set_target chooses between the window's framebuffer and one of its
// own, and the row order in push, scissor, read_back and write_back follows that choice. Code that
// changes masks, scissor or the bound texture outside apply must clear applied_valid_ or
// bound_texture_, or later draws use wrong settings.
struct Gl {
// Each entry of the list becomes a member named like the OpenGL function without its gl, null
// until load fills it.
#define VEMO_GL_MEMBER(type, name) type name = nullptr;
    VEMO_GL_FUNCTIONS(VEMO_GL_MEMBER)
#undef VEMO_GL_MEMBER
    // Desktop OpenGL has glClearDepth, OpenGL ES glClearDepthf.
    PFNGLCLEARDEPTHPROC ClearDepth = nullptr;
    PFNGLCLEARDEPTHFPROC ClearDepthf = nullptr;

    // The name of the first function that could not be found, or null.
    const char* load() {
// The member's name also makes the name looked up: GetString asks for glGetString. The first one
// missing ends load, and the members after it stay null.
#define VEMO_GL_LOAD(type, name)                                                   \
    name = reinterpret_cast<type>(backend::gl_proc_address("gl" #name));         \
    if (!name) return "gl" #name;
        VEMO_GL_FUNCTIONS(VEMO_GL_LOAD)
#undef VEMO_GL_LOAD
        ClearDepth = reinterpret_cast<PFNGLCLEARDEPTHPROC>(backend::gl_proc_address("glClearDepth"));
        ClearDepthf = reinterpret_cast<PFNGLCLEARDEPTHFPROC>(backend::gl_proc_address("glClearDepthf"));
        // One of the two is enough, since fill calls whichever was found.
        if (!ClearDepth && !ClearDepthf) return "glClearDepth";
        return nullptr;
    }
};

// One vertex as the GPU reads it: clip-space position, the diffuse colour as
// four bytes B, G, R, A, texture coordinates.
struct Gl_Vertex {
    // x, y and z are already multiplied by w, because the GPU divides by w again.
    float x, y, z, w;
    std::uint32_t color;
    float u, v;
};
// Seven members of 4 bytes without padding. The offsets 16 and 20 in start and the byte comparison
// in push rely on it.
static_assert(sizeof(Gl_Vertex) == 28, "packed for the GPU");

// The #version line is left to compile, as it must come first and differs between desktop OpenGL
// and ES. The colour arrives as B, G, R, A, and zyxw puts it in the order r, g, b, a.
const char* const VERTEX_SHADER = R"(
in vec4 a_position;
in vec4 a_color;
in vec2 a_uv;
out vec4 v_color;
out vec2 v_uv;
void main() {
    gl_Position = a_position;
    v_color = a_color.zyxw;
    v_uv = a_uv;
}
)";

// Stage 0 as the software rasterizer runs it, written out for one combination
// of operations, arguments, texture and alpha test: a shader that branches on
// uniforms costs several times as much on a CPU driver.
struct Stage_Key {
    bool textured;
    draw::Op color_op, alpha_op;
    draw::Arg_Spec color_arg1, color_arg2, alpha_arg1, alpha_arg2;
    draw::Cmp alpha_func;  // ALWAYS without alpha test

    // Packs the stage into one number, the key of programs_: bit 0 for the texture, 4 bits for
    // each operation from bits 1 and 5, 4 bits for each argument from bits 9, 13, 17 and 21, and
    // the comparison from bit 25. Operation values must stay below 16 and argument values below 4,
    // or different stages would share a program.
    std::uint64_t code() const {
        // The low two bits name the argument, 4 marks the complement and 8 the replicated alpha:
        // argument value 1 with a complement packs to 5.
        auto arg = [](const draw::Arg_Spec& a) {
            return static_cast<std::uint64_t>(static_cast<int>(a.arg) | (a.complement ? 4 : 0) | (a.alpha_replicate ? 8 : 0));
        };
        return (textured ? 1ull : 0ull) | static_cast<std::uint64_t>(color_op) << 1 |
               static_cast<std::uint64_t>(alpha_op) << 5 | arg(color_arg1) << 9 | arg(color_arg2) << 13 |
               arg(alpha_arg1) << 17 | arg(alpha_arg2) << 21 | static_cast<std::uint64_t>(alpha_func) << 25;
    }
};

// Gives the GLSL expression for one argument. The complement is taken before alpha is replicated,
// so a texture argument with both becomes vec4((vec4(1.0) - texel).a), which is one minus alpha in
// all channels. What is neither diffuse nor texture reads the texture factor.
std::string argument_code(const draw::Arg_Spec& a) {
    std::string v = a.arg == draw::Arg::DIFFUSE ? "v_color" : a.arg == draw::Arg::TEXTURE ? "texel" : "u_factor";
    if (a.complement) v = "(vec4(1.0) - " + v + ")";
    if (a.alpha_replicate) v = "vec4(" + v + ".a)";
    return v;
}

std::string operation_code(draw::Op op, const std::string& a, const std::string& b) {
    switch (op) {
        // fragment_shader skips disabled operations before asking, so this case only completes the
        // switch.
        case draw::Op::DISABLE:
        case draw::Op::SELECTARG1: return a;
        case draw::Op::SELECTARG2: return b;
        case draw::Op::MODULATE: return "(" + a + " * " + b + ")";
        case draw::Op::MODULATE2X: return "min(" + a + " * " + b + " * 2.0, vec4(1.0))";
        case draw::Op::MODULATE4X: return "min(" + a + " * " + b + " * 4.0, vec4(1.0))";
        case draw::Op::ADD: return "min(" + a + " + " + b + ", vec4(1.0))";
        // The offset is the byte 128, not one half: two inputs of 128/255 give 128/255 again.
        case draw::Op::ADDSIGNED: return "clamp(" + a + " + " + b + " - vec4(128.0 / 255.0), 0.0, 1.0)";
        case draw::Op::SUBTRACT: return "max(" + a + " - " + b + ", vec4(0.0))";
    }
    return a;
}

// Writes the shader text for one stage, without its header. For texture times diffuse the colour
// line reads c.rgb = (texel * v_color).rgb. Anything that changes this text must also be part of
// Stage_Key::code, because programs are looked up by that number alone.
std::string fragment_shader(const Stage_Key& k) {
    std::string code =
        "uniform sampler2D u_texture;\n"
        "uniform vec4 u_factor;\n"
        "uniform int u_alpha_ref;\n"
        "in vec4 v_color;\n"
        "in vec2 v_uv;\n"
        "out vec4 o_color;\n"
        "void main() {\n";
    // Texels are bytes B, G, R, A; without a texture the argument reads opaque white.
    code += k.textured ? "    vec4 texel = texture(u_texture, v_uv).bgra;\n" : "    vec4 texel = vec4(1.0);\n";
    // The diffuse colour stands when the colour operation is disabled; the alpha operation is then
    // left out too, whatever it says.
    code += "    vec4 c = v_color;\n";
    if (k.color_op != draw::Op::DISABLE) {
        code += "    c.rgb = " +
                operation_code(k.color_op, argument_code(k.color_arg1), argument_code(k.color_arg2)) + ".rgb;\n";
        // With only the alpha operation disabled, c.a keeps the diffuse alpha.
        if (k.alpha_op != draw::Op::DISABLE) {
            code += "    c.a = " +
                    operation_code(k.alpha_op, argument_code(k.alpha_arg1), argument_code(k.alpha_arg2)) + ".a;\n";
        }
    }
    // Indexed by the value of draw::Cmp, which must count from NEVER at 0 to ALWAYS at 7 in this
    // order.
    static const char* const compare[] = {"false", "<", "==", "<=", ">", "!=", ">=", "true"};
    const int f = static_cast<int>(k.alpha_func);
    if (k.alpha_func == draw::Cmp::NEVER) {
        code += "    discard;\n";
    } else if (k.alpha_func != draw::Cmp::ALWAYS) {
        // Alpha is compared as a whole byte: 0.5 becomes int(127.5 + 0.5) = 128 and is held
        // against a reference of 0 .. 255. Comparing fractions instead could make an equality test
        // fail on rounding.
        code += std::string("    if (!(int(c.a * 255.0 + 0.5) ") + compare[f] + " u_alpha_ref)) discard;\n";
    }
    code += "    o_color = c;\n}\n";
    return code;
}

// 16-bit indices.
constexpr std::size_t MAX_BATCH_VERTICES = 65535;

GLenum gl_factor(draw::Factor f) {
    switch (f) {
        case draw::Factor::ZERO: return GL_ZERO;
        case draw::Factor::ONE: return GL_ONE;
        case draw::Factor::SRCCOLOR: return GL_SRC_COLOR;
        case draw::Factor::INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case draw::Factor::SRCALPHA: return GL_SRC_ALPHA;
        case draw::Factor::INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case draw::Factor::DESTALPHA: return GL_DST_ALPHA;
        case draw::Factor::INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case draw::Factor::DESTCOLOR: return GL_DST_COLOR;
        case draw::Factor::INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        case draw::Factor::SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    }
    // A value that matches no case acts like ONE.
    return GL_ONE;
}

// SUBTRACT is source minus destination and REVSUBTRACT the other way round in both APIs, so the
// names map straight across.
GLenum gl_blend_op(draw::BlendOp op) {
    switch (op) {
        case draw::BlendOp::ADD: return GL_FUNC_ADD;
        case draw::BlendOp::SUBTRACT: return GL_FUNC_SUBTRACT;
        case draw::BlendOp::REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case draw::BlendOp::MIN: return GL_MIN;
        case draw::BlendOp::MAX: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

GLint gl_address(draw::Address a, bool es) {
    switch (a) {
        case draw::Address::WRAP: return GL_REPEAT;
        case draw::Address::MIRROR: return GL_MIRRORED_REPEAT;
        case draw::Address::CLAMP: return GL_CLAMP_TO_EDGE;
        // OpenGL ES 3.0 has no border colour in its core, so there the edge texels are repeated
        // instead.
        case draw::Address::BORDER: return es ? GL_CLAMP_TO_EDGE : GL_CLAMP_TO_BORDER;
    }
    return GL_REPEAT;
}

// There is no mipmap filter here, as bind_texture uploads level 0 only.
GLint gl_filter(draw::Filter f) { return f == draw::Filter::LINEAR ? GL_LINEAR : GL_NEAREST; }

bool same_arg(const draw::Arg_Spec& a, const draw::Arg_Spec& b) {
    return a.arg == b.arg && a.complement == b.complement && a.alpha_replicate == b.alpha_replicate;
}

// Whether two states draw alike on the GPU (culling and flat shading are
// applied to the vertices as they are queued).
bool same_gl_state(const draw::State& a, const draw::State& b) {
    // Each field that apply or bind_texture reads has to be compared here. While this is true
    // set_state lets the batch grow, and the whole batch is drawn with the state it began with, so
    // a forgotten field would be drawn with an old value.
    return a.clip_x0 == b.clip_x0 && a.clip_y0 == b.clip_y0 && a.clip_x1 == b.clip_x1 && a.clip_y1 == b.clip_y1 &&
           a.texture == b.texture && a.mag_filter == b.mag_filter && a.min_filter == b.min_filter &&
           a.address_u == b.address_u && a.address_v == b.address_v && a.border_color == b.border_color &&
           a.color_op == b.color_op && same_arg(a.color_arg1, b.color_arg1) && same_arg(a.color_arg2, b.color_arg2) &&
           a.alpha_op == b.alpha_op && same_arg(a.alpha_arg1, b.alpha_arg1) && same_arg(a.alpha_arg2, b.alpha_arg2) &&
           a.texture_factor == b.texture_factor && a.alpha_test == b.alpha_test && a.alpha_func == b.alpha_func &&
           a.alpha_ref == b.alpha_ref && a.blend == b.blend && a.src_blend == b.src_blend &&
           a.dest_blend == b.dest_blend && a.blend_op == b.blend_op && a.color_write_mask == b.color_write_mask &&
           a.depth_test == b.depth_test && a.depth_write == b.depth_write && a.depth_func == b.depth_func;
}

// Whether the alpha test can change the picture. The engine's "alpha at
// least 1" only drops pixels that a blend weighted by source alpha would leave
// as they are, unless depth is written; a shader that may discard costs a CPU
// driver dearly.
bool alpha_test_matters(const draw::State& s) {
    if (!s.alpha_test) return false;
    // For references 1, 0 and 0 the three tests drop just the pixels whose alpha byte is 0; at
    // least 0 drops none.
    const bool drops_only_zero = (s.alpha_func == draw::Cmp::GREATEREQUAL && (s.alpha_ref & 0xFF) <= 1) ||
                                 (s.alpha_func == draw::Cmp::GREATER && (s.alpha_ref & 0xFF) == 0) ||
                                 (s.alpha_func == draw::Cmp::NOTEQUAL && (s.alpha_ref & 0xFF) == 0);
    // With source alpha 0 both destination factors come to 1, so the blend gives 0 * source + 1 *
    // destination: drawing the pixel or dropping it leaves the same picture.
    const bool zero_alpha_leaves_destination =
        s.blend && s.src_blend == draw::Factor::SRCALPHA && s.blend_op == draw::BlendOp::ADD &&
        (s.dest_blend == draw::Factor::INVSRCALPHA || s.dest_blend == draw::Factor::ONE);
    // A pixel with alpha 0 would still leave its depth behind and hide later ones, so here the
    // test has to stay.
    const bool writes_depth = s.depth_test && s.depth_write;
    return !(drops_only_zero && zero_alpha_leaves_destination && !writes_depth);
}

// 0xAARRGGBB words to bytes R, G, B, A, the order OpenGL ES reads and writes
// the framebuffer in too.
void argb_to_rgba(const std::uint32_t* in, std::uint8_t* out, std::size_t n) {
    // 0x80FF4020 becomes the bytes FF, 40, 20, 80. The shifts give this order on any machine.
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t p = in[i];
        out[4 * i] = static_cast<std::uint8_t>(p >> 16);
        out[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
        out[4 * i + 2] = static_cast<std::uint8_t>(p);
        out[4 * i + 3] = static_cast<std::uint8_t>(p >> 24);
    }
}

class Gl_Executor final : public draw::Executor {
public:
    // Takes over the context, which the destructor deletes. start must succeed before anything is
    // drawn, as the function pointers in gl_ are null until then.
    Gl_Executor(HWND window, void* context, bool es) : window_(window), context_(context), es_(es) {}

    // Objects can be deleted only while their context is current, so the context goes last. After
    // a start that failed early the names are still 0 and the maps empty, so no function that was
    // not loaded gets called.
    ~Gl_Executor() override {
        if (make_current()) {
            for (auto& entry : textures_) gl_.DeleteTextures(1, &entry.second.name);
            release_target();
            for (auto& entry : programs_) gl_.DeleteProgram(entry.second.name);
            if (vertex_shader_) gl_.DeleteShader(vertex_shader_);
            if (buffer_) gl_.DeleteBuffers(1, &buffer_);
            if (index_buffer_) gl_.DeleteBuffers(1, &index_buffer_);
            if (vertex_array_) gl_.DeleteVertexArrays(1, &vertex_array_);
        }
        backend::delete_gl_context(context_);
    }

    // Null, with the reason, when the context cannot draw as the device needs.
    const char* start() {
        if (!make_current()) return "the OpenGL context could not be made current";
        if (const char* missing = gl_.load()) {
            // Static, so that the pointer is still good after the return. The text holds until the
            // next failure of this kind, and create_gl_executor copies it at once.
            static std::string message;
            message = std::string("the driver lacks ") + missing;
            return message.c_str();
        }
        const char* renderer = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER));
        const char* version = reinterpret_cast<const char*>(gl_.GetString(GL_VERSION));
        renderer_ = std::string(renderer ? renderer : "unknown") + " (OpenGL " + (version ? version : "?") + ")";
        std::string log;
        vertex_shader_ = compile(GL_VERTEX_SHADER, VERTEX_SHADER, &log);
        if (!vertex_shader_) {
            static std::string error;
            error = "the vertex shader did not compile: " + log;
            return error.c_str();
        }
        // The engine's usual stage: texture times diffuse.
        Stage_Key usual{true, draw::Op::MODULATE, draw::Op::MODULATE, {draw::Arg::TEXTURE}, {draw::Arg::DIFFUSE},
                        {draw::Arg::TEXTURE}, {draw::Arg::DIFFUSE}, draw::Cmp::ALWAYS};
        // Building one program now refuses a driver that cannot handle the shaders here rather
        // than at the first draw. The program stays in programs_ for later batches.
        if (!program(usual)) {
            static std::string error;
            error = "the shaders did not build: " + program_error_;
            return error.c_str();
        }
        gl_.GenVertexArrays(1, &vertex_array_);
        // The vertex array records the attribute layout and the index buffer's binding, so it is
        // bound before either is set.
        gl_.BindVertexArray(vertex_array_);
        gl_.GenBuffers(1, &buffer_);
        // VertexAttribPointer takes the buffer that is bound at the time of the call, so this one
        // has to be bound first.
        gl_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
        const GLsizei stride = sizeof(Gl_Vertex);
        gl_.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
        // Offset 16 lies past the four position floats. The bytes are normalised, so 255 reaches
        // the shader as 1.0.
        gl_.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(16));
        gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(20));
        for (GLuint i = 0; i < 3; ++i) gl_.EnableVertexAttribArray(i);
        gl_.ActiveTexture(GL_TEXTURE0);
        // The test stays on except during blits and the clears before them, so fill and apply only
        // need to set the rectangle.
        gl_.Enable(GL_SCISSOR_TEST);
        // An alignment of 4 adds no padding to rows of 4-byte pixels, so the buffers can count on
        // width * 4 bytes a row.
        gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
        gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        batch_.reserve(MAX_BATCH_VERTICES);
        // A quad makes four vertices and six indices, hence one and a half indices for each
        // vertex.
        indices_.reserve(MAX_BATCH_VERTICES * 3 / 2);
        gl_.GenBuffers(1, &index_buffer_);
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
        // On ES the flag stays false, so read_back never asks for the front buffer, which
        // glReadBuffer does not accept there.
        if (!es_) {
            GLboolean double_buffered = GL_FALSE;
            gl_.GetBooleanv(GL_DOUBLEBUFFER, &double_buffered);
            double_buffered_ = double_buffered != GL_FALSE;
        }
        // OpenGL keeps an error until it is asked for, so this one check covers the calls above.
        if (gl_.GetError() != GL_NO_ERROR) return "the driver refused to set up the executor's objects";
        return nullptr;
    }

    const char* name() const override { return "opengl"; }
    std::string renderer() const override { return renderer_; }

    void set_target(const draw::Target& target) override {
        // The same target again costs nothing. present_into clears target_ready_ to get past this
        // check and have the framebuffer made anew.
        if (target.color == target_.color && target.width == target_.width && target.height == target_.height &&
            (target.depth != nullptr) == (target_.depth != nullptr) && target_ready_) {
            return;
        }
        // The queued primitives belong to the old target, and apply clips them to the size in
        // target_, so they are drawn before it changes.
        flush();
        target_ = target;
        if (!make_current()) return;
        release_target();
        // An empty target leaves target_ready_ false; ready() then refuses, and flush throws away
        // what is queued.
        if (target.width <= 0 || target.height <= 0) return;
        // A square viewport of a power of two keeps the mapping from pixels to
        // OpenGL's coordinates exact: edges and texture coordinates on pixel
        // centres stay on them.
        viewport_ = 1;
        while (viewport_ < target.width || viewport_ < target.height) viewport_ *= 2;
        int width = 0, height = 0;
        // The window itself will do only if its size is the target's, it has depth bits when the
        // device wants depth, and present_into has not asked for scaling.
        direct_ = !offscreen_ && backend::drawable_size(window_, &width, &height) && width == target.width &&
                  height == target.height && (!target.depth || window_depth_bits() > 0);
        if (direct_) {
            gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
            framebuffer_ok_ = true;
            // The window counts rows from the bottom, so the viewport is lowered until its top
            // edge meets the window's: with 600 rows and a side of 1024 it starts at -424.
            gl_.Viewport(0, target.height - viewport_, viewport_, viewport_);
        } else {
            gl_.GenFramebuffers(1, &framebuffer_);
            gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
            gl_.GenTextures(1, &color_);
            gl_.BindTexture(GL_TEXTURE_2D, color_);
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, target.width, target.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                           nullptr);
            gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
            // Binding color_ replaced the texture bind_texture remembers, so that memory is
            // cleared.
            bound_texture_ = nullptr;
            if (target.depth) {
                gl_.GenRenderbuffers(1, &depth_);
                gl_.BindRenderbuffer(GL_RENDERBUFFER, depth_);
                gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, target.width, target.height);
                gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
            }
            framebuffer_ok_ = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            gl_.Viewport(0, 0, viewport_, viewport_);
        }
        // Set before the calls below, because write_back and fill do nothing until ready() is
        // true.
        target_ready_ = true;
        // The buffers start as the device's memory does: the colour memory as
        // it is, the depth buffer at its far end.
        write_back();
        if (target.depth) {
            draw::Fill f{0, 0, target.width, target.height, false, true, 0, 0xFFFF};
            fill(f);
        }
    }

    void set_state(const draw::State& state, std::uint64_t version) override {
        // The version stands for the whole state: the same number again means no change, without a
        // look at the fields. state_set_ lets the very first state through even when its version
        // is 0.
        if (version == state_version_ && state_set_) return;
        state_version_ = version;
        state_set_ = true;
        // The flush has to come while batch_state_ still describes the queued vertices.
        if (!batch_.empty() && !same_gl_state(state, batch_state_)) flush();
        // Taken over even when the batch goes on, since triangle and line read culling and flat
        // shading from here for each primitive.
        state_ = state;
        if (batch_.empty()) batch_state_ = state;
    }

    void triangle(const draw::Vertex& a, const draw::Vertex& b, const draw::Vertex& c) override {
        // One vertex that is refused drops the whole triangle before anything is queued.
        if (!draw::drawable(a) || !draw::drawable(b) || !draw::drawable(c)) return;
        // Twice the signed area. The corners (0,0), (10,0), (0,10) give 10 * 10 - 0 * 0 = 100,
        // clockwise on screen, so cull 1 drops the triangle and cull 2 keeps it.
        const double area = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                            (static_cast<double>(c.x) - a.x) * (static_cast<double>(b.y) - a.y);
        // Positive area is clockwise on screen (y grows downwards).
        if (area == 0 || (state_.cull == 1 && area > 0) || (state_.cull == 2 && area < 0)) return;
        // begin may flush, so it comes before the first push; this way no primitive is split
        // between two batches.
        begin(GL_TRIANGLES, 3);
        // Flat shading takes the first vertex's colour.
        const bool flat = state_.flat_shading;
        push(a, a.color);
        push(b, flat ? a.color : b.color);
        push(c, flat ? a.color : c.color);
    }

    void line(const draw::Vertex& a, const draw::Vertex& b) override {
        if (!draw::drawable(a) || !draw::drawable(b)) return;
        begin(GL_LINES, 2);
        push(a, a.color);
        push(b, state_.flat_shading ? a.color : b.color);
    }

    void fill(const draw::Fill& f) override {
        // Returning before the flush means that a fill with nothing to do does not break up the
        // batch.
        if (f.x0 >= f.x1 || f.y0 >= f.y1 || (!f.color_on && !f.depth_on)) return;
        flush();
        if (!ready()) return;
        // framebuffer_ is 0 in direct mode, and 0 is the window's own framebuffer.
        gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        presented_ = false;
        scissor(f.x0, f.y0, f.x1, f.y1);
        GLbitfield bits = 0;
        if (f.color_on) {
            // glClear obeys the colour mask, the depth mask and the scissor rectangle, so what the
            // last batch left there would hold back part of the fill.
            gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // 0xFF336699 clears to 0.2, 0.4, 0.6 with alpha 1.0.
            gl_.ClearColor(((f.color >> 16) & 0xFF) / 255.0f, ((f.color >> 8) & 0xFF) / 255.0f, (f.color & 0xFF) / 255.0f,
                           (f.color >> 24) / 255.0f);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if (f.depth_on && target_.depth) {
            gl_.DepthMask(GL_TRUE);
            // Depth comes as 16 bits: 0xFFFF is 1.0, the far end.
            if (gl_.ClearDepth) gl_.ClearDepth(f.depth / 65535.0);
            else gl_.ClearDepthf(f.depth / 65535.0f);
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        gl_.Clear(bits);
        applied_valid_ = false;  // masks and scissor
    }

    void finish() override { flush(); }

    // Copies the picture from the GPU into the device's colour memory. The pixels must be there on
    // return, so this waits for all drawing to finish.
    void read_back() override {
        flush();
        if (!ready() || !target_.color) return;
        const std::size_t n = static_cast<std::size_t>(target_.width) * target_.height;
        pixels_.resize(n * 4);
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        if (direct_) {
            // A swapped back buffer is undefined: the picture is in front.
            gl_.ReadBuffer(presented_ && double_buffered_ ? GL_FRONT : GL_BACK);
            // Where the front buffer cannot be chosen, the back buffer is read instead.
            if (gl_.GetError() != GL_NO_ERROR) gl_.ReadBuffer(GL_BACK);
        }
        gl_.ReadPixels(0, 0, target_.width, target_.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        // Other reads of the window do not choose a buffer themselves and count on GL_BACK.
        if (direct_) gl_.ReadBuffer(GL_BACK);
        for (int y = 0; y < target_.height; ++y) {
            // Of 600 rows, the top one is row 599 in the window but row 0 in the framebuffer
            // object.
            const std::size_t row = static_cast<std::size_t>(direct_ ? target_.height - 1 - y : y);
            const std::uint8_t* in = &pixels_[row * target_.width * 4];
            // pitch counts 32-bit words, not bytes; words beyond the picture's width are left
            // alone.
            std::uint32_t* out = target_.color + static_cast<std::size_t>(y) * target_.pitch;
            for (int x = 0; x < target_.width; ++x, in += 4) {
                out[x] = (static_cast<std::uint32_t>(in[3]) << 24) | (static_cast<std::uint32_t>(in[0]) << 16) |
                         (static_cast<std::uint32_t>(in[1]) << 8) | in[2];
            }
        }
    }

    void write_back() override {
        // Primitives queued earlier must not land on top of the picture that is about to replace
        // them.
        flush();
        if (!ready() || !target_.color) return;
        pixels_.resize(static_cast<std::size_t>(target_.width) * target_.height * 4);
        for (int y = 0; y < target_.height; ++y) {
            const std::size_t row = static_cast<std::size_t>(direct_ ? target_.height - 1 - y : y);
            argb_to_rgba(target_.color + static_cast<std::size_t>(y) * target_.pitch, &pixels_[row * target_.width * 4],
                         static_cast<std::size_t>(target_.width));
        }
        // Both ways below bind a texture of their own, which bind_texture must not take for the
        // last one it used.
        bound_texture_ = nullptr;
        if (!direct_) {
            gl_.BindTexture(GL_TEXTURE_2D, color_);
            gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target_.width, target_.height, GL_RGBA, GL_UNSIGNED_BYTE,
                              pixels_.data());
            return;
        }
        // Into the window through a texture of its own.
        if (!upload_framebuffer_) {
            gl_.GenTextures(1, &upload_texture_);
            gl_.GenFramebuffers(1, &upload_framebuffer_);
        }
        gl_.BindTexture(GL_TEXTURE_2D, upload_texture_);
        gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, target_.width, target_.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       pixels_.data());
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, upload_framebuffer_);
        gl_.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, upload_texture_, 0);
        gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The scissor rectangle cuts blits into the window as well, and the last batch's may be
        // smaller than the picture.
        gl_.Disable(GL_SCISSOR_TEST);
        gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl_.BlitFramebuffer(0, 0, target_.width, target_.height, 0, 0, target_.width, target_.height,
                            GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl_.Enable(GL_SCISSOR_TEST);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        // The new picture is in the back buffer, so read_back must not look at the front one.
        presented_ = false;
        applied_valid_ = false;
    }

    bool present(HWND window) override {
        // The context draws into one window only; for another window false says that nothing was
        // shown.
        if (window != window_) return false;
        flush();
        if (!ready()) return false;
        if (direct_) {
            // Read before the swap, as the back buffer's contents are undefined afterwards.
            if (backend::keeps_window_picture(window_)) keep_window_picture(target_.width, target_.height);
            backend::swap_gl(window_);
            presented_ = true;
            return true;
        }
        int width = 0, height = 0;
        // Without a usable window size the picture goes out at its own size.
        if (!backend::drawable_size(window_, &width, &height) || width <= 0 || height <= 0) {
            width = target_.width;
            height = target_.height;
        }
        // Scaled to the window, letter-boxed, the top row at the top.
        const double scale = std::min(static_cast<double>(width) / target_.width,
                                      static_cast<double>(height) / target_.height);
        // An 800 x 600 picture in a 1920 x 1080 window: the smaller of 2.4 and 1.8 gives 1440 x
        // 1080, with bars 240 pixels wide at the left and right.
        const int w = static_cast<int>(std::lround(target_.width * scale));
        const int h = static_cast<int>(std::lround(target_.height * scale));
        const int x0 = (width - w) / 2, y0 = (height - h) / 2;
        gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        gl_.Disable(GL_SCISSOR_TEST);
        gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The whole window turns black first, which leaves the bars around the picture. The clear
        // needs the scissor test off and all colours unmasked.
        gl_.ClearColor(0, 0, 0, 1);
        gl_.Clear(GL_COLOR_BUFFER_BIT);
        // The destination runs from y0 + h down to y0, which turns the picture over: row 0 is the
        // top in the framebuffer object and the bottom in the window. An unscaled copy stays exact
        // with GL_NEAREST.
        gl_.BlitFramebuffer(0, 0, target_.width, target_.height, x0, y0 + h, x0 + w, y0, GL_COLOR_BUFFER_BIT,
                            w == target_.width && h == target_.height ? GL_NEAREST : GL_LINEAR);
        if (backend::keeps_window_picture(window_)) keep_window_picture(width, height);
        backend::swap_gl(window_);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl_.Enable(GL_SCISSOR_TEST);
        // The colour mask was changed above, so the next apply has to set everything again.
        applied_valid_ = false;
        return true;
    }

    bool present_into(HWND window, const RECT& dest) override {
        if (window != window_) return false;
        flush();
        if (!ready()) return false;
        if (direct_) {
            // The picture must be scaled from now on: it moves into a
            // framebuffer object of its own, the colour memory carrying it over.
            read_back();
            // Nothing sets this back, so set_target never chooses the window again. Clearing
            // target_ready_ gets past its check for the same target. Only the colour is carried
            // over; the new depth buffer starts at its far end.
            offscreen_ = true;
            target_ready_ = false;
            set_target(target_);
            if (!ready() || direct_) return false;
        }
        int width = 0, height = 0;
        // There is no fallback size as in present: without the window's size the rectangle cannot
        // be placed.
        if (!backend::drawable_size(window_, &width, &height) || width <= 0 || height <= 0) return false;
        // The rectangle is in client pixels; a high-DPI drawable has more.
        RECT client{0, 0, 0, 0};
        GetClientRect(window_, &client);
        // A client width of 400 with a drawable 800 wide gives 2, so dest.left = 10 lands on pixel
        // 20. A client size of 0 leaves the scale at 1.
        const double sx = client.right > 0 ? static_cast<double>(width) / client.right : 1.0;
        const double sy = client.bottom > 0 ? static_cast<double>(height) / client.bottom : 1.0;
        const int x0 = static_cast<int>(std::lround(dest.left * sx)), x1 = static_cast<int>(std::lround(dest.right * sx));
        const int y0 = static_cast<int>(std::lround(dest.top * sy)), y1 = static_cast<int>(std::lround(dest.bottom * sy));
        // The window outside the rectangle is cleared to this 0xRRGGBB colour, not always to
        // black.
        const std::uint32_t bar = backend::bar_color(window_);
        gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        gl_.Disable(GL_SCISSOR_TEST);
        gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl_.ClearColor(((bar >> 16) & 0xFF) / 255.0f, ((bar >> 8) & 0xFF) / 255.0f, (bar & 0xFF) / 255.0f, 1);
        gl_.Clear(GL_COLOR_BUFFER_BIT);
        // Row 0 of the framebuffer object is the top row; the window's is the bottom one.
        gl_.BlitFramebuffer(0, 0, target_.width, target_.height, x0, height - y0, x1, height - y1,
                            GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (backend::keeps_window_picture(window_)) keep_window_picture(width, height);
        backend::swap_gl(window_);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl_.Enable(GL_SCISSOR_TEST);
        applied_valid_ = false;
        return true;
    }

    void forget_texture(const draw::Texture* texture) override {
        // Entries are found by the texture's address. If one outlived its texture, a new texture
        // at the same address could be drawn with the old name, size and revision.
        auto it = textures_.find(texture);
        if (it == textures_.end()) return;
        // Queued primitives may still sample this texture, so they are drawn before it is deleted.
        flush();
        if (make_current()) gl_.DeleteTextures(1, &it->second.name);
        if (bound_texture_ == texture) bound_texture_ = nullptr;
        textures_.erase(it);
    }

    // Counts the draw calls made by flush; fills and presents are not among them.
    std::uint64_t batches() const override { return batches_; }

private:
    // What the driver holds for one device texture. Filters and wrapping are remembered here and
    // not in applied_, because OpenGL keeps them in the texture object.
    struct Gl_Texture {
        GLuint name = 0;
        // The revision last uploaded; when the device's texture shows another one, bind_texture
        // uploads it again.
        std::uint64_t revision = 0;
        int width = 0, height = 0;
        // -1 is none of the values OpenGL uses here, so the first bind sets all four.
        GLint mag = -1, min = -1, wrap_s = -1, wrap_t = -1;
        std::uint32_t border = 0;
        bool border_set = false;
    };

    bool make_current() { return backend::make_gl_context_current(window_, context_); }
    // Making the context current is part of the question, so a method that gets true may call
    // OpenGL right away.
    bool ready() { return target_ready_ && framebuffer_ok_ && make_current(); }

    // What the window's framebuffer holds before the swap, for a window that
    // keeps its picture: read only then, as it waits for the GPU.
    void keep_window_picture(int width, int height) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
        gl_.GetError();  // an earlier draw's error is not the read's
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl_.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        // After a failed read nothing is handed on.
        if (gl_.GetError() != GL_NO_ERROR) return;
        std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            // The window's row 0 is its bottom one.
            const std::uint8_t* in = &rgba[static_cast<std::size_t>(height - 1 - y) * width * 4];
            std::uint32_t* out = picture.data() + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x, in += 4) {
                // Alpha is forced to opaque, as the blends may have left anything in the window's
                // alpha.
                out[x] = 0xFF000000u | (static_cast<std::uint32_t>(in[0]) << 16) |
                         (static_cast<std::uint32_t>(in[1]) << 8) | in[2];
            }
        }
        backend::store_window_picture(window_, &picture, width, height);
    }

    // Bits of depth the window's own framebuffer has.
    int window_depth_bits() {
        GLint bits = 0;
        gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl_.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                                &bits);
        // An error counts as no depth, which sends a device with a depth buffer to the framebuffer
        // object.
        if (gl_.GetError() != GL_NO_ERROR) return 0;
        return bits;
    }

    // The clip rectangle in the framebuffer's rows.
    void scissor(int x0, int y0, int x1, int y1) {
        // The window counts from the bottom: rows 100 .. 200 of 600 become y = 400 with a height
        // of 100.
        gl_.Scissor(x0, direct_ ? target_.height - y1 : y0, x1 - x0, y1 - y0);
    }

    void release_target() {
        if (framebuffer_) gl_.DeleteFramebuffers(1, &framebuffer_);
        if (color_) gl_.DeleteTextures(1, &color_);
        if (depth_) gl_.DeleteRenderbuffers(1, &depth_);
        if (upload_framebuffer_) gl_.DeleteFramebuffers(1, &upload_framebuffer_);
        if (upload_texture_) gl_.DeleteTextures(1, &upload_texture_);
        // Names return to 0 so that a second call deletes nothing twice; a framebuffer_ of 0 is
        // also what direct mode binds.
        framebuffer_ = color_ = depth_ = upload_framebuffer_ = upload_texture_ = 0;
        framebuffer_ok_ = target_ready_ = direct_ = presented_ = false;
        applied_valid_ = false;
    }

    GLuint compile(GLenum type, const char* body, std::string* log) {
        // ES has no default float precision in fragment shaders, so its header sets one.
        const char* header = es_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
        const char* sources[2] = {header, body};
        const GLuint shader = gl_.CreateShader(type);
        gl_.ShaderSource(shader, 2, sources, nullptr);
        gl_.CompileShader(shader);
        GLint ok = 0;
        gl_.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char text[512] = {};
            gl_.GetShaderInfoLog(shader, sizeof text - 1, nullptr, text);
            *log = text;
            gl_.DeleteShader(shader);
            return 0;
        }
        return shader;
    }

    // Locations stay -1 for uniforms the shader does not use, and OpenGL ignores a value sent to
    // -1.
    struct Program {
        GLuint name = 0;
        GLint factor = -1, alpha_ref = -1;
    };

    // The program for a stage, built the first time it is asked for; null
    // when the driver refuses it (program_error_ says why).
    const Program* program(const Stage_Key& key) {
        const std::uint64_t code = key.code();
        auto it = programs_.find(code);
        if (it != programs_.end()) return it->second.name ? &it->second : nullptr;
        // The entry is made before the build, with name 0, so a stage the driver refuses is not
        // compiled again for each batch. Entries of an unordered_map keep their address when
        // others are added, so current_program_ may point at one.
        Program& p = programs_[code];
        std::string log;
        const std::string body = fragment_shader(key);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, body.c_str(), &log);
        if (!fs) {
            program_error_ = log;
            return nullptr;
        }
        const GLuint name = gl_.CreateProgram();
        gl_.AttachShader(name, vertex_shader_);
        gl_.AttachShader(name, fs);
        // These numbers take effect at the link, so they are given before it, and they must match
        // the attributes set up in start.
        gl_.BindAttribLocation(name, 0, "a_position");
        gl_.BindAttribLocation(name, 1, "a_color");
        gl_.BindAttribLocation(name, 2, "a_uv");
        gl_.LinkProgram(name);
        // This only marks the shader: it lives on while the program holds it.
        gl_.DeleteShader(fs);
        GLint ok = 0;
        gl_.GetProgramiv(name, GL_LINK_STATUS, &ok);
        if (!ok) {
            char text[512] = {};
            gl_.GetProgramInfoLog(name, sizeof text - 1, nullptr, text);
            program_error_ = text;
            gl_.DeleteProgram(name);
            return nullptr;
        }
        p.name = name;
        // Uniform1i acts on the program in use, so it has to be this one. The sampler reads unit
        // 0, the unit start made active.
        gl_.UseProgram(name);
        gl_.Uniform1i(gl_.GetUniformLocation(name, "u_texture"), 0);
        p.factor = gl_.GetUniformLocation(name, "u_factor");
        p.alpha_ref = gl_.GetUniformLocation(name, "u_alpha_ref");
        current_program_ = nullptr;  // now in use: its uniforms are set on the next apply
        return &p;
    }

    // Room for a primitive of `mode` in the batch.
    void begin(GLenum mode, std::size_t count) {
        // Triangles and lines cannot share a draw call. With 65533 vertices queued a triangle
        // could make 65536, too many for the limit, so the batch goes first; count is the most
        // that push can add.
        if (!batch_.empty() && (mode != batch_mode_ || batch_.size() + count > MAX_BATCH_VERTICES)) flush();
        // The first primitive fixes the batch's state; from then on set_state flushes when a new
        // state would draw differently.
        if (batch_.empty()) batch_state_ = state_;
        batch_mode_ = mode;
    }

    // Direct3D's pixel centres are on integers, OpenGL's on halves; the
    // window has its top row last, the framebuffer object first. A vertex
    // the last few already hold is used again: a quad's two triangles share
    // two, and a CPU driver shades each vertex it is given.
    void push(const draw::Vertex& v, std::uint32_t color) {
        // An rhw of 0.5 gives w = 2. Position is multiplied by w because the GPU divides by it:
        // the vertex stays where it was on screen, and the texture coordinates are interpolated in
        // perspective.
        const double w = 1.0 / v.rhw;
        const double scale = 2.0 / viewport_;
        Gl_Vertex g;
        // With a viewport of 1024, x = 0 gives 0.5 * 2 / 1024 - 1, the centre of OpenGL's first
        // pixel.
        g.x = static_cast<float>(((v.x + 0.5) * scale - 1.0) * w);
        // In the window Mesa breaks ties on horizontal edges the other way from
        // Direct3D (which takes the top edge's pixel centres, not the bottom
        // one's): one step of the 1/256-pixel grid up breaks them its way.
        const double y = (v.y + 0.5 - (direct_ ? 1.0 / 256 : 0.0)) * scale - 1.0;
        g.y = static_cast<float>((direct_ ? -y : y) * w);
        // Direct3D's depth runs from 0 to 1, OpenGL's clip space from -1 to 1.
        g.z = static_cast<float>((2.0 * v.z - 1.0) * w);
        g.w = static_cast<float>(w);
        g.color = color;
        g.u = v.u;
        g.v = v.v;
        // With six vertices queued, numbers 5 down to 2 are compared.
        const std::size_t n = batch_.size(), from = n > 4 ? n - 4 : 0;
        for (std::size_t i = n; i-- > from;) {
            // All 28 bytes must agree, so a corner with the same position but another colour is a
            // new vertex. Equal values stored differently, such as 0.0 and -0.0, only cost one
            // vertex more.
            if (std::memcmp(&batch_[i], &g, sizeof g) == 0) {
                indices_.push_back(static_cast<std::uint16_t>(i));
                return;
            }
        }
        // begin keeps n below 65535, so the cast loses nothing.
        indices_.push_back(static_cast<std::uint16_t>(n));
        batch_.push_back(g);
    }

    void bind_texture(const draw::Texture* t, const draw::State& s) {
        // The first use makes an entry with name 0 and size 0, which leads to a new name and a
        // full upload below.
        Gl_Texture& g = textures_[t];
        if (!g.name) gl_.GenTextures(1, &g.name);
        if (bound_texture_ != t) {
            gl_.BindTexture(GL_TEXTURE_2D, g.name);
            bound_texture_ = t;
        }
        // Texels go up as they are, bytes B, G, R, A; the shader swizzles.
        if (g.width != t->width || g.height != t->height) {
            // A new size needs new storage; with the size unchanged, a new revision only
            // overwrites the texels.
            gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->texels);
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            g.width = t->width;
            g.height = t->height;
            g.revision = t->revision;
        } else if (g.revision != t->revision) {
            gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, t->texels);
            g.revision = t->revision;
        }
        const GLint mag = gl_filter(s.mag_filter), min = gl_filter(s.min_filter);
        const GLint ws = gl_address(s.address_u, es_), wt = gl_address(s.address_v, es_);
        if (g.mag != mag) gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, g.mag = mag);
        if (g.min != min) gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, g.min = min);
        if (g.wrap_s != ws) gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, g.wrap_s = ws);
        if (g.wrap_t != wt) gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, g.wrap_t = wt);
        // The colour is sent only when an axis uses the border. border_set tells a border of 0
        // from one never sent.
        if (!es_ && (s.address_u == draw::Address::BORDER || s.address_v == draw::Address::BORDER) &&
            (!g.border_set || g.border != s.border_color)) {
            const std::uint32_t b = s.border_color;
            const GLfloat color[4] = {((b >> 16) & 0xFF) / 255.0f, ((b >> 8) & 0xFF) / 255.0f, (b & 0xFF) / 255.0f,
                                      (b >> 24) / 255.0f};
            gl_.TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, color);
            g.border = b;
            g.border_set = true;
        }
    }

    // Brings the context's state to `s`, setting only what differs from
    // what was last set; false when the driver cannot draw with it.
    bool apply(const draw::State& s) {
        const draw::State& a = applied_;
        const bool all = !applied_valid_;
        // A texture without texels or size counts as none, and the shader then uses opaque white.
        const bool textured = s.texture && s.texture->texels && s.texture->width > 0 && s.texture->height > 0;
        if (textured) bind_texture(s.texture, s);
        // An alpha test that cannot change the picture is entered as ALWAYS, so its shader has no
        // discard and is shared with states that do not test at all.
        const Stage_Key key{textured,     s.color_op,   s.alpha_op,
                            s.color_arg1, s.color_arg2, s.alpha_arg1,
                            s.alpha_arg2, alpha_test_matters(s) ? s.alpha_func : draw::Cmp::ALWAYS};
        const Program* p = program(key);
        // Returning before applied_ is written keeps it true to the context.
        if (!p) return false;
        if (p != current_program_) {
            gl_.UseProgram(p->name);
            current_program_ = p;
            // Each program keeps its own uniform values, and these two fields describe the current
            // one only. The complement differs from the wanted value for certain, so both are sent
            // below.
            program_factor_ = ~s.texture_factor;
            program_alpha_ref_ = ~s.alpha_ref;
        }
        if (program_factor_ != s.texture_factor) {
            const std::uint32_t f = s.texture_factor;
            gl_.Uniform4f(p->factor, ((f >> 16) & 0xFF) / 255.0f, ((f >> 8) & 0xFF) / 255.0f, (f & 0xFF) / 255.0f,
                          (f >> 24) / 255.0f);
            program_factor_ = f;
        }
        if (program_alpha_ref_ != s.alpha_ref) {
            gl_.Uniform1i(p->alpha_ref, static_cast<GLint>(s.alpha_ref & 0xFF));
            program_alpha_ref_ = s.alpha_ref;
        }
        if (all || a.blend != s.blend) {
            if (s.blend) gl_.Enable(GL_BLEND);
            else gl_.Disable(GL_BLEND);
        }
        if (all || a.src_blend != s.src_blend || a.dest_blend != s.dest_blend) {
            gl_.BlendFunc(gl_factor(s.src_blend), gl_factor(s.dest_blend));
        }
        if (all || a.blend_op != s.blend_op) gl_.BlendEquation(gl_blend_op(s.blend_op));
        if (all || a.color_write_mask != s.color_write_mask) {
            const std::uint32_t m = s.color_write_mask;
            // The bits 1, 2, 4 and 8 are red, green, blue and alpha: a mask of 7 leaves alpha as
            // it is.
            gl_.ColorMask((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
        }
        // Without a depth buffer in the target the test stays off, whatever the state asks for.
        const bool depth = s.depth_test && target_.depth;
        const bool applied_depth = a.depth_test && target_.depth;
        if (all || depth != applied_depth) {
            if (depth) gl_.Enable(GL_DEPTH_TEST);
            else gl_.Disable(GL_DEPTH_TEST);
        }
        if (all || a.depth_write != s.depth_write) gl_.DepthMask(s.depth_write ? GL_TRUE : GL_FALSE);
        // GL_NEVER to GL_ALWAYS are consecutive numbers, so depth_func must count from 0 in the
        // same order.
        if (all || a.depth_func != s.depth_func) gl_.DepthFunc(GL_NEVER + static_cast<GLenum>(s.depth_func));
        if (all || a.clip_x0 != s.clip_x0 || a.clip_y0 != s.clip_y0 || a.clip_x1 != s.clip_x1 ||
            a.clip_y1 != s.clip_y1) {
            // x1 is limited from x0 upwards, so the size cannot turn negative, which OpenGL
            // refuses: a clip of 900 .. 1000 on a target 800 wide becomes 800 .. 800 and draws
            // nothing.
            const int x0 = std::clamp(s.clip_x0, 0, target_.width), x1 = std::clamp(s.clip_x1, x0, target_.width);
            const int y0 = std::clamp(s.clip_y0, 0, target_.height), y1 = std::clamp(s.clip_y1, y0, target_.height);
            scissor(x0, y0, x1, y1);
        }
        // Comes last because a refers to applied_, and the comparisons above need the old values.
        applied_ = s;
        applied_valid_ = true;
        return true;
    }

    void flush() {
        // Nothing queued means no OpenGL call at all, so callers may flush freely.
        if (batch_.empty()) return;
        // When the target is not ready, or apply fails, the batch is still cleared below and its
        // primitives are lost rather than piling up.
        if (ready()) {
            gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
            presented_ = false;
            if (apply(batch_state_)) {
                gl_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
                // BufferData replaces the storage for each batch, so the driver need not wait
                // until the GPU is done with the one before.
                gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Gl_Vertex)),
                               batch_.data(), GL_STREAM_DRAW);
                gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
                gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint16_t)),
                               indices_.data(), GL_STREAM_DRAW);
                gl_.DrawElements(batch_mode_, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
                ++batches_;
            }
        }
        batch_.clear();
        indices_.clear();
        batch_state_ = state_;
    }

    HWND window_;
    void* context_;
    bool es_;
    Gl gl_;
    std::string renderer_;
    GLuint vertex_shader_ = 0, vertex_array_ = 0, buffer_ = 0, index_buffer_ = 0;
    std::unordered_map<std::uint64_t, Program> programs_;  // a refused one has name 0
    std::string program_error_;
    // Null when the program in use is not known; apply then selects one and sends its uniforms
    // again.
    const Program* current_program_ = nullptr;
    std::uint32_t program_factor_ = 0, program_alpha_ref_ = 0;
    draw::Target target_{};
    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0, upload_framebuffer_ = 0, upload_texture_ = 0;
    bool target_ready_ = false;
    bool direct_ = false;           // drawing into the window's own framebuffer
    bool offscreen_ = false;        // frames are scaled at present: never direct
    bool presented_ = false;        // swapped, and nothing drawn since
    bool double_buffered_ = false;
    // Side of the square viewport, a power of two no smaller than the target's width or height.
    int viewport_ = 1;
    bool framebuffer_ok_ = false;

    draw::State state_{};
    std::uint64_t state_version_ = 0;
    bool state_set_ = false;
    std::vector<Gl_Vertex> batch_;
    std::vector<std::uint16_t> indices_;
    // What the queued vertices will be drawn with. state_ may already differ from it in culling
    // and flat shading.
    draw::State batch_state_{};
    GLenum batch_mode_ = GL_TRIANGLES;
    std::uint64_t batches_ = 0;

    // The state last set in the context; it means nothing while applied_valid_ is false.
    draw::State applied_{};
    bool applied_valid_ = false;
    // The device texture bound now, or null when another one may be bound.
    const draw::Texture* bound_texture_ = nullptr;
    std::unordered_map<const draw::Texture*, Gl_Texture> textures_;
    // Shared by read_back and write_back, so neither can count on what an earlier call left in it.
    std::vector<std::uint8_t> pixels_;
};

}  // namespace

std::unique_ptr<draw::Executor> create_gl_executor(HWND window, std::string* error) {
    std::string ignored;
    // From here on the reason can be written without asking whether the caller wants it.
    if (!error) error = &ignored;
    if (!window) {
        *error = "the device has no window";
        return nullptr;
    }
    bool es = false;
    void* context = backend::create_gl_context(window, 3, 3, false);
    if (!context) {
        // The flag goes on to the executor, where it selects the shader header and the border
        // fallback.
        es = true;
        context = backend::create_gl_context(window, 3, 0, true);
    }
    if (!context) {
        *error = "the window offers no OpenGL 3.3 or OpenGL ES 3.0 context";
        return nullptr;
    }
    // The executor owns the context from here, so the return after a failed start deletes it as
    // well.
    auto executor = std::make_unique<Gl_Executor>(window, context, es);
    if (const char* problem = executor->start()) {
        *error = problem;
        return nullptr;
    }
    return executor;
}

}  // namespace vemo_platform
