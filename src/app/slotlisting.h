#pragma once

#include <QByteArray>

class ListFiles;

/// The buttons as `--list` prints them: for each, its number, name and launch string separated by
/// tabs, one button a line, read from the list files without any window. Backslashes, tabs and
/// line breaks in a field are written escaped as in a desktop entry, so that every button stays
/// one line and each text reads back as it was.
/// The first buttons are listed whether the files hold them or not; later ones as far as the
/// longer list goes, up to the most entries a list holds.
QByteArray slotListing(const ListFiles &files, int buttons);
