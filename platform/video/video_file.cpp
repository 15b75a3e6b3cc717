/*
 * Turns pictures and interleaved float sound into one encoded, muxed file. A picture is converted
 * by the scaler into a single reused frame and sent to its encoder, while sound passes through the
 * resampler, a scratch buffer and a queue that cuts it into frames of the encoder's size. Both
 * paths meet in Send, which puts packets on their stream's clock and hands them to the shared
 * muxer. The public methods check that the file is started, copy error texts out of the inner
 * struct and look after the temporary file, which takes the final name only after the trailer is
 * written and the output closed.
 */
#include "platform/video/video_file.h"

#include "platform/common/replacing.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <strings.h>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace video {

const ContainerRow* ContainerFor(std::string_view path) {
    // Without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole path is the name.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    for (const ContainerRow& row : Containers) {
        const std::string_view extension = row.extension;
        // The strict comparison refuses a name that is only an extension, and it also keeps the
        // pointer arithmetic after it inside the name. For "a.webm" 6 > 5, and the comparison
        // starts at offset 1.
        if (name.size() > extension.size() &&
            strncasecmp(name.data() + name.size() - extension.size(), extension.data(), extension.size()) == 0) {
            return &row;
        }
    }
    return nullptr;
}

namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}


// The frames of sound each packet is made of, for encoders that take any.
constexpr int AnySoundFrames = 1024;
// Sound is resampled this many frames at a time, at most.
constexpr std::size_t SoundPiece = 16384;

// One stream and its encoder.
struct Encoded {
    AVCodecContext* codec = nullptr;
    // Owned by the format context, so the destructor leaves it alone.
    AVStream* stream = nullptr;
    // One frame, refilled for each send. The encoder may keep a reference to its buffer, so it
    // must be made writable before new data goes in.
    AVFrame* frame = nullptr;
    std::int64_t next = 0;  // the next frame's time, in the codec's time base

    Encoded() = default;
    // The raw pointers are freed by the destructor; a copy would free them twice.
    Encoded(const Encoded&) = delete;
    Encoded& operator=(const Encoded&) = delete;
    ~Encoded() {
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }
};

}  // namespace

// The muxer, the two encoders, the picture's converter and the sound's
// resampler with the queue that cuts the sound into the encoder's frames.
struct VideoFile::Encoders {
    AVFormatContext* format = nullptr;
    AVPacket* packet = nullptr;
    Encoded picture;
    Encoded sound;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* queue = nullptr;
    std::uint8_t** scratch = nullptr;  // the resampler's output
    int scratchFrames = 0;
    int soundFrames = 0;  // in each packet
    int height = 0;
    // Set once the picture frame holds converted pixels; until then RepeatFrame refuses to send
    // it.
    bool havePicture = false;
    std::string error;

    Encoders() = default;
    Encoders(const Encoders&) = delete;
    Encoders& operator=(const Encoders&) = delete;
    // Has to cope with an Open that stopped at any step, so whatever was not reached is still null
    // here.
    ~Encoders() {
        FreeScratch();
        av_audio_fifo_free(queue);
        swr_free(&resampler);
        sws_freeContext(scaler);
        av_packet_free(&packet);
        // avformat_free_context does not close the output, so that comes first. Finish closes it
        // with avio_closep, which sets pb to null, and then nothing is closed twice.
        if (format != nullptr && format->pb != nullptr) avio_closep(&format->pb);
        avformat_free_context(format);
    }

    // Returns false so that a caller can fail in one expression, as in "code >= 0 || Fail(...)".
    // An empty what leaves FFmpeg's text alone.
    bool Fail(const std::string& what, int code) {
        error = what.empty() ? AvError(code) : what + ": " + AvError(code);
        return false;
    }
    bool Fail(const std::string& what) {
        error = what;
        return false;
    }

    void FreeScratch() {
        // The samples of all channels lie in one block that starts at scratch[0]; the array of
        // pointers is a second allocation, freed after it.
        if (scratch != nullptr) av_freep(&scratch[0]);
        av_freep(&scratch);
        scratchFrames = 0;
    }

