/*
 * The caller's thread records draws into the open batch of a ring, and bin() lists each command
 * under every 32-row band it touches. submit() publishes a batch by raising submitted_ under
 * mutex_; workers, and the caller when it has to wait, then take bands and replay their lists in
 * order through run_band(). done_ counts the batches each band has drawn, which tells when a ring
 * slot may be reused and when finish() may return. Without workers or bands, draws run at once on
 * the caller's thread.
 */
#include "raster/RasterQueue.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace vemo_platform {

namespace {
// The kind of a binned command, in its top two bits (none: a set-up
// triangle; both: a pending one); the rest is its index.
constexpr std::uint32_t LINE_BIT = 0x80000000u;
constexpr std::uint32_t FILL_BIT = 0x40000000u;
constexpr std::uint32_t KIND_BITS = LINE_BIT | FILL_BIT;
// Index 5 is binned as 0x00000005 when set up and as 0xC0000005 when pending.
constexpr std::uint32_t PENDING_BITS = KIND_BITS;
// What the fast rows read of a set-up triangle: the members before the planes.
constexpr std::size_t ROW_BYTES = offsetof(raster::Triangle, pu);

void fill_rows(const raster::Target& target, const Raster_Queue::Fill& f, int row_begin, int row_end) {
    // Cut to the band: a fill of rows 20 to 69 covers just rows 32 to 63 in band 1. Colour rows
    // are pitch apart, depth rows width apart.
    const int y0 = std::max(f.y0, row_begin), y1 = std::min(f.y1, row_end);
    for (int y = y0; y < y1; ++y) {
        if (f.color_on) std::fill_n(target.color + static_cast<std::size_t>(y) * target.pitch + f.x0, f.x1 - f.x0, f.color);
        if (f.depth_on) std::fill_n(target.depth + static_cast<std::size_t>(y) * target.width + f.x0, f.x1 - f.x0, f.depth);
    }
}
}

// Must run only once every band has drawn the slot's old batch, since commands point into states.
// The triangle array grows but never shrinks, so later resets can reuse it.
void Raster_Queue::Batch::reset(int bands, std::size_t commands) {
    if (triangle_room < commands) {
        triangles.reset(new raster::Triangle[commands]);
        triangle_room = commands;
    }
    states.clear();
    triangle_count = 0;
    pending.clear();
    lines.clear();
    fills.clear();
    bins.resize(static_cast<std::size_t>(bands));
    for (auto& b : bins) b.clear();
}

// Threads start in the body, when every member is constructed, including the mutex declared after
// threads_. With bands_ still 0 they find nothing to take and wait.
Raster_Queue::Raster_Queue(int workers) : ring_(RING) {
    for (int i = 0; i < workers; ++i) {
        try {
            threads_.emplace_back([this] { worker(); });
        } catch (const std::system_error&) {
            break;  // fewer threads still draw correctly
        }
    }
}

Raster_Queue::~Raster_Queue() {
    finish();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so a worker cannot check it, miss the notification and then sleep
        // for good.
        stop_ = true;
    }
    work_ready_.notify_all();
    for (auto& t : threads_) t.join();
}

std::size_t Raster_Queue::batch_commands_for(int width, int height) {
    const double pixels = static_cast<double>(std::max(width, 0)) * std::max(height, 0);
    // Scales with the area: 640x480 works out at 655 and is raised to 1024, while 1600x1200 gives
    // 4096, the maximum.
    const auto scaled = static_cast<std::size_t>(static_cast<double>(BATCH_COMMANDS) * pixels / (800.0 * 600.0));
    return std::min(std::max(scaled, BATCH_COMMANDS), MAX_BATCH_COMMANDS);
}

