#pragma once
// The base of the popover panels: a title row with a help button that opens the panel's help
// page beside it, the shared look of the panels' controls, and the OK and Cancel row. A panel
// asks whoever shows it to close it with `closeRequested` (see Popover); Escape or a click
// outside runs `cancelButtonPushed`.

#include <QIcon>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace veltano {

class InfoView;

/// What the help button needs to show a page (see InfoView).
struct HelpPages {
    /// The file of a page name; empty when there is none.
    std::function<QString(const QString&)> pageFile;
    /// Opens mail and web addresses outside the application.
    std::function<void(const QUrl&)> openOutside;
    QUrl supportMail;
};

class GenericPopoverViewController : public QWidget {
    Q_OBJECT
public:
    GenericPopoverViewController(const QString& title, QString helpPage, HelpPages help,
                                 QWidget* parent = nullptr);

    const QString& helpPage() const { return helpPage_; }
    QToolButton* helpButton() const { return helpButton_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    /// Opens the help on `page` beside `sender`, or closes the help when it is up.
    void showInfo(QWidget* sender, const QString& page);
    /// The help window, made on first use; null before.
    InfoView* infoView() const { return infoView_; }
    bool infoShowing() const;

    /// The look the panels share: group frames, toggles, steppers, OK and Cancel.
    static QString styleSheet();
    /// A framed group of controls under a small caption.
    static QGroupBox* makeGroup(const QString& caption, QWidget* parent);
    /// A button that shows its state: a green glow when on, a red one when off.
    static QPushButton* makeToggle(const QString& text, QWidget* parent);
    /// The mark of a list row: a green box with a tick when on, an empty box when off; drawn
    /// for 1× and 2× screens.
    static QIcon checkMarkIcon(bool on);
    static constexpr int kCheckMarkSize = 18; // px
    /// A round minus or plus button of a stepper.
    static QPushButton* makeStepButton(const QString& text, const QString& toolTip,
                                       QWidget* parent);

public Q_SLOTS:
    virtual void okButtonPushed() {}
    /// Also what Escape and a click outside do.
    virtual void cancelButtonPushed() { notifyOfClose(); }

Q_SIGNALS:
    /// The panel is done: whoever shows it closes it.
    void closeRequested();

protected:
    /// Where a subclass puts its controls, between the title row and the OK row.
    QVBoxLayout* body() const { return body_; }
    /// Adds the OK and Cancel buttons at the bottom, right-aligned in the row it returns.
    QHBoxLayout* addOkCancel();
    void notifyOfClose() { Q_EMIT closeRequested(); }

private:
    QString helpPage_;
    HelpPages help_;
    QLabel* title_;
    QToolButton* helpButton_;
    QVBoxLayout* body_;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    InfoView* infoView_ = nullptr;
};

} // namespace veltano