    bool Open(const ContainerRow& row, const VideoSettings& settings, const std::string& url);
    bool OpenEncoder(Encoded& e, const char* name, const char* options, int threads,
                     const std::function<void(AVCodecContext&)>& setUp);
    bool OpenPicture(const ContainerRow& row, const VideoSettings& settings);
    bool OpenSound(const ContainerRow& row, const VideoSettings& settings);
    bool Send(Encoded& e, AVFrame* frame);
    bool Resample(const float* samples, int frames);
    bool SendSound(bool last);
};

bool VideoFile::Encoders::Open(const ContainerRow& row, const VideoSettings& settings, const std::string& url) {
    // This level belongs to the whole process, not to this file alone; errors are reported through
    // the returned codes instead.
    av_log_set_level(AV_LOG_QUIET);
    // The muxer is chosen by name, because the temporary file's name does not end in the
    // container's extension.
    int code = avformat_alloc_output_context2(&format, nullptr, row.muxer, url.c_str());
    if (code < 0) return Fail(std::string("no container ") + row.muxer, code);
    packet = av_packet_alloc();
    if (packet == nullptr) return Fail("", AVERROR(ENOMEM));
    // Both streams must exist with their parameters filled in before the header is written below.
    if (!OpenPicture(row, settings) || !OpenSound(row, settings)) return false;
    code = avio_open(&format->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) return Fail("", code);
    AVDictionary* options = nullptr;
    code = av_dict_parse_string(&options, row.muxerOptions, "=", ":", 0);
    // The muxer may replace the streams' time bases here, which is why Send reads them afresh for
    // each packet.
    if (code >= 0) code = avformat_write_header(format, &options);
    av_dict_free(&options);
    return code >= 0 || Fail("", code);
}

bool VideoFile::Encoders::OpenEncoder(Encoded& e, const char* name, const char* options, int threads,
                                      const std::function<void(AVCodecContext&)>& setUp) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr) return Fail(std::string("this system's FFmpeg has no encoder ") + name);
    e.codec = avcodec_alloc_context3(codec);
    e.frame = av_frame_alloc();
    if (e.codec == nullptr || e.frame == nullptr) return Fail("", AVERROR(ENOMEM));
    // The size, format and time base have to be set before avcodec_open2, which fixes them.
    setUp(*e.codec);
    e.codec->thread_count = threads;
    // Some containers keep the codec's headers once, in their own header, instead of in the
    // stream; the encoder must know that before it is opened.
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* dictionary = nullptr;
    int code = av_dict_parse_string(&dictionary, options, "=", ":", 0);
    if (code >= 0) code = avcodec_open2(e.codec, codec, &dictionary);
    // avcodec_open2 takes out the options it recognises, so an entry still here is one the encoder
    // does not know. Treating it as an error catches a misspelt option in the table.
    const AVDictionaryEntry* unused = av_dict_get(dictionary, "", nullptr, AV_DICT_IGNORE_SUFFIX);
    const std::string unknown = unused != nullptr ? unused->key : "";
    av_dict_free(&dictionary);
    if (code < 0) return Fail(std::string("the encoder ") + name, code);
    if (!unknown.empty()) return Fail(std::string("the encoder ") + name + " has no option " + unknown);
    e.stream = avformat_new_stream(format, nullptr);
    if (e.stream == nullptr) return Fail("", AVERROR(ENOMEM));
    e.stream->time_base = e.codec->time_base;
    // Copied after the encoder is opened, so that the headers it generated come along.
    code = avcodec_parameters_from_context(e.stream->codecpar, e.codec);
    return code >= 0 || Fail("", code);
}

