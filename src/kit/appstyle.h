#pragma once

#include <QProxyStyle>

/// The desktop's own style for the whole program, made so that showing the window reads no
/// picture by guessing its format. Qt guesses by asking every image plugin installed whether it
/// reads the picture, which loads each plugin and the libraries behind it: with the image
/// plugins Debian has for Qt 6, some 14 ms before the window's first paint. The style reads two
/// of its own pictures before then: the arrow that a menu bar too narrow for its titles shows,
/// which is now read when first shown, and, in the Fusion style, the frame of a group box, which
/// is read here with its format named.
class AppStyle : public QProxyStyle {
    Q_OBJECT

public:
    /// Wraps the application's current style, which it takes over.
    AppStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    /// The name of the style that draws, under any proxy styles around it.
    static QString baseName(const QStyle *style);
};
