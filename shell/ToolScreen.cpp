/*
 * Serves as a base widget for tool screens. While the screen is shown, it sets the shared context
 * and observes hamburger menu choices. Each new choice is passed to menuStringItemSelected, which
 * opens help for "Help" and emits itemRequested for anything else. screenWillDisappear drops the
 * observer token that screenWillAppear took.
 */
#include "shell/ToolScreen.h"
#include "core/NotificationNames.h"

#include "core/VeltanoSharedData.h"

#include <QPointer>

namespace veltano {

ToolScreen::ToolScreen(VeltanoSharedData& shared, QString identifier, QString context,
                       QWidget* parent)
    : QWidget(parent), shared_(shared), identifier_(std::move(identifier)),
      context_(std::move(context)) {}

void ToolScreen::screenWillAppear() {
    shared_.setContext(context_.toStdString());
    QPointer<ToolScreen> self(this);
    // Menu choices are posted on the main queue, so the callback runs on the main thread.
    menuToken_ = shared_.notifications().addObserver(
        notify::kHamburgerTapped, [self](const Notification& n) {
            if (!self) {
                return;
            }
            const auto* item = std::any_cast<std::string>(&n.object);
            auto id = n.userInfo.find("id");
            const QString choiceId =
                id == n.userInfo.end() ? QString() : QString::fromStdString(id->second);
            // A choice whose id equals the last handled one is skipped, so a repeated post acts
            // once. Choices without an "id" all share the empty id, so a second one in a row is
            // ignored.
            if (!item || choiceId == self->lastChoiceId_) {
                return;
            }
            self->lastChoiceId_ = choiceId;
            self->menuStringItemSelected(QString::fromStdString(*item));
        });
}

void ToolScreen::screenWillDisappear() {
    // Menu choices stop reaching this screen until it appears again.
    menuToken_.reset();
}

void ToolScreen::menuStringItemSelected(const QString& item) {
    if (item == QLatin1String("Help")) {
        showHelp();
        return;
    }
    Q_EMIT itemRequested(item);
}

} // namespace veltano
