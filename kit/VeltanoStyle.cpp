/*
 * Builds the application style on Qt's Fusion style and answers zero for the disabled-text etching
 * hint, handing every other hint to Fusion.
 */
#include "kit/VeltanoStyle.h"

#include <QStyleFactory>

namespace veltano {

VeltanoStyle::VeltanoStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

int VeltanoStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    if (hint == SH_EtchDisabledText) {
        return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace veltano
