#pragma once

#include <QPushButton>

class QPainter;
class QStyleOptionButton;

/// A launch button whose caption is painted on one line, cut at the end with "…" when it is
/// wider than the button, behind its program's icon when it has one (setIcon). text() stays the
/// whole caption.
class LaunchButton : public QPushButton {
    Q_OBJECT

public:
    explicit LaunchButton(const QString &caption, QWidget *parent = nullptr);

    /// The caption as given: an ampersand in it is shown as it stands, never as a mnemonic.
    QString caption() const;
    void setCaption(const QString &caption);

    /// The caption as it is painted, with its mnemonic escapes: at most a bounded prefix of
    /// text(), elided to the width the style gives the label.
    QString shownText() const;

    /// How a search shows the button: found, or dimmed among the others.
    enum class FindMark { None, Match, Other };
    void setFindMark(FindMark mark);
    FindMark findMark() const { return m_findMark; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintFocusFrame(QPainter &painter, const QStyleOptionButton &option) const;
    void paintFindMark(QPainter &painter, const QStyleOptionButton &option) const;
    QSize shownIconSize() const;

    // Caches what was last shown, against the text it was made from: setText() and setIcon()
    // are no virtuals, so a changed text is noticed by comparing its data, which sharing keeps
    // cheap, and an icon by whether there is one.
    mutable QString m_shownFrom;
    mutable QString m_shown;
    mutable bool m_shownWithIcon = false;
    mutable bool m_shownValid = false;
    FindMark m_findMark = FindMark::None;
};
