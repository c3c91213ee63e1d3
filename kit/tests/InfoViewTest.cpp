// The help viewer: UTF-8 pages, relative links inside the help folder, history, and what happens
// to mail, store and web links. Also checks that every page the application asks for exists and
// takes a picture of one for review.

#include "kit/InfoView.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

using namespace veltano;

namespace {
// Writes dir/name.html with a UTF-8 charset declaration, so the flat and sharp signs test real
// decoding; a failed QVERIFY here only returns from this helper, not from the calling test.
void writePage(const QString& dir, const QString& name, const QByteArray& body) {
    QFile f(dir + "/" + name + ".html");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>");
}

/// Enough text to push what follows below the first screenful.
QByteArray filler() {
    QByteArray out;
    // One hundred and twenty paragraphs outgrow a 500 by 400 window, so a jump to an anchor placed
    // after them has to move the scroll bar.
    for (int i = 0; i < 120; ++i) {
        out += "<p>line " + QByteArray::number(i) + "</p>";
    }
    return out;
}

/// Clicks the middle of the first occurrence of a link's text, as a reader would.
void clickText(QTextBrowser* browser, const QString& text) {
    // find returns a null cursor when the text is absent, which would otherwise send the click to
    // a meaningless point.
    QTextCursor found = browser->document()->find(text);
    QVERIFY2(!found.isNull(), qPrintable(text));
    browser->setTextCursor(found);
    // The selection is scrolled into view first, because cursorRect is in viewport coordinates and
    // a point off screen would miss the link.
    browser->ensureCursorVisible();
    QTextCursor middle(browser->document());
    // The midpoint of the selection, e.g. start 40 and end 52 gives 46, keeps the click inside the
    // anchor rather than on its edge.
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    const QPoint at = browser->cursorRect(middle).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}
} // namespace

class InfoViewTest : public QObject {
    Q_OBJECT
private:
    // The temporary folder lasts as long as the test object; init rewrites its pages before every
    // test.
    QTemporaryDir root;
    QString pages;
    QStringList opened;
    QList<QUrl> openedByDesktop;
    std::unique_ptr<InfoView> view;

    // Turns a page name into its file in the help folder, or an empty string when no such file
    // exists, which is how the view learns a page is missing.
    QString pageFile(const QString& page) const {
        const QString f = pages + "/" + page + ".html";
        return QFile::exists(f) ? f : QString();
    }

public Q_SLOTS:
    /// Where the desktop's services deliver mail links during the test.
    void desktopOpens(const QUrl& url) { openedByDesktop << url; }

private Q_SLOTS:
    void init() {
        // Secret.html is written to the folder's root, four levels above the pages, so relative
        // links can be tried against leaving the help folder.
        pages = root.path() + "/Veltano.help/Contents/Resources/en.lproj";
        QDir().mkpath(pages);
        writePage(pages, "Chords",
                  "<h1>Chords</h1><p>B♭ and F♯ voicings</p><a href=\"Scales.html\">scales</a>");
        writePage(pages, "Scales", "<h1>Scales</h1><p>Dorian</p>");
        writePage(root.path(), "Secret", "<p>outside</p>");
        opened.clear();
        // The view gets the page lookup, an opener that records each URL it is handed, and the
        // support mail address that replaces any mail link.
        view = std::make_unique<InfoView>([this](const QString& p) { return pageFile(p); },
                                          [this](const QUrl& u) { opened << u.toString(); },
                                          QUrl("mailto:support@veltano.app?subject=Veltano"));
    }

    void readsPagesAsUtf8AndKeepsTheCurrentPageForAMissingOne() {
        QVERIFY(view->loadLocalPage("Chords"));
        QVERIFY(view->helpWebView()->toPlainText().contains(QString::fromUtf8("B♭ and F♯")));
        // A missing page reports false and leaves the current page as it was.
        QVERIFY(!view->loadLocalPage("No Such Page"));
        QCOMPARE(view->currentPage(), QString("Chords"));
    }

    void relativeLinksAndHistory() {
        QVERIFY(view->loadLocalPage("Chords"));
        view->back(); // first page: nothing happens
        QCOMPARE(view->currentPage(), QString("Chords"));
        view->followLink(QUrl("Scales.html"));
        QCOMPARE(view->currentPage(), QString("Scales"));
        view->back();
        QCOMPARE(view->currentPage(), QString("Chords"));
        view->forword();
        QCOMPARE(view->currentPage(), QString("Scales"));
        // Four levels up from the pages reaches Secret.html; the view must refuse it and stay on
        // Scales.
        view->followLink(QUrl("../../../../Secret.html")); // outside the help folder: ignored
        QCOMPARE(view->currentPage(), QString("Scales"));
        // Reloading keeps the current page, so Scales' text is still shown.
        view->refresh();
        QVERIFY(view->helpWebView()->toPlainText().contains("Dorian"));
    }

    void mailStoreAndWebLinks() {
        QVERIFY(view->loadLocalPage("Chords"));
        // The mail link reaches the opener as the support address, the store link reaches it not
        // at all, the web link unchanged, and none of them leaves the current page.
        view->followLink(QUrl("mailto:someone@example.com"));
        view->followLink(QUrl("itms-apps://itunes.apple.com/app/id1"));
        view->followLink(QUrl("https://veltano.app/manual"));
        QCOMPARE(opened, QStringList({"mailto:support@veltano.app?subject=Veltano",
                                      "https://veltano.app/manual"}));
        QCOMPARE(view->currentPage(), QString("Chords"));
    }