int Raster_Queue::default_workers() {
    if (const char* env = std::getenv("VEMO_RASTER_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        // Text with trailing characters or a negative number is ignored and falls through to the
        // core count; 0 is accepted and means no workers.
        if (end != env && *end == '\0' && n >= 0) return static_cast<int>(std::min(n, 16L));
    }
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the count is unknown, which also gives no workers.
    // Eight cores give 3.
    return cores <= 1 ? 0 : static_cast<int>(std::min(cores - 1, 3u));
}

void Raster_Queue::set_target(const raster::Target& target) {
    if (target.color == target_.color && target.pitch == target_.pitch && target.depth == target_.depth &&
        target.width == target_.width && target.height == target_.height &&
        target.depth_floor == target_.depth_floor) {
        return;
    }
    finish();
    target_ = target;
    rows_target_ = target;
    // The caller keeps lowering the floor as it queues, so the workers must not read or write it.
    rows_target_.depth_floor = nullptr;
    batch_commands_ = batch_commands_for(target.width, target.height);
    // Idle workers still look for bands under the lock: the count changes
    // with the bands' records, never apart from them.
    std::lock_guard<std::mutex> lock(mutex_);
    // Rounded up: 600 rows make 19 bands, the last one 24 rows high.
    bands_ = (std::max(target.height, 0) + BAND_ROWS - 1) / BAND_ROWS;
    // The new bands start level with submitted_, owing nothing from batches drawn for the old
    // target.
    done_.assign(static_cast<std::size_t>(bands_), submitted_);
    busy_.assign(static_cast<std::size_t>(bands_), 0);
    next_band_ = 0;
}

void Raster_Queue::set_state(const raster::State& state, std::uint64_t version) {
    // The version alone decides; a changed state under the same version would be ignored.
    if (state_set_ && version == state_version_) return;
    state_ = state;
    state_version_ = version;
    state_set_ = true;
}

Raster_Queue::Batch& Raster_Queue::filling() {
    Batch& batch = ring_[filled_ % RING];
    if (filling_open_) return batch;
    if (filled_ >= RING) {
        // The slot's previous batch must be drawn in every band first.
        const std::uint64_t needed = filled_ - RING + 1;
        std::unique_lock<std::mutex> lock(mutex_);
        // With 8 slots, opening batch 8 reuses slot 0, so every band must have drawn its first
        // batch (needed is 1).
        help_until(lock, needed);
    }
    batch.reset(bands_, batch_commands_);
    // Makes current_state() copy the state into this batch, because the pointer it kept leads into
    // an earlier one.
    batch_state_version_ = ~0ull;
    filling_open_ = true;
    return batch;
}

// Consecutive draws with one state version share a single copy. Commands point to that copy and
// not to state_, which the caller may change before they are drawn.
const raster::State* Raster_Queue::current_state() {
    Batch& batch = ring_[filled_ % RING];
    if (batch_state_version_ != state_version_) {
        batch.states.push_back(state_);
        batch_state_ = &batch.states.back();
        batch_state_version_ = state_version_;
    }
    return batch_state_;
}

// Rows are inclusive: 40 to 70 go to bands 1 and 2. A full batch is submitted here, so callers
// must finish writing their command before the call and leave the batch alone after it.
void Raster_Queue::bin(std::uint32_t command, int row0, int row1) {
    Batch& batch = ring_[filled_ % RING];
    const int first = std::max(row0, 0) / BAND_ROWS;
    const int last = std::min(row1, target_.height - 1) / BAND_ROWS;
    for (int b = first; b <= last; ++b) batch.bins[static_cast<std::size_t>(b)].push_back(command);
    if (batch.triangle_count + batch.pending.size() + batch.lines.size() + batch.fills.size() >= batch_commands_) {
        submit();
    }
}

void Raster_Queue::triangle(const raster::Vertex& a, const raster::Vertex& b, const raster::Vertex& c) {
    if (threads_.empty() || bands_ == 0) {
        raster::draw_triangle(target_, state_, a, b, c);
        return;
    }
    raster::Coverage cov;
    if (!raster::cover_triangle(state_, a, b, c, cov)) return;
    Batch& batch = filling();
    const raster::State* state = current_state();
    // Rows 33 to 60 lie within band 1 and are left pending; rows 30 to 35 touch bands 0 and 1 and
    // are set up here.
    if (cov.row0 / BAND_ROWS == cov.row1 / BAND_ROWS) {
        const std::uint16_t* floor = target_.depth_floor;
        // The floor is copied before order_triangle() lowers it for this very triangle, as its own
        // depth test must be judged against the earlier draws. The vertices are copied because cov
        // points at the caller's.
        batch.pending.push_back(Pending{state, cov, {*cov.v[0], *cov.v[1], *cov.v[2]},
                                        floor ? *floor : std::uint16_t(0), floor != nullptr});
        raster::order_triangle(target_, *state, cov);
        bin(PENDING_BITS | static_cast<std::uint32_t>(batch.pending.size() - 1), cov.row0, cov.row1);
        return;
    }
    // Set up once for all its bands.
    raster::Triangle& t = batch.triangles[batch.triangle_count];
    raster::setup_triangle(target_, *state, cov, t);
    // The count rises before bin() compares it with the batch limit.
    bin(static_cast<std::uint32_t>(batch.triangle_count++), t.row0, t.row1);
}

void Raster_Queue::line(const raster::Vertex& a, const raster::Vertex& b) {
    if (threads_.empty() || bands_ == 0) {
        raster::draw_line(target_, state_, a, b);
        return;
    }
    raster::setup_line(target_, state_, a, b);
    if (!raster::drawable(a) || !raster::drawable(b)) return;
    Batch& batch = filling();
    const raster::State* state = current_state();
    batch.lines.push_back(Line{state, a, b});
    // Its pixels lie within half a pixel of the ends' rows.
    const float lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
    // Clamped before the cast, so a far negative y stays within int. The extra row on each side
    // allows for rounding: ends at 10.4 and 12.6 give rows 9 to 13, and the line's pixels fall on
    // 10 to 13.
    const int row0 = std::max(static_cast<int>(std::max(lo, -1.0f)) - 1, state->clip_y0);
    const int row1 = std::min(static_cast<int>(std::min(hi, static_cast<float>(target_.height))) + 1, state->clip_y1 - 1);
    if (row0 > row1) {
        batch.lines.pop_back();
        return;
    }
    bin(LINE_BIT | static_cast<std::uint32_t>(batch.lines.size() - 1), row0, row1);
}

void Raster_Queue::fill(const Fill& f) {
    if (f.x0 >= f.x1 || f.y0 >= f.y1) return;
    if (threads_.empty() || bands_ == 0) {
        fill_rows(target_, f, f.y0, f.y1);
        return;
    }
    Batch& batch = filling();
    batch.fills.push_back(f);
    // y1 is exclusive while bin() takes the last row itself.
    bin(FILL_BIT | static_cast<std::uint32_t>(batch.fills.size() - 1), f.y0, f.y1 - 1);
}

void Raster_Queue::submit() {
    if (!filling_open_) return;
    const Batch& batch = ring_[filled_ % RING];
    if (batch.triangle_count == 0 && batch.pending.empty() && batch.lines.empty() && batch.fills.empty()) return;
    filling_open_ = false;
    ++filled_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Raising the count under the mutex also makes the batch's contents visible to the workers
        // that read it there.
        submitted_ = filled_;
    }
    work_ready_.notify_all();
}

