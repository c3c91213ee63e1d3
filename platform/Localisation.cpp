#include "platform/Localisation.h"

#include <QCoreApplication>

#include <map>

namespace veltano {

namespace {
// Keys whose stored form is misspelt: items, help pages and stored settings go on using the key,
// while an English reader sees the word spelt right.
const std::map<std::string, std::string>& englishTexts() {
    static const std::map<std::string, std::string> texts = {
        {"Metromome", "Metronome"}, {"PLAYBCK CONTROLS", "PLAYBACK CONTROLS"}};
    return texts;
}
} // namespace

std::string Localisation::translate(const std::string& key) {
    const QString translated = QCoreApplication::translate("Veltano", key.c_str());
    if (translated != QString::fromStdString(key)) {
        return translated.toStdString();
    }
    const auto& english = englishTexts();
    const auto it = english.find(key);
    return it == english.end() ? key : it->second;
}

} // namespace veltano
