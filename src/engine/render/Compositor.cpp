/*
 * Blends premultiplied 32-bit pixels and solid boxes into a frame in memory, on the CPU. Blend and
 * Fill clip their box to the clip and the frame, then hand each row to gRow, the row function
 * picked at start-up for the widest instruction set the processor has and changeable through
 * UseKernel. The wider row functions pass their leftover pixels down to the narrower ones, ending
 * in the scalar one, so all of them must round and saturate alike.
 */
#include "engine/render/Compositor.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#define VOSSIK_X86 1
#include <immintrin.h>
#endif

namespace engine::compose {

Box Box::Intersect(const Box& o) const
{
    // Boxes that do not overlap give an inverted result (x1 below x0, or y1 below y0), so callers
    // test Empty before using its width.
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

namespace {

// t / 255 rounded down (as SDL's own blitters round), exact for the product of two bytes;
// every kernel uses this same formula.
inline uint32_t Div255(uint32_t t)
{
    // For 128 · 128 = 16384: 16385 + 64 = 16449, and shifted by 8 that is 64. The largest product,
    // 65025, peaks at 65280, so the sum still fits the 16-bit lanes of the vector versions.
    t += 1;
    return (t + (t >> 8)) >> 8;
}

// The multipliers the tint applies to a premultiplied pixel (B, G, R, A order).
struct Mul {
    uint16_t b, g, r, a;
};
Mul Multipliers(Tint t)
{
    // Colour is scaled by the tint's alpha too, since a premultiplied pixel must fade in all four
    // channels: red 255 at alpha 128 gives a red multiplier of 128.
    return {static_cast<uint16_t>(Div255(uint32_t{t.b} * t.a)), static_cast<uint16_t>(Div255(uint32_t{t.g} * t.a)),
            static_cast<uint16_t>(Div255(uint32_t{t.r} * t.a)), t.a};
}

void RowScalar(uint32_t* dst, const uint32_t* src, int n, Tint tint, bool additive)
{
    const bool white = tint.White();
    const Mul m = Multipliers(tint);
    for (int i = 0; i < n; ++i) {
        const uint32_t s = src[i], d = dst[i];
        uint32_t sb = s & 255, sg = (s >> 8) & 255, sr = (s >> 16) & 255, sa = s >> 24;
        if (!white) {
            sb = Div255(sb * m.b);
            sg = Div255(sg * m.g);
            sr = Div255(sr * m.r);
            sa = Div255(sa * m.a);
        }
        uint32_t db = d & 255, dg = (d >> 8) & 255, dr = (d >> 16) & 255, da = d >> 24;
        if (additive) {
            // Additive blending leaves the destination's alpha as it was.
            db = std::min(255u, db + sb);
            dg = std::min(255u, dg + sg);
            dr = std::min(255u, dr + sr);
        } else {
            // Source over destination: a source channel and alpha of 128 over 255 gives 128 + 255
            // · 127 / 255 = 255. The clamp matters only when a colour exceeds its own alpha.
            const uint32_t inv = 255 - sa;
            db = std::min(255u, sb + Div255(db * inv));
            dg = std::min(255u, sg + Div255(dg * inv));
            dr = std::min(255u, sr + Div255(dr * inv));
            da = std::min(255u, sa + Div255(da * inv));
        }
        dst[i] = db | (dg << 8) | (dr << 16) | (da << 24);
    }
}

#ifdef VOSSIK_X86
inline __m128i Div255x4(__m128i t)
{
    t = _mm_add_epi16(t, _mm_set1_epi16(1));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

void RowSse2(uint32_t* dst, const uint32_t* src, int n, Tint tint, bool additive)
{
    const bool white = tint.White();
    const Mul m = Multipliers(tint);
    // The arguments run from the highest lane to the lowest, so the lanes read B, G, R, A from the
    // bottom, twice, matching two unpacked pixels.
    const __m128i mul = _mm_set_epi16(static_cast<short>(m.a), static_cast<short>(m.r), static_cast<short>(m.g),
                                      static_cast<short>(m.b), static_cast<short>(m.a), static_cast<short>(m.r),
                                      static_cast<short>(m.g), static_cast<short>(m.b));
    const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u)), rgb = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i* dp = reinterpret_cast<__m128i*>(dst + i);
        if (white && !additive) {
            const __m128i a = _mm_and_si128(s, alpha);
            // Four fully transparent pixels change nothing, provided their colour is zero as
            // premultiplying makes it; the scalar loop would add a leftover colour.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF)
                continue;
            // Four opaque pixels replace the destination outright, as the inverse alpha would be
            // 0.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xFFFF) {
                _mm_storeu_si128(dp, s);
                continue;
            }
        }
        __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
        if (!white) {
            sl = Div255x4(_mm_mullo_epi16(sl, mul));
            sh = Div255x4(_mm_mullo_epi16(sh, mul));
        }
        const __m128i d = _mm_loadu_si128(dp);
        if (additive) {
            // The source's alpha byte is masked to zero so that the saturating add keeps the
            // destination's alpha.
            const __m128i p = _mm_and_si128(_mm_packus_epi16(sl, sh), rgb);
            _mm_storeu_si128(dp, _mm_adds_epu8(d, p));
            continue;
        }
        // The shuffles copy each pixel's alpha lane over its four lanes, giving 255 − alpha per
        // channel. The tint is already applied to it.
        const __m128i il = _mm_sub_epi16(c255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(sl, 0xFF), 0xFF));
        const __m128i ih = _mm_sub_epi16(c255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(sh, 0xFF), 0xFF));
        const __m128i dl = Div255x4(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), il));
        const __m128i dh = Div255x4(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ih));
        // Packing saturates to 255, which matches the scalar clamp.
        _mm_storeu_si128(dp, _mm_packus_epi16(_mm_add_epi16(sl, dl), _mm_add_epi16(sh, dh)));
    }
    // The last 0 to 3 pixels.
    RowScalar(dst + i, src + i, n - i, tint, additive);
}