void Raster_Queue::finish() {
    if (threads_.empty()) return;
    submit();
    std::unique_lock<std::mutex> lock(mutex_);
    help_until(lock, submitted_);
}

// Runs without the lock: the batch is no longer changed, and writes stay within this band's rows,
// so threads on other bands never touch the same pixels.
void Raster_Queue::run_band(const Batch& batch, int band) const {
    const int y0 = band * BAND_ROWS, y1 = std::min(y0 + BAND_ROWS, target_.height);
    const std::vector<std::uint32_t>& bin = batch.bins[static_cast<std::size_t>(band)];
    constexpr std::size_t AHEAD = 2;  // set-up triangles come from another core: ask for them early
    for (std::size_t k = 0; k < bin.size(); ++k) {
        if (k + AHEAD < bin.size()) {
            const std::uint32_t ahead = bin[k + AHEAD];
            const char* next = nullptr;
            std::size_t bytes = 0;
            if (!(ahead & KIND_BITS)) {
                next = reinterpret_cast<const char*>(&batch.triangles[ahead]);
                bytes = ROW_BYTES;
            } else if ((ahead & KIND_BITS) == PENDING_BITS) {
                next = reinterpret_cast<const char*>(&batch.pending[ahead & ~KIND_BITS]);
                bytes = sizeof(Pending);
            }
            for (std::size_t line = 0; line < bytes; line += 64) _mm_prefetch(next + line, _MM_HINT_T0);
        }
        const std::uint32_t command = bin[k];
        // Tested first, since a pending command has the fill and line bits set as well.
        if ((command & KIND_BITS) == PENDING_BITS) {
            const Pending& p = batch.pending[command & ~KIND_BITS];
            // A local copy, because setup_triangle() may lower the floor through the pointer and
            // the batch is const.
            std::uint16_t floor = p.floor;
            raster::Target target = rows_target_;
            target.depth_floor = p.has_floor ? &floor : nullptr;
            raster::Coverage cov = p.coverage;
            // The stored pointers led to the caller's vertices, which may be gone by now.
            for (int v = 0; v < 3; ++v) cov.v[v] = &p.v[v];
            raster::Triangle t;
            raster::setup_triangle(target, *p.state, cov, t);
            raster::draw_rows(rows_target_, t, y0, y1);
        } else if (command & FILL_BIT) {
            fill_rows(rows_target_, batch.fills[command & ~KIND_BITS], y0, y1);
        } else if (command & LINE_BIT) {
            const Line& l = batch.lines[command & ~KIND_BITS];
            raster::draw_line(rows_target_, *l.state, l.a, l.b, y0, y1);
        } else {
            raster::draw_rows(rows_target_, batch.triangles[command], y0, y1);
        }
    }
}

