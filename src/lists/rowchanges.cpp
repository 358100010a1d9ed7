/*
 * Turns five different model signals into one call that carries a single row number, so a receiver
 * can redo its work from that row on.
 */
#include "rowchanges.h"

#include <QAbstractItemModel>

void followRowChanges(const QAbstractItemModel *model, QObject *receiver,
                      const std::function<void(int first)> &changedFrom)
{
    // Each lambda holds its own copy of changedFrom, so the caller's function need not outlive
    // this call; the connections end when model or receiver is destroyed.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, receiver,
                     [changedFrom](const QModelIndex &, int first) { changedFrom(first); });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, receiver,
                     [changedFrom](const QModelIndex &, int first) { changedFrom(first); });
    QObject::connect(model, &QAbstractItemModel::dataChanged, receiver,
                     [changedFrom](const QModelIndex &topLeft) { changedFrom(topLeft.row()); });
    QObject::connect(model, &QAbstractItemModel::modelReset, receiver,
                     [changedFrom] { changedFrom(0); });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, receiver,
                     [changedFrom] { changedFrom(0); });
}
