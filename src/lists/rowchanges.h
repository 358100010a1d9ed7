#pragma once

#include <functional>

class QAbstractItemModel;
class QObject;

/// Calls changedFrom, in receiver's context, with the first row of model that a change may have
/// touched: the first inserted, removed or changed row, or 0 on a reset or a new layout.
void followRowChanges(const QAbstractItemModel *model, QObject *receiver,
                      const std::function<void(int first)> &changedFrom);
