#pragma once
// One note button of the neck: a circle on a string at a fret, with a title and a fill. It is not
// a widget of its own; the fretboard view paints every button from these records and hit-tests
// them, which keeps 175 buttons cheap to relabel.

#include <cstdint>
#include <string>

namespace veltano {

/// How a note button is filled; the logic reads the fill back as the button's state.
struct ButtonFill {
    enum class Kind : std::uint8_t {
        None,      // transparent
        Plain,     // the board's plain button colour (light on dark wood, dark on light wood)
        Selected,  // blue, opacity 0.6
        Root,      // red, opacity 0.6
        Alternate, // green, opacity 0.9
        Named,     // a palette colour by name (the note finder's colours)
    };
    Kind kind = Kind::Plain;
    std::string name; // palette name, only for Named

    static ButtonFill none() { return {Kind::None, {}}; }
    static ButtonFill plain() { return {Kind::Plain, {}}; }
    static ButtonFill selected() { return {Kind::Selected, {}}; }
    static ButtonFill root() { return {Kind::Root, {}}; }
    static ButtonFill alternate() { return {Kind::Alternate, {}}; }
    static ButtonFill named(std::string n) { return {Kind::Named, std::move(n)}; }
    bool operator==(const ButtonFill&) const = default;
};

class StringButton {
public:
    StringButton() = default;
    explicit StringButton(int baseTag) : baseStringButtonTag_(baseTag) {}

    int baseStringButtonTag() const { return baseStringButtonTag_; }
    int tag() const { return tag_; }
    /// The identifier (string + 1) × base + fret; recomputes string and fret when the base is set.
    void setTag(int tag);
    int string() const { return string_; }
    int fret() const { return fret_; }

    const std::string& title() const { return title_; }
    const ButtonFill& fill() const { return fill_; }
    /// The "unusedstring" mark laid over the button: the string is not played.
    bool notUsedImage() const { return notUsedImage_; }
    bool isHidden() const { return hidden_; }
    double alpha() const { return alpha_; }
    /// Media-clock time of the last flash (a scheduled note sounding here); negative when none.
    double flashedAt() const { return flashedAt_; }

    // Raw setters; the fretboard's setButtonTitle and friends carry the rules.
    void setTitleRaw(std::string title) { title_ = std::move(title); }
    void setFillRaw(ButtonFill fill) { fill_ = std::move(fill); }
    void setNotUsedImage(bool on) { notUsedImage_ = on; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    void setAlpha(double alpha) { alpha_ = alpha; }
    void setFlashedAt(double t) { flashedAt_ = t; }

private:
    int baseStringButtonTag_ = 0;
    int tag_ = 0;
    std::int16_t string_ = 0;
    std::int16_t fret_ = 0;
    std::string title_;
    ButtonFill fill_;
    bool notUsedImage_ = false;
    bool hidden_ = true;
    double alpha_ = 1.0;
    double flashedAt_ = -1;
};

} // namespace veltano
