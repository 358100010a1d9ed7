#pragma once

#include <QObject>

class QAbstractButton;

/// Keeps the text of a radio button or check box whole beside its indicator: where the
/// typeface the design names is substituted by a wider one, or the window is small, the text
/// would be cut at the control's edge. Its letters are then set closer, each by at most a fifth
/// of an average letter's width, and where that is not enough its size is lowered in quarter
/// points, to no less than three quarters of the size it is given. A font set on the control
/// later gives the size from then on.
class TextFit : public QObject {
    Q_OBJECT

public:
    /// Installs the fit on button, which owns it.
    static TextFit *install(QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TextFit(QAbstractButton *button);
    void fit();
    // How much wider the text is than its room, in pixels.
    qreal excess() const;

    QAbstractButton *m_button;
    qreal m_givenPoints;
    bool m_fitting = false;
};
