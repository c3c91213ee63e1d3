// The fretboard through a real note player on an offline sound engine: a note the player schedules
// comes back to the view that asked for it, on the main queue, and the string vibrates there. And
// the demo window's chord button strums the voicing it shows.

#include "FretboardTestKit.h"
#include "audio/tests/SoundTestKit.h"
#include "fretboard/FretboardDemoWindow.h"
#include "fretboard/FretboardServices.h"
#include "fretboard/FretboardView.h"

#include <QPushButton>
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
    void theDemoChordButtonStrumsTheVoicingItShows();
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

void FretboardSoundTest::theDemoChordButtonStrumsTheVoicingItShows() {
    FretboardWorld world;
    FretboardDemoWindow demo(*world.shared, "Ukulele");
    QPushButton* chord = nullptr;
    for (auto* b : demo.findChildren<QPushButton*>()) {
        if (b->text() == "C Major Chord") {
            chord = b;
        }
    }
    QVERIFY(chord);
    world.sound->take();
    QTest::mouseClick(chord, Qt::LeftButton);
    // Each shown note, string by string, 30 ms a string, after the pending ones were dropped.
    std::vector<std::string> expected{"clear Ukulele"};
    int sounding = 0;
    for (int s = 0; s < demo.fretboard().model().numberOfStrings(); ++s) {
        const auto note = demo.fretboard().model().selectedNotes().intAtIndexWithIndex(s);
        if (note >= 0) {
            expected.push_back("schedule Ukulele " + std::to_string(note) + " " +
                               std::to_string(s) + " " + std::to_string(30 * s));
            ++sounding;
            expected.push_back("midi " + std::to_string(note));
        }
    }
    QCOMPARE(sounding, 4);
    QCOMPARE(world.sound->take(), expected);
}

QTEST_MAIN(FretboardSoundTest)
#include "FretboardSoundTest.moc"
