#pragma once
// A one-line label that gives up width: when its text does not fit, it shows the start of it
// followed by "…", so a row's other controls keep their place beside it.

#include <QLabel>

namespace veltano {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    /// The whole text; `text()` is what fits.
    const QString& fullText() const { return full_; }
    void setFullText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString full_;
};

} // namespace veltano
