#pragma once

#include "placementnotice.h"

#include <QString>
#include <QVariantMap>

/// What the launcher's GNOME Shell extension needs of the user, worked out from what the shell
/// said of it. uuid is the form of it that this shell loads; info is the shell's
/// GetExtensionInfo answer for it, empty when the shell does not know it; installedOnDisk tells
/// whether its files are in a data folder all the same. The notice's action is left for the
/// caller to fill in: where actionText is empty, nothing can be done from here.
PlacementNotice extensionNotice(const QString &uuid, const QVariantMap &info, bool installedOnDisk);
