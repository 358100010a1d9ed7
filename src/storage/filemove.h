#pragma once

class QString;

/// Moves the file at from to the path to on the same file system without copying it: its
/// bytes are never read and it keeps its mode, owner and times. Fails, changing nothing, when
/// anything stands at to, or when the two paths lie on different file systems; errorString
/// (when given) then receives the system's reason.
bool moveFileNoReplace(const QString &from, const QString &to, QString *errorString = nullptr);
