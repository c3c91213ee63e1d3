#pragma once
// The widget style: Fusion, with greyed-out text drawn plainly in the dimmed colour. Fusion etches
// disabled text with a light copy one pixel off, which on a dark theme reads as embossed and
// blurred.

#include <QProxyStyle>

namespace veltano {

class VeltanoStyle : public QProxyStyle {
    Q_OBJECT
public:
    VeltanoStyle();
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace veltano
