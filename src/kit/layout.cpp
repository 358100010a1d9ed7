#include "layout.h"

#include <QMenu>

namespace Layout {

QFont font(qreal points, bool bold)
{
    QFont result(QStringLiteral("MS Sans Serif"));
    result.setPointSizeF(points);
    result.setBold(bold);
    return result;
}

QFont defaultFont()
{
    return font(8.25, false);
}

QAction *addItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace Layout
