#pragma once

class QFile;
class QString;

/// Opens path for reading only when it is, or links to, a regular file. A FIFO, a device, a
/// socket or a folder is refused at once: opening it could block the window or never end.
bool openRegularFile(QFile &file, const QString &path);
