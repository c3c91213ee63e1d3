#pragma once
// The tool screens the application can make, by identifier. A tool whose screen is not
// registered is left out of the main window and the later tools move up.

#include <QString>

#include <functional>
#include <map>

class QWidget;

namespace veltano {

class ToolScreen;
class VeltanoSharedData;

struct ToolEntry {
    QString name;       // shown on the tab, and the screen's context
    QString identifier; // "ChordsVC"
    QString iconName;
};

class ScreenRegistry {
public:
    using Factory = std::function<ToolScreen*(VeltanoSharedData&, QWidget* parent)>;

    /// The tools in tab order.
    static const std::vector<ToolEntry>& tools();
    static const ToolEntry* toolForIdentifier(const QString& identifier);

    void registerScreen(const QString& identifier, Factory factory) {
        factories_[identifier] = std::move(factory);
    }
    void unregisterScreen(const QString& identifier) { factories_.erase(identifier); }
    bool has(const QString& identifier) const { return factories_.count(identifier) != 0; }
    ToolScreen* make(const QString& identifier, VeltanoSharedData& shared, QWidget* parent) const;

private:
    std::map<QString, Factory> factories_;
};

} // namespace veltano
