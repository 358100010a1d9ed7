#pragma once

#include <QPushButton>

class QPainter;
class QStyleOptionButton;

/// A launch button whose caption is painted on one line, cut at the end with "…" when it is
/// wider than the button, behind its program's icon when it has one (setIcon), drawn at
/// iconSize() as far as the button's height allows. text() stays the whole caption.
/// Screen readers hear the caption as its name, even an empty one, and as its description
/// where it stands, whether it is empty, then its tooltip.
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

    /// Where the button stands in its grid, from 1.
    void setPlace(int row, int column);
    /// What screen readers say after the button's name: "Row 2, column 3" (or "Empty, row 2,
    /// column 3" without a caption), then its tooltip on the lines after.
    QString description() const;

    /// How a search shows the button: found, or dimmed among the others.
    enum class FindMark { None, Match, Other };
    void setFindMark(FindMark mark);
    FindMark findMark() const { return m_findMark; }
    /// The side of the icon that suits the button at height: 16 at its design height, in
    /// proportion to it, up to twice the caption's line height.
    int iconSideAt(int height) const;
    /// The height the button is designed at; its size hint's when not given.
    void setDesignHeight(int height) { m_designHeight = height; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintFocusFrame(QPainter &painter, const QStyleOptionButton &option) const;
    void descriptionChanged();
    void paintFindMark(QPainter &painter, const QStyleOptionButton &option) const;
    QSize shownIconSize() const;

    // Caches what was last shown, against the text it was made from: setText() and setIcon()
    // are no virtuals, so a changed text is noticed by comparing its data, which sharing keeps
    // cheap, and an icon by the width it takes.
    mutable QString m_shownFrom;
    mutable QString m_shown;
    mutable int m_shownIconWidth = 0;
    int m_designHeight = 0;
    int m_row = 0;
    int m_column = 0;
    bool m_empty = false;
    mutable bool m_shownValid = false;
    FindMark m_findMark = FindMark::None;
};
