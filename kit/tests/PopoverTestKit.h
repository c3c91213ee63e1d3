#pragma once
// A world for the popovers: a shared object over the shipped tables with settings in memory and
// recording note players, help pages from the source tree, the dark theme, a stage of a window
// and a button to anchor popovers to, and helpers to find a popover's controls, let deferred
// deletions run and write pictures.

#include "core/VeltanoSharedData.h"
#include "kit/GenericPopoverViewController.h"
#include "kit/Theme.h"
#include "platform/MediaClock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>
#include <string>

namespace veltano::test {

/// A note player that keeps what it was told.
struct RecordingPlayer : NotePlayer {
    void allNotesOff() override {}
    void setReverb(float a) override { reverb = a; }
    void setDistortionWithOverall(float a) override { distortion = a; }
    void clearPlayers() override {}
    void setReferenceFrequency(float hz) override {
        referenceFrequency = hz;
        ++retunings;
    }
    float reverb = -1, distortion = -1, referenceFrequency = -1;
    int retunings = 0;
};

struct PopoverWorld {
    PopoverWorld() {
        qputenv("VELTANO_HOME", home.path().toUtf8());
        SharedDataEnvironment env = SharedDataEnvironment::offline(VELTANO_TABLES_DIR, clock);
        env.makeNotePlayer = [this](const std::string& id) {
            auto p = std::make_shared<RecordingPlayer>();
            players[id] = p;
            return p;
        };
        env.documentsDirectory = home.path().toStdString();
        shared = std::make_unique<VeltanoSharedData>(std::move(env));
        shared->initialize();
    }

    /// The process's shared object serves the palette; call once per test program.
    static void installTheme(ManualClock& clock) {
        qputenv("VELTANO_RESOURCES", VELTANO_RESOURCES_DIR);
        VeltanoSharedData::installEnvironment(
            SharedDataEnvironment::offline(VELTANO_TABLES_DIR, clock));
        Theme::apply(*qApp);
    }

    static HelpPages help() {
        HelpPages h;
        h.pageFile = [](const QString& page) {
            const QString f = QString(VELTANO_RESOURCES_DIR) +
                              "/help/Veltano.help/Contents/Resources/en.lproj/" + page + ".html";
            return QFile::exists(f) ? f : QString();
        };
        h.openOutside = [](const QUrl&) {};
        h.supportMail = QUrl("mailto:support@veltano.app");
        return h;
    }

    QTemporaryDir home;
    ManualClock clock;
    std::map<std::string, std::shared_ptr<RecordingPlayer>> players;
    std::unique_ptr<VeltanoSharedData> shared;
};

/// The named child; fails the test when there is none.
template <typename T = QPushButton> T* child(const QObject* parent, const char* name) {
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    if (!w) {
        qWarning("no child named %s", name);
    }
    return w;
}

inline void click(const QObject* parent, const char* name, int times = 1) {
    QWidget* w = child<QWidget>(parent, name);
    QVERIFY(w);
    for (int i = 0; i < times; ++i) {
        QTest::mouseClick(w, Qt::LeftButton);
    }
}

/// Lets deleteLater run.
inline void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

/// What a popover test starts from: a fresh world and a shown window holding one button to
/// anchor popovers to. Dropping it closes the window and lets the popovers' deferred deletions
/// run before the world goes.
struct PopoverStage {
    PopoverStage(const QSize& windowSize, const QString& anchorText) {
        window->resize(windowSize);
        anchor = new QPushButton(anchorText, window.get());
        window->show();
    }
    ~PopoverStage() {
        window.reset();
        flushDeletes();
    }
    PopoverStage(const PopoverStage&) = delete;
    PopoverStage& operator=(const PopoverStage&) = delete;

    PopoverWorld world;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPushButton* anchor = nullptr;
};

inline void savePicture(QWidget* w, const QString& name) {
    QDir().mkpath(VELTANO_SCREENSHOT_DIR);
    QVERIFY(w->grab().save(QString(VELTANO_SCREENSHOT_DIR) + "/" + name + ".png"));
}

} // namespace veltano::test
