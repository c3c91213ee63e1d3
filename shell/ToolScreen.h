#pragma once
// What the main window asks of a tool screen: its identity, when it comes and goes, menu choices
// and help. The tool-screen base of the chord, scale and other screens derives from it.

#include "platform/NotificationCenter.h"

#include <QString>
#include <QWidget>

namespace veltano {

class VeltanoSharedData;

class ToolScreen : public QWidget {
    Q_OBJECT
public:
    ToolScreen(VeltanoSharedData& shared, QString identifier, QString context,
               QWidget* parent = nullptr);

    /// The storyboard identifier ("ChordsVC").
    const QString& identifier() const { return identifier_; }
    /// The tool's name, which is also the shared context ("Chords").
    const QString& context() const { return context_; }

    /// The screen comes in front: takes the shared context and listens for menu choices.
    virtual void screenWillAppear();
    /// The screen leaves: stops listening.
    virtual void screenWillDisappear();
    /// A menu choice of either menu, by item name.
    virtual void menuStringItemSelected(const QString& item);
    /// Help on the screen itself.
    virtual void showHelp() { showHelpForItem(context_); }
    virtual void showHelpForItem(const QString& page) { Q_EMIT helpRequested(page); }
    /// The application is about to quit: a screen holding work not saved asks the user what to
    /// do with it. False keeps the application open.
    virtual bool mayClose() { return true; }

    /// The identifier of the last menu choice handled (each choice carries a fresh one).
    const QString& lastChoiceId() const { return lastChoiceId_; }

Q_SIGNALS:
    void helpRequested(const QString& page);
    /// Asks the application to open one of its own windows or panels ("Metromome", "Settings"…).
    void itemRequested(const QString& item);

protected:
    VeltanoSharedData& shared_;

private:
    QString identifier_;
    QString context_;
    QString lastChoiceId_;
    NotificationCenter::Token menuToken_;
};

} // namespace veltano
