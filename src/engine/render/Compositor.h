// The CPU compositor of the software frame: premultiplied-alpha pictures blended onto a
// 32-bit frame (bytes B, G, R, A in memory, as SDL's ARGB8888), a row at a time with SIMD.
//
// The frame keeps straight alpha in its alpha byte only as a by-product; its colours are what is
// shown. A picture is premultiplied once (when it is cached) and then blended as
//   blend:    dst = src·tint + dst·(1 − srcA·tintA)
//   additive: dst.rgb = min(255, dst.rgb + src.rgb·tint), dst.a unchanged
// which is what SDL's blend and add modes give for straight pixels with a colour and alpha mod,
// to within rounding. The kernels (scalar, SSE2, AVX2) give bit-identical results; the widest the
// processor has is used.
//
// Threading: the functions are pure over the buffers they are handed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::compose {

enum class Kernel { Scalar, Sse2, Avx2 };

// The kernel in use (the widest the processor supports unless set).
Kernel ActiveKernel();
// For tests and benchmarks: false when the processor cannot run it (the kernel is then unchanged).
bool UseKernel(Kernel k);
const char* KernelName(Kernel k);

// A 32-bit frame or picture; pitch in pixels.
struct Surface {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// Output pixels [x0, x1) × [y0, y1).
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    Box Intersect(const Box& o) const;
};

// Per-channel multipliers 0…255 (colour mod and alpha mod).
struct Tint {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool White() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

// Straight → premultiplied, in place.
void Premultiply(uint32_t* px, size_t count);

// Blends a premultiplied picture of w × h (pitch in pixels) with its top-left at (x, y) onto the
// frame, inside clip.
void Blend(const Surface& frame, const uint32_t* src, int srcPitch, int w, int h, int x, int y, Box clip, Tint tint,
           bool additive);

// Blends one straight colour over a box of the frame, inside clip.
void Fill(const Surface& frame, Box box, Box clip, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool additive);

// One row with a given kernel (tests compare the kernels on it).
void BlendRow(Kernel k, uint32_t* dst, const uint32_t* src, int n, Tint tint, bool additive);

}  // namespace engine::compose
