/*
 * Feeds the shared mixer to a page's audio context through a script processor node. Opening builds
 * the context and node in JavaScript and keeps them in Module, where closing finds them. Each
 * audio event calls the exported pull function, which mixes into one reused buffer on the
 * WebAssembly heap, and the script then spreads those samples over the node's float channels.
 */
#include "audio_web/WebAudioOutput.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

namespace vemo_platform {

namespace {

// Allocated once and never destroyed, so no static destructor can take it from a pull that comes
// late. The next pull overwrites or moves its samples.
std::vector<std::int16_t>& pull_buffer() {
    static std::vector<std::int16_t>* buffer = new std::vector<std::int16_t>();
    return *buffer;
}

// Sets up the context and its processor; 0 when the page has no Web Audio.
// The processor is called on the page's thread between the game's frames.
EM_JS(int, vemo_web_audio_open, (int rate), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var context;
    try {
        context = new Context({sampleRate: rate});
    } catch (e) {
        // A context that refuses the mixer's rate is opened at its own rate, and the callback
        // resamples.
        try { context = new Context(); } catch (e2) { return 0; }
    }
    var frames = 2048;
    var node = context.createScriptProcessor(frames, 0, 2);
    var resample = context.sampleRate / rate;
    node.onaudioprocess = function(event) {
        var left = event.outputBuffer.getChannelData(0);
        var right = event.outputBuffer.getChannelData(1);
        // For a 48000 Hz context and a 44100 Hz mixer, resample is about 1.088, so 2048 output
        // frames take 1882 mixed ones.
        var wanted = Math.max(1, Math.round(left.length / resample));
        var data = Module['_vemo_web_audio_pull'](wanted);
        // HEAP16 is indexed in 16-bit units, hence the halved address. It is read after the pull,
        // since a heap that grows during the call gets a new view.
        var samples = HEAP16.subarray(data >> 1, (data >> 1) + wanted * 2);
        for (var i = 0; i < left.length; ++i) {
            var at = Math.min(wanted - 1, Math.floor(i / resample));
            left[i] = samples[at * 2] / 32768;
            right[i] = samples[at * 2 + 1] / 32768;
        }
    };
    node.connect(context.destination);
    var start = function() {
        // The listeners stay after the first gesture, so a later one can also resume a context
        // that was suspended again.
        if (context.state === 'running') return;
        context.resume().catch(function() {});
    };
    ['pointerdown', 'keydown', 'touchend'].forEach(function(name) {
        document.addEventListener(name, start, {capture: true});
    });
    start();
    Module['vemoAudio'] = {context: context, node: node, start: start};
    return 1;
});

EM_JS(void, vemo_web_audio_close, (), {
    var audio = Module['vemoAudio'];
    if (!audio) return;
    ['pointerdown', 'keydown', 'touchend'].forEach(function(name) {
        // Removal works only with the same function and capture flag as at registration, which is
        // why start is kept in Module.
        document.removeEventListener(name, audio.start, {capture: true});
    });
    audio.node.onaudioprocess = null;
    audio.node.disconnect();
    audio.context.close().catch(function() {});
    Module['vemoAudio'] = null;
});

class Web_Audio_Output : public Audio_Output {
public:
    ~Web_Audio_Output() override { vemo_web_audio_close(); }
    const char* name() const override { return "web"; }
};

class Web_Silent_Audio_Output : public Audio_Output {
public:
    const char* name() const override { return "null"; }
};

}  // namespace

std::unique_ptr<Audio_Output> open_web_silent_audio_output() {
    return std::unique_ptr<Audio_Output>(new Web_Silent_Audio_Output);
}

std::unique_ptr<Audio_Output> open_web_audio_output(int rate, std::string& error) {
    if (!vemo_web_audio_open(rate)) {
        error = "the page has no Web Audio";
        return nullptr;
    }
    return std::unique_ptr<Audio_Output>(new Web_Audio_Output);
}

}  // namespace vemo_platform

// What the processor calls: mixes the next frames, 16-bit stereo.
extern "C" EMSCRIPTEN_KEEPALIVE std::int16_t* vemo_web_audio_pull(int frames) {
    using namespace vemo_platform;
    std::vector<std::int16_t>& buffer = pull_buffer();
    buffer.resize(static_cast<std::size_t>(frames) * Mixer::output_channels);
    audio_pull(buffer.data(), frames);
    return buffer.data();
}