__attribute__((target("avx2"))) inline __m256i Div255x8(__m256i t)
{
    t = _mm256_add_epi16(t, _mm256_set1_epi16(1));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// Compiled for AVX2 whatever the build's own target, so it may run only after Supported has
// confirmed the processor has it.
__attribute__((target("avx2"))) void RowAvx2(uint32_t* dst, const uint32_t* src, int n, Tint tint, bool additive)
{
    const bool white = tint.White();
    const Mul m = Multipliers(tint);
    const short mb = static_cast<short>(m.b), mg = static_cast<short>(m.g), mr = static_cast<short>(m.r),
                ma = static_cast<short>(m.a);
    const __m256i mul = _mm256_set_epi16(ma, mr, mg, mb, ma, mr, mg, mb, ma, mr, mg, mb, ma, mr, mg, mb);
    const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi16(255);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u)), rgb = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i* dp = reinterpret_cast<__m256i*>(dst + i);
        if (white && !additive) {
            const __m256i a = _mm256_and_si256(s, alpha);
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, zero)) == -1)
                continue;
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, alpha)) == -1) {
                _mm256_storeu_si256(dp, s);
                continue;
            }
        }
        // Unpacking works within each 128-bit half, so the pixels are out of order here; the pack
        // below works the same way and restores them.
        __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
        if (!white) {
            sl = Div255x8(_mm256_mullo_epi16(sl, mul));
            sh = Div255x8(_mm256_mullo_epi16(sh, mul));
        }
        const __m256i d = _mm256_loadu_si256(dp);
        if (additive) {
            const __m256i p = _mm256_and_si256(_mm256_packus_epi16(sl, sh), rgb);
            _mm256_storeu_si256(dp, _mm256_adds_epu8(d, p));
            continue;
        }
        const __m256i il = _mm256_sub_epi16(c255, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sl, 0xFF), 0xFF));
        const __m256i ih = _mm256_sub_epi16(c255, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sh, 0xFF), 0xFF));
        const __m256i dl = Div255x8(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), il));
        const __m256i dh = Div255x8(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), ih));
        _mm256_storeu_si256(dp, _mm256_packus_epi16(_mm256_add_epi16(sl, dl), _mm256_add_epi16(sh, dh)));
    }
    // Up to 7 pixels remain: SSE2 takes four if it can, the scalar loop the rest.
    RowSse2(dst + i, src + i, n - i, tint, additive);
}

