#pragma once

class QString;

/// Makes a file of the given kind at path, as a user or another program might leave one where a
/// list file belongs: "fifo", "fifo link" (a link to a FIFO), "zero" (a link to the zero device),
/// "folder" or "socket". Returns false where the system has no such kind.
bool makeSpecialFile(const QString &kind, const QString &path);
