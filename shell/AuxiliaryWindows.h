#pragma once
// The three windows that show one tool on their own: the metronome, the instrument tuner and the
// instrument selection. At most one of each; closing one lets it be opened again.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>

namespace veltano {

class AuxiliaryWindows : public QObject {
    Q_OBJECT
public:
    enum class Kind { Metronome, InstrumentTuner, InstrumentSelection };
    using ContentFactory = std::function<QWidget*(QWidget* parent)>;

    explicit AuxiliaryWindows(QObject* parent = nullptr);
    ~AuxiliaryWindows() override;

    /// The window's title as the user sees it.
    static QString title(Kind kind);
    /// The menu item that opens the window ("Metromome", "Instrument Tuner", "Instrument List
    /// Selection").
    static QString itemName(Kind kind);

    void registerContent(Kind kind, ContentFactory factory) {
        factories_[kind] = std::move(factory);
    }
    bool hasContent(Kind kind) const { return factories_.count(kind) != 0; }
    /// Opens (or raises) the window; false when nothing provides its content.
    bool show(Kind kind);
    bool isShowing(Kind kind) const;
    QWidget* window(Kind kind) const;
    /// Opens the window an item name stands for; false when the name is none of them.
    bool showForItem(const QString& item);

Q_SIGNALS:
    void showingChanged(Kind kind, bool showing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<Kind, ContentFactory> factories_;
    std::map<Kind, QPointer<QWidget>> windows_;
};

} // namespace veltano
