/*
 * HelpBrowser reads local HTML pages as UTF-8 and leaves other resources to QTextBrowser. InfoView
 * is a separate window holding a toolbar and that browser, which never follows a link itself, so
 * every click reaches followLink. loadLocalPage shows a page and records its folder as the help
 * root; followLink shows only files under it. Until a page loads the root is empty and local links
 * are refused.
 */
#include "kit/InfoView.h"

#include "kit/IconCache.h"
#include "platform/Log.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace veltano {

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
        QFile f(name.toLocalFile());
        // A file that cannot be opened yields an empty QVariant.
        if (f.open(QIODevice::ReadOnly)) {
            return QString::fromUtf8(f.readAll()); // pages are UTF-8 whatever they declare
        }
        return {};
    }
    return QTextBrowser::loadResource(type, name);
}

InfoView::InfoView(std::function<QString(const QString&)> pageFile,
                   std::function<void(const QUrl&)> openOutside, QUrl supportMail, QWidget* parent)
    : QWidget(parent, Qt::Window), pageFile_(std::move(pageFile)),
      openOutside_(std::move(openOutside)), supportMail_(std::move(supportMail)) {
    if (!openOutside_) {
        openOutside_ = [](const QUrl& u) { QDesktopServices::openUrl(u); };
    }
    setObjectName("InfoView");
    setWindowTitle(tr("Veltano Help"));
    setWindowIcon(IconCache::icon("veltano"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolbar_ = new QToolBar(this);
    toolbar_->setIconSize(QSize(20, 20));
    QAction* backAction =
        toolbar_->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("Back"));
    backAction->setShortcut(QKeySequence::Back);
    QAction* forwardAction =
        toolbar_->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("Forward"));
    forwardAction->setShortcut(QKeySequence::Forward);
    QAction* reloadAction =
        toolbar_->addAction(style()->standardIcon(QStyle::SP_BrowserReload), tr("Reload"));
    reloadAction->setShortcut(QKeySequence::Refresh);
    auto* spacer = new QWidget(toolbar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(spacer);
    auto* ok = new QPushButton(tr("OK"), toolbar_);
    ok->setDefault(true);
    toolbar_->addWidget(ok);
    layout->addWidget(toolbar_);

    browser_ = new HelpBrowser(this);
    // With openLinks off the browser only emits anchorClicked, connected below to followLink,
    // where links are filtered.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    browser_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(browser_);

    // Close (Ctrl+W) and Escape put the help away, as in any other window of the desktop.
    auto* closeAction = new QAction(tr("Close"), this);
    // Escape joins the platform's Close keys; adding the action to the window makes its shortcuts
    // work while the window has focus.
    closeAction->setShortcuts(QKeySequence::keyBindings(QKeySequence::Close)
                              << QKeySequence(Qt::Key_Escape));
    addAction(closeAction);
    connect(closeAction, &QAction::triggered, this, &InfoView::okButtonPushed);
    connect(backAction, &QAction::triggered, this, &InfoView::back);
    connect(forwardAction, &QAction::triggered, this, &InfoView::forword);
    connect(reloadAction, &QAction::triggered, this, &InfoView::refresh);
    connect(ok, &QPushButton::clicked, this, &InfoView::okButtonPushed);
    connect(browser_, &QTextBrowser::backwardAvailable, backAction, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forwardAction, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::anchorClicked, this, &InfoView::followLink);
    backAction->setEnabled(false);
    forwardAction->setEnabled(false);
    resize(760, 640);
}

bool InfoView::loadLocalPage(const QString& page) {
    const QString file = pageFile_ ? pageFile_(page) : QString();
    if (file.isEmpty()) {
        return false;
    }
    // cleanPath normalises the folder for followLink's prefix test; it is set before setSource so
    // links on the new page are judged against its folder.
    helpRoot_ = QDir::cleanPath(QFileInfo(file).absolutePath());
    browser_->setSource(QUrl::fromLocalFile(file), QTextDocument::HtmlResource);
    return true;
}

void InfoView::followLink(const QUrl& url) {
    const QString scheme = url.scheme();
    // Any scheme containing mailto counts, and the address in the link is ignored.
    if (scheme.contains(QLatin1String("mailto"))) {
        // Every mail link writes to support, however the page spelt it.
        openOutside_(supportMail_);
        return;
    }
    if (scheme == QLatin1String("itms-apps")) {
        return; // no store on the desktop
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        openOutside_(url);
        return;
    }
    // The browser hands over links already resolved against the page (file:///…/Scales.html#top);
    // a page may also be asked for by a bare name (Scales.html, #top). Either way only pages of the
    // help folder are shown.
    const QUrl resolved = browser_->source().resolved(url);
    if (!resolved.isLocalFile() || helpRoot_.isEmpty()) {
        qCInfo(lcCore) << "help link not followed:" << url.toString();
        return;
    }
    const QString path = QDir::cleanPath(resolved.toLocalFile());
    // The added slash keeps a sibling such as /d/helpers/x.html from passing the prefix test;
    // isFile turns away folders and missing files, and toLocalFile drops the fragment.
    if (!path.startsWith(helpRoot_ + "/") || !QFileInfo(path).isFile()) {
        qCInfo(lcCore) << "help link outside the help pages not followed:" << url.toString();
        return;
    }
    // The resolved URL, fragment included, goes to setSource so the view scrolls to the anchor.
    browser_->setSource(resolved, QTextDocument::HtmlResource);
}

void InfoView::back() {
    if (browser_->isBackwardAvailable()) {
        browser_->backward();
    }
}

void InfoView::forword() {
    if (browser_->isForwardAvailable()) {
        browser_->forward();
    }
}

void InfoView::refresh() {
    browser_->reload();
}

// close() only hides the window; it stays a child of the panel, so showInfo reuses it and
// infoShowing turns false.
void InfoView::okButtonPushed() {
    close();
}

// The file name without its last extension, e.g. Scales.html gives Scales; empty while no page has
// loaded, which showInfo uses to tell whether anything is on show.
QString InfoView::currentPage() const {
    return QFileInfo(browser_->source().toLocalFile()).completeBaseName();
}

} // namespace veltano