bool Supported(Kernel k)
{
    if (k == Kernel::Avx2)
        return __builtin_cpu_supports("avx2");
    return true;  // SSE2 is part of x86-64
}
#else
bool Supported(Kernel k) { return k == Kernel::Scalar; }
#endif

using RowFn = void (*)(uint32_t*, const uint32_t*, int, Tint, bool);

RowFn RowFor(Kernel k)
{
#ifdef VOSSIK_X86
    if (k == Kernel::Avx2)
        return RowAvx2;
    if (k == Kernel::Sse2)
        return RowSse2;
#endif
    (void)k;
    return RowScalar;
}

Kernel Widest()
{
    if (Supported(Kernel::Avx2))
        return Kernel::Avx2;
    if (Supported(Kernel::Sse2))
        return Kernel::Sse2;
    return Kernel::Scalar;
}

Kernel gKernel = Widest();
// Initialised from gKernel, so it must stay declared after it; UseKernel changes both together.
RowFn gRow = RowFor(gKernel);

}  // namespace

Kernel ActiveKernel() { return gKernel; }

bool UseKernel(Kernel k)
{
    // A refused kernel leaves the current one in place.
    if (!Supported(k))
        return false;
    gKernel = k;
    gRow = RowFor(k);
    return true;
}

const char* KernelName(Kernel k)
{
    switch (k) {
    case Kernel::Avx2:
        return "avx2";
    case Kernel::Sse2:
        return "sse2";
    case Kernel::Scalar:
        break;
    }
    return "scalar";
}

void Premultiply(uint32_t* px, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = px[i], a = p >> 24;
        if (a == 255)
            continue;
        // Clears any colour hidden under zero alpha, which the row functions' transparent shortcut
        // relies on.
        if (a == 0) {
            px[i] = 0;
            continue;
        }
        // Works in place and must run once per pixel: 0x80FF0000 becomes 0x80800000, and a second
        // pass would darken it again.
        px[i] = Div255((p & 255) * a) | (Div255(((p >> 8) & 255) * a) << 8) | (Div255(((p >> 16) & 255) * a) << 16) |
                (a << 24);
    }
}

void BlendRow(Kernel k, uint32_t* dst, const uint32_t* src, int n, Tint tint, bool additive)
{
    // Uses the given kernel without touching the active one, and does no clipping: both rows must
    // hold n pixels.
    if (n > 0)
        RowFor(Supported(k) ? k : Kernel::Scalar)(dst, src, n, tint, additive);
}

void Blend(const Surface& frame, const uint32_t* src, int srcPitch, int w, int h, int x, int y, Box clip, Tint tint,
           bool additive)
{
    const Box b = Box{x, y, x + w, y + h}.Intersect(clip).Intersect({0, 0, frame.width, frame.height});
    if (b.Empty() || !src || tint.a == 0)
        return;
    for (int yy = b.y0; yy < b.y1; ++yy)
        gRow(frame.pixels + static_cast<size_t>(yy) * frame.pitch + b.x0,
             src + static_cast<size_t>(yy - y) * srcPitch + (b.x0 - x), b.x1 - b.x0, tint, additive);
}

void Fill(const Surface& frame, Box box, Box clip, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool additive)
{
    const Box bx = box.Intersect(clip).Intersect({0, 0, frame.width, frame.height});
    if (bx.Empty() || a == 0)
        return;
    uint32_t colour = b | (uint32_t{g} << 8) | (uint32_t{r} << 16) | (uint32_t{a} << 24);
    Premultiply(&colour, 1);
    const int n = bx.x1 - bx.x0;
    // An opaque colour hides what was there, so the rows are overwritten without blending.
    if (a == 255 && !additive) {
        for (int yy = bx.y0; yy < bx.y1; ++yy) {
            uint32_t* row = frame.pixels + static_cast<size_t>(yy) * frame.pitch + bx.x0;
            std::fill(row, row + n, colour);
        }
        return;
    }
    // One row of the colour serves as the source for every line; the buffer is kept per thread so
    // its memory is reused between calls.
    thread_local std::vector<uint32_t> line;
    line.assign(static_cast<size_t>(n), colour);
    for (int yy = bx.y0; yy < bx.y1; ++yy)
        gRow(frame.pixels + static_cast<size_t>(yy) * frame.pitch + bx.x0, line.data(), n, Tint{}, additive);
}

}  // namespace engine::compose
