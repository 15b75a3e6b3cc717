// The kinds of video file the game writes, one row each, chosen by the
// extension of the file's name. The names are FFmpeg's (muxers, encoders,
// pixel and sample formats); options are FFmpeg's options of the encoder or
// the muxer, "name=value" joined by ':'.
#pragma once

#include <string_view>

namespace video {

struct ContainerRow {
    const char* extension;     // lower case, with its dot
    const char* muxer;
    const char* videoEncoder;
    const char* pixelFormat;   // what the pictures are converted to
    const char* videoOptions;
    const char* audioEncoder;
    const char* sampleFormat;  // what the sound is converted to
    int sampleRate;            // 0: the rate of the sound as it is given
    const char* audioOptions;
    const char* muxerOptions;
    const char* description;   // for the help
};

// Shapes of flat colour and text: a constant quality (crf) with no bit
// rate to hold to, a key frame every 5 s. VP9 at the realtime deadline
// with a high cpu-used and rows in parallel keeps a 60 s game at 800 x 600
// under 30 s on two cores. The lossless row (VP9 lossless in planar RGB,
// profile 1; the mix as 32-bit floats) gives back every pixel and every
// sample exactly, for tests and for editing.
inline constexpr ContainerRow Containers[] = {
    {".webm", "webm", "libvpx-vp9", "yuv420p",
     "deadline=realtime:cpu-used=8:row-mt=1:crf=28:b=0:g=300:lag-in-frames=0", "libopus", "flt", 48000,
     "b=128000", "", "WebM: VP9 and Opus"},
    {".mp4", "mp4", "libx264", "yuv420p", "preset=veryfast:tune=animation:crf=21:g=300", "aac", "fltp", 0,
     "b=160000", "movflags=+faststart", "MP4: H.264 and AAC"},
    {".mkv", "matroska", "libvpx-vp9", "gbrp", "lossless=1:deadline=realtime:cpu-used=8:row-mt=1:g=300", "pcm_f32le",
     "flt", 0, "", "", "Matroska, lossless: VP9 in RGB, the sound in floats (large)"},
};

// The row for the file's name by its extension, in any case; null for
// none, and for a name that is the extension alone (".webm" is hidden, not
// a video).
const ContainerRow* ContainerFor(std::string_view path);

}  // namespace video
