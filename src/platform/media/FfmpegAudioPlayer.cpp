/*
 * Ties a player's life to its mixer voice: the factory adds a voice for a path, and destroying the
 * player removes it.
 */
#include "platform/media/FfmpegAudioPlayer.h"

namespace ferno {

FfmpegAudioPlayer::FfmpegAudioPlayer(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<AudioMixer::Voice> voice)
    : mixer_(std::move(mixer)), voice_(std::move(voice))
{
}

FfmpegAudioPlayer::~FfmpegAudioPlayer() { mixer_->removeVoice(voice_); }

void FfmpegAudioPlayer::setEnableRate(bool enabled)
{
    rateEnabled_ = enabled;
    // Switching the rate off plays at 1.0 but keeps rate_, so switching it on again restores the
    // last speed.
    voice_->setRate(enabled ? rate_ : 1.0f);
}

void FfmpegAudioPlayer::setRate(float rate)
{
    rate_ = rate;
    if (rateEnabled_)
        voice_->setRate(rate);
}

std::shared_ptr<AudioPlayer> FfmpegAudioPlayerFactory::makePlayer(const std::string& path)
{
    auto voice = mixer_->addVoice(path);
    if (!voice)
        return nullptr;
    return std::make_shared<FfmpegAudioPlayer>(mixer_, std::move(voice));
}

} // namespace ferno
