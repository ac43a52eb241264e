#pragma once

#include <QProxyStyle>

// The application's style, with the images of the bars' extension buttons
// (shown only when a bar is too narrow for its buttons) read when first
// drawn. Reading any image file by name loads every image-format plugin,
// which would otherwise happen at start-up for these alone. The buttons of
// dialogs and message boxes (OK, Cancel, Yes, No) show their captions
// without the desktop's images: a desktop whose theme gives them images
// would have the icon theme searched, and every image plugin loaded, for the
// first box shown (the welcome at a first start).
class LazyIconStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Wraps a new instance of the style named key (the application's).
    explicit LazyIconStyle(const QString &key);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    // Makes the application use a LazyIconStyle of its current style.
    static void install();
};
