/*
 * Shows the shortcut in the settings and passes the buttons on to a ShortcutRegistration. set()
 * and remove() each make one request and hand an outcome to tell(), which alone writes the status,
 * the configuration line and the state of the buttons. After a failure, describe() supplies what
 * is still registered, so the display follows the record and not just the last request.
 */
#include "shortcutsection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ShortcutSection::ShortcutSection(ShortcutRegistration registration, QWidget *parent)
    : QWidget(parent)
    , m_registration(std::move(registration))
    , m_keys(new QKeySequenceEdit(this))
    , m_remove(new QPushButton(tr("Remove"), this))
    , m_status(new QLabel(this))
    , m_line(new QLineEdit(this))
    , m_copy(new QPushButton(tr("Copy"), this))
{
    auto *title = new QLabel(tr("Shortcut to show and hide the window:"), this);
    title->setBuddy(m_keys);
    // The object names let style sheets and findChild() reach the widgets whatever language the
    // captions are in.
    m_keys->setObjectName(QStringLiteral("shortcutKeys"));
    auto *setButton = new QPushButton(tr("Set"), this);
    setButton->setObjectName(QStringLiteral("shortcutSet"));
    m_remove->setObjectName(QStringLiteral("shortcutRemove"));
    m_status->setObjectName(QStringLiteral("shortcutStatus"));
    m_status->setWordWrap(true);
    // Lets the user copy a reason or an error message out of the label.
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_line->setObjectName(QStringLiteral("shortcutLine"));
    m_line->setReadOnly(true);
    m_copy->setObjectName(QStringLiteral("shortcutCopy"));

    auto *keysRow = new QHBoxLayout;
    keysRow->addWidget(m_keys, 1);
    keysRow->addWidget(setButton);
    keysRow->addWidget(m_remove);
    auto *lineRow = new QHBoxLayout;
    lineRow->addWidget(m_line, 1);
    lineRow->addWidget(m_copy);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addLayout(keysRow);
    layout->addWidget(m_status);
    layout->addLayout(lineRow);

    connect(setButton, &QPushButton::clicked, this, &ShortcutSection::set);
    connect(m_remove, &QPushButton::clicked, this, &ShortcutSection::remove);
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_line->text()); });

    // The record holds portable text, the same form set() passes on, so the keys read back alike
    // in any language. With no record the field stays empty.
    m_keys->setKeySequence(
        QKeySequence::fromString(m_registration.current().keys, QKeySequence::PortableText));
    // With nothing registered, describe() answers Refused, but tell() ignores the status and just
    // shows its message.
    tell(m_registration.describe());
}

void ShortcutSection::set()
{
    const ShortcutRegistration::Outcome outcome =
        m_registration.set(m_keys->keySequence().toString(QKeySequence::PortableText));
    if (outcome.status == ShortcutRegistration::Outcome::Done) {
        tell(outcome);
        return;
    }
    // The key before stays, and so does what is told about it, under the reason.
    ShortcutRegistration::Outcome kept = m_registration.describe();
    // The status then has two lines, the reason and below it the key still in force; without an
    // earlier key only the reason shows. The field keeps the refused keys, so the user can correct
    // them.
    const QString reason = tr("The key was not set: %1.").arg(outcome.message);
    kept.message =
        kept.status == ShortcutRegistration::Outcome::Done
            ? reason + u'\n' +
                  tr("%1 is still set. %2").arg(m_registration.current().keys, kept.message)
            : reason;
    tell(kept);
}

void ShortcutSection::remove()
{
    const ShortcutRegistration::Outcome outcome = m_registration.remove();
    if (outcome.status == ShortcutRegistration::Outcome::Done) {
        m_keys->clear();
        // Describes anew what is registered, so after a removal the status is that of a section
        // opened with no shortcut set.
        tell(m_registration.describe());
        return;
    }
    // Keeps the configuration line from describe(), since the user may still need it while the
    // shortcut stays.
    ShortcutRegistration::Outcome kept = m_registration.describe();
    kept.message = tr("The key was not removed: %1.").arg(outcome.message);
    tell(kept);
}

void ShortcutSection::tell(const ShortcutRegistration::Outcome &outcome)
{
    // The colon leads on to the line shown below the message.
    m_status->setText(outcome.line.isEmpty() ? outcome.message : outcome.message + u':');
    m_line->setText(outcome.line);
    m_line->setVisible(!outcome.line.isEmpty());
    m_copy->setVisible(!outcome.line.isEmpty());
    // Asks the record, not the outcome: after a failed set() the earlier key can still be removed.
    m_remove->setEnabled(!m_registration.current().isEmpty());
}
