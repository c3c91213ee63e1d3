#pragma once
// The in-app menu: a panel anchored to the menu button with the sections of the menu model that
// the current screen has enabled. Titled sections open and close with a click on their header;
// a chosen row closes the panel and its item name is delivered once, just after.

#include <QFrame>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace veltano {

class MenuController;

class HamburgerMenu : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 50;
    static constexpr int kSectionHeight = 40;
    static constexpr int kSectionGap = 10;
    static constexpr int kPadding = 85;
    static constexpr int kWidth = 400;

    /// `deliver` receives the chosen item name (the root controller's showItem by default).
    explicit HamburgerMenu(MenuController& model, QWidget* parent = nullptr,
                           std::function<void(const QString&)> deliver = {});

    /// Rebuilds from the model's sections and shows the panel below the anchor.
    void popupAt(QWidget* anchor);
    /// Rebuilds the rows from the model's sections (every titled section closed).
    void reload();
    /// A click on a section header: opens or closes it.
    void toggleSection(int section);
    bool isSectionOpen(int section) const;
    /// Choosing a row by its item name (as a click does).
    void choose(const QString& identifier);

    QTreeWidget* table() const { return table_; }
    const QString& selection() const { return selection_; }
    QSize preferredSize() const;
    /// Names of the rows showing, in order ("Help", then "[Tools]" headers and their items).
    QStringList visibleRows() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rowActivated(QTreeWidgetItem* row);
    void resizeToPreferred();

    MenuController& model_;
    std::function<void(const QString&)> deliver_;
    QTreeWidget* table_;
    QString selection_;
};

} // namespace veltano
