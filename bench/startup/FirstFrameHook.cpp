// Preloaded into a Qt program on X11 (LD_PRELOAD): notes the moment the program first sends a window image
// to the X server, which Qt's xcb backing store does for every frame, writes the milliseconds since the
// CLOCK_MONOTONIC nanoseconds in NORVEL_BENCH_T0 to the file NORVEL_BENCH_OUT, and ends the program at once
// unless NORVEL_BENCH_KEEP is set. Ending there lets the same run serve callgrind: the count stops at the
// first frame. The X protocol types are spelled out so that no xcb headers are needed to build it.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
struct VoidCookie {
    unsigned int sequence;
};

// The X libraries come in with the platform plugin, which Qt opens privately (RTLD_LOCAL): the real
// function is then not "next" after this hook but only reachable through its own library.
template <typename Fn> Fn next(const char *name, const char *library) {
    if (void *f = dlsym(RTLD_NEXT, name))
        return reinterpret_cast<Fn>(f);
    void *handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    return reinterpret_cast<Fn>(handle ? dlsym(handle, name) : nullptr);
}

bool g_reported = false;

void report() {
    if (g_reported)
        return;
    g_reported = true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long nowNs = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    const char *t0 = std::getenv("NORVEL_BENCH_T0");
    const long long startNs = t0 ? std::atoll(t0) : nowNs;
    if (const char *out = std::getenv("NORVEL_BENCH_OUT")) {
        if (FILE *f = std::fopen(out, "w")) {
            std::fprintf(f, "%.3f\n", static_cast<double>(nowNs - startNs) / 1e6);
            std::fclose(f);
        }
    }
}

void finish(void *connection) {
    if (std::getenv("NORVEL_BENCH_KEEP"))
        return;
    // The image must reach the server before the program goes, or the frame was never shown.
    using FlushFn = int (*)(void *);
    static const auto flush = next<FlushFn>("xcb_flush", "libxcb.so.1");
    if (flush)
        flush(connection);
    _exit(0);
}

} // namespace

extern "C" {
VoidCookie xcb_put_image(void *c, uint8_t format, uint32_t drawable, uint32_t gc, uint16_t width,
                         uint16_t height, int16_t dstX, int16_t dstY, uint8_t leftPad, uint8_t depth,
                         uint32_t dataLen, const uint8_t *data) {
    using Fn = VoidCookie (*)(void *, uint8_t, uint32_t, uint32_t, uint16_t, uint16_t, int16_t, int16_t,
                              uint8_t, uint8_t, uint32_t, const uint8_t *);
    static const Fn real = next<Fn>("xcb_put_image", "libxcb.so.1");
    report();
    const VoidCookie cookie =
        real(c, format, drawable, gc, width, height, dstX, dstY, leftPad, depth, dataLen, data);
    finish(c);
    return cookie;
}

VoidCookie xcb_shm_put_image(void *c, uint32_t drawable, uint32_t gc, uint16_t totalWidth,
                             uint16_t totalHeight, uint16_t srcX, uint16_t srcY, uint16_t srcWidth,
                             uint16_t srcHeight, int16_t dstX, int16_t dstY, uint8_t depth, uint8_t format,
                             uint8_t sendEvent, uint32_t shmseg, uint32_t offset) {
    using Fn = VoidCookie (*)(void *, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                              uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t);
    static const Fn real = next<Fn>("xcb_shm_put_image", "libxcb-shm.so.0");
    report();
    const VoidCookie cookie = real(c, drawable, gc, totalWidth, totalHeight, srcX, srcY, srcWidth, srcHeight,
                                   dstX, dstY, depth, format, sendEvent, shmseg, offset);
    finish(c);
    return cookie;
}
}