bool VideoFile::Encoders::OpenPicture(const ContainerRow& row, const VideoSettings& settings) {
    // An unknown name gives AV_PIX_FMT_NONE, which has no descriptor, so the one null check below
    // covers it.
    const AVPixelFormat pixels = av_get_pix_fmt(row.pixelFormat);
    const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(pixels);
    if (described == nullptr) return Fail(std::string("no pixel format ") + row.pixelFormat);
    const bool rgb = (described->flags & AV_PIX_FMT_FLAG_RGB) != 0;
    const auto setUp = [&](AVCodecContext& c) {
        c.width = settings.width;
        c.height = settings.height;
        // One tick is one frame, so a picture's time is simply its number: at 60 frames a second,
        // frame 90 is shown at 1.5 s.
        c.time_base = {1, settings.framesPerSecond};
        c.framerate = {settings.framesPerSecond, 1};
        c.pix_fmt = pixels;
        // The pictures are sRGB; YUV by the BT.709 matrix, in video range.
        c.color_primaries = AVCOL_PRI_BT709;
        c.color_trc = AVCOL_TRC_IEC61966_2_1;
        c.colorspace = rgb ? AVCOL_SPC_RGB : AVCOL_SPC_BT709;
        c.color_range = rgb ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    };
    if (!OpenEncoder(picture, row.videoEncoder, row.videoOptions, settings.threads, setUp)) return false;
    picture.stream->avg_frame_rate = {settings.framesPerSecond, 1};
    picture.frame->format = pixels;
    picture.frame->width = settings.width;
    picture.frame->height = settings.height;
    const int code = av_frame_get_buffer(picture.frame, 0);
    if (code < 0) return Fail("", code);
    height = settings.height;
    // Source and target have the same size, so only the pixel format changes.
    scaler = sws_getContext(settings.width, settings.height, AV_PIX_FMT_BGR0, settings.width, settings.height, pixels,
                            SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (scaler == nullptr) return Fail(std::string("cannot convert pictures to ") + row.pixelFormat);
    // swscale's default matrix is not BT.709, so without this the pixels would disagree with the
    // colour tags set above. The 1 and 0 are full range in and video range out; 1 << 16 is 1.0 in
    // fixed point, leaving contrast and saturation as they are.
    if (!rgb) {
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }
    return true;
}

bool VideoFile::Encoders::OpenSound(const ContainerRow& row, const VideoSettings& settings) {
    const AVSampleFormat samples = av_get_sample_fmt(row.sampleFormat);
    if (samples == AV_SAMPLE_FMT_NONE) return Fail(std::string("no sample format ") + row.sampleFormat);
    const int rate = row.sampleRate != 0 ? row.sampleRate : settings.sampleRate;
    const auto setUp = [&](AVCodecContext& c) {
        c.sample_fmt = samples;
        c.sample_rate = rate;
        av_channel_layout_default(&c.ch_layout, settings.channels);
        // One tick is one sample frame, so SendSound can advance the time by the number of samples
        // sent.
        c.time_base = {1, rate};
    };
    if (!OpenEncoder(sound, row.audioEncoder, row.audioOptions, 1, setUp)) return false;
    const bool anySize = (sound.codec->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    // An encoder with a fixed frame size dictates it; one that takes any size, or reports none,
    // gets AnySoundFrames.
    soundFrames = sound.codec->frame_size > 0 && !anySize ? sound.codec->frame_size : AnySoundFrames;
    AVChannelLayout given{};
    av_channel_layout_default(&given, settings.channels);
    int code = swr_alloc_set_opts2(&resampler, &sound.codec->ch_layout, samples, rate, &given, AV_SAMPLE_FMT_FLT,
                                   settings.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&given);
    if (code >= 0) code = swr_init(resampler);
    if (code < 0) return Fail("cannot convert the sound", code);
    // This is only the starting capacity; the queue grows when more is written to it.
    queue = av_audio_fifo_alloc(samples, settings.channels, soundFrames);
    sound.frame->format = samples;
    sound.frame->sample_rate = rate;
    // Decides how large a buffer av_frame_get_buffer allocates, so no later frame may hold more
    // than this.
    sound.frame->nb_samples = soundFrames;
    code = av_channel_layout_copy(&sound.frame->ch_layout, &sound.codec->ch_layout);
    if (code >= 0) code = av_frame_get_buffer(sound.frame, 0);
    if (code >= 0 && queue == nullptr) code = AVERROR(ENOMEM);
    return code >= 0 || Fail("", code);
}

// Encodes the frame (null: the end of the stream) and writes what the
// encoder gives back.
bool VideoFile::Encoders::Send(Encoded& e, AVFrame* frame) {
    // After a null frame the encoder only gives back what it still holds and takes no further
    // input.
    int code = avcodec_send_frame(e.codec, frame);
    if (code < 0) return Fail(std::string("the encoder ") + e.codec->codec->name, code);
    for (;;) {
        code = avcodec_receive_packet(e.codec, packet);
        // EAGAIN means it wants more input, EOF that it is drained. As the loop always runs to one
        // of these, the next avcodec_send_frame finds room.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) break;
        if (code < 0) return Fail(std::string("the encoder ") + e.codec->codec->name, code);
        // From a codec base of 1/60 to a stream counted in milliseconds, time 90 becomes 1500.
        av_packet_rescale_ts(packet, e.codec->time_base, e.stream->time_base);
        packet->stream_index = e.stream->index;
        // Takes over the packet's reference and leaves the packet blank, ready for the next round.
        // The muxer may hold packets back to order the two streams by time.
        code = av_interleaved_write_frame(format, packet);
        if (code < 0) return Fail("", code);
    }
    // Output is buffered, so a failed write can show up here rather than in the call that caused
    // it; checking after each send stops a long export early on a full disk.
    return format->pb->error == 0 || Fail("", format->pb->error);
}

// Converts the sound (null: what the resampler still holds) into the queue.
bool VideoFile::Encoders::Resample(const float* samples, int frames) {
    // An upper bound that includes what the resampler has kept from earlier calls; the number
    // really converted comes from swr_convert.
    const int room = swr_get_out_samples(resampler, frames);
    if (room < 0) return Fail("cannot convert the sound", room);
    if (room > scratchFrames) {
        FreeScratch();
        const int code = av_samples_alloc_array_and_samples(&scratch, nullptr, sound.codec->ch_layout.nb_channels, room,
                                                            sound.codec->sample_fmt, 0);
        if (code < 0) return Fail("", code);
        scratchFrames = room;
    }
    // Interleaved samples count as a single plane, whatever the number of channels.
    const std::uint8_t* given[] = {reinterpret_cast<const std::uint8_t*>(samples)};
    const int converted = swr_convert(resampler, scratch, room, samples != nullptr ? given : nullptr, frames);
    if (converted < 0) return Fail("cannot convert the sound", converted);
    if (av_audio_fifo_write(queue, reinterpret_cast<void**>(scratch), converted) < converted) {
        return Fail("", AVERROR(ENOMEM));
    }
    return true;
}

// Encodes the queue's whole packets of sound; last: also what is left,
// padded with silence for an encoder that takes only whole packets.
bool VideoFile::Encoders::SendSound(bool last) {
    const bool shortLast = (sound.codec->codec->capabilities &
                            (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0;
    // With packets of 1024 and 2500 frames queued, two packets go out and 452 frames wait for more
    // sound, or go out now if last is set.
    while (av_audio_fifo_size(queue) >= soundFrames || (last && av_audio_fifo_size(queue) > 0)) {
        AVFrame* frame = sound.frame;
        // Restores the full length, which a short last packet would have reduced.
        frame->nb_samples = soundFrames;
        const int code = av_frame_make_writable(frame);
        if (code < 0) return Fail("", code);
        const int count = av_audio_fifo_read(queue, reinterpret_cast<void**>(frame->data), soundFrames);
        if (count < soundFrames) {
            if (shortLast) {
                frame->nb_samples = count;
            } else {
                // Fills from the end of the real sound: 452 frames read into a packet of 1024 are
                // followed by 572 of silence.
                av_samples_set_silence(frame->data, count, soundFrames - count, frame->ch_layout.nb_channels,
                                       static_cast<AVSampleFormat>(frame->format));
            }
        }
        frame->pts = sound.next;
        // Counts the frames sent, padding included, so the next packet starts exactly where this
        // one ends.
        sound.next += frame->nb_samples;
        if (!Send(sound, frame)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- the file

VideoFile::VideoFile() = default;

// After a successful Finish there is no temporary name left, so this removes nothing.
VideoFile::~VideoFile() { Abandon(); }

bool VideoFile::Fail(const std::string& what) {
    error_ = what;
    return false;
}

bool VideoFile::Fail(const std::string& what, int code) {
    return Fail(what.empty() ? AvError(code) : what + ": " + AvError(code));
}

bool VideoFile::Create(const std::string& path) {
    // As any file the game makes: readable by all unless the umask says otherwise.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives the
    // file mode 0644.
    umask(mask);
    std::string name;
    const int fd = common::CreateBeside(path, 0666 & ~mask, name);
    if (fd < 0) return Fail(errno == EISDIR ? "it is a folder" : std::strerror(errno));
    close(fd);
    // The names are kept only on success, so a failed Create gives Abandon nothing to remove.
    path_ = path;
    temporary_ = name;
    return true;
}

bool VideoFile::Start(const ContainerRow& container, const VideoSettings& settings) {
    if (temporary_.empty()) return Fail("no file was created");
    auto encoders = std::make_unique<Encoders>();
    // The "file:" prefix makes FFmpeg take the rest as a plain path, even if it contains a colon.
    // The error is copied before the local encoders are destroyed.
    if (!encoders->Open(container, settings, "file:" + temporary_)) return Fail(encoders->error);
    // Stored only when everything opened, so a non-null encoders_ means that the header is
    // written; the other methods rely on that.
    encoders_ = std::move(encoders);
    return true;
}

bool VideoFile::AddFrame(const std::uint8_t* pixels, std::ptrdiff_t stride) {
    if (!encoders_) return Fail("the file is not started");
    Encoders& e = *encoders_;
    const int code = av_frame_make_writable(e.picture.frame);
    if (code < 0) return Fail("", code);
    const std::uint8_t* const planes[] = {pixels};
    const int strides[] = {static_cast<int>(stride)};
    sws_scale(e.scaler, planes, strides, 0, e.height, e.picture.frame->data, e.picture.frame->linesize);
    e.havePicture = true;
    // Sending is left to RepeatFrame, so new and repeated pictures are numbered in one place.
    return RepeatFrame();
}

bool VideoFile::RepeatFrame() {
    if (!encoders_ || !encoders_->havePicture) return Fail("no picture was given");
    Encoders& e = *encoders_;
    e.picture.frame->pts = e.picture.next++;
    return e.Send(e.picture, e.picture.frame) || Fail(e.error);
}

bool VideoFile::AddSound(const float* samples, std::size_t frames) {
    if (!encoders_) return Fail("the file is not started");
    Encoders& e = *encoders_;
    // A null pointer would tell Resample to flush the resampler, which must wait for Finish.
    if (samples == nullptr) return true;
    const auto channels = static_cast<std::size_t>(e.sound.codec->ch_layout.nb_channels);
    for (std::size_t done = 0; done < frames;) {
        // Keeps the scratch buffer bounded and the count within an int: 40000 frames go as 16384,
        // 16384 and 7232.
        const std::size_t count = std::min<std::size_t>(frames - done, SoundPiece);
        if (!e.Resample(samples + done * channels, static_cast<int>(count)) || !e.SendSound(false)) return Fail(e.error);
        done += count;
    }
    return true;
}

bool VideoFile::Finish() {
    if (!encoders_) return Fail("the file is not started");
    Encoders& e = *encoders_;
    // The order matters: the resampler's tail enters the queue, the queue's remainder enters the
    // encoder, and only then are the two encoders drained.
    if (!e.Resample(nullptr, 0) || !e.SendSound(true) || !e.Send(e.sound, nullptr) || !e.Send(e.picture, nullptr)) {
        return Fail(e.error);
    }
    int code = av_write_trailer(e.format);
    if (code >= 0 && e.format->pb->error != 0) code = e.format->pb->error;
    // Closing flushes the last buffered bytes, so its result counts as much as the trailer's.
    if (code >= 0) code = avio_closep(&e.format->pb);
    if (code < 0) return Fail("", code);
    encoders_.reset();
    // On the disk before it takes the name, as the game's saves are.
    const int fd = open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool renamed = fd >= 0 && common::RenameOver(fd, temporary_, path_);
    // Saved because close may overwrite errno before the message is made.
    const int error = errno;
    if (fd >= 0) close(fd);
    if (!renamed) return Fail(std::strerror(error));
    // The name now belongs to nothing of ours. If the rename fails it is kept, so that Abandon
    // still removes the file.
    temporary_.clear();
    return true;
}

void VideoFile::Abandon() {
    // Releasing the encoders closes the output before the file is unlinked. Calling this again
    // does nothing more.
    encoders_.reset();
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace video
