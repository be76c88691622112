// Runs the rasterizer on worker threads, as a driver would, while the caller
// sees one-threaded drawing: the caller puts triangles in order (what they
// cover, the depth floor), and they are set up and drawn a band of rows at a
// time; each band takes its draws strictly in the order they were queued, so
// every pixel sees the caller's order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "raster/Rasterizer.h"

namespace vemo_platform {

class Raster_Queue {
public:
    // workers: threads beside the caller's; 0 draws at once, on the caller's thread.
    explicit Raster_Queue(int workers);
    ~Raster_Queue();
    Raster_Queue(const Raster_Queue&) = delete;
    Raster_Queue& operator=(const Raster_Queue&) = delete;

    // The workers VEMO_RASTER_THREADS asks for, else one fewer than the cores (at most 3).
    static int default_workers();

    // The buffers drawn into; a different target waits for the queued draws first.
    void set_target(const raster::Target& target);
    // The state of the draws that follow; version changes whenever the state does.
    void set_state(const raster::State& state, std::uint64_t version);

    void triangle(const raster::Vertex& a, const raster::Vertex& b, const raster::Vertex& c);
    void line(const raster::Vertex& a, const raster::Vertex& b);

    // Fills the rectangle [x0, x1) x [y0, y1) (within the target) with a colour
    // and, or, a depth. Queued like a draw, so that each band's rows are filled
    // by the thread that goes on to draw into them.
    using Fill = draw::Fill;
    void fill(const Fill& fill);

    // Returns once everything queued has been drawn.
    void finish();
    int workers() const { return static_cast<int>(threads_.size()); }

private:
    static constexpr int BAND_ROWS = 32;
    // Every batch is a pass over the bands it touches, so a large target
    // takes larger batches and is read from memory fewer times; a small one
    // keeps them short, so that the workers start early in a frame.
    static constexpr std::size_t BATCH_COMMANDS = 1024;
    static constexpr std::size_t MAX_BATCH_COMMANDS = 4096;
    static constexpr std::uint64_t RING = 8;
    static std::size_t batch_commands_for(int width, int height);

    // A triangle across bands is set up once, by the caller as it queues it,
    // against the depth floor of that moment; each band draws its rows.
    struct Line {
        const raster::State* state;
        raster::Vertex a, b;
    };
    // A triangle within one band is set up by the thread that draws the
    // band, against the depth floor of the moment it was queued; the caller
    // only works out where it lands. Whole cache lines, fetched ahead.
    struct alignas(64) Pending {
        const raster::State* state;
        raster::Coverage coverage;  // its vertex pointers are not kept: v holds them
        raster::Vertex v[3];
        std::uint16_t floor;
        bool has_floor;
    };
    struct Batch {
        std::deque<raster::State> states;  // addresses stay put as it grows
        std::unique_ptr<raster::Triangle[]> triangles;
        std::size_t triangle_room = 0;
        std::size_t triangle_count = 0;
        std::vector<Pending> pending;
        std::vector<Line> lines;
        std::vector<Fill> fills;
        std::vector<std::vector<std::uint32_t>> bins;  // per band: commands, a kind in the top two bits
        void reset(int bands, std::size_t commands);
    };

    Batch& filling();
    const raster::State* current_state();
    void bin(std::uint32_t command, int row0, int row1);
    void submit();
    void run_band(const Batch& batch, int band) const;
    // Draws bands until every band has drawn the first needed batches; called
    // with lock held.
    void help_until(std::unique_lock<std::mutex>& lock, std::uint64_t needed);
    bool take_band(std::uint64_t limit, int* band, std::uint64_t* from, std::uint64_t* to);
    // Draws a taken band's batches [from, to) with the lock released.
    void draw_taken(std::unique_lock<std::mutex>& lock, int band, std::uint64_t from, std::uint64_t to);
    void worker();

    // The members fall in three groups, each on cache lines of its own: a
    // line the workers write (the lock) must not hold what the caller reads
    // for every draw.

    // Set while no draw is queued; read by everyone.
    alignas(64) raster::Target target_{};
    raster::Target rows_target_{};  // the workers' view: no depth floor
    int bands_ = 0;
    std::size_t batch_commands_ = BATCH_COMMANDS;
    std::vector<Batch> ring_;
    std::vector<std::thread> threads_;

    // The caller's alone.
    alignas(64) raster::State state_{};
    std::uint64_t state_version_ = 0;
    bool state_set_ = false;
    std::uint64_t batch_state_version_ = ~0ull;  // version last copied into the filling batch
    const raster::State* batch_state_ = nullptr;
    bool filling_open_ = false;
    std::uint64_t filled_ = 0;  // batches handed over, as the caller counts them

    // Shared, under mutex_.
    alignas(64) std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable band_done_;
    std::uint64_t submitted_ = 0;       // batches handed to the bands
    std::vector<std::uint64_t> done_;   // per band: batches drawn
    std::vector<char> busy_;            // per band: a thread is drawing it
    int next_band_ = 0;
    bool stop_ = false;
};

}  // namespace vemo_platform
