#pragma once
// The help viewer: one page of the help book at a time, with back, forward, reload and OK.
// Pages are UTF-8 HTML; their relative links and pictures resolve inside the help folder. Mail
// links write to support, web links open in the browser, store links are dropped.

#include <QTextBrowser>
#include <QWidget>

#include <functional>

class QToolBar;

namespace veltano {

class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr) : QTextBrowser(parent) {
        setViewportMargins(20, 0, 20, 0); // the page keeps clear of the window's edges
    }
    QVariant loadResource(int type, const QUrl& name) override;
};

class InfoView : public QWidget {
    Q_OBJECT
public:
    /// `pageFile` gives the file of a page name (empty when none); `openOutside` opens mail and
    /// web addresses (the desktop's services when empty); `supportMail` is the address every mail
    /// link writes to.
    InfoView(std::function<QString(const QString&)> pageFile,
             std::function<void(const QUrl&)> openOutside, QUrl supportMail,
             QWidget* parent = nullptr);

    /// Shows the page; a page that does not exist leaves the current one showing. True when shown.
    bool loadLocalPage(const QString& page);
    void back();
    void forword();
    void refresh();
    void okButtonPushed();

    QTextBrowser* helpWebView() const { return browser_; }
    QToolBar* toolbar() const { return toolbar_; }
    /// The page name on show.
    QString currentPage() const;
    /// What the view does with a link the reader follows: a page or anchor of the help folder is
    /// shown, mail and web links go outside, anything else is refused.
    void followLink(const QUrl& url);

private:
    std::function<QString(const QString&)> pageFile_;
    std::function<void(const QUrl&)> openOutside_;
    QUrl supportMail_;
    HelpBrowser* browser_;
    QToolBar* toolbar_;
    QString helpRoot_;
};

} // namespace veltano
