/*
 * Maps an audio track to and from a JSON object, one key per field. Reading and writing list the
 * same keys, so a field added on one side needs its counterpart on the other. Seven fields must be
 * present when read; the others fall back to the same defaults the struct declares.
 */
#include "model/AudioTrack.h"

namespace ferno {

AudioTrack JsonCodec<AudioTrack>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    AudioTrack t;
    t.id = r.required<Uuid>("id");
    t.name = r.required<std::string>("name");
    // Wrapped in JsonBytes on both sides, so the bookmark takes that type's JSON form and not a
    // plain vector's.
    t.fileBookmark = r.required<JsonBytes>("fileBookmark").bytes;
    t.startFrame = r.required<std::int64_t>("startFrame");
    t.volume = r.required<float>("volume");
    t.isMuted = r.required<bool>("isMuted");
    t.isSolo = r.value<bool>("isSolo", false);
    t.durationInSeconds = r.required<double>("durationInSeconds");
    t.pan = r.value<float>("pan", 0.0f);
    t.loopMode = r.optionalEnum("loopMode", audioLoopModeTable).value_or(AudioLoopMode::once);
    t.trimStart = r.value<double>("trimStart", 0.0);
    // A missing trimEnd becomes 0, which playableEnd() takes as the whole file: with
    // durationInSeconds 8, playing ends at 8.
    t.trimEnd = r.value<double>("trimEnd", 0.0);
    t.fadeInDuration = r.value<double>("fadeInDuration", 0.0);
    t.fadeOutDuration = r.value<double>("fadeOutDuration", 0.0);
    t.pitchShift = r.value<float>("pitchShift", 0.0f);
    t.color = r.optionalEnum("color", audioTrackColorTable).value_or(AudioTrackColor::blue);
    return t;
}

Json JsonCodec<AudioTrack>::write(const AudioTrack& t)
{
    return JsonObjectWriter()
        .set("id", t.id)
        .set("name", t.name)
        .set("fileBookmark", JsonBytes {t.fileBookmark})
        .set("startFrame", t.startFrame)
        .set("volume", t.volume)
        .set("isMuted", t.isMuted)
        .set("isSolo", t.isSolo)
        .set("durationInSeconds", t.durationInSeconds)
        .set("pan", t.pan)
        .setEnum("loopMode", t.loopMode, audioLoopModeTable)
        .set("trimStart", t.trimStart)
        .set("trimEnd", t.trimEnd)
        .set("fadeInDuration", t.fadeInDuration)
        .set("fadeOutDuration", t.fadeOutDuration)
        .set("pitchShift", t.pitchShift)
        .setEnum("color", t.color, audioTrackColorTable)
        .take();
}

} // namespace ferno
