#include "layout.h"

#include <QMenu>

namespace Layout {

QFont font(qreal points, bool bold) {
    QFont result(QStringLiteral("MS Sans Serif"));
    // Where that face is missing, faces of about its width keep the captions inside their
    // controls better than the system's wider default.
    result.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                        QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans")});
    result.setPointSizeF(points);
    result.setBold(bold);
    return result;
}

QFont defaultFont() {
    return font(8.25, false);
}

QAction *addItem(QMenu *menu, const char *name, const QString &caption) {
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace Layout
