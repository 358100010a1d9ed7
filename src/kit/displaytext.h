#pragma once

#include <QString>

/// Entries are kept whole however long they are, but laying out a megabyte of text takes
/// seconds: whatever is put on screen is cut to a prefix first.
namespace DisplayText {

/// The most characters of one entry that a caption, a list row or a tooltip lays out.
inline constexpr qsizetype MaxChars = 1000;

/// text when it has at most maxChars characters; otherwise its first maxChars characters,
/// never half a surrogate pair, followed by "…".
QString bounded(const QString &text, qsizetype maxChars = MaxChars);

} // namespace DisplayText
