// The help viewer: UTF-8 pages, relative links inside the help folder, history, and what happens
// to mail, store and web links. Also checks that every page the application asks for exists and
// takes a picture of one for review.

#include "screens/InfoView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

using namespace veltano;

namespace {
// The page declares UTF-8, so the note names in the bodies test how the view decodes them. A
// QVERIFY failure here returns from this helper only.
void writePage(const QString& dir, const QString& name, const QByteArray& body) {
    QFile f(dir + "/" + name + ".html");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>");
}
}  // namespace

class InfoViewTest : public QObject {
    Q_OBJECT
private:
    // The temporary folder lives as long as the test object. init writes the pages again before
    // each test.
    QTemporaryDir root;
    QString pages;
    QStringList opened;
    std::unique_ptr<InfoView> view;

    QString pageFile(const QString& page) const {
        const QString f = pages + "/" + page + ".html";
        // A missing page resolves to an empty string, which loadLocalPage is expected to report as
        // false.
        return QFile::exists(f) ? f : QString();
    }

private Q_SLOTS:
    void init() {
        // The pages sit four folders below the root, while Secret is written to the root itself.
        pages = root.path() + "/Veltano.help/Contents/Resources/en.lproj";
        QDir().mkpath(pages);
        writePage(pages, "Chords", "<h1>Chords</h1><p>B♭ and F♯ voicings</p><a href=\"Scales.html\">scales</a>");
        writePage(pages, "Scales", "<h1>Scales</h1><p>Dorian</p>");
        writePage(root.path(), "Secret", "<p>outside</p>");
        opened.clear();
        // The view is given a page resolver, an opener that records each URL it is asked to open,
        // and a fixed mail URL.
        view = std::make_unique<InfoView>([this](const QString& p) { return pageFile(p); },
                                          [this](const QUrl& u) { opened << u.toString(); },
                                          QUrl("mailto:support@veltano.app?subject=Veltano"));
    }

    void readsPagesAsUtf8AndKeepsTheCurrentPageForAMissingOne() {
        QVERIFY(view->loadLocalPage("Chords"));
        QVERIFY(view->helpWebView()->toPlainText().contains(QString::fromUtf8("B♭ and F♯")));
        QVERIFY(!view->loadLocalPage("No Such Page"));
        QCOMPARE(view->currentPage(), QString("Chords"));
    }

    void relativeLinksAndHistory() {
        QVERIFY(view->loadLocalPage("Chords"));
        // back on the first page leaves it where it is.
        view->back();  // first page: nothing happens
        QCOMPARE(view->currentPage(), QString("Chords"));
        view->followLink(QUrl("Scales.html"));
        QCOMPARE(view->currentPage(), QString("Scales"));
        view->back();
        QCOMPARE(view->currentPage(), QString("Chords"));
        // forword steps forward again, to the page just left.
        view->forword();
        QCOMPARE(view->currentPage(), QString("Scales"));
        // Four levels up reaches the root, where Secret really exists, so staying on Scales shows
        // the link was refused rather than simply not found.
        view->followLink(QUrl("../../../../Secret.html"));  // outside the help folder: ignored
        QCOMPARE(view->currentPage(), QString("Scales"));
        view->refresh();
        QVERIFY(view->helpWebView()->toPlainText().contains("Dorian"));
    }

    void mailStoreAndWebLinks() {
        QVERIFY(view->loadLocalPage("Chords"));
        view->followLink(QUrl("mailto:someone@example.com"));
        view->followLink(QUrl("itms-apps://itunes.apple.com/app/id1"));
        view->followLink(QUrl("https://veltano.app/manual"));
        // The mail link is replaced by the view's own mail URL, the store link opens nothing, and
        // the web link is passed on unchanged. None of them changes the page.
        QCOMPARE(opened, QStringList({"mailto:support@veltano.app?subject=Veltano", "https://veltano.app/manual"}));
        QCOMPARE(view->currentPage(), QString("Chords"));
    }

    void everyPageTheApplicationAsksForExists() {
        // VELTANO_HELP_PAGES is a build macro naming the shipped help folder.
        const QString shipped = QString(VELTANO_HELP_PAGES);
        const QStringList names = {"Overview", "Chords", "Scales", "Comparison", "Note Finder", "Fretboard Game",
                                   "Canvas", "Jam", "Song Writer", "Settings", "tuning", "bluetooth", "gameOptions",
                                   "midiTrack", "openFile", "Metromome", "Instrument Tuner", "Instrument Selection",
                                   "Manual"};
        for (const QString& name : names) {
            QVERIFY2(QFile::exists(shipped + "/" + name + ".html"), qPrintable(name));
        }
        // This resolver always returns a path, whether the file exists or not.
        InfoView real([&](const QString& p) { return shipped + "/" + p + ".html"; }, [](const QUrl&) {}, QUrl());
        QVERIFY(real.loadLocalPage("Chords"));
        real.resize(760, 640);
        // The screenshot folder is created if needed before the picture is saved.
        QDir().mkpath(VELTANO_SCREENSHOT_DIR);
        QVERIFY(real.grab().save(QString(VELTANO_SCREENSHOT_DIR) + "/help-page.png"));
    }
};

QTEST_MAIN(InfoViewTest)
#include "InfoViewTest.moc"
