#include "platform/Localisation.h"

#include <QCoreApplication>

namespace veltano {

std::string Localisation::translate(const std::string& key) {
    return QCoreApplication::translate("Veltano", key.c_str()).toStdString();
}

} // namespace veltano
