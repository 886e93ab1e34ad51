#pragma once

// Plays one AudioMixer through a QAudioSink on a thread of its own (the
// audio thread): the sink pulls from a QIODevice that renders the mixer,
// at most 50 ms ahead, and each pull reports how much has been heard
// (processed less what still waits in the sink's buffer).

#include "platform/media/AudioMixer.h"

#include <QThread>

#include <memory>

class QAudioSink;

namespace ferno {

class QtAudioOutput {
public:
    static constexpr double bufferSeconds = 0.05;

    explicit QtAudioOutput(std::shared_ptr<AudioMixer> mixer);
    ~QtAudioOutput();
    QtAudioOutput(const QtAudioOutput&) = delete;
    QtAudioOutput& operator=(const QtAudioOutput&) = delete;

    // False when the system has no audio output device (or it refused the
    // format): the mixer then stays silent.
    bool isAvailable() const { return available_; }
    static bool hasOutputDevice();

private:
    std::shared_ptr<AudioMixer> mixer_;
    QThread thread_;
    QObject* worker_ = nullptr;  // lives on thread_: runs the sink's set-up and end
    QAudioSink* sink_ = nullptr; // lives on thread_
    bool available_ = false;
};

} // namespace ferno
