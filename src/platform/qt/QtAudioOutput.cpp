/*
 * Plays the mixer through the default audio device on a thread of its own. The sink pulls sound
 * from a small device object, which renders the mixer straight into the sink's memory and reports
 * how many frames have been heard. The sink is created, used and destroyed on that thread, with
 * the constructor and destructor waiting for each step.
 */
#include "platform/qt/QtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>

#include <cstring>

namespace ferno {

namespace {

constexpr int bytesPerFrame = AudioMixer::channels * int(sizeof(float));

// The sink's pull source: renders the mixer on demand.
class MixerDevice final : public QIODevice {
public:
    explicit MixerDevice(AudioMixer& mixer) : mixer_(mixer) {}
    void setSink(QAudioSink* sink) { sink_ = sink; }

    qint64 readData(char* data, qint64 maxlen) override
    {
        const auto limit = qint64(QtAudioOutput::bufferSeconds * AudioMixer::sampleRate) * bytesPerFrame;
        // Rounded down to whole frames, so a request never splits a frame between two reads; less
        // than one frame yields 0 bytes.
        const qint64 bytes = std::min(maxlen, limit) / bytesPerFrame * bytesPerFrame;
        if (bytes <= 0)
            return 0;
        mixer_.render(reinterpret_cast<float*>(data), std::size_t(bytes / bytesPerFrame));
        if (sink_) {
            // What the sink has taken from us, less what it still holds.
            const qint64 processed = sink_->processedUSecs() * AudioMixer::sampleRate / 1000000;
            const qint64 held = std::max<qint64>(0, sink_->bufferSize() - sink_->bytesFree()) / bytesPerFrame;
            mixer_.setHeardFrames(processed - held);
        }
        return bytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    // Sound is rendered on demand, so there is no real amount waiting; a large constant keeps the
    // sink asking.
    qint64 bytesAvailable() const override { return 1 << 20; }
    bool isSequential() const override { return true; }

private:
    AudioMixer& mixer_;
    QAudioSink* sink_ = nullptr;
};

} // namespace

bool QtAudioOutput::hasOutputDevice()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

QtAudioOutput::QtAudioOutput(std::shared_ptr<AudioMixer> mixer) : mixer_(std::move(mixer))
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(AudioMixer::sampleRate);
    format.setChannelCount(AudioMixer::channels);
    format.setSampleFormat(QAudioFormat::Float);
    // Returning here, or above, leaves the thread unstarted and no sink made.
    if (!device.isFormatSupported(format))
        return;
    thread_.setObjectName("ferno-audio");
    thread_.start(QThread::TimeCriticalPriority);
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    AudioMixer* raw = mixer_.get();
    // The sink belongs to the thread that creates it, so it is made there. Blocking until that is
    // done lets sink_ be read right afterwards.
    QMetaObject::invokeMethod(
        worker_,
        [this, device, format, raw] {
            auto* sink = new QAudioSink(device, format);
            sink->setBufferSize(qsizetype(bufferSeconds * AudioMixer::sampleRate) * bytesPerFrame);
            auto* source = new MixerDevice(*raw);
            // Makes the sink the owner, so deleting the sink deletes its source too.
            source->setParent(sink);
            source->setSink(sink);
            source->open(QIODevice::ReadOnly);
            sink->start(source);
            sink_ = sink;
        },
        Qt::BlockingQueuedConnection);
    available_ = sink_ != nullptr;
}

QtAudioOutput::~QtAudioOutput()
{
    if (thread_.isRunning()) {
        // This has to run before quit, because it needs the thread's event loop. Once it returns,
        // nothing pulls from the mixer through this sink.
        QMetaObject::invokeMethod(
            worker_,
            [this] {
                if (sink_) {
                    sink_->stop();
                    delete sink_;
                    sink_ = nullptr;
                }
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    // Deleted only after the thread has ended, when no event can still reach it.
    delete worker_;
}

} // namespace ferno