// The band furthest behind that no thread is drawing, with its batches up to
// limit.
bool Raster_Queue::take_band(std::uint64_t limit, int* band, std::uint64_t* from, std::uint64_t* to) {
    int best = -1;
    for (int i = 0; i < bands_; ++i) {
        const int b = (next_band_ + i) % bands_;
        // Skipping busy bands keeps each band to one thread at a time, which is what preserves its
        // draw order.
        if (busy_[static_cast<std::size_t>(b)] || done_[static_cast<std::size_t>(b)] >= limit) continue;
        // The strict comparison leaves ties to the first band found from next_band_ on, so equal
        // bands take turns.
        if (best < 0 || done_[static_cast<std::size_t>(b)] < done_[static_cast<std::size_t>(best)]) best = b;
    }
    if (best < 0) return false;
    busy_[static_cast<std::size_t>(best)] = 1;
    *band = best;
    *from = done_[static_cast<std::size_t>(best)];
    *to = limit;
    next_band_ = (best + 1) % bands_;
    return true;
}

// The caller draws no batch past the ones it waits for: it is back to
// queuing as soon as they are drawn, so that the workers never run dry
// while it draws.
void Raster_Queue::help_until(std::unique_lock<std::mutex>& lock, std::uint64_t needed) {
    while (!std::all_of(done_.begin(), done_.end(), [&](std::uint64_t d) { return d >= needed; })) {
        int band;
        std::uint64_t from, to;
        // When nothing can be taken, the bands still owed are in other threads' hands, and
        // draw_taken() signals after each batch.
        if (take_band(needed, &band, &from, &to)) draw_taken(lock, band, from, to);
        else band_done_.wait(lock);
    }
}

void Raster_Queue::draw_taken(std::unique_lock<std::mutex>& lock, int band, std::uint64_t from, std::uint64_t to) {
    // Each batch is reported as drawn: the caller may be waiting for an early one.
    for (std::uint64_t s = from; s < to; ++s) {
        lock.unlock();
        // Reading the slot unlocked works because filling() will not reuse it until done_ has
        // passed s in every band.
        run_band(ring_[s % RING], band);
        lock.lock();
        done_[static_cast<std::size_t>(band)] = s + 1;
        band_done_.notify_all();
    }
    // The lock has been held since the last batch was reported, so a thread woken by that report
    // finds the band free.
    busy_[static_cast<std::size_t>(band)] = 0;
}

void Raster_Queue::worker() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        int band;
        std::uint64_t from, to;
        // Work comes before the stop check, so a stopping worker first takes what is still free to
        // draw.
        if (take_band(submitted_, &band, &from, &to)) {
            draw_taken(lock, band, from, to);
        } else if (stop_) {
            return;
        } else {
            work_ready_.wait(lock);
        }
    }
}

}  // namespace vemo_platform
