#include "app/widgets/fontpreload.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <system_error>
#include <thread>

namespace FontPreload {

namespace {
// The reading thread; joined at the latest when the program ends.
struct Reader
{
    std::thread thread;
    ~Reader()
    {
        if (thread.joinable())
            thread.join();
    }
};

Reader &reader()
{
    static Reader r;
    return r;
}
} // namespace

void begin()
{
    Reader &r = reader();
    if (r.thread.joinable())
        return;
    // What the reading allocates stays with the program for its whole run:
    // it is taken from the program's own heap, not from a heap of the
    // thread's own that would stay, mostly empty, once the thread has gone.
    mallopt(M_ARENA_MAX, 1);
    try {
        r.thread = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
        // No thread to be had: the toolkit reads the configuration itself.
    }
}

void wait()
{
    Reader &r = reader();
    if (!r.thread.joinable())
        return;
    r.thread.join();
    // Later threads take heaps of their own again, as the C library decides.
    mallopt(M_ARENA_MAX, 0);
}

} // namespace FontPreload
