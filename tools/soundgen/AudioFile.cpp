/*
 * Turns a buffer of float samples into a finished file, either plain WAV or an Ogg Vorbis stream.
 * Both writers open their target through one helper, which makes the parent folders and truncates
 * an old file, and both test the stream once at the end, because a failed write leaves it failed.
 * The WAV header is written by hand with sizes worked out beforehand. The Ogg side is a pipeline
 * whose stages must run in order: samples become blocks, blocks packets, packets pages, and pages
 * bytes.
 */
#include "AudioFile.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace soundgen {

namespace {

std::ofstream Open(const std::string& path)
{
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    return out;
}

// Shifts out the lowest byte first, so the result does not depend on the host's byte order: 22050
// (0x5622) over 4 bytes gives 22 56 00 00.
void Le(std::ofstream& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Clamping comes before scaling so that a sample past full scale saturates instead of wrapping to
// the opposite sign; 0.5 becomes 16384 and -3.0 becomes -32767.
int16_t ToPcm(float s) { return static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

void WriteWav(const std::string& path, const Buffer& buf)
{
    std::ofstream out = Open(path);
    uint32_t data = static_cast<uint32_t>(buf.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: one second of sound is 44100 data bytes, so
    // 44136 is stored.
    Le(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    Le(out, 16, 4);
    Le(out, 1, 2);  // PCM
    Le(out, 1, 2);  // mono
    Le(out, SampleRate, 4);
    Le(out, SampleRate * 2, 4);
    Le(out, 2, 2);
    Le(out, 16, 2);
    out.write("data", 4);
    Le(out, data, 4);
    // Going through uint16_t keeps the two's-complement bits of a negative sample, so -1 is
    // written as ff ff.
    for (float s : buf) Le(out, static_cast<uint16_t>(ToPcm(s)), 2);
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteOgg(const std::string& path, const Buffer& buf, float quality)
{
    std::ofstream out = Open(path);
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, SampleRate, quality) != 0) {
        vorbis_info_clear(&vi);
        throw std::runtime_error("Vorbis encoder refused its settings for " + path);
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "vossik main theme");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x766f7373);  // fixed serial: identical input, identical file
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    // The three header packets must precede the audio, and the flush below forces them out so that
    // audio data begins on a fresh page.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    auto writePage = [&](const ogg_page& page) {
        out.write(reinterpret_cast<const char*>(page.header), page.header_len);
        out.write(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    while (ogg_stream_flush(&os, &og) != 0) writePage(og);

    const size_t chunk = 4096;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        size_t n = std::min(chunk, buf.size() - pos);
        if (n == 0) {
            // Writing zero samples tells the encoder that the input has ended; an empty buffer
            // gets here on the first pass.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** in = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::copy(buf.begin() + static_cast<long>(pos), buf.begin() + static_cast<long>(pos + n), in[0]);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    writePage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n == 0) {
            // Pageout above waits for full pages, so the last partial page has to be forced out
            // here.
            while (ogg_stream_flush(&os, &og) != 0) {
                writePage(og);
                if (ogg_page_eos(&og)) eos = true;
            }
            eos = true;
        }
    }
    // The block goes before the DSP state it belongs to, and vi goes last because the DSP state
    // points to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace soundgen
