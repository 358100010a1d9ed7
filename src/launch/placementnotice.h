#pragma once

#include <QString>

#include <functional>

/// Something the desktop lacks before started programs can be brought up as asked, for the user
/// to decide on. Nothing is put right unless the user chooses the action.
struct PlacementNotice {
    /// What is missing and what it means for the user, in words for the user.
    QString text;
    /// A command the user may run instead, to copy; empty when there is none.
    QString command;
    /// The caption of the choice that puts it right; empty when nothing can be done from here.
    QString actionText;
    /// Puts it right, then tells done how it went: an empty outcome when all is well, else why
    /// not, in words for the user.
    std::function<void(std::function<void(const QString &outcome)> done)> action;
};

/// Receives the notices of a window placer or program starter.
using PlacementNoticeHandler = std::function<void(const PlacementNotice &)>;
