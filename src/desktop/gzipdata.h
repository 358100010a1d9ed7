#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

/// The data that the gzip stream compressed holds; nothing when it is not a whole gzip stream,
/// or when it inflates to more than limit bytes. Inflating stops at the limit: a small file that
/// inflates to gigabytes costs no more than limit.
std::optional<QByteArray> inflateGzip(QByteArrayView compressed, qint64 limit);
