// A video file written with FFmpeg's libraries: one stream of pictures at
// a constant frame rate and one of sound, in a container of the table
// (containers.h). The game's export (app/export_video.cpp) is its user.
//
// The file is written to a temporary file beside its path (".NAME.XXXXXX")
// and renamed onto the path only once it is whole, so a failed or
// abandoned file leaves nothing behind, and an earlier file of that name is
// replaced only by a whole one. Memory stays bounded however long the file:
// each picture and each piece of sound goes to the encoders at once.
//
// Calls in order: Create, Start, then AddFrame, RepeatFrame and AddSound as
// the pictures and the sound come, then Finish; Abandon at any time. A
// call that fails returns false and Error() says why; the file is then
// good only for Abandon (which the destructor does).
#pragma once

#include "platform/video/containers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace video {

struct VideoSettings {
    int width = 800;  // even, both
    int height = 600;
    int framesPerSecond = 60;
    int sampleRate = 44100;  // of the sound given to AddSound
    int channels = 2;
    int threads = 2;  // each encoder's
};

class VideoFile {
public:
    VideoFile();
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // Makes the temporary file beside path; fails at once when its folder
    // is missing or cannot be written.
    bool Create(const std::string& path);
    // Opens the encoders and writes the container's header.
    bool Start(const ContainerRow& container, const VideoSettings& settings);
    // The next frame: a picture of the settings' size, 32 bits a pixel as
    // QImage's RGB32 keeps them (the bytes blue, green, red, unused), its
    // rows stride bytes apart.
    bool AddFrame(const std::uint8_t* pixels, std::ptrdiff_t stride);
    // The next frame shows the last picture again.
    bool RepeatFrame();
    // The next frames of sound, each `channels` interleaved floats.
    bool AddSound(const float* samples, std::size_t frames);
    // Ends the streams, completes the file and renames it onto its path.
    bool Finish();
    // Closes and removes the temporary file; the path is left as it was.
    void Abandon();

    const std::string& Error() const { return error_; }
    // The temporary file, while there is one.
    const std::string& TemporaryPath() const { return temporary_; }

private:
    struct Encoders;
    bool Fail(const std::string& what);
    bool Fail(const std::string& what, int code);

    std::string path_;
    std::string temporary_;
    std::string error_;
    std::unique_ptr<Encoders> encoders_;
};

}  // namespace video
