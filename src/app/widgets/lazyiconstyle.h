#pragma once

#include <QProxyStyle>

// The application's style, with the images of the bars' extension buttons
// (shown only when a bar is too narrow for its buttons) read when first
// drawn. Reading any image file by name loads every image-format plugin,
// which would otherwise happen at start-up for these alone.
class LazyIconStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Wraps a new instance of the style named key (the application's).
    explicit LazyIconStyle(const QString &key);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    // Makes the application use a LazyIconStyle of its current style.
    static void install();
};