    void linksClickedInTheBrowser() {
        writePage(pages, "Guide",
                  "<h1>Guide</h1><p><a href=\"Scales.html\">sibling page</a></p>"
                  "<p><a href=\"Long.html#modes\">modes further down</a></p>"
                  "<p><a href=\"#bottom\">to the end</a></p>"
                  "<p><a href=\"../../../../Secret.html\">a secret</a></p>"
                  "<p><a href=\"mailto:someone@example.com\">write to us</a></p>" +
                      filler() + "<p><a name=\"bottom\"></a>The end</p>");
        writePage(pages, "Long", "<h1>Long</h1>" + filler() + "<p><a name=\"modes\"></a>Modes</p>");
        openedByDesktop.clear();
        // Mail URLs the desktop services would open now come to desktopOpens instead of launching
        // a mail client.
        QDesktopServices::setUrlHandler("mailto", this, "desktopOpens");
        // The application's wiring: no opener of its own, so links go to the desktop's services.
        InfoView help([this](const QString& p) { return pageFile(p); }, {},
                      QUrl("mailto:support@veltano.app?subject=Veltano"));
        help.resize(500, 400);
        help.show();
        // Clicks rely on laid-out geometry, so the window must be shown and exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QTextBrowser* browser = help.helpWebView();
        auto scrolled = [browser] { return browser->verticalScrollBar()->value(); };

        QVERIFY(help.loadLocalPage("Guide"));
        clickText(browser, "sibling page");
        QCOMPARE(help.currentPage(), QString("Scales"));
        help.back();
        QCOMPARE(help.currentPage(), QString("Guide"));

        clickText(browser, "modes further down");
        QCOMPARE(help.currentPage(), QString("Long"));
        // The fragment of the link survives into the browser's source, and the view scrolled down
        // to the anchor.
        QCOMPARE(browser->source().fragment(), QString("modes"));
        QVERIFY(scrolled() > 0);
        help.back();

        // Guide is loaded again so the in-page anchor is clicked on Guide itself, not on Long or
        // an earlier history entry.
        QVERIFY(help.loadLocalPage("Guide"));
        clickText(browser, "to the end");
        QCOMPARE(help.currentPage(), QString("Guide"));
        QVERIFY(scrolled() > 0);

        QVERIFY(help.loadLocalPage("Guide"));
        const QUrl before = browser->source();
        clickText(browser, "a secret");
        // The outside link leaves the source and the shown text unchanged.
        QCOMPARE(browser->source(), before);
        QVERIFY(!browser->toPlainText().contains("outside"));

        clickText(browser, "write to us");
        // The handler is removed before the comparisons, since a failing QCOMPARE returns at once
        // and would leave it installed for later tests.
        QDesktopServices::unsetUrlHandler("mailto");
        // Even through the desktop services the reader's address is swapped for the support one.
        QCOMPARE(openedByDesktop,
                 QList<QUrl>({QUrl("mailto:support@veltano.app?subject=Veltano")}));
        QCOMPARE(help.currentPage(), QString("Guide"));

        // Close, as in any window of the desktop.
        help.activateWindow();
        // The Close key sequence only acts on the active window, so activation is awaited before
        // sending it.
        QVERIFY(QTest::qWaitForWindowActive(&help));
        QTest::keySequence(&help, QKeySequence::Close);
        QVERIFY(!help.isVisible());
    }

    void everyPageTheApplicationAsksForExists() {
        // The shipped help folder comes from a build definition, so this test checks the real
        // pages rather than the temporary ones.
        const QString shipped = QString(VELTANO_HELP_PAGES);
        const QStringList names = {"Overview",
                                   "Chords",
                                   "Scales",
                                   "Comparison",
                                   "Note Finder",
                                   "Fretboard Game",
                                   "Canvas",
                                   "Jam",
                                   "Song Writer",
                                   "Settings",
                                   "tuning",
                                   "bluetooth",
                                   "gameOptions",
                                   "midiTrack",
                                   "openFile",
                                   "Metromome",
                                   "Instrument Tuner",
                                   "Instrument Selection",
                                   "Manual"};
        // QVERIFY2 prints the name of the first page that has no file.
        for (const QString& name : names) {
            QVERIFY2(QFile::exists(shipped + "/" + name + ".html"), qPrintable(name));
        }
        // Page names and anchors keep the stored spelling; what a reader sees is spelt right.
        for (const QFileInfo& page : QDir(shipped).entryInfoList({"*.html"})) {
            QFile f(page.filePath());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QTextDocument doc;
            // Parsing the page as HTML means only visible text and the title are checked; hrefs
            // and anchors may keep the stored name.
            doc.setHtml(QString::fromUtf8(f.readAll()));
            QVERIFY2(!doc.toPlainText().contains("Metromome"), qPrintable(page.fileName()));
            QVERIFY2(!doc.metaInformation(QTextDocument::DocumentTitle).contains("Metromome"),
                     qPrintable(page.fileName()));
        }
        // This lookup builds a path without checking that the file exists, and the opener drops
        // every link.
        InfoView real([&](const QString& p) { return shipped + "/" + p + ".html"; },
                      [](const QUrl&) {}, QUrl());
        QVERIFY(real.loadLocalPage("Chords"));
        real.resize(760, 640);
        // The picture folder is created first, because QPixmap::save fails when the folder is
        // missing.
        QDir().mkpath(VELTANO_SCREENSHOT_DIR);
        QVERIFY(real.grab().save(QString(VELTANO_SCREENSHOT_DIR) + "/help-page.png"));
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn, calling init before every
// one.
QTEST_MAIN(InfoViewTest)
#include "InfoViewTest.moc"
