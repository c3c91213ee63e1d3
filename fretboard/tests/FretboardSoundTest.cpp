// The fretboard through a real note player on an offline sound engine: a note the player schedules
// comes back to the view that asked for it, on the main queue, and the string vibrates there.

#include "FretboardTestKit.h"
#include "audio/tests/SoundTestKit.h"
#include "fretboard/FretboardServices.h"
#include "fretboard/FretboardView.h"

#include <QtTest>

using namespace veltano;
using namespace veltano::test;

namespace {

/// The fretboard's sound through one offline note player.
struct OfflinePlayerSound : FretboardSound {
    explicit OfflinePlayerSound(std::shared_ptr<VeltanoAudioPlayer> p) : player(std::move(p)) {}
    void playSoundByNote(const std::string&, int note) override { player->playSoundByNote(note); }
    void playNoteToMidi(int note) override { player->playNoteToMidi(note); }
    void scheduleNotetoBePlayed(const std::string&, const NoteToBePlayed& note,
                                int delayMs) override {
        player->scheduleNotetoBePlayed(FretboardModel::scheduled(note), delayMs);
    }
    void clearTimers(const std::string&) override { player->clearTimers(); }
    std::shared_ptr<VeltanoAudioPlayer> player;
};

} // namespace

class FretboardSoundTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aScheduledScaleNoteVibratesItsStringAndSounds();
};

void FretboardSoundTest::aScheduledScaleNoteVibratesItsStringAndSounds() {
    FretboardWorld world;
    OfflineSound offline;
    auto player = std::make_shared<VeltanoAudioPlayer>("Ukulele", offline.context);
    installFretboardServices(*world.shared, std::make_shared<OfflinePlayerSound>(player));
    FretboardView view(*world.shared, "Ukulele");
    auto model = view.model().instrumentModel();
    const auto scales = model->scalesForNoteName("C", "Major", -1, 4);
    QVERIFY(!scales.empty());
    view.model().playSelectedScale(scales.front(), false);
    const NoteToBePlayed first = view.model().queuedScaleNotes().back();
    const int before = view.model().stringState(first.string()).strums;

    view.model().playNextNoteDirection();
    const std::vector<float> sound = offline.render(0.3);
    // The feedback arrives through the player's main queue, not before.
    QCOMPARE(view.model().stringState(first.string()).strums, before + 1);
    QVERIFY(FretboardModel::buttonOf(first.button())->flashedAt() >= 0);
    QVERIFY(rms(leftOf(sound)) > 1e-4);
    // Its pitch is the note's.
    const double hz = 440.0 * std::pow(2.0, (first.note() - 69) / 12.0);
    const auto onset = firstAbove(leftOf(sound), 0.01f);
    QVERIFY(onset);
    QVERIFY(std::abs(pitchOf(leftOf(sound), *onset + 2000, 4096) - hz) < hz * 0.03);
}

QTEST_MAIN(FretboardSoundTest)
#include "FretboardSoundTest.moc"
