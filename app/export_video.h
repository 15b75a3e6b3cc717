// A recorded game exported as a video: --export-video RECORDING VIDEO
// [--size WxH] of the game binary.
#pragma once

#include <string>

struct VideoExport {
    std::string recording;
    std::string video;  // its extension picks the container (platform/video/containers.h)
    int width = 800;    // the shown size: the field scaled as full screen does
    int height = 600;
};

// The extensions the export writes, for the help: ".webm (WebM: ...)" a
// line each, indented.
std::string VideoFormatsHelp();

// Makes the coming run of the program the export of the recording into the
// video: the recorded game rendered frame by frame on the Qt backend
// offscreen at the recorded pace, 60 frames a second, with the sound as the
// sound engine mixes it, and a progress bar on standard error. The video
// is complete, under its name, only once the program has ended; until then
// it is a temporary file beside it, removed on any failure and on SIGINT,
// SIGTERM or SIGHUP (status 128 + the signal).
//
// A recording that cannot be read or is refused, a name of no known
// container, or a video that cannot be written (now or later): one line on
// standard error and exit status 2, and no file. A recording that the game
// differs from, or that ends early, as when watched (statuses 4 and 5);
// one that ends early is exported up to where it ends.
void ExportVideo(const VideoExport& request);
