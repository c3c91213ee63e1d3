/*
 * Builds and drives a row of TickLight children. setupTickTypes replaces the lights with one per
 * pattern entry, turns each light's 1-based status choice into a 0-based tickTypeChosen, and lays
 * the row out. setOn and clear keep at most one light lit, tracked in current_.
 */
#include "metronome/ui/TickView.h"

namespace veltano {

TickView::TickView(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(TickLight::kSize + 4);
}

void TickView::setupTickTypes(const std::vector<int>& pattern,
                              const std::vector<std::string>& sounds) {
    // The old lights are deleted, not just dropped from the list, because each was created with
    // this widget as parent.
    qDeleteAll(buttons_);
    buttons_.clear();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        auto* light = new TickLight(static_cast<int>(i) + 1, pattern[i], this);
        light->setObjectName(QStringLiteral("tickLight%1").arg(i + 1));
        light->setSoundNames(sounds);
        connect(light, &TickLight::statusChosen, this,
                [this](int item, int status) { Q_EMIT tickTypeChosen(item - 1, status); });
        buttons_.append(light);
        light->show();
    }
    // Reset because the old index named a light that has just been deleted.
    current_ = -1;
    layoutLights();
}

void TickView::setOn(int b) {
    if (b < 0 || b >= buttons_.size()) {
        return;
    }
    if (current_ >= 0 && current_ < buttons_.size() && current_ != b) {
        buttons_[current_]->setLit(false);
    }
    buttons_[b]->setLit(true);
    current_ = b;
}

void TickView::clear() {
    for (TickLight* light : buttons_) {
        light->setLit(false);
    }
    current_ = -1;
}

void TickView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutLights();
}

void TickView::layoutLights() {
    const int n = static_cast<int>(buttons_.size());
    if (n == 0) {
        return;
    }
    // Each light centred in its share of the width.
    const double share = static_cast<double>(width() - TickLight::kSize) / n;
    for (int i = 0; i < n; ++i) {
        // E.g. width minus kSize of 400 with four lights: share is 100, so x is 50, 150, 250 and
        // 350.
        const int x = static_cast<int>((i + 0.5) * share);
        buttons_[i]->move(x, (height() - TickLight::kSize) / 2);
    }
}

} // namespace veltano
