#pragma once

#include <QString>

/// Whoever shows the launch buttons' captions, as the list history reads them before and after a
/// step and puts them back on undo and redo. Captions are kept by slot, from 1, a page of
/// PageSize slots at a time.
class CaptionKeeper {
public:
    /// The slots of one page: a step keeps the captions of the page it was taken on.
    static constexpr int PageSize = 88;

    virtual ~CaptionKeeper() = default;

    /// The slot shown first, on the page that is shown.
    virtual int firstShownSlot() const = 0;
    /// The caption of slot, whether or not its page is shown.
    virtual QString caption(int slot) const = 0;
    virtual void setCaption(int slot, const QString &caption) = 0;
};
